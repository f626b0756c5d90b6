// The FepScript editor's text aids on the shown document: find with its orange marks and
// wrap-around, the grey marks of the word at the caret, indentation after a new line, brace
// highlighting and tracking of the word under the mouse for hover descriptions. Owns the find text,
// the last searched text, the beeped flag and the hover state. Works through SendScintilla; uses the
// code and string tests of fep_script_reference.h. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// The hover timer: id and delay.
constexpr uint32_t kHoverTimerId = 1;
constexpr uint32_t kHoverDelayMs = 500;
// Indicators of the aids: the find marks and the automatic same-word marks; the hovered word's mark.
constexpr int32_t kFindIndicator = 14;
constexpr int32_t kSameWordIndicator = 9;
constexpr int32_t kHoverIndicator = 13;

// The text last searched by Find (8-bit); empty until the first Find, never cleared after.
extern std::string FindText;
// The text last marked, by Find or by the automatic marks.
extern std::string LastSearchedText;
// Set when a search wrapped without a result and beeped; cleared when a Find continues to a search.
extern bool FindBeeped;
// The hovered word's first and last position (-1 when none).
extern int32_t HoveredWordFirst;
extern int32_t HoveredWordLast;
// The last mouse point over the editor view (view pixels; 0, 0 at start).
extern int32_t HoverLastX;
extern int32_t HoverLastY;
// Indentation with tabs; the editor never turns it off.
extern bool UseTabs;

// A range of positions of the shown document: [start, end) for selections and words at the caret;
// first and last position (both inclusive, -1 for none) for WordAtPoint.
struct ScriptTextRange {
    int32_t start;
    int32_t end;
};

// True for letters and digits (the character classes of the platform) and the underscore.
bool IsScriptWordChar(uint32_t character);

// Widens range to the word touching the caret on either side; unchanged when neither the character
// before the caret nor the one at it is a word character.
ScriptTextRange WordRangeAtCaret(ScriptTextRange range);

// Removes the find marks from the word at the caret (after every typed character).
void ClearFindHighlightAtCaret();

// Find: direction +1 forward, -1 backward, 0 the automatic same-word marks; again for Find Next and
// Find Previous; command when called for a menu command (it may select the word at the caret). The
// first Find only selects and marks; a Find while the selection lies in a find mark moves on. A
// search that wraps without a result beeps once until the next Find.
void FindInScript(bool command, int32_t direction, bool again);

// After a typed character: on a line feed, indents the new line like the previous one, one level more
// after ':' , a first continuation '\' or an unclosed bracket (a tab, or four spaces when the previous
// indentation starts with a space), never past 993 characters of indentation.
void AutoIndentNewLine(int32_t character);

// Highlights the brace at the caret (or the innermost unclosed one before it) and its match (style
// 34), or shows it unmatched (style 35); nothing outside code. text: the document's bytes before caret.
void HighlightBraces(int32_t caret, const std::string& text);

// The run of word characters at the view point (x, y): {first, last}, or {-1, -1} when there is none.
ScriptTextRange WordAtPoint(int32_t x, int32_t y);

// Follows the mouse at the view point (x, y): when the word under it changes, the hovered word's
// mark is cleared, the description hidden and the hover timer (id 1, 500 ms) started again for a new
// word, or stopped off words.
void TrackHoverWord(int32_t x, int32_t y);

// The mouse moved to the screen point (x, y) over the editor window: converted to the text view's
// coordinates and passed to TrackHoverWord.
void EditorMouseMoved(int32_t screenX, int32_t screenY);

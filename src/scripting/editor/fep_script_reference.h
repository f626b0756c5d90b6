// The FepScript editor's reference and descriptions: the text tests (is a position in a string
// literal, is it in code) the editor's aids use everywhere; the FepScript reference read from
// "FepScript Reference.csv" once per process; the last completion lists; the descriptions of the
// highlighted completion and the hovered word; the placement of the information window. Works on the
// shown document through SendScintilla. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// True when position (a byte offset into text, at most text.size()) lies inside a string literal:
// text is scanned from its start with three states (single-quoted, double-quoted, in braces); outside
// quotes "#" skips to the next line end; a quote switches its state unless the other quote is open;
// "{" and "}" set and clear the brace state, so the expression part of a formatted string counts as
// code. Triple quotes are not told apart from single ones.
bool InStringLiteral(const std::string& text, int32_t position);

// True when position of the shown document is in code: not after a "#" of its line that lies outside
// a string literal, and not itself in a string literal. Fetches the document's text up to position.
bool IsInCode(int32_t position);

// One description of the FepScript reference: the full name looked up ('quendal.Note.pitch'), the line
// shown above the description as scripts write the item ('korvo.Note.pitch(value)'), the description.
struct FepScriptReferenceEntry {
    std::string key;
    std::string signature;
    std::string remarks;
};

// The reference's entries from the text of "FepScript Reference.csv": lines end at a NUL, LF or CR
// and keep at most 4095 bytes; fields are split at commas outside double quotes (at most 16, the last
// running to the line's end) and lose every double quote; lines are skipped up to the "Object" ...
// "Remarks" header and when they have fewer than 6 fields; a line with neither object nor member
// ends the current object; an object row starts one, later rows are its members; a row with remarks
// makes an entry.
std::vector<FepScriptReferenceEntry> ParseFepScriptReference(const std::string& fileText);

// The remarks of completion item index (by its full name) in the reference, loaded from the resource
// folder on first use (again on the next lookup while the file is missing); null when there are none.
// *isApi tells whether an entry was found; signature (may be null) gets its signature.
const char* LoadFepScriptReference(int32_t index, bool* isApi, std::string* signature);

// The last completion lists of the scripting side: items separated by the byte 1; one full name per
// item, each ended by a NUL; their number.
extern std::string CompletionItems;
extern std::string CompletionNames;
extern int32_t CompletionCount;
// Replaces the lists: list (items separated by the byte 1), names (NUL-ended names, then an empty one).
void SetCompletionLists(const char* list, const char* names);
// The index of the item equal to text, or -1.
int32_t CompletionIndexOf(const char* text);
// The index of the first item whose leading identifier equals word, or -1.
int32_t CompletionIndexOfWord(const char* word);
int32_t CompletionCountOf();
// The full name of item index, or null.
const char* CompletionNameAt(int32_t index);

// The hover timer's procedure (timer id 1): kills the timer, asks the scripting side for the hovered
// word's completions and shows its description with the word marked (indicator 13), unless
// descriptions are off, a completion list shows or the word lies outside code.
void HoverTimerFired();

// Hides the hover description unless a completion list is showing: kills the hover timer, hides the
// information window and clears the hovered word's mark.
void HideHoverDescription();

// Shows the description of the highlighted completion item (UTF-8), or hides the window without one.
void ShowCompletionDescription(const char* itemText);

// What the placement of the information window needs to know, in the text view's pixels (the view's
// scroll origin at 0, 0) except the screen values.
struct InfoPlacementInput {
    int32_t viewTop, viewLeft, viewBottom, viewRight;  // the text view on the screen
    int32_t limit;                  // the lowest usable screen coordinate
    bool completionShowing;
    int32_t anchorX;                // x of the anchor (the caret less the completion prefix, or the hovered word)
    int32_t anchorY;                // y of the anchor's line
    int32_t lineHeight;             // height of the caret's line
    int32_t completionCount;        // items of the completion list
    int32_t completionMaxHeight;    // rows the list shows at most
    int32_t lines;                  // text lines of 21 points; 0: counted from the text
};
struct InfoPlacement {
    bool show;
    int32_t x;          // screen x of the window's left edge
    int32_t topOffset;  // its top below the view's top
    int32_t width;
    int32_t height;
    int32_t lines;      // lines used
    int32_t maxLines;   // 8 while a completion list shows, else 1024
};
// The place of the information window for text (and a signature line when not null): under or above
// the anchor's line, or under or above the completion list, at most 640 wide and never starting nearer
// than 144 to the view's right edge; shown only when at least one text line high.
InfoPlacement PlaceInfoWindowAt(const char* text, const char* signature, const InfoPlacementInput& input);

// PlaceInfoWindowAt with the anchor, line height and list of the shown text view.
InfoPlacement PlaceInfoWindow(const char* text, const char* signature, int32_t top, int32_t left, int32_t bottom,
                              int32_t right, int32_t limit, bool completionShowing, int32_t lines);

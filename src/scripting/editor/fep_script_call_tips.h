// The FepScript editor's call-tip layer: asks the scripting side for completions while the user types
// and shows them in the completion list; a chosen call opens the placeholder mode (the call's
// parameter names marked, Tab and Shift-Tab moving between the values), and finishing a call drops
// the optional keyword arguments left empty and boxes the required ones left empty. Also turns groups
// of four spaces into tabs in pasted text of a tab-indented document. Owns the call range, the
// finishing guard and the pending insertion. Works on the shown document through SendScintilla; uses
// the code and string tests of fep_script_reference.h. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// The tracked call's "(" and ")" positions; -1 when no call is tracked. A range is active while
// CallStart >= 0 and valid while its ends hold "(" and ")".
extern int32_t CallStart;
extern int32_t CallEnd;

// The last insertion that added lines, until the next UI update; all zeros when there is none.
struct PendingInsertionRecord {
    uint32_t type;
    int32_t position;
    int32_t length;
    int32_t linesAdded;
};
extern PendingInsertionRecord PendingInsertion;

// Pixel width of the characters before the caret that the shown completion list replaces.
extern int32_t CompletionPrefixWidth;

// Indicators of the placeholder mode: a required parameter's name (white underline), an optional
// one's (white dots), a keyword argument left without a value (red box that stays after the call).
constexpr int32_t kRequiredParameterIndicator = 10;
constexpr int32_t kOptionalParameterIndicator = 11;
constexpr int32_t kMissingValueIndicator = 12;

// The alphabetic class of the platform's character classes.
bool IsLetter(int32_t ch);

// The match of the brace at pos (SCI_BRACEMATCH) when it lies in code, else -1.
int32_t BraceMatchInCode(int32_t pos);

// A character was typed into a writable document (127 for one deleted in a completion list): hides
// the information window; a typed ")" finishes the call it closes; a letter, ".", "_" (or a deletion
// after one) in code asks the scripting side for completions and shows, replaces or closes the list.
void OnCharacterAdded(int32_t ch);
// Every UI update with the caret, the document's bytes before pos and -1; for a typed ")" with its
// position as pos and close. Tracks the innermost call around pos (searching back at most 8192
// bytes) and finishes the tracked call once the caret has left it.
void TrackCallRange(int32_t pos, const std::string& text, int32_t close);
// At the start of every UI update: the pending insertion's groups of four spaces become tabs when the
// nearest indented line (above, else below) begins with a tab; one undo step.
void FixPastedIndentation();
// A modification of a writable document: remembers an insertion that added lines, moves the call's
// end with changes inside it and finishes the call for changes at or before its "(" or after its ")".
void OnDocumentModified(uint32_t type, int32_t pos, int32_t length, int32_t linesAdded, const char* text);
// A completion item (UTF-8) was inserted at pos, inside the chosen item's undo action: keeps or drops
// a bracket group that already followed the word and opens the placeholder mode for call items ending
// in "(\u2026)" or in parameters written "name=" (required) and "name\u2248" (optional, rewritten "=").
void OnCompletionInserted(int32_t pos, const char* text, int32_t ch, int32_t method);
// Tab (+1) or Shift-Tab (-1) in a tracked call; from -1 takes the selection. Selects the next or
// previous value and answers true; false (Tab indents as usual) without a call, while a completion
// list shows (forwards) or at the start of a line or after only blanks.
bool MoveToCallPlaceholder(int32_t direction, int32_t from);
// Finishes the tracked call: empty optional keyword arguments go with their comma and blanks, empty
// required ones get the red box, filled ones lose it, and a caret inside goes after the ")".
void FinishCallRange();

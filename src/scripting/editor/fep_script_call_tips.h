// The FepScript editor's call-tip layer as the editor window calls it: typed characters, caret moves,
// modifications and inserted completions, and the call placeholder range that Tab and Escape act on.
// Works on the shown document through SendScintilla. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// The tracked call's "(" and ")" positions; -1 when no call is tracked. A range is active while
// CallStart >= 0.
extern int32_t CallStart;
extern int32_t CallEnd;

// The match of the brace at pos (SCI_BRACEMATCH) when it lies in code, else -1.
int32_t BraceMatchInCode(int32_t pos);

// A character was typed into a writable document (127 for one deleted in a completion list).
// Interim: completions are not requested yet; nothing happens.
void OnCharacterAdded(int32_t ch);
// Every UI update: the caret and the document's bytes before it; close is -1.
// Interim: calls are not tracked yet; nothing happens.
void TrackCallRange(int32_t pos, const std::string& text, int32_t close);
// At the start of every UI update.
// Interim: pasted indentation is not converted yet; nothing happens.
void FixPastedIndentation();
// A modification of a writable document.
// Interim: insertions are not remembered yet; nothing happens.
void OnDocumentModified(uint32_t type, int32_t pos, int32_t length, int32_t linesAdded, const char* text);
// A completion item was inserted at pos.
// Interim: no placeholder mode opens yet; nothing happens.
void OnCompletionInserted(int32_t pos, const char* text, int32_t ch, int32_t method);
// Tab in a call range: moves to the next (+1) or previous (-1) placeholder; true when it moved.
// Interim: there are no placeholders yet; answers false.
bool MoveToCallPlaceholder(int32_t direction, int32_t from);
// Ends the placeholder mode of the tracked call.
// Interim: only forgets the call range.
void FinishCallRange();

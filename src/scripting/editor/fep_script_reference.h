// The FepScript editor's text tests and hover descriptions: whether a position of the shown script
// lies in a string literal or in code (outside comments and strings), which the editor's text aids
// use everywhere, and the hover description shown when the hover timer fires. Works on the shown
// document through SendScintilla. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// True when position (a byte offset into text, at most text.size()) lies inside a string literal:
// text is scanned from its start with three states (single-quoted, double-quoted, in braces); outside
// quotes "#" skips to the next line end; a quote switches its state unless the other quote is open;
// "{" and "}" set and clear the brace state, so the expression part of a formatted string counts as
// code. Triple quotes are not told apart from single ones.
bool InStringLiteral(const std::string& text, int32_t position);

// True when position of the shown document is in code: not after a "#" of its line that lies outside
// a string literal, and not itself in a string literal. Fetches the document's text up to position.
bool IsInCode(int32_t position);

// The hover timer's procedure (timer id 1): kills the timer.
// Interim: no description is looked up or shown; the reference and the completion request come later.
void HoverTimerFired();

// Hides the hover description: kills the hover timer and clears the hovered word's mark (indicator 13)
// unless a completion list is showing.
// Interim: there is no description window to hide yet.
void HideHoverDescription();

// Shows the description of the highlighted completion item (UTF-8).
// Interim: the reference is not read yet; nothing is shown.
void ShowCompletionDescription(const char* itemText);

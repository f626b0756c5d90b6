// The FepScript editor's text aids (see fep_script_text_aids.h). Relies on the editor window's
// SendScintilla, the text tests and hover description of fep_script_reference.h, the information
// window, the call-tip layer's brace match, the platform's character classes, beep and timers. Main
// thread only.
#include "scripting/editor/fep_script_text_aids.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/character_classes.h"
#include "platform/status_hooks.h"
#include "platform/timers.h"
#include "scripting/editor/fep_script_call_tips.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/fep_script_info_window.h"
#include "scripting/editor/fep_script_reference.h"
#include "scripting/editor/text_edit_layer.h"

// Marks, finds, indents and tracks words in the shown document, working through editor messages
// passed to Send. Find fills marks over the whole-word matches, and a further Find or a Find Next
// then searches from the selection and wraps around once. Text is read as bytes, so positions are
// byte offsets. The hover part remembers the current word and the last mouse point and starts a
// timer when the word changes. Word ranges at the caret exclude their end while hover ranges
// include their last position, so their lengths are computed differently.
std::string FindText;
std::string LastSearchedText;
bool FindBeeped = false;
int32_t HoveredWordFirst = -1;
int32_t HoveredWordLast = -1;
int32_t HoverLastX = 0;
int32_t HoverLastY = 0;
bool UseTabs = true;

namespace {

// Round-box marks of the aids: fill and outline alpha.
constexpr int32_t kMarkAlpha = 80;
constexpr uint32_t kFindColour = 0x00a0ff;      // 255,160,0 as 0xBBGGRR
constexpr uint32_t kSameWordColour = 0x808080;  // 128,128,128
constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kBraceGrey = 0x505050;       // 80,80,80
constexpr uint32_t kRed = 0x0000ff;
// Most characters of indentation a new level is added to.
constexpr size_t kIndentationLimit = 993;

intptr_t Send(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0) {
    return SendScintilla(message, static_cast<uintptr_t>(wParam), lParam);
}

// Multi-byte characters count as word characters, whatever their bytes.
bool WordCharAt(int32_t position) {
    // The range test also ends the loops of WordAtPoint, which may step one position past either
    // end of the document.
    if (position < 0 || position >= Send(SCI_GETLENGTH)) return false;
    const uint32_t byte = static_cast<uint8_t>(Send(SCI_GETCHARAT, position));
    return byte >= 0x80 || IsScriptWordChar(byte);
}

std::string TextRange(int32_t start, int32_t end) {
    if (end <= start) return std::string();
    std::vector<char> buffer(static_cast<size_t>(end - start) + 1, '\0');
    TextEditRange range{start, end, buffer.data()};
    const intptr_t length = Send(SCI_GETTEXTRANGE, 0, reinterpret_cast<intptr_t>(&range));
    return std::string(buffer.data(), static_cast<size_t>(std::max<intptr_t>(0, length)));
}

std::string LineText(int32_t line) {
    // Without a buffer the message gives the line's length, line-end characters included. It
    // writes no terminator, so the second call fits a string of exactly that size.
    const intptr_t length = Send(SCI_GETLINE, line, 0);
    std::string text(static_cast<size_t>(std::max<intptr_t>(0, length)), '\0');
    if (length > 0) Send(SCI_GETLINE, line, reinterpret_cast<intptr_t>(text.data()));
    return text;
}

// The last character of a line with a code above space, or 0.
char LastNonBlank(const std::string& line) {
    for (size_t index = line.size(); index > 0; --index) {
        // The unsigned compare keeps bytes from 0x80 up from turning negative and being skipped as
        // blanks. Line-end characters are skipped, so LineText's result needs no trimming.
        if (static_cast<unsigned char>(line[index - 1]) > 32) return line[index - 1];
    }
    return '\0';
}

size_t LeadingBlanks(const std::string& line) {
    size_t count = 0;
    while (count < line.size() && (line[count] == ' ' || line[count] == '\t')) ++count;
    return count;
}

void SetMarkLook(int32_t indicator, uint32_t colour) {
    Send(SCI_INDICSETSTYLE, indicator, INDIC_ROUNDBOX);
    Send(SCI_INDICSETOUTLINEALPHA, indicator, kMarkAlpha);
    Send(SCI_INDICSETALPHA, indicator, kMarkAlpha);
    Send(SCI_INDICSETFORE, indicator, colour);
}

void ClearIndicatorEverywhere(int32_t indicator) {
    // This leaves the current indicator changed, so a caller that fills marks afterwards must set
    // its own again.
    Send(SCI_SETINDICATORCURRENT, indicator);
    Send(SCI_INDICATORCLEARRANGE, 0, Send(SCI_GETLENGTH));
}

void HoverTimerProc(LoopTimer*, void*) { HoverTimerFired(); }

}  // namespace

bool IsScriptWordChar(uint32_t character) {
    return character == '_' || CharHasClass(character, kCharClassAlpha | kCharClassDigit);
}

ScriptTextRange WordRangeAtCaret(ScriptTextRange range) {
    const int32_t caret = static_cast<int32_t>(Send(SCI_GETCURRENTPOS));
    const bool before = caret > 0 && WordCharAt(caret - 1);
    const bool at = WordCharAt(caret);
    if (!before && !at) return range;
    // Asked with 0, the word messages follow the class of the neighbouring character, so each must
    // start beside a word character. In "a foo" with the caret at 2 only the "f" after it counts:
    // start becomes 3 and runs back to 2, while end stays 2 and runs on to 5.
    if (!before) range.start += 1;
    if (!at) range.end -= 1;
    range.start = static_cast<int32_t>(Send(SCI_WORDSTARTPOSITION, range.start, 0));
    range.end = static_cast<int32_t>(Send(SCI_WORDENDPOSITION, range.end, 0));
    return range;
}

void ClearFindHighlightAtCaret() {
    const ScriptTextRange range = WordRangeAtCaret(
        {static_cast<int32_t>(Send(SCI_GETSELECTIONSTART)), static_cast<int32_t>(Send(SCI_GETSELECTIONEND))});
    if (range.end <= range.start) return;
    Send(SCI_SETINDICATORCURRENT, kFindIndicator);
    Send(SCI_INDICATORCLEARRANGE, range.start, range.end - range.start + 1);
}

void FindInScript(bool command, int32_t direction, bool again) {
    const int32_t indicator = direction == 0 ? kSameWordIndicator : kFindIndicator;
    // Read before the marks are cleared below. A value other than 0 means the selection starts in
    // an existing mark, which lets a Find go on to search.
    const intptr_t inside = Send(SCI_INDICATORVALUEAT, indicator, Send(SCI_GETSELECTIONSTART));
    if (direction != 0) ClearIndicatorEverywhere(kSameWordIndicator);
    ScriptTextRange range{static_cast<int32_t>(Send(SCI_GETSELECTIONSTART)), static_cast<int32_t>(Send(SCI_GETSELECTIONEND))};
    bool rangeNonEmpty = true;
    if (again) {
        if (FindText.empty() || direction == 0) return;
    } else {
        ClearIndicatorEverywhere(indicator);
        // The old same-word marks are already gone, so a caret outside code leaves none.
        if (direction == 0 && !IsInCode(range.start)) return;
        rangeNonEmpty = range.end > range.start;
        if (!rangeNonEmpty) {
            range = WordRangeAtCaret(range);
            if (range.end <= range.start) return;
            if (command) {
                Send(SCI_SETSELECTIONSTART, range.start);
                Send(SCI_SETSELECTIONEND, range.end);
            }
        }
        const std::string text = TextRange(range.start, range.end);
        LastSearchedText = text;
        SetMarkLook(indicator, direction != 0 ? kFindColour : kSameWordColour);
        if (direction != 0) FindText = text;
        Send(SCI_SETINDICATORCURRENT, indicator);
        const intptr_t length = static_cast<intptr_t>(text.size());
        Send(SCI_TARGETWHOLEDOCUMENT);
        Send(SCI_SETSEARCHFLAGS, SCFIND_WHOLEWORD | SCFIND_MATCHCASE);
        for (;;) {
            // A hit shrinks the target to the match, so the target is reset and its start moved
            // past the match: a hit at 10 of length 3 continues from 13. The range is not empty
            // here, so the loop keeps moving forward.
            const intptr_t position = Send(SCI_SEARCHINTARGET, length, reinterpret_cast<intptr_t>(text.c_str()));
            if (position < 0) break;
            Send(SCI_INDICATORFILLRANGE, position, length);
            Send(SCI_TARGETWHOLEDOCUMENT);
            Send(SCI_SETTARGETSTART, position + length);
        }
        // The automatic marks end here, as does a Find that began outside a mark; its FindText is
        // ready for Find Next.
        if (direction == 0 || inside == 0) return;
        FindBeeped = false;
    }
    // The search itself.
    const uint32_t message = direction > 0 ? SCI_SEARCHNEXT : SCI_SEARCHPREV;
    // The search anchor is taken from the start of the selection, so a forward search needs caret
    // and anchor at its end, or the selected match would be found again. Backward, the start is
    // already the right place.
    if (direction > 0 && rangeNonEmpty) {
        Send(SCI_SETCURRENTPOS, range.end);
        Send(SCI_SETANCHOR, range.end);
    }
    Send(SCI_SEARCHANCHOR);
    const intptr_t text = reinterpret_cast<intptr_t>(FindText.c_str());
    intptr_t position = Send(message, SCFIND_WHOLEWORD | SCFIND_MATCHCASE, text);
    // No match is left in this direction, so the search wraps. The flag keeps further wraps of
    // Find Next silent until a Find from inside a mark resets it.
    if (position < 0) {
        if (!FindBeeped) SysBeep(1);
        FindBeeped = true;
        const intptr_t restart = direction > 0 ? 0 : std::max<intptr_t>(0, Send(SCI_GETLENGTH) - 1);
        Send(SCI_SETCURRENTPOS, restart);
        Send(SCI_SETANCHOR, restart);
        Send(SCI_SEARCHANCHOR);
        position = Send(message, SCFIND_WHOLEWORD | SCFIND_MATCHCASE, text);
        if (position < 0) {
            // The caret was moved to the restart point, so the earlier range is selected again
            // when the second search fails too.
            Send(SCI_SETSELECTIONSTART, range.start);
            Send(SCI_SETSELECTIONEND, range.end);
            return;
        }
    }
    // The search messages select a match without bringing it into view.
    Send(SCI_SCROLLCARET);
}

void AutoIndentNewLine(int32_t character) {
    if (character != '\n') return;
    const int32_t caret = static_cast<int32_t>(Send(SCI_GETCURRENTPOS));
    const int32_t line = static_cast<int32_t>(Send(SCI_LINEFROMPOSITION, caret));
    const int32_t previousLine = line - 1;
    if (line < 1 || Send(SCI_LINELENGTH, previousLine) < 1) return;
    const std::string previous = LineText(previousLine);
    const std::string current = LineText(line);
    int32_t levels = 0;
    if (IsInCode(caret - 1)) {
        const char last = LastNonBlank(previous);
        if (last == ':') levels = 1;
        if (last == '\\') {
            // Only the first line of a continuation indents.
            levels = 1;
            if (line >= 2 && Send(SCI_LINELENGTH, line - 2) >= 1 && LastNonBlank(LineText(line - 2)) == '\\') levels = 0;
        }
        // Looks back for the nearest opening bracket whose kind is not closed to its right. In
        // "f(a[1]," the "]" cancels "[" and "(" adds one level; "f(lambda x:" gets two, one for
        // ":" and one for "(".
        bool closed[3] = {false, false, false};
        static constexpr char kOpening[] = "([{";
        static constexpr char kClosing[] = ")]}";
        for (size_t index = previous.size(); index > 0; --index) {
            const char here = previous[index - 1];
            // strchr also finds the terminator, so without the zero test a NUL byte would index
            // closed[3].
            if (const char* found = std::strchr(kClosing, here); here != '\0' && found != nullptr) {
                closed[found - kClosing] = true;
            } else if (const char* opening = std::strchr(kOpening, here); here != '\0' && opening != nullptr &&
                                                                         !closed[opening - kOpening]) {
                ++levels;
                break;
            }
        }
    }
    std::string indentation = previous.substr(0, LeadingBlanks(previous));
    for (int32_t level = 0; level < levels; ++level) {
        if (indentation.size() > kIndentationLimit) break;
        // The copied indentation decides: one that starts with a space grows by four spaces, an
        // empty one takes a tab while UseTabs is on.
        const bool spaces = !UseTabs || (!indentation.empty() && indentation.front() == ' ');
        indentation += spaces ? "    " : "\t";
    }
    const size_t blanks = LeadingBlanks(current);
    // Text moved down from behind the caret may bring its own blanks. Deeper ones are left alone;
    // otherwise they are selected from the caret and replaced, so 2 blanks and an indentation of 4
    // give 4, not 6.
    if (indentation.size() < blanks) return;
    if (blanks > 0) Send(SCI_SETCURRENTPOS, caret + static_cast<intptr_t>(blanks));
    Send(SCI_REPLACESEL, 0, reinterpret_cast<intptr_t>(indentation.c_str()));
}

void HighlightBraces(int32_t caret, const std::string& text) {
    if (!IsInCode(caret)) return;
    static constexpr char kBraces[] = "()[]{}";
    const intptr_t selectionSpan = Send(SCI_GETSELECTIONEND) - Send(SCI_GETSELECTIONSTART);
    const char atCaret = static_cast<char>(Send(SCI_GETCHARAT, caret));
    int32_t brace = -1;
    if (selectionSpan < 2 && atCaret != '\0' && std::strchr(kBraces, atCaret) != nullptr) {
        brace = caret;
        Send(SCI_STYLESETFORE, STYLE_BRACELIGHT, kWhite);
        Send(SCI_STYLESETBACK, STYLE_BRACELIGHT, kBraceGrey);
    } else {
        int32_t open[3] = {0, 0, 0};
        static constexpr char kOpening[] = "([{";
        static constexpr char kClosing[] = ")]}";
        const int32_t end = std::min<int32_t>(caret, static_cast<int32_t>(text.size()));
        // Counts closings by kind on the way back; the first opening with none pending encloses
        // the caret. In "f(a, (b), c" the ")" pairs with the inner "(", so the outer one at index
        // 1 is chosen.
        for (int32_t index = end - 1; index >= 0; --index) {
            const char here = text[static_cast<size_t>(index)];
            if (const char* closing = std::strchr(kClosing, here); here != '\0' && closing != nullptr) {
                ++open[closing - kClosing];
            } else if (const char* opening = std::strchr(kOpening, here); here != '\0' && opening != nullptr) {
                if (open[opening - kOpening] == 0) {
                    brace = index;
                    break;
                }
                --open[opening - kOpening];
            }
        }
        Send(SCI_STYLESETFORE, STYLE_BRACELIGHT, kWhite);
        Send(SCI_STYLESETBACK, STYLE_BRACELIGHT, kBlack);
    }
    Send(SCI_STYLESETFORE, STYLE_BRACEBAD, kRed);
    Send(SCI_STYLESETBACK, STYLE_BRACEBAD, kBlack);
    // With no brace, or one inside a string, position -1 removes the highlight shown before.
    if (brace < 0 || InStringLiteral(text, brace)) {
        Send(SCI_BRACEBADLIGHT, -1);
        return;
    }
    const int32_t match = BraceMatchInCode(brace);
    if (match < 0) {
        Send(SCI_BRACEBADLIGHT, brace);
    } else {
        Send(SCI_BRACEHIGHLIGHT, brace, match);
    }
}

ScriptTextRange WordAtPoint(int32_t x, int32_t y) {
    const int32_t position = static_cast<int32_t>(Send(SCI_POSITIONFROMPOINTCLOSE, x, y));
    if (position < 0 || !WordCharAt(position)) return {-1, -1};
    int32_t first = position;
    int32_t last = position;
    while (WordCharAt(first - 1)) --first;
    while (WordCharAt(last + 1)) ++last;
    return {first, last};
}

void TrackHoverWord(int32_t x, int32_t y) {
    if (!ShowObjectDescriptions || Send(SCI_AUTOCACTIVE) != 0) return;
    if (x == HoverLastX && y == HoverLastY) return;
    // Kept because x and y are adjusted below; storing the adjusted point would defeat the test
    // for an unmoved mouse.
    const int32_t pointX = x;
    const int32_t pointY = y;
    FepScriptInfoRect info{};
    // A point within one pixel of the description's top edge is looked up two pixels above that
    // edge instead.
    if (GetFepScriptInfoRect(&info) && y >= info.top - 1 && y <= info.top + 1) y = info.top - 2;
    int32_t margins = 0;
    const intptr_t marginCount = Send(SCI_GETMARGINS);
    for (intptr_t margin = 0; margin < marginCount; ++margin) margins += static_cast<int32_t>(Send(SCI_GETMARGINWIDTHN, margin));
    // With margins 40 and 12 wide and a left margin of 1, x = 100 becomes 100 - 1 + 3 - 52 = 50.
    x = x - static_cast<int32_t>(Send(SCI_GETMARGINLEFT)) + 3 - margins;
    const ScriptTextRange word = WordAtPoint(x, y);
    // Movement within one word changes nothing here, so it neither restarts the delay nor hides
    // the description.
    if (word.start != HoveredWordFirst || word.end != HoveredWordLast) {
        const bool hadWord = HoveredWordFirst >= 0;
        if (hadWord) {
            Send(SCI_SETINDICATORCURRENT, kHoverIndicator);
            Send(SCI_INDICATORCLEARRANGE, HoveredWordFirst, HoveredWordLast - HoveredWordFirst + 1);
        }
        if (word.start < 0) {
            KillTimer(0, kHoverTimerId);
            ShowFepScriptInfo(nullptr, false, nullptr);
        } else {
            if (hadWord) ShowFepScriptInfo(nullptr, false, nullptr);
            KillTimer(0, kHoverTimerId);
            SetTimer(0, kHoverTimerId, kHoverDelayMs, HoverTimerProc);
        }
        HoveredWordFirst = word.start;
        HoveredWordLast = word.end;
    }
    HoverLastX = pointX;
    HoverLastY = pointY;
}

void EditorMouseMoved(int32_t screenX, int32_t screenY) {
    int32_t x = 0;
    int32_t y = 0;
    if (!FepScriptEditorViewPoint(screenX, screenY, &x, &y)) return;
    TrackHoverWord(x, y);
}

// The FepScript editor's call-tip layer (see fep_script_call_tips.h). Relies on the editor window's
// SendScintilla and flags, the code and string tests and completion lists of fep_script_reference.h,
// the scripting side's FepScriptAutoCompletions and the information window. Main thread only.
#include "scripting/editor/fep_script_call_tips.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/character_classes.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/fep_script_info_window.h"
#include "scripting/editor/fep_script_reference.h"
#include "scripting/editor/fep_script_text_aids.h"
#include "scripting/editor/text_edit_messages.h"
#include "scripting/host/script_bridge.h"

// Completion insertion and caret tracking set the bracket positions of one call,
// OnDocumentModified moves them with every edit, and placeholder moves and finishing work between
// them. CallStart is the byte position of the opening bracket and CallEnd that of the closing one,
// not the position after it; both are -1 when no call is tracked. Edits made here rely on the
// modification notification to keep CallEnd right, so the range is set before text inside it
// changes. Finishing drops empty optional arguments, marks other named arguments that lack a value
// and forgets the range.
int32_t CallStart = -1;
int32_t CallEnd = -1;
// Holds the latest modification if it inserted at least one line break, otherwise zeros.
// OnDocumentModified writes it and FixPastedIndentation consumes it.
PendingInsertionRecord PendingInsertion = {0, 0, 0, 0};
// Width in pixels of the already typed text that the completion list will replace, measured in
// style 0.
int32_t CompletionPrefixWidth = 0;

namespace {

// How many bytes TrackCallRange looks back for an opening bracket, which bounds the search in a
// long script.
constexpr int32_t kTrackingReach = 8192;
// Indicator styles of the placeholder marks.
constexpr int32_t kPlainUnderline = 0;
constexpr int32_t kStraightBox = 8;
constexpr int32_t kDots = 10;

// True while FinishCallRange runs. Its own deletions raise modification notifications that can
// lead back to it, and the flag makes such a nested call return at once.
bool Finishing = false;

intptr_t Send(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0) {
    return SendScintilla(message, static_cast<uintptr_t>(wParam), lParam);
}

int32_t Caret() { return static_cast<int32_t>(Send(SCI_GETCURRENTPOS)); }
int32_t Anchor() { return static_cast<int32_t>(Send(SCI_GETANCHOR)); }
// Scintilla answers 0 for a position outside the document, so a scan or a stale bracket position
// that runs past the end compares unequal instead of failing.
char At(int32_t position) { return static_cast<char>(Send(SCI_GETCHARAT, position)); }

// The cast keeps bytes from 0x80 up, as in UTF-8 text, from turning into negative values.
bool IsWord(char c) { return IsScriptWordChar(static_cast<unsigned char>(c)); }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsQuote(char c) { return c == '\'' || c == '"'; }
bool IsOpening(char c) { return c == '(' || c == '[' || c == '{' || c == '<'; }

// Setting both ends to one position leaves an empty selection. These messages do not scroll, so a
// caller that needs the caret in view sends SCI_SCROLLCARET itself.
void PlaceCaret(int32_t position) {
    Send(SCI_SETANCHOR, position);
    Send(SCI_SETCURRENTPOS, position);
}

// The document's bytes before position.
std::string TextBefore(int32_t position) {
    // The extra byte is room for the terminating zero. The clamp below keeps the result within
    // position bytes whatever count comes back.
    std::vector<char> buffer(static_cast<size_t>(std::max(0, position)) + 1, '\0');
    const intptr_t count = Send(SCI_GETTEXT, static_cast<intptr_t>(buffer.size()), reinterpret_cast<intptr_t>(buffer.data()));
    return std::string(buffer.data(), static_cast<size_t>(std::clamp<intptr_t>(count, 0, position)));
}

void DeleteRange(int32_t start, int32_t length) {
    if (length > 0) Send(SCI_DELETERANGE, start, length);
}

// Sets the look of a placeholder indicator and makes it current.
void UseIndicator(int32_t indicator) {
    int32_t style = kPlainUnderline;
    int32_t colour = 0xffffff;
    int32_t fill = 0;
    if (indicator == kOptionalParameterIndicator) style = kDots;
    if (indicator == kMissingValueIndicator) {
        style = kStraightBox;
        // Scintilla colours are ordered blue, green, red from the high byte down, so this is red.
        colour = 0x0000ff;
        fill = 64;
    }
    Send(SCI_INDICSETSTYLE, indicator, style);
    Send(SCI_INDICSETFORE, indicator, colour);
    Send(SCI_INDICSETOUTLINEALPHA, indicator, 255);
    Send(SCI_INDICSETALPHA, indicator, fill);
    Send(SCI_SETINDICATORCURRENT, indicator);
}

// Checks the characters as well as the numbers, because an edit may have removed a bracket while
// the stored positions still look plausible.
bool RangeValid() {
    return CallStart >= 0 && CallEnd > CallStart && At(CallStart) == '(' && At(CallEnd) == ')';
}

// Removes the parameter marks and forgets the call. With all false the missing-value marks stay in
// the text, which is how a finished call goes on showing what was left empty.
void ClearCallRange(bool all) {
    if (CallStart >= 0 && CallEnd > CallStart) {
        for (const int32_t indicator : {kRequiredParameterIndicator, kOptionalParameterIndicator, kMissingValueIndicator}) {
            if (indicator == kMissingValueIndicator && !all) continue;
            Send(SCI_SETINDICATORCURRENT, indicator);
            Send(SCI_INDICATORCLEARRANGE, CallStart, CallEnd - CallStart);
        }
    }
    CallStart = -1;
    CallEnd = -1;
}

// Only a call lying wholly apart from the new one is finished first. One that overlaps, such as an
// enclosing call at 10 to 20 when the new one is 14 to 18, is simply replaced.
void SetCallRange(int32_t start, int32_t end) {
    if (CallStart >= 0 && (CallStart > end || CallEnd < start)) FinishCallRange();
    CallStart = start;
    CallEnd = end;
}

// Moves position over a quoted text (to its partner on the same line) or a bracket group (to its
// match in code); true when it moved.
bool SkipQuotedOrBracketed(int32_t* position, int32_t direction) {
    const char c = At(*position);
    if (IsQuote(c)) {
        const int32_t line = static_cast<int32_t>(Send(SCI_LINEFROMPOSITION, *position));
        if (direction > 0) {
            const int32_t end = static_cast<int32_t>(Send(SCI_GETLINEENDPOSITION, line));
            for (int32_t at = *position + 1; at < end; ++at) {
                if (At(at) == c) {
                    *position = at;
                    return true;
                }
            }
        } else {
            const int32_t start = static_cast<int32_t>(Send(SCI_POSITIONFROMLINE, line));
            for (int32_t at = *position - 1; at >= start; --at) {
                if (At(at) == c) {
                    *position = at;
                    return true;
                }
            }
        }
        return false;
    }
    const int32_t match = BraceMatchInCode(*position);
    if (match < 0) return false;
    *position = match;
    return true;
}

// The first character that is not a blank decides: a comma means the value is empty. The range may
// therefore reach past this argument, as it does when ArgumentsHaveValues passes the end of the
// whole list.
bool SegmentHasValue(int32_t from, int32_t to) {
    for (int32_t at = from; at < to; ++at) {
        const char c = At(at);
        if (IsBlank(c)) continue;
        return c != ',';
    }
    return false;
}

// Tells whether a bracket group holds anything worth keeping. A missing match arrives as to = -1
// and gives false, as does an empty group.
bool ArgumentsHaveValues(int32_t from, int32_t to) {
    if (from > to) return false;
    int32_t at = from;
    while (at < to) {
        int32_t equals = -1;
        bool something = false;
        for (; at < to && At(at) != ','; ++at) {
            const char c = At(at);
            if (c == '=' && equals < 0) equals = at;
            if (IsWord(c) || IsQuote(c) || IsOpening(c)) something = true;
            // Jumping over a nested group keeps its commas from splitting the argument.
            if (IsOpening(c)) SkipQuotedOrBracketed(&at, 1);
        }
        // A name before an equals sign is no value: "x=, y=" gives false, while "x=1, y=" and a
        // plain "x" give true.
        if (equals >= 0 ? SegmentHasValue(equals + 1, to) : something) return true;
        ++at;
    }
    return false;
}

// Selects the value that starts at or after position, without the blanks around it, and leaves the
// caret behind it. In "a= 12 , b=" the selection is "12". With no value the caret just goes to
// position.
void SelectArgumentValue(int32_t position) {
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t at = position; at < CallEnd; ++at) {
        const char c = At(at);
        if (IsBlank(c)) continue;
        if (c == ',' || c == ')' || c == '}') break;
        if (first < 0) first = at;
        // The first bracket group ends the selection, so "g(1)+2" selects "g(1)".
        if (IsOpening(c)) {
            SkipQuotedOrBracketed(&at, 1);
            last = at;
            break;
        }
        if (IsQuote(c)) SkipQuotedOrBracketed(&at, 1);
        last = at;
    }
    if (first >= 0) {
        Send(SCI_SETANCHOR, first);
        Send(SCI_SETCURRENTPOS, last + 1);
    } else {
        PlaceCaret(position);
    }
    Send(SCI_SCROLLCARET);
}

// A deletion made while finishing: the call's end follows it even when the modification notification
// did not reach this layer (a deletion nested in another modification's handling).
void DeleteInCall(int32_t start, int32_t length) {
    const int32_t end = CallEnd;
    DeleteRange(start, length);
    // An unchanged CallEnd shows that no notification has adjusted it. With the end at 20,
    // deleting 5 bytes at 12 gives 15 either way, and is never subtracted twice. The minimum
    // covers a deletion reaching past the end.
    if (CallEnd == end && start < end) CallEnd -= std::min(length, end - start);
}

// The text's column of position: characters (not bytes) after its line's start, as the scripting
// side counts them.
int32_t CharacterColumn(const std::string& text, int32_t lineStart, int32_t position) {
    int32_t column = 0;
    for (int32_t at = lineStart; at < position && at < static_cast<int32_t>(text.size()); ++at) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte
        // letter adds one column.
        if ((static_cast<unsigned char>(text[static_cast<size_t>(at)]) & 0xc0) != 0x80) ++column;
    }
    return column;
}

bool EndsWith(const std::string& text, const char* tail) {
    const size_t length = std::strlen(tail);
    return text.size() >= length && text.compare(text.size() - length, length, tail) == 0;
}

}  // namespace

bool IsLetter(int32_t ch) { return ch > 0 && CharHasClass(static_cast<uint32_t>(ch), kCharClassAlpha); }

int32_t BraceMatchInCode(int32_t pos) {
    const intptr_t match = SendScintilla(SCI_BRACEMATCH, static_cast<uintptr_t>(pos), 0);
    // A bracket found inside a string or comment counts as no match, so callers need to test only
    // for a negative result.
    if (match < 0 || !IsInCode(static_cast<int32_t>(match))) return -1;
    return static_cast<int32_t>(match);
}

void OnCharacterAdded(int32_t ch) {
    ShowFepScriptInfo(nullptr, false, nullptr);
    QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    if (controller == nullptr) return;
    const int32_t caret = Caret();
    const bool reopened = controller->justReopened;
    controller->justReopened = false;
    if (reopened && caret == 0) return;
    if (ch == ')') {
        // The typed bracket is the end, so the call it closes is finished.
        TrackCallRange(caret - 1, TextBefore(caret), caret - 1);
        return;
    }
    if (!IsLetter(ch) && ch != '.' && ch != '_' && ch != 127) return;
    // Code 127 is the ASCII delete character and adds no text, so the character left of the caret
    // decides whether completion goes on.
    if (ch == 127) {
        if (caret == 0) return;
        const char before = At(caret - 1);
        if (!IsLetter(static_cast<unsigned char>(before)) && before != '_' && before != '.') return;
    }
    if (!IsInCode(caret)) return;
    const std::string text = TextBefore(static_cast<int32_t>(Send(SCI_GETLENGTH)));
    const int32_t line = static_cast<int32_t>(Send(SCI_LINEFROMPOSITION, caret));
    const int32_t column = CharacterColumn(text, static_cast<int32_t>(Send(SCI_POSITIONFROMLINE, line)), caret);
    int32_t replace = 0;
    const char* names = nullptr;
    // The line is passed counted from 1, the column counted from 0.
    const char* list = FepScriptAutoCompletions(text.c_str(), static_cast<uint32_t>(line + 1), static_cast<uint32_t>(column),
                                                &replace, &names);
    if (list == nullptr) return;
    // An empty list is still passed on when a list is open or was showing; otherwise there is
    // nothing to update.
    if (*list == '\0' && Send(SCI_AUTOCACTIVE) == 0 && !controller->completionWasShowing) return;
    // With this set, accepting an item also removes the word characters that follow the caret.
    Send(SCI_AUTOCSETDROPRESTOFWORD, replace >= 2 ? 1 : 0);
    SetCompletionLists(list, names);
    // Clamping keeps the start of the substring below within the text before the caret.
    const int32_t prefix = std::clamp(replace, 0, caret);
    const std::string typed = TextBefore(caret).substr(static_cast<size_t>(caret - prefix));
    CompletionPrefixWidth = static_cast<int32_t>(Send(SCI_TEXTWIDTH, 0, reinterpret_cast<intptr_t>(typed.c_str())));
    Send(SCI_AUTOCSHOW, prefix, reinterpret_cast<intptr_t>(list));
}

// Finds the innermost call open at pos and tracks it, then finishes the tracked call if the caret
// has left it. A close of 0 or more is the known closing bracket; a negative one has it looked up.
// A position outside code changes nothing.
void TrackCallRange(int32_t pos, const std::string& text, int32_t close) {
    if (pos <= 0 || !IsInCode(pos)) return;
    // The string test of every position before pos in one pass (the same states InStringLiteral keeps).
    const int32_t limit = std::min<int32_t>(pos, static_cast<int32_t>(text.size()));
    std::vector<bool> inString(static_cast<size_t>(limit) + 1, false);
    bool singleQuoted = false;
    bool doubleQuoted = false;
    bool inBraces = false;
    for (int32_t index = 0; index < limit; ++index) {
        // Each entry holds the state before its character. Text between braces counts as code even
        // within quotes, so brackets there take part in the search.
        inString[static_cast<size_t>(index)] = (singleQuoted || doubleQuoted) && !inBraces;
        const char c = text[static_cast<size_t>(index)];
        if (!singleQuoted && !doubleQuoted && c == '#') {
            // Passing over the rest of the comment keeps an apostrophe in it from opening a
            // string. The line break is left for the next round.
            while (index + 1 < limit && text[static_cast<size_t>(index + 1)] != '\n' && text[static_cast<size_t>(index + 1)] != '\r') {
                ++index;
                inString[static_cast<size_t>(index)] = false;
            }
            continue;
        }
        if (c == '\'' && !doubleQuoted) singleQuoted = !singleQuoted;
        if (c == '"' && !singleQuoted) doubleQuoted = !doubleQuoted;
        if (c == '{') inBraces = true;
        if (c == '}') inBraces = false;
    }
    int32_t open = -1;
    int32_t depth = 0;
    // Walking back, each closing bracket cancels one opening bracket. In "f(g(1), " the bracket at
    // 5 raises the depth, the one at 3 lowers it again, and the one at 1 is the open call.
    for (int32_t at = limit - 1; at >= std::max(pos - kTrackingReach, 0); --at) {
        const char c = text[static_cast<size_t>(at)];
        if ((c != '(' && c != ')') || inString[static_cast<size_t>(at)]) continue;
        if (c == ')') {
            ++depth;
        } else if (depth == 0) {
            open = at;
            break;
        } else {
            --depth;
        }
    }
    // A bracket without a word character before it only groups an expression, so it starts no call
    // and the tracked one stays.
    if (open >= 1 && IsWord(text[static_cast<size_t>(open - 1)])) {
        const int32_t end = close >= 0 ? close : BraceMatchInCode(open);
        if (end >= open + 1) SetCallRange(open, end);
    }
    if (CallStart < 0) return;
    if (RangeValid()) {
        const int32_t caret = Caret();
        // A caret directly before the closing bracket still counts as inside.
        if (caret <= CallStart || caret > CallEnd) FinishCallRange();
    } else {
        ClearCallRange(true);
    }
}

// Turns each four spaces of the last multi-line insertion into a tab, if the surrounding lines are
// indented with tabs. The nearest line above that begins with a tab or space decides, and lines
// below are asked only when none above does.
void FixPastedIndentation() {
    const PendingInsertionRecord insertion = PendingInsertion;
    // Taken and cleared first, because the replacements below are modifications themselves and
    // overwrite the record.
    PendingInsertion = {0, 0, 0, 0};
    if (insertion.linesAdded <= 0 || !UseTabs) return;
    const int32_t firstLine = static_cast<int32_t>(Send(SCI_LINEFROMPOSITION, insertion.position));
    const int32_t lastLine = static_cast<int32_t>(Send(SCI_LINEFROMPOSITION, insertion.position + insertion.length));
    int32_t decided = 0;  // 1 tabs, -1 spaces
    for (int32_t line = firstLine - 1; line >= 0 && decided == 0; --line) {
        const char c = At(static_cast<int32_t>(Send(SCI_POSITIONFROMLINE, line)));
        if (c == '\t') decided = 1;
        if (c == ' ') decided = -1;
    }
    const int32_t lineCount = static_cast<int32_t>(Send(SCI_GETLINECOUNT));
    for (int32_t line = lastLine + 1; line < lineCount && decided == 0; ++line) {
        const char c = At(static_cast<int32_t>(Send(SCI_POSITIONFROMLINE, line)));
        if (c == '\t') decided = 1;
        if (c == ' ') decided = -1;
    }
    if (decided != 1) return;
    Send(SCI_BEGINUNDOACTION);
    int32_t end = insertion.position + insertion.length;
    int32_t at = insertion.position;
    while (at < end) {
        if (At(at) != ' ') {
            at += At(at) == '\r' && At(at + 1) == '\n' ? 2 : 1;
            continue;
        }
        int32_t run = 0;
        while (at + run < end && At(at + run) == ' ') ++run;
        // Each replacement shortens the text by 3 bytes, so the end moves back with it. A run of
        // 10 spaces becomes 2 tabs, the end drops by 6, and the 2 spaces left over are stepped
        // across.
        for (int32_t group = 0; group < run / 4; ++group) {
            Send(SCI_SETSELECTIONSTART, at);
            Send(SCI_SETSELECTIONEND, at + 4);
            Send(SCI_REPLACESEL, 0, reinterpret_cast<intptr_t>("\t"));
            ++at;
            end -= 3;
        }
        at += run % 4;
    }
    PlaceCaret(end);
    Send(SCI_ENDUNDOACTION);
}

// Keeps the tracked range on its brackets through every edit. Text inserted at CallEnd lands
// before the closing bracket and so belongs to the call; text inserted at CallStart pushes the
// whole call along.
void OnDocumentModified(uint32_t type, int32_t pos, int32_t length, int32_t linesAdded, const char*) {
    const bool insertion = (type & SC_MOD_INSERTTEXT) != 0;
    const bool deletion = (type & SC_MOD_DELETETEXT) != 0;
    PendingInsertion = insertion && linesAdded >= 1 ? PendingInsertionRecord{type, pos, length, linesAdded}
                                                    : PendingInsertionRecord{0, 0, 0, 0};
    if ((!insertion && !deletion) || CallStart < 0) return;
    if (pos <= CallStart || pos > CallEnd) {
        // A change before the call shifts it first, so it is finished where it now stands.
        if (pos <= CallStart && (insertion || pos + length <= CallStart)) {
            const int32_t shift = insertion ? length : -length;
            CallStart += shift;
            CallEnd += shift;
        }
        FinishCallRange();
        return;
    }
    CallEnd += insertion ? length : -length;
}

// Settles a completion item that has just been inserted at pos: resolves a clash with a bracket
// group already behind it, turns its placeholders into editable arguments and moves to the first
// one.
void OnCompletionInserted(int32_t pos, const char* item, int32_t, int32_t) {
    if (item == nullptr) return;
    const std::string text(item);
    const int32_t n = static_cast<int32_t>(text.size());
    const int32_t e = pos + n;
    if (At(e) == '[' || At(e) == '(') {
        const int32_t match = BraceMatchInCode(e);
        if (ArgumentsHaveValues(e + 1, match)) {
            if (EndsWith(text, "]") || EndsWith(text, ")")) {
                // The inserted bracket group gives way to the existing one; when it has no match the
                // caret goes inside the existing group all the same.
                const int32_t open = BraceMatchInCode(e - 1);
                // With "f(x=)" inserted before "(3)", e is 5 and open is 1; removing 4 bytes
                // leaves "f(3)" with the caret at 2.
                if (open >= 0) DeleteRange(open, e - open);
                PlaceCaret(open >= 0 ? open + 1 : e + 1);
                return;
            }
        } else if (match >= 0) {
            // An existing group without values is removed whole, so the item's own brackets do not
            // stand beside a second pair.
            DeleteRange(e, match - e + 1);
        }
    }
    // The shortest ending handled below, an ellipsis in brackets, takes 5 bytes because the
    // ellipsis alone takes 3 in UTF-8.
    if (n < 5 || !EndsWith(text, ")")) return;
    if (EndsWith(text, "(\xe2\x80\xa6)")) {
        DeleteRange(e - 4, 3);
        PlaceCaret(e - 4);
        // Once the ellipsis is gone the closing bracket stands at e - 4, directly after the
        // opening one, with the caret between them.
        SetCallRange(e - 5, e - 4);
        return;
    }
    const bool required = text[static_cast<size_t>(n - 2)] == '=';
    if (!required && !EndsWith(text, "\xe2\x89\x88)")) return;
    int32_t k = -1;
    // Starting at n - 4 leaves room for a name of at least one byte, as in "(x=)".
    for (int32_t index = n - 4; index >= 1; --index) {
        if (text[static_cast<size_t>(index)] == '(') {
            k = index;
            break;
        }
    }
    if (k < 0) return;
    SetCallRange(pos + k, e - 1);
    // Runs from right to left, so edits shift only text already handled and pos + index stays
    // valid for the rest. "f(a=, b≈)" inserted at 0 becomes "f(a=, b=)", its CallEnd goes from 10
    // to 8 through the notifications, and the caret ends at 4.
    for (int32_t index = n - 2; index > k; --index) {
        const char c = text[static_cast<size_t>(index)];
        int32_t equals = -1;
        bool optional = false;
        if (c == '=') {
            equals = pos + index;
        } else if (c == '\x88' && index - 2 >= k + 2 && text.compare(static_cast<size_t>(index - 2), 3, "\xe2\x89\x88") == 0) {
            equals = pos + index - 2;
            optional = true;
            DeleteRange(equals, 3);
            PlaceCaret(equals);
            Send(SCI_REPLACESEL, 0, reinterpret_cast<intptr_t>("="));
        } else {
            continue;
        }
        int32_t name = equals;
        while (name > pos + k + 1 && IsWord(At(name - 1))) --name;
        if (name < equals) {
            // The mark is more than decoration: after the sign is replaced by "=", it alone tells
            // FinishCallRange that the argument is optional.
            UseIndicator(optional ? kOptionalParameterIndicator : kRequiredParameterIndicator);
            Send(SCI_INDICATORFILLRANGE, name, equals - name);
        }
        index = name - pos;
    }
    MoveToCallPlaceholder(1, CallStart + 1);
}

// Moves to the next argument for a positive direction, to an earlier one for a negative. A from of
// -1 starts at the selection's end or beginning, so a selected value is left behind. False means
// nothing was done; running out of arguments finishes the call and returns true.
bool MoveToCallPlaceholder(int32_t direction, int32_t from) {
    if (CallStart < 0 || CallEnd <= CallStart) return false;
    if (from == -1) {
        if (direction < 0) {
            from = std::min(Caret(), Anchor());
        } else {
            if (Send(SCI_AUTOCACTIVE) != 0) return false;
            from = std::max(Caret(), Anchor());
            const int32_t lineStart = static_cast<int32_t>(Send(SCI_POSITIONFROMLINE, Send(SCI_LINEFROMPOSITION, from)));
            bool onlyBlanks = true;
            for (int32_t at = lineStart; at < from && onlyBlanks; ++at) onlyBlanks = IsBlank(At(at));
            // Blanks alone before the caret on its line mean the call is left untouched.
            if (onlyBlanks) return false;
        }
    }
    if (from <= CallStart || from > CallEnd) {
        FinishCallRange();
        return true;
    }
    if (direction > 0) {
        bool afterComma = false;
        int32_t candidate = -1;
        // An equals sign leads straight to its value. Without one, the argument after the next
        // comma is taken: in "f(1, 22)" from 3, the comma is at 3, the candidate is 5 and the
        // bracket at 7 selects "22". CallEnd is included because that bracket closes the last
        // argument.
        for (int32_t at = from; at <= CallEnd; ++at) {
            const char c = At(at);
            if (c == '=') {
                SelectArgumentValue(at + 1);
                return true;
            }
            if (!afterComma) {
                if (c == ',') afterComma = true;
                if (IsOpening(c)) SkipQuotedOrBracketed(&at, 1);
                continue;
            }
            if (c == ',' || c == ')') {
                SelectArgumentValue(candidate >= 0 ? candidate : at);
                return true;
            }
            if (candidate < 0 && (IsWord(c) || IsQuote(c) || IsOpening(c))) candidate = at;
            if (IsOpening(c) || IsQuote(c)) SkipQuotedOrBracketed(&at, 1);
        }
        FinishCallRange();
        return true;
    }
    int32_t passed = 0;
    int32_t commas = 0;
    int32_t candidate = -1;
    for (int32_t at = from - 1; at >= CallStart; --at) {
        const char c = At(at);
        if (c == '=') {
            // The first sign or comma passed normally belongs to the current argument. From the
            // end of "f(a=1, b=2)", the second equals sign and the comma are passed, then the
            // first equals sign selects "1".
            if (++passed >= 2) {
                SelectArgumentValue(at + 1);
                return true;
            }
            continue;
        }
        if (c == ',' || c == '(' || c == '{') {
            if (c == ',') {
                ++passed;
                ++commas;
            }
            // A plain argument is complete only at the comma or bracket before it. In "f(1, 2)"
            // from 5, the comma at 3 is passed, 2 becomes the candidate and the bracket at 1
            // selects "1".
            if ((c != ',' || commas >= 2) && candidate >= 0) {
                SelectArgumentValue(candidate);
                return true;
            }
            continue;
        }
        if (IsQuote(c) || c == ')' || c == ']' || c == '}' || c == '>') {
            int32_t partner = at;
            if (SkipQuotedOrBracketed(&partner, -1)) {
                at = partner;
                candidate = partner;
                if (commas >= 1 && !IsQuote(c)) {
                    SelectArgumentValue(partner);
                    return true;
                }
            }
            continue;
        }
        if (commas >= 1 && (IsWord(c) || c == '[')) candidate = at;
    }
    // The caret leaves the call first, since FinishCallRange would move one still inside to behind
    // the closing bracket.
    PlaceCaret(CallStart);
    FinishCallRange();
    return true;
}

// Goes through the arguments from left to right. An optional named argument without a value is
// deleted, another named one without a value is marked, and one that has a value loses its mark.
// Brackets that no longer match only cause the range and its marks to be dropped.
void FinishCallRange() {
    if (CallStart < 0 || Finishing) return;
    Finishing = true;
    if (!RangeValid()) {
        ClearCallRange(true);
        Finishing = false;
        return;
    }
    int32_t start = CallStart + 1;
    while (start < CallEnd) {
        bool hasEquals = false;
        bool hasWord = false;
        bool hasValue = false;
        bool optional = false;
        int32_t valueStart = -1;
        int32_t at = start;
        for (; at < CallEnd && At(at) != ','; ++at) {
            const char c = At(at);
            if (c == '=') {
                hasEquals = true;
                valueStart = at + 1;
            } else if (IsWord(c) || IsQuote(c)) {
                hasWord = true;
                if (hasEquals) hasValue = true;
            } else {
                continue;
            }
            if (Send(SCI_INDICATORVALUEAT, kOptionalParameterIndicator, at) != 0) optional = true;
        }
        int32_t next = CallEnd;
        if (at < CallEnd) {
            next = at + 1;
            while (next < CallEnd && IsBlank(At(next))) ++next;
        }
        // A trailing comma followed only by blanks also makes this the last argument.
        const bool last = next >= CallEnd;
        if (hasEquals && !hasValue && optional) {
            if (!last) {
                // The comma and blanks go too, so the next argument now begins at start and the
                // loop continues without advancing.
                DeleteInCall(start, next - start);
            } else {
                int32_t from = start;
                while (from - 1 > CallStart && (IsBlank(At(from - 1)) || At(from - 1) == ',')) --from;
                DeleteInCall(from, CallEnd - from);
                start = from;
            }
            continue;
        }
        if (hasValue || (!hasEquals && hasWord)) {
            Send(SCI_SETINDICATORCURRENT, kMissingValueIndicator);
            const int32_t to = hasEquals ? valueStart : next;
            Send(SCI_INDICATORCLEARRANGE, start, to - start);
        } else if (hasEquals) {
            UseIndicator(kMissingValueIndicator);
            Send(SCI_INDICATORFILLRANGE, start, valueStart - start);
        }
        start = next;
    }
    const int32_t caret = Caret();
    // Must precede ClearCallRange, which resets CallEnd. A caret that is already outside stays
    // where it is.
    if (CallStart < caret && caret <= CallEnd) PlaceCaret(CallEnd + 1);
    ClearCallRange(false);
    Finishing = false;
}

// The script editor's text-editing layer (see text_edit_layer.h). Sections: documents and their
// edits, undo, the view's messages, input calls. Documents are small script files, so line starts
// are rebuilt after each change and styles are lexed again for the whole text when they are asked
// for. Relies on python_lexer.h for styles. Main thread only.
#include "scripting/editor/text_edit_layer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "scripting/editor/python_lexer.h"

namespace {

// ---- documents and their edits ----

void RebuildLineStarts(TextEditDocument* document) {
    // Entry 0 is there before any text is read, so even an empty document has one line and
    // lineStarts is never empty after this runs. Each line feed adds the offset just past it:
    // "ab\ncd" gives 0 and 3, and "ab\n" also gives 0 and 3, the second line being empty. Only
    // '\n' splits lines; a '\r' stays an ordinary byte of its line.
    document->lineStarts.assign(1, 0);
    for (size_t index = 0; index < document->bytes.size(); ++index) {
        if (document->bytes[index] == '\n') document->lineStarts.push_back(static_cast<int32_t>(index + 1));
    }
}

int32_t Length(const TextEditDocument* document) { return static_cast<int32_t>(document->bytes.size()); }

// Limits a position to 0 through the length, both ends included, since the place after the last
// byte is a valid caret position. The parameter is pointer-sized so that a raw message argument or
// a widened sum can be limited before it is narrowed to 32 bits.
int32_t ClampPosition(const TextEditDocument* document, intptr_t position) {
    return static_cast<int32_t>(std::clamp<intptr_t>(position, 0, Length(document)));
}

int32_t LineOf(const TextEditDocument* document, int32_t position) {
    const auto found = std::upper_bound(document->lineStarts.begin(), document->lineStarts.end(), position);
    return static_cast<int32_t>(found - document->lineStarts.begin()) - 1;
}

int32_t LineCount(const TextEditDocument* document) { return static_cast<int32_t>(document->lineStarts.size()); }

int32_t LineStart(const TextEditDocument* document, int32_t line) {
    if (line >= LineCount(document)) return Length(document);
    return document->lineStarts[static_cast<size_t>(std::max(0, line))];
}

// The line's end before its line feed.
int32_t LineEnd(const TextEditDocument* document, int32_t line) {
    const int32_t next = LineStart(document, line + 1);
    if (line + 1 < LineCount(document)) return next - 1;
    return next;
}

int32_t CountLineFeeds(const std::string& text) {
    return static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
}

void Notify(TextEditView* view, const TextEditNotification& notification) {
    if (view->notify != nullptr) view->notify(view, notification);
}

void NotifyCode(TextEditView* view, int32_t code) {
    TextEditNotification notification{};
    notification.code = code;
    Notify(view, notification);
}

// The document counts as unmodified when the number of applied undo steps equals the count
// remembered at the save point. A savePoint of -1 can equal no undo position, so it marks a saved
// state that undo and redo can no longer reach.
bool AtSavePoint(const TextEditDocument* document) {
    return document->savePoint == static_cast<int64_t>(document->undoPosition);
}

// Inserts or deletes bytes without touching undo; keeps styles, indicators and annotations in step
// and tells the view. performed: the SC_PERFORMED_ bit of the change.
void ApplyChange(TextEditView* view, bool isInsertion, int32_t position, const std::string& text, int32_t performed) {
    // Change, Undo and Redo all pass through here, so this is the one place where the bytes and
    // the data laid out beside them move together. Notifications go out only at the end, when line
    // starts, annotations and selection already fit the new text.
    TextEditDocument* document = view->document;
    const int32_t length = static_cast<int32_t>(text.size());
    // Taken before the bytes change, while the line starts still describe the old text. The
    // annotation step below needs the line on which the change begins.
    const int32_t firstLine = LineOf(document, position);
    if (isInsertion) {
        document->bytes.insert(static_cast<size_t>(position), text);
        for (std::vector<int32_t>& values : document->indicators) {
            // An indicator vector is either empty, meaning zero everywhere, or exactly as long as
            // the text. Inserted bytes get the value 0, so text typed inside a marked range is
            // itself unmarked. Skipping this step would leave later marks on the wrong bytes and
            // break lookups that index by position.
            if (!values.empty()) values.insert(values.begin() + position, static_cast<size_t>(length), 0);
        }
    } else {
        document->bytes.erase(static_cast<size_t>(position), static_cast<size_t>(length));
        for (std::vector<int32_t>& values : document->indicators) {
            if (!values.empty()) values.erase(values.begin() + position, values.begin() + position + length);
        }
    }
    document->stylesCurrent = false;
    RebuildLineStarts(document);
    // Counted from the changed text, negative for a deletion, and used both to renumber
    // annotations and as linesAdded in the notification.
    const int32_t linesAdded = isInsertion ? CountLineFeeds(text) : -CountLineFeeds(text);
    if (linesAdded != 0 && !document->annotations.empty()) {
        std::map<int32_t, TextEditAnnotation> moved;
        for (auto& [line, annotation] : document->annotations) {
            if (line <= firstLine) {
                moved[line] = annotation;
            } else if (line + linesAdded > firstLine) {
                moved[line + linesAdded] = annotation;
            }
        }
        document->annotations = std::move(moved);
    }
    // Positions after the change move with it.
    auto shift = [&](int32_t& value) {
        // An insertion exactly at the caret pushes the caret behind the new text. For a deletion,
        // a position inside the removed range falls back to its start: removing 3 bytes at 4 takes
        // 9 to 6, and 5 to max(4, 2) = 4.
        if (isInsertion) {
            if (value >= position) value += length;
        } else if (value > position) {
            value = std::max(position, value - length);
        }
    };
    shift(view->caret);
    shift(view->anchor);
    // The highlighted braces are stored as plain positions and are not shifted, so they are
    // cleared and have to be set again after a change.
    view->braceFirst = view->braceSecond = -1;
    view->updatePending = true;
    const int32_t type = (isInsertion ? SC_MOD_INSERTTEXT : SC_MOD_DELETETEXT) | performed;
    // The mask is tested against the insert or delete bit alone. The performed bit is still sent
    // in modificationType, so the receiver can tell user edits from undo and redo.
    if ((document->modEventMask & (isInsertion ? SC_MOD_INSERTTEXT : SC_MOD_DELETETEXT)) != 0) {
        TextEditNotification notification{};
        notification.code = SCN_MODIFIED;
        notification.position = position;
        notification.modificationType = type;
        // The pointer refers to the caller's string, so a receiver that wants the text later has
        // to copy it during the call.
        notification.text = text.c_str();
        notification.length = length;
        notification.linesAdded = linesAdded;
        Notify(view, notification);
    }
}

// A change the user or a message makes: refused on a read-only document, recorded for undo, and the
// save point notifications sent when the document leaves or reaches it. Returns false when refused.
bool Change(TextEditView* view, bool isInsertion, int32_t position, const std::string& text, bool typed) {
    TextEditDocument* document = view->document;
    // An empty change counts as success, even on a read-only document, and leaves no undo step.
    // ReplaceSelection relies on this when it is called with no text just to delete the selection.
    if (text.empty()) return true;
    if (document->readOnly) {
        NotifyCode(view, SCN_MODIFYATTEMPTRO);
        return false;
    }
    // Remembered before the undo position moves, because the test after the change can only tell
    // where the document is now, not whether it has just left the save point.
    const bool wasAtSavePoint = AtSavePoint(document);
    if (document->collectUndo) {
        // A new edit discards the steps that could still have been redone. If the save point lay
        // among them, it is set to -1: with 5 steps saved at 5, undoing to 3 and then typing makes
        // the saved state unreachable, although the count may later be 5 again.
        document->undoSteps.resize(document->undoPosition);
        if (document->savePoint > static_cast<int64_t>(document->undoPosition)) document->savePoint = -1;
        bool startsAction = true;
        if (document->undoActionDepth > 0) {
            // Inside a begin/end pair only the first recorded step starts an action. The rest are
            // marked as its continuation, so Undo and Redo take the whole group at once.
            startsAction = !document->actionStarted;
            document->actionStarted = true;
        } else if (typed && isInsertion && !document->undoSteps.empty()) {
            const TextEditUndoStep& last = document->undoSteps.back();
            // Typing joins the previous step only when that step was typed too, ends exactly where
            // the new text goes, and is not the last one before the save point. Typing "a" at 4
            // and "b" at 5 makes two steps but one undo action. Without the save point test, a
            // single undo could run past the saved state.
            const bool joins = last.typed && last.isInsertion &&
                               last.position + static_cast<int32_t>(last.text.size()) == position &&
                               static_cast<int64_t>(document->undoPosition) != document->savePoint;
            startsAction = !joins;
        }
        document->undoSteps.push_back({isInsertion, position, text, startsAction, typed && isInsertion});
        document->undoPosition = document->undoSteps.size();
    } else {
        // With no step recorded, the undo position does not move and would still equal the save
        // point although the text differs. Setting it to -1 keeps the document reported as
        // modified.
        document->savePoint = -1;
    }
    // The step is recorded before the text changes, so a handler called from ApplyChange already
    // sees the new undo position. SCN_MODIFIED therefore also comes before SCN_SAVEPOINTLEFT.
    ApplyChange(view, isInsertion, position, text, SC_PERFORMED_USER);
    if (wasAtSavePoint && !AtSavePoint(document)) NotifyCode(view, SCN_SAVEPOINTLEFT);
    return true;
}

// ---- undo ----

void Undo(TextEditView* view) {
    TextEditDocument* document = view->document;
    if (document->readOnly) {
        NotifyCode(view, SCN_MODIFYATTEMPTRO);
        return;
    }
    const bool wasAtSavePoint = AtSavePoint(document);
    while (document->undoPosition > 0) {
        // The step is copied, not referenced, because ApplyChange calls the notification handler,
        // and any edit made there could reallocate or shorten undoSteps. The position is lowered
        // first, so the handler sees the step as already undone.
        const TextEditUndoStep step = document->undoSteps[--document->undoPosition];
        // The opposite change is applied without recording: an inserted text is deleted again, a
        // deleted one put back.
        ApplyChange(view, !step.isInsertion, step.position, step.text, SC_PERFORMED_UNDO);
        // The caret goes where the text was taken out, or behind the text put back. The last step
        // undone decides where it ends up.
        const int32_t caret = step.position + (step.isInsertion ? 0 : static_cast<int32_t>(step.text.size()));
        view->caret = view->anchor = caret;
        // Steps are undone from the newest back to and including the one that started the action,
        // which takes back a run of typing or a begin/end group as a whole.
        if (step.startsAction) break;
    }
    // Compared once for the whole action, so passing over the save point in the middle of a group
    // sends nothing. Only a difference between the state before and after is reported.
    if (wasAtSavePoint != AtSavePoint(document)) {
        NotifyCode(view, AtSavePoint(document) ? SCN_SAVEPOINTREACHED : SCN_SAVEPOINTLEFT);
    }
    view->scrollCaretPending = true;
}

void Redo(TextEditView* view) {
    TextEditDocument* document = view->document;
    if (document->readOnly) {
        NotifyCode(view, SCN_MODIFYATTEMPTRO);
        return;
    }
    const bool wasAtSavePoint = AtSavePoint(document);
    bool first = true;
    while (document->undoPosition < document->undoSteps.size()) {
        const TextEditUndoStep& next = document->undoSteps[document->undoPosition];
        // Redo mirrors Undo from the other side. The first step is applied whatever its flag says,
        // then the loop goes on until it meets a step that starts another action. That step is
        // left for the next call.
        if (!first && next.startsAction) break;
        first = false;
        // Copied before ApplyChange for the same reason as in Undo: the reference into undoSteps
        // may not survive a handler that edits the document.
        const TextEditUndoStep step = next;
        ++document->undoPosition;
        ApplyChange(view, step.isInsertion, step.position, step.text, SC_PERFORMED_REDO);
        const int32_t caret = step.position + (step.isInsertion ? static_cast<int32_t>(step.text.size()) : 0);
        view->caret = view->anchor = caret;
    }
    if (wasAtSavePoint != AtSavePoint(document)) {
        NotifyCode(view, AtSavePoint(document) ? SCN_SAVEPOINTREACHED : SCN_SAVEPOINTLEFT);
    }
    view->scrollCaretPending = true;
}

// ---- documents: counting ----

TextEditDocument* NewDocument() {
    TextEditDocument* document = new TextEditDocument();
    // The new document already carries one reference, which belongs to whoever asked for it. For
    // CreateTextEditView that is the view; for SCI_CREATEDOCUMENT it is the sender, who gives it
    // back with SCI_RELEASEDOCUMENT.
    document->referenceCount = 1;
    return document;
}

void ReleaseDocument(TextEditDocument* document) {
    // Null is accepted. The document goes only when the last reference does, and takes its lexer
    // with it, so a lexer must not be shared between documents.
    if (document == nullptr || --document->referenceCount > 0) return;
    delete document->lexer;
    delete document;
}

// ---- selection, search, words ----

int32_t SelectionStart(const TextEditView* view) { return std::min(view->caret, view->anchor); }
int32_t SelectionEnd(const TextEditView* view) { return std::max(view->caret, view->anchor); }

// Both ends are limited to the text, so callers can pass positions that have become too large. The
// caret may lie before or after the anchor; SelectionStart and SelectionEnd put them in order when
// a range is needed.
void SetSelection(TextEditView* view, int32_t caret, int32_t anchor) {
    view->caret = ClampPosition(view->document, caret);
    view->anchor = ClampPosition(view->document, anchor);
    view->updatePending = true;
}

// Word character classes: 0 space, 1 line end, 2 word (letters, digits, "_", bytes of multi-byte
// characters), 3 punctuation.
int32_t CharacterClass(unsigned char byte) {
    if (byte == '\n' || byte == '\r') return 1;
    // The line end test comes first because '\n' and '\r' are also below 0x20. The remaining
    // control characters count as space.
    if (byte == ' ' || byte == '\t' || byte < 0x20) return 0;
    if (byte >= 0x80 || std::isalnum(byte) != 0 || byte == '_') return 2;
    return 3;
}

bool IsWordByte(unsigned char byte) { return CharacterClass(byte) == 2; }

int32_t WordStart(const TextEditDocument* document, int32_t position, bool onlyWordCharacters) {
    position = ClampPosition(document, position);
    if (position == 0) return 0;
    // The class of the byte before the position decides what is skipped, so the walk also crosses
    // a run of spaces or punctuation. In "foo  bar", position 5 gives 3, the start of the spaces.
    // With onlyWordCharacters set, the position is returned unchanged unless that byte belongs to
    // a word.
    const int32_t wanted = CharacterClass(static_cast<unsigned char>(document->bytes[position - 1]));
    if (onlyWordCharacters && wanted != 2) return position;
    while (position > 0 && CharacterClass(static_cast<unsigned char>(document->bytes[position - 1])) == wanted) --position;
    return position;
}

int32_t WordEnd(const TextEditDocument* document, int32_t position, bool onlyWordCharacters) {
    position = ClampPosition(document, position);
    const int32_t length = Length(document);
    if (position >= length) return length;
    // The counterpart of WordStart looks at the byte after the position. In "foo  bar", position 3
    // gives 5, and position 5 gives 8, the end of the text.
    const int32_t wanted = CharacterClass(static_cast<unsigned char>(document->bytes[position]));
    if (onlyWordCharacters && wanted != 2) return position;
    while (position < length && CharacterClass(static_cast<unsigned char>(document->bytes[position])) == wanted) ++position;
    return position;
}

bool MatchesAt(const TextEditDocument* document, int32_t position, const std::string& text, int32_t flags) {
    const int32_t length = static_cast<int32_t>(text.size());
    if (position < 0 || position + length > Length(document)) return false;
    for (int32_t index = 0; index < length; ++index) {
        const unsigned char have = static_cast<unsigned char>(document->bytes[position + index]);
        const unsigned char want = static_cast<unsigned char>(text[index]);
        // Without SCFIND_MATCHCASE, both sides are lowered byte by byte, not character by
        // character.
        if ((flags & SCFIND_MATCHCASE) != 0 ? have != want : std::tolower(have) != std::tolower(want)) return false;
    }
    if ((flags & SCFIND_WHOLEWORD) != 0) {
        // A whole-word match fails only if a word byte outside touches a word byte at that edge of
        // the searched text. Searching "cat" in "concat" fails at its left edge, while "(x" may
        // follow a letter, since "(" is not a word byte. front() and back() need a text that is
        // not empty, which Find makes sure of.
        if (position > 0 && IsWordByte(static_cast<unsigned char>(document->bytes[position - 1])) &&
            IsWordByte(static_cast<unsigned char>(text.front()))) {
            return false;
        }
        const int32_t end = position + length;
        if (end < Length(document) && IsWordByte(static_cast<unsigned char>(document->bytes[end])) &&
            IsWordByte(static_cast<unsigned char>(text.back()))) {
            return false;
        }
    }
    return true;
}

// The first match starting in [from, to] (forward) or the last one starting in [to, from] (backward); -1.
int32_t Find(const TextEditDocument* document, const std::string& text, int32_t from, int32_t to, int32_t flags,
             bool forward) {
    // An empty text is never found. This also protects MatchesAt, which reads the first and last
    // byte of the text for whole words.
    if (text.empty()) return -1;
    if (forward) {
        // If the searched text is longer than the range, the caller's subtraction puts the limit
        // below the start, the loop does not run and the result is -1.
        for (int32_t position = from; position <= to; ++position) {
            if (MatchesAt(document, position, text, flags)) return position;
        }
    } else {
        for (int32_t position = from; position >= to; --position) {
            if (MatchesAt(document, position, text, flags)) return position;
        }
    }
    return -1;
}

int32_t BraceMatch(TextEditDocument* document, int32_t position) {
    if (position < 0 || position >= Length(document)) return -1;
    static constexpr char kBraces[] = "()[]{}";
    const char brace = document->bytes[position];
    const char* found = std::strchr(kBraces, brace);
    // strchr also finds the terminating zero of kBraces, so a zero byte in the text would pass for
    // a brace without the extra test.
    if (brace == '\0' || found == nullptr) return -1;
    const int32_t index = static_cast<int32_t>(found - kBraces);
    // Partners sit next to each other, so flipping the lowest bit of the index finds the other
    // one: "[" at 2 gives "]" at 3, and back. Even indexes are opening braces and search forward,
    // odd ones search backward.
    const char partner = kBraces[index ^ 1];
    const int32_t direction = (index % 2 == 0) ? 1 : -1;
    const std::vector<uint8_t>& styles = TextEditDocumentStyles(document);
    const uint8_t style = styles[static_cast<size_t>(position)];
    int32_t depth = 0;
    for (int32_t at = position; at >= 0 && at < Length(document); at += direction) {
        // Only bytes with the same style as the starting brace are counted, so a brace that the
        // lexer styled differently, as in a string or comment, does not disturb the nesting.
        if (styles[static_cast<size_t>(at)] != style) continue;
        const char here = document->bytes[at];
        // The loop begins on the brace itself, which raises the depth to 1. In "(a(b))" from
        // position 0, the depth is 2 at the inner "(", 1 at position 4, and 0 at position 5, which
        // is returned.
        if (here == brace) ++depth;
        if (here == partner && --depth == 0) return at;
    }
    return -1;
}

void FillIndicator(TextEditDocument* document, int32_t indicator, int32_t position, int32_t length, int32_t value) {
    if (indicator < 0 || indicator > INDIC_MAX) return;
    std::vector<int32_t>& values = document->indicators[indicator];
    if (values.empty()) {
        // Clearing an indicator that was never set needs no storage. The vector is created at full
        // text length on the first value other than zero, and from then on ApplyChange keeps its
        // length equal to the text.
        if (value == 0) return;
        values.assign(document->bytes.size(), 0);
    }
    const int32_t start = ClampPosition(document, position);
    // The sum is formed in the wider type so that a start plus a large length cannot overflow
    // before it is limited to the document.
    const int32_t end = ClampPosition(document, static_cast<intptr_t>(position) + length);
    std::fill(values.begin() + start, values.begin() + end, value);
}

std::string TextOf(const TextEditDocument* document, int32_t start, int32_t end) {
    start = ClampPosition(document, start);
    end = ClampPosition(document, end);
    if (end <= start) return std::string();
    return document->bytes.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

// Replaces the selection by text; the caret ends after it.
void ReplaceSelection(TextEditView* view, const std::string& text, bool typed) {
    const int32_t start = SelectionStart(view);
    const int32_t end = SelectionEnd(view);
    // A replacement is a deletion followed by an insertion, each recorded as its own undo step. If
    // the deletion is refused, the insertion is not tried, so a read-only document sends a single
    // SCN_MODIFYATTEMPTRO. The deletion is not marked as typed, so typing cannot join it.
    if (end > start && !Change(view, false, start, TextOf(view->document, start, end), false)) return;
    if (!Change(view, true, start, text, typed)) return;
    // The selection collapses behind the new text. With an empty text this is simply the start of
    // what was removed.
    SetSelection(view, start + static_cast<int32_t>(text.size()), start + static_cast<int32_t>(text.size()));
    view->scrollCaretPending = true;
}

// The layer's clipboard, shared by every view of the process; the window mirrors it to and from the
// display's clipboard.
std::string LayerClipboard;

void CancelCompletion(TextEditView* view, bool notify) {
    // Returning early when no list is open keeps repeated cancels from sending more than one
    // SCN_AUTOCCANCELLED.
    if (!view->autocActive) return;
    view->autocActive = false;
    view->autocItems.clear();
    view->updatePending = true;
    if (notify) NotifyCode(view, SCN_AUTOCCANCELLED);
}

void ShowCompletion(TextEditView* view, int32_t lengthEntered, const char* list) {
    view->autocItems.clear();
    std::string item;
    for (const char* at = list; at != nullptr && *at != '\0'; ++at) {
        // Splits the list at the separator. Empty entries between two separators are kept, while
        // an empty one at the very end is not: with a comma as separator, "a,,b," gives "a", ""
        // and "b".
        if (*at == static_cast<char>(view->autocSeparator)) {
            view->autocItems.push_back(item);
            item.clear();
        } else {
            item += *at;
        }
    }
    if (!item.empty()) view->autocItems.push_back(item);
    // An active list has at least one item. TextEditMoveCompletion and TextEditChooseCompletion
    // rely on this when they index by autocSelected. A null or empty list simply leaves completion
    // inactive.
    view->autocActive = !view->autocItems.empty();
    // The word being completed began lengthEntered bytes before the caret. With the caret at 10
    // and 3 bytes entered, the chosen item later replaces the text from 7 on.
    view->autocStart = std::max(0, view->caret - lengthEntered);
    view->autocSelected = 0;
    view->updatePending = true;
}

int32_t PointX(const TextEditView* view, int32_t position) {
    int32_t x = 0;
    int32_t y = 0;
    // The callback's own geometry is used when it can place the position. Otherwise x is worked
    // out from cells of equal width: the left edge of the text plus the column times the cell
    // width, less the horizontal scroll.
    if (view->pointOfPosition != nullptr && view->pointOfPosition(view->geometryWidget, position, &x, &y)) return x;
    return view->textLeft + TextEditColumnOf(view, position) * view->charWidth - view->xOffset;
}

int32_t PointY(const TextEditView* view, int32_t position) {
    int32_t x = 0;
    int32_t y = 0;
    if (view->pointOfPosition != nullptr && view->pointOfPosition(view->geometryWidget, position, &x, &y)) return y;
    // Without an answer from the callback, y is counted in whole lines from the first visible one,
    // so a line scrolled off above gives a negative value.
    return (LineOf(view->document, ClampPosition(view->document, position)) - view->firstVisibleLine) * view->lineHeight;
}

int32_t PositionFromPointClose(const TextEditView* view, intptr_t x, intptr_t y) {
    if (view->positionAtPoint != nullptr) {
        return view->positionAtPoint(view->geometryWidget, static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
    // Points above the text or left of it, such as in the margins, match no position. The same -1
    // is given below the last line and behind the end of a line.
    if (y < 0 || x < view->textLeft) return -1;
    const int32_t line = view->firstVisibleLine + static_cast<int32_t>(y / view->lineHeight);
    if (line >= LineCount(view->document)) return -1;
    const int32_t column = static_cast<int32_t>((x - view->textLeft + view->xOffset) / view->charWidth);
    const int32_t position = TextEditPositionAtColumn(view, line, column);
    // Reaching the line's end is not enough to reject the point, because TextEditPositionAtColumn
    // also rounds to the end from inside the last character. For a line holding one tab 4 cells
    // wide, column 3 rounds to the end, but the end lies at column 4, so the position is kept.
    // Column 4 or beyond gives -1.
    if (position >= LineEnd(view->document, line) && TextEditColumnOf(view, LineEnd(view->document, line)) <= column) {
        return -1;
    }
    return position;
}

}  // namespace

const std::string& TextEditClipboardText() { return LayerClipboard; }

void SetTextEditClipboardText(const std::string& text) { LayerClipboard = text; }

TextEditLexer* CreateTextEditLexer(const char* name) {
    // The only name known is "python"; any other, or null, gives null. The caller holds the new
    // lexer until SCI_SETILEXER hands it to a document, which then deletes it.
    if (name == nullptr || std::strcmp(name, "python") != 0) return nullptr;
    TextEditLexer* lexer = new TextEditLexer();
    lexer->name = name;
    return lexer;
}

TextEditView* CreateTextEditView() {
    TextEditView* view = new TextEditView();
    view->document = NewDocument();
    return view;
}

void DestroyTextEditView(TextEditView* view) {
    if (view == nullptr) return;
    // The view gives up just its own reference, so a document that is also held elsewhere lives
    // on.
    ReleaseDocument(view->document);
    delete view;
}

const std::vector<uint8_t>& TextEditDocumentStyles(TextEditDocument* document) {
    if (!document->stylesCurrent) {
        document->styles.assign(document->bytes.size(), 0);
        // Without a lexer, or when lexing fails, all styles are 0. Either way the vector has one
        // entry per byte, which BraceMatch and SCI_GETSTYLEAT need for indexing by position. The
        // returned reference shows the text as it was at this call; after an edit the styles have
        // to be fetched again.
        if (document->lexer != nullptr && !LexPythonText(document->bytes, document->lexer->keywordSets, &document->styles)) {
            document->styles.assign(document->bytes.size(), 0);
        }
        document->stylesCurrent = true;
    }
    return document->styles;
}

intptr_t TextEditMessage(TextEditView* view, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    TextEditDocument* document = view->document;
    // The unsigned argument is read as signed, so a negative number sent through it can be
    // recognised by the range checks below.
    const intptr_t w = static_cast<intptr_t>(wParam);
    const char* text = reinterpret_cast<const char*>(lParam);
    switch (message) {
        // Text.
        case SCI_ADDTEXT: {
            // The byte count comes from wParam, so the text may contain zero bytes and needs no
            // terminator. It goes in at the caret and does not replace a selection, though the
            // selection collapses afterwards.
            const std::string added(text != nullptr ? text : "", text != nullptr ? static_cast<size_t>(w) : 0);
            const int32_t at = view->caret;
            if (Change(view, true, at, added, false)) SetSelection(view, at + static_cast<int32_t>(added.size()),
                                                                  at + static_cast<int32_t>(added.size()));
            return 0;
        }
        case SCI_CLEARALL:
            if (Change(view, false, 0, document->bytes, false)) SetSelection(view, 0, 0);
            return 0;
        case SCI_GETLENGTH:
            return Length(document);
        case SCI_GETCHARAT:
            if (w < 0 || w >= Length(document)) return 0;
            // The byte is returned with its sign, so bytes from 0x80 up come back negative: 0xC3
            // gives -61.
            return static_cast<signed char>(document->bytes[static_cast<size_t>(w)]);
        case SCI_GETSTYLEAT:
            if (w < 0 || w >= Length(document)) return 0;
            return TextEditDocumentStyles(document)[static_cast<size_t>(w)];
        case SCI_GETTEXT: {
            if (text == nullptr || w <= 0) return Length(document);
            // wParam is the buffer size including the terminator, so at most w - 1 bytes are
            // copied. With a size of 4 and the text "hello", the buffer gets "hel" and the result
            // is 3. A null buffer or a size of 0 asks for the full length instead.
            const int32_t count = std::min<int32_t>(static_cast<int32_t>(w) - 1, Length(document));
            std::memcpy(reinterpret_cast<char*>(lParam), document->bytes.data(), static_cast<size_t>(count));
            reinterpret_cast<char*>(lParam)[count] = '\0';
            return count;
        }
        case SCI_DELETERANGE: {
            const int32_t start = ClampPosition(document, static_cast<int32_t>(w));
            const int32_t end = ClampPosition(document, start + static_cast<int32_t>(lParam));
            if (end <= start) return 0;
            // Both ends are saved before the deletion and mapped afterwards from their old values.
            // With bytes 4 to 7 removed, 9 becomes 6 and 5 becomes 4. The selection set here also
            // replaces whatever a notification handler may have set during the change.
            const int32_t caret = view->caret;
            const int32_t anchor = view->anchor;
            if (!Change(view, false, start, TextOf(document, start, end), false)) return 0;
            const auto follow = [start, end](int32_t position) {
                return position <= start ? position : position >= end ? position - (end - start) : start;
            };
            SetSelection(view, follow(caret), follow(anchor));
            return 0;
        }
        case SCI_GETLINEENDPOSITION:
            return LineEnd(document, static_cast<int32_t>(std::clamp<intptr_t>(w, 0, LineCount(document) - 1)));
        case SCI_GETTEXTRANGE: {
            TextEditRange* range = reinterpret_cast<TextEditRange*>(lParam);
            if (range == nullptr || range->text == nullptr) return 0;
            // A negative cpMax stands for the end of the document. The buffer must have room for
            // the range and one more byte, since a terminator is written after it.
            const intptr_t end = range->cpMax < 0 ? Length(document) : range->cpMax;
            const std::string part = TextOf(document, static_cast<int32_t>(range->cpMin), static_cast<int32_t>(end));
            std::memcpy(range->text, part.data(), part.size());
            range->text[part.size()] = '\0';
            return static_cast<intptr_t>(part.size());
        }
        case SCI_GETLINE: {
            if (w < 0 || w >= LineCount(document)) return 0;
            const std::string line = TextOf(document, LineStart(document, static_cast<int32_t>(w)),
                                            LineStart(document, static_cast<int32_t>(w) + 1));
            // The copied line includes its line feed and gets no terminator. Calling first with a
            // null buffer returns the size needed.
            if (lParam != 0) std::memcpy(reinterpret_cast<char*>(lParam), line.data(), line.size());
            return static_cast<intptr_t>(line.size());
        }
        case SCI_GETLINECOUNT:
            return LineCount(document);
        case SCI_LINELENGTH:
            if (w < 0 || w >= LineCount(document)) return 0;
            return LineStart(document, static_cast<int32_t>(w) + 1) - LineStart(document, static_cast<int32_t>(w));
        case SCI_LINEFROMPOSITION:
            return LineOf(document, ClampPosition(document, w));
        case SCI_POSITIONFROMLINE:
            // A negative line asks for the start of the caret's line. A line equal to the line
            // count is accepted and gives the document's length; anything larger gives -1.
            if (w < 0) return LineStart(document, LineOf(document, view->caret));
            if (w > LineCount(document)) return -1;
            return LineStart(document, static_cast<int32_t>(w));
        case SCI_REPLACESEL:
            ReplaceSelection(view, text != nullptr ? text : "", false);
            return 0;
        case SCI_SETREADONLY:
            document->readOnly = wParam != 0;
            return 0;
        case SCI_GETREADONLY:
            return document->readOnly ? 1 : 0;
        case SCI_CLEAR:
            TextEditDeleteCharacter(view, false);
            return 0;

        // Undo.
        case SCI_UNDO:
            Undo(view);
            return 0;
        case SCI_REDO:
            Redo(view);
            return 0;
        case SCI_CANUNDO:
            return !document->readOnly && document->undoPosition > 0 ? 1 : 0;
        case SCI_CANREDO:
            return !document->readOnly && document->undoPosition < document->undoSteps.size() ? 1 : 0;
        case SCI_EMPTYUNDOBUFFER:
            // Emptying the history keeps the modified state: an unmodified document has its save
            // point moved to the new position 0, and a modified one gets -1, so that position 0 is
            // not mistaken for the saved text.
            document->savePoint = AtSavePoint(document) ? 0 : -1;
            document->undoSteps.clear();
            document->undoPosition = 0;
            return 0;
        case SCI_SETUNDOCOLLECTION:
            document->collectUndo = wParam != 0;
            return 0;
        case SCI_BEGINUNDOACTION:
            // Pairs may be nested, and only the outermost one opens a new action. A surplus end is
            // ignored, so the depth does not fall below zero.
            if (document->undoActionDepth++ == 0) document->actionStarted = false;
            return 0;
        case SCI_ENDUNDOACTION:
            if (document->undoActionDepth > 0) --document->undoActionDepth;
            return 0;
        case SCI_SETSAVEPOINT:
            if (!AtSavePoint(document)) {
                document->savePoint = static_cast<int64_t>(document->undoPosition);
                NotifyCode(view, SCN_SAVEPOINTREACHED);
            }
            return 0;
        case SCI_GETMODIFY:
            return AtSavePoint(document) ? 0 : 1;

        // Selection and caret.
        case SCI_GETCURRENTPOS:
            return view->caret;
        case SCI_GETANCHOR:
            return view->anchor;
        case SCI_SETCURRENTPOS:
            // Moves the caret and leaves the anchor, which extends or shrinks the selection.
            // SCI_GOTOPOS moves both and so clears it.
            SetSelection(view, static_cast<int32_t>(w), view->anchor);
            return 0;
        case SCI_SETANCHOR:
            SetSelection(view, view->caret, static_cast<int32_t>(w));
            return 0;
        case SCI_GOTOPOS:
            SetSelection(view, static_cast<int32_t>(w), static_cast<int32_t>(w));
            view->scrollCaretPending = true;
            return 0;
        case SCI_SELECTALL:
            SetSelection(view, Length(document), 0);
            return 0;
        case SCI_SETSELECTIONSTART:
            // If the new start lies behind the caret, the caret is taken along, giving an empty
            // selection instead of a reversed one. SCI_SETSELECTIONEND does the same with the
            // anchor.
            SetSelection(view, std::max(view->caret, static_cast<int32_t>(w)), static_cast<int32_t>(w));
            return 0;
        case SCI_SETSELECTIONEND:
            SetSelection(view, static_cast<int32_t>(w), std::min(view->anchor, static_cast<int32_t>(w)));
            return 0;
        case SCI_GETSELECTIONSTART:
            return SelectionStart(view);
        case SCI_GETSELECTIONEND:
            return SelectionEnd(view);
        case SCI_GETSELECTIONEMPTY:
            return view->caret == view->anchor ? 1 : 0;
        case SCI_SCROLLCARET:
            view->scrollCaretPending = true;
            return 0;
        case SCI_CANCEL:
            CancelCompletion(view, true);
            return 0;

        // Clipboard.
        case SCI_COPY:
            if (view->caret != view->anchor) LayerClipboard = TextOf(document, SelectionStart(view), SelectionEnd(view));
            return 0;
        case SCI_CUT:
            // Read-only is checked before the clipboard is written, so a refused cut leaves the
            // earlier clipboard text in place.
            if (view->caret == view->anchor || document->readOnly) {
                if (document->readOnly) NotifyCode(view, SCN_MODIFYATTEMPTRO);
                return 0;
            }
            LayerClipboard = TextOf(document, SelectionStart(view), SelectionEnd(view));
            ReplaceSelection(view, std::string(), false);
            return 0;
        case SCI_PASTE:
            ReplaceSelection(view, LayerClipboard, false);
            return 0;
        case SCI_CANPASTE:
            return document->readOnly ? 0 : 1;

        // Search.
        case SCI_SETTARGETSTART:
            view->targetStart = ClampPosition(document, w);
            return 0;
        case SCI_GETTARGETSTART:
            return view->targetStart;
        case SCI_SETTARGETEND:
            view->targetEnd = ClampPosition(document, w);
            return 0;
        case SCI_GETTARGETEND:
            return view->targetEnd;
        case SCI_TARGETWHOLEDOCUMENT:
            view->targetStart = 0;
            view->targetEnd = Length(document);
            return 0;
        case SCI_SETSEARCHFLAGS:
            view->searchFlags = static_cast<int32_t>(w);
            return 0;
        case SCI_SEARCHINTARGET: {
            const std::string wanted(text != nullptr ? text : "", text != nullptr ? static_cast<size_t>(w) : 0);
            const int32_t length = static_cast<int32_t>(wanted.size());
            int32_t found = -1;
            if (view->targetStart <= view->targetEnd) {
                // The last possible start is the target's end less the text's length, so a match
                // lies wholly inside the target. A target of 10 to 20 and a text of 4 bytes allows
                // starts from 10 to 16.
                found = Find(document, wanted, view->targetStart, view->targetEnd - length, view->searchFlags, true);
            } else {
                // A target whose start is greater than its end asks for a backward search,
                // beginning with the last place where the text still fits before targetStart.
                found = Find(document, wanted, view->targetStart - length, view->targetEnd, view->searchFlags, false);
            }
            if (found >= 0) {
                // The target shrinks to the match, so the caller can read its range back. After a
                // failed search the target is unchanged.
                view->targetStart = found;
                view->targetEnd = found + length;
            }
            return found;
        }
        case SCI_SEARCHANCHOR:
            view->searchAnchor = SelectionStart(view);
            return 0;
        case SCI_SEARCHNEXT:
        case SCI_SEARCHPREV: {
            const std::string wanted = text != nullptr ? text : "";
            const int32_t length = static_cast<int32_t>(wanted.size());
            // Both directions start from the position stored by SCI_SEARCHANCHOR and not from the
            // caret. The backward search begins one byte before it, so a match standing at the
            // anchor is not found again.
            const int32_t found = message == SCI_SEARCHNEXT
                                      ? Find(document, wanted, view->searchAnchor, Length(document) - length, static_cast<int32_t>(w), true)
                                      : Find(document, wanted, view->searchAnchor - 1, 0, static_cast<int32_t>(w), false);
            // The caret goes behind the match and the anchor before it. The search anchor stays
            // put, so it must be set again before stepping to a further match.
            if (found >= 0) SetSelection(view, found + length, found);
            return found;
        }

        // Words and braces.
        case SCI_WORDSTARTPOSITION:
            return WordStart(document, static_cast<int32_t>(w), lParam != 0);
        case SCI_WORDENDPOSITION:
            return WordEnd(document, static_cast<int32_t>(w), lParam != 0);
        case SCI_BRACEMATCH:
            return BraceMatch(document, static_cast<int32_t>(w));
        case SCI_BRACEHIGHLIGHT:
            view->braceFirst = static_cast<int32_t>(w);
            view->braceSecond = static_cast<int32_t>(lParam);
            return 0;
        case SCI_BRACEBADLIGHT:
            view->braceFirst = static_cast<int32_t>(w);
            view->braceSecond = -1;
            return 0;

        // Styles and looks.
        case SCI_STYLECLEARALL:
            for (int32_t style = 0; style < kTextEditStyleCount; ++style) {
                // Copies the default look over every other style. Looks set for single styles
                // earlier are lost, so the default has to be set up first, then this sent, then
                // the single styles.
                if (style != STYLE_DEFAULT) view->styles[style] = view->styles[STYLE_DEFAULT];
            }
            return 0;
        case SCI_STYLESETFORE:
            if (w >= 0 && w < kTextEditStyleCount) view->styles[w].fore = static_cast<uint32_t>(lParam);
            return 0;
        case SCI_STYLESETBACK:
            if (w >= 0 && w < kTextEditStyleCount) view->styles[w].back = static_cast<uint32_t>(lParam);
            return 0;
        case SCI_STYLESETBOLD:
            if (w >= 0 && w < kTextEditStyleCount) view->styles[w].bold = lParam != 0;
            return 0;
        case SCI_STYLESETITALIC:
            if (w >= 0 && w < kTextEditStyleCount) view->styles[w].italic = lParam != 0;
            return 0;
        case SCI_STYLESETSIZE:
            if (w >= 0 && w < kTextEditStyleCount) view->styles[w].size = static_cast<int32_t>(lParam);
            return 0;
        case SCI_STYLESETFONT:
            if (w >= 0 && w < kTextEditStyleCount && text != nullptr) view->styles[w].font = text;
            return 0;
        case SCI_STYLESETEOLFILLED:
            if (w >= 0 && w < kTextEditStyleCount) view->styles[w].eolFilled = lParam != 0;
            return 0;
        case SCI_SETSELBACK:
            // wParam says whether the colour is to be used; with 0 the present one stays.
            if (w != 0) view->selectionBack = static_cast<uint32_t>(lParam);
            return 0;
        case SCI_SETCARETFORE:
            view->caretFore = static_cast<uint32_t>(w);
            return 0;
        case SCI_SETCARETLINEBACK:
            view->caretLineBack = static_cast<uint32_t>(w);
            return 0;
        case SCI_SETVIEWWS:
            view->viewWhitespace = static_cast<int32_t>(w);
            return 0;
        case SCI_SETTABDRAWMODE:
            view->tabDrawMode = static_cast<int32_t>(w);
            return 0;
        case SCI_SETWHITESPACESIZE:
            view->whitespaceSize = static_cast<int32_t>(w);
            return 0;
        case SCI_SETINDENTATIONGUIDES:
            view->indentationGuides = static_cast<int32_t>(w);
            return 0;
        case SCI_SETTABWIDTH:
            // Zero and negative widths are ignored because TextEditColumnOf divides by the tab
            // width.
            if (w > 0) document->tabWidth = static_cast<int32_t>(w);
            return 0;
        case SCI_SETUSETABS:
            document->useTabs = w != 0;
            return 0;
        case SCI_SETMODEVENTMASK:
            document->modEventMask = static_cast<int32_t>(w);
            return 0;
        case SCI_USEPOPUP:
            view->usePopup = w != 0;
            return 0;

        // Margins and geometry.
        case SCI_SETMARGINS:
            view->marginCount = static_cast<int32_t>(std::clamp<intptr_t>(w, 0, 5));
            return 0;
        case SCI_GETMARGINS:
            return view->marginCount;
        case SCI_SETMARGINWIDTHN:
            if (w >= 0 && w < 5) view->marginWidths[w] = static_cast<int32_t>(lParam);
            return 0;
        case SCI_GETMARGINWIDTHN:
            // A margin beyond the current count reports 0, although its stored width is kept and
            // counts again once the number of margins is raised.
            return w >= 0 && w < view->marginCount ? view->marginWidths[w] : 0;
        case SCI_GETMARGINLEFT:
            return view->marginLeft;
        case SCI_GETFIRSTVISIBLELINE:
            return view->firstVisibleLine;
        case SCI_SETFIRSTVISIBLELINE:
            view->firstVisibleLine = static_cast<int32_t>(std::clamp<intptr_t>(w, 0, LineCount(document) - 1));
            // A caret scroll asked for earlier is owed, not yet done: the line asked for now comes after it
            // and wins, or the widget would scroll back to the caret when it next shows the view.
            view->scrollCaretPending = false;
            return 0;
        case SCI_GETXOFFSET:
            return view->xOffset;
        case SCI_SETXOFFSET:
            view->xOffset = static_cast<int32_t>(std::max<intptr_t>(0, w));
            return 0;
        case SCI_POSITIONFROMPOINTCLOSE:
            return PositionFromPointClose(view, w, lParam);
        case SCI_POINTXFROMPOSITION:
            return PointX(view, static_cast<int32_t>(lParam));
        case SCI_POINTYFROMPOSITION:
            return PointY(view, static_cast<int32_t>(lParam));
        case SCI_TEXTHEIGHT:
            return view->lineHeight;
        case SCI_TEXTWIDTH: {
            // Cell metrics: one cell per character of the text.
            int32_t characters = 0;
            for (const char* at = text; at != nullptr && *at != '\0'; ++at) {
                // Continuation bytes of UTF-8 (10xxxxxx) are left out, so a two-byte character
                // counts as one cell.
                if ((static_cast<unsigned char>(*at) & 0xc0) != 0x80) ++characters;
            }
            return characters * view->charWidth;
        }

        // Indicators.
        case SCI_SETINDICATORCURRENT:
            view->indicatorCurrent = static_cast<int32_t>(w);
            return 0;
        case SCI_SETINDICATORVALUE:
            view->indicatorValue = static_cast<int32_t>(w);
            return 0;
        case SCI_INDICATORFILLRANGE:
            FillIndicator(document, view->indicatorCurrent, static_cast<int32_t>(w), static_cast<int32_t>(lParam),
                          view->indicatorValue);
            return 0;
        case SCI_INDICATORCLEARRANGE:
            FillIndicator(document, view->indicatorCurrent, static_cast<int32_t>(w), static_cast<int32_t>(lParam), 0);
            return 0;
        case SCI_INDICATORVALUEAT: {
            if (w < 0 || w > INDIC_MAX || lParam < 0 || lParam >= Length(document)) return 0;
            const std::vector<int32_t>& values = document->indicators[w];
            return values.empty() ? 0 : values[static_cast<size_t>(lParam)];
        }
        case SCI_INDICSETSTYLE:
            if (w >= 0 && w <= INDIC_MAX) view->indicatorLooks[w].style = static_cast<int32_t>(lParam);
            return 0;
        case SCI_INDICSETFORE:
            if (w >= 0 && w <= INDIC_MAX) view->indicatorLooks[w].fore = static_cast<uint32_t>(lParam);
            return 0;
        case SCI_INDICSETALPHA:
            if (w >= 0 && w <= INDIC_MAX) view->indicatorLooks[w].alpha = static_cast<int32_t>(lParam);
            return 0;
        case SCI_INDICSETOUTLINEALPHA:
            if (w >= 0 && w <= INDIC_MAX) view->indicatorLooks[w].outlineAlpha = static_cast<int32_t>(lParam);
            return 0;

        // Annotations.
        case SCI_ANNOTATIONSETTEXT:
            if (text == nullptr) {
                document->annotations.erase(static_cast<int32_t>(w));
            } else {
                document->annotations[static_cast<int32_t>(w)].text = text;
            }
            view->updatePending = true;
            return 0;
        case SCI_ANNOTATIONGETTEXT: {
            const auto found = document->annotations.find(static_cast<int32_t>(w));
            if (found == document->annotations.end()) return 0;
            // Copied without a terminator, like SCI_GETLINE; a null buffer asks for the size
            // alone.
            if (lParam != 0) std::memcpy(reinterpret_cast<char*>(lParam), found->second.text.data(), found->second.text.size());
            return static_cast<intptr_t>(found->second.text.size());
        }
        case SCI_ANNOTATIONSETSTYLE: {
            const auto found = document->annotations.find(static_cast<int32_t>(w));
            if (found != document->annotations.end()) found->second.style = static_cast<int32_t>(lParam);
            return 0;
        }
        case SCI_ANNOTATIONCLEARALL:
            document->annotations.clear();
            view->updatePending = true;
            return 0;
        case SCI_ANNOTATIONSETVISIBLE:
            view->annotationVisible = static_cast<int32_t>(w);
            return 0;
        case SCI_ANNOTATIONSETSTYLEOFFSET:
            view->annotationStyleOffset = static_cast<int32_t>(w);
            return 0;
        case SCI_ALLOCATEEXTENDEDSTYLES: {
            // Extended styles follow the 256 ordinary ones.
            const int32_t first = 256 + view->allocatedExtendedStyles;
            // Blocks are handed out one after another: asking for 10 gives 256, and the next
            // request gives 266. A block that would pass the end of the style table is refused
            // with -1 and takes nothing.
            if (w < 0 || first + w > kTextEditStyleCount) return -1;
            view->allocatedExtendedStyles += static_cast<int32_t>(w);
            return first;
        }
        case SCI_RELEASEALLEXTENDEDSTYLES:
            view->allocatedExtendedStyles = 0;
            return 0;

        // Documents.
        case SCI_GETDOCPOINTER:
            return reinterpret_cast<intptr_t>(document);
        case SCI_SETDOCPOINTER: {
            TextEditDocument* next = reinterpret_cast<TextEditDocument*>(lParam);
            // Setting the document already shown changes nothing, so the selection and scroll
            // position survive.
            if (next == document && next != nullptr) return 0;
            CancelCompletion(view, true);
            if (next == nullptr) {
                next = NewDocument();
            } else {
                // The view takes a reference of its own, apart from the sender's. Null gets a new
                // empty document, whose first reference is the view's.
                ++next->referenceCount;
            }
            // Released only after the next document is held. If this was the last reference, the
            // old document is gone from here on, so the local pointer must not be used below.
            ReleaseDocument(document);
            view->document = next;
            // The caret, the target and the scrolling refer to the old text and could lie outside
            // the new one, so they all start again from zero.
            view->caret = view->anchor = 0;
            view->targetStart = view->targetEnd = 0;
            view->braceFirst = view->braceSecond = -1;
            view->firstVisibleLine = 0;
            view->xOffset = 0;
            view->updatePending = true;
            return 0;
        }
        case SCI_CREATEDOCUMENT:
            return reinterpret_cast<intptr_t>(NewDocument());
        case SCI_ADDREFDOCUMENT:
            if (lParam != 0) ++reinterpret_cast<TextEditDocument*>(lParam)->referenceCount;
            return 0;
        case SCI_RELEASEDOCUMENT:
            ReleaseDocument(reinterpret_cast<TextEditDocument*>(lParam));
            return 0;

        // Lexer.
        case SCI_SETILEXER:
            delete document->lexer;
            // The document takes over the lexer and deletes the previous one. Null is allowed and
            // leaves the text with style 0 throughout.
            document->lexer = reinterpret_cast<TextEditLexer*>(lParam);
            document->stylesCurrent = false;
            view->updatePending = true;
            return 0;
        case SCI_SETKEYWORDS:
            if (document->lexer != nullptr && w >= 0 && w < 9) document->lexer->keywordSets[w] = text != nullptr ? text : "";
            // Styles depend on the keyword sets as well as on the text, so they have to be worked
            // out again even though no byte has changed.
            document->stylesCurrent = false;
            return 0;

        // Completion list.
        case SCI_AUTOCSHOW:
            ShowCompletion(view, static_cast<int32_t>(w), text);
            return 0;
        case SCI_AUTOCCANCEL:
            // A cancel sent by message closes the list silently, while SCI_CANCEL also sends
            // SCN_AUTOCCANCELLED.
            CancelCompletion(view, false);
            return 0;
        case SCI_AUTOCACTIVE:
            return view->autocActive ? 1 : 0;
        case SCI_AUTOCSETSEPARATOR:
            view->autocSeparator = static_cast<int32_t>(w);
            return 0;
        case SCI_AUTOCSETMAXHEIGHT:
            view->autocMaxHeight = static_cast<int32_t>(w);
            return 0;
        case SCI_AUTOCGETMAXHEIGHT:
            return view->autocMaxHeight;
        case SCI_AUTOCSETDROPRESTOFWORD:
            view->autocDropRestOfWord = w != 0;
            return 0;
        default:
            return 0;
    }
}

// ---- input calls ----

void TextEditTypeText(TextEditView* view, const std::string& bytes) {
    if (bytes.empty()) return;
    if (view->document->readOnly) {
        NotifyCode(view, SCN_MODIFYATTEMPTRO);
        return;
    }
    const bool hadSelection = view->caret != view->anchor;
    if (hadSelection) ReplaceSelection(view, std::string(), false);
    // Text typed over a selection is not marked as typed, so the characters that follow begin an
    // undo action of their own instead of joining it.
    ReplaceSelection(view, bytes, !hadSelection);
    // One notification per character: the lead byte stands for a multi-byte character.
    for (size_t index = 0; index < bytes.size(); ++index) {
        const unsigned char byte = static_cast<unsigned char>(bytes[index]);
        if ((byte & 0xc0) == 0x80) continue;
        TextEditNotification notification{};
        notification.code = SCN_CHARADDED;
        notification.character = byte;
        Notify(view, notification);
    }
    // Checked after the handlers have run, since one of them may have opened, closed or moved the
    // list.
    if (view->autocActive && (view->caret < view->autocStart)) CancelCompletion(view, true);
}

void TextEditDeleteCharacter(TextEditView* view, bool backward) {
    if (view->caret != view->anchor) {
        ReplaceSelection(view, std::string(), false);
        return;
    }
    const int32_t caret = view->caret;
    // At either end of the document the neighbouring position is the caret itself, so there is
    // nothing to delete and nothing is sent. Otherwise the step covers a whole UTF-8 character,
    // however many bytes it has.
    const int32_t other = backward ? TextEditPositionBefore(view, caret) : TextEditPositionAfter(view, caret);
    if (other == caret) return;
    const int32_t start = std::min(caret, other);
    const std::string removed = TextOf(view->document, start, std::max(caret, other));
    if (!Change(view, false, start, removed, false)) return;
    SetSelection(view, start, start);
    view->scrollCaretPending = true;
    // Deleting into the word being completed ends the list; inside it the list stays.
    if (backward && view->autocActive) {
        if (start < view->autocStart) {
            CancelCompletion(view, true);
        } else {
            TextEditNotification notification{};
            notification.code = SCN_AUTOCCHARDELETED;
            Notify(view, notification);
        }
    }
}

void TextEditMoveCaret(TextEditView* view, int32_t position, bool extend) {
    SetSelection(view, position, extend ? view->anchor : position);
    view->scrollCaretPending = true;
    // A moved caret starts a new typing action.
    TextEditDocument* document = view->document;
    if (!document->undoSteps.empty() && document->undoPosition == document->undoSteps.size()) {
        // Clearing the flag on the newest step makes the joining test in Change fail, even if the
        // caret comes back to the exact place where typing stopped.
        document->undoSteps.back().typed = false;
    }
    if (view->autocActive) CancelCompletion(view, true);
}

int32_t TextEditPositionBefore(const TextEditView* view, int32_t position) {
    const std::string& bytes = view->document->bytes;
    position = ClampPosition(view->document, position);
    if (position == 0) return 0;
    // Steps back one byte and then over continuation bytes to the lead byte. With "a" followed by
    // a two-byte character, position 3 goes to 2, which is a continuation byte, and on to 1.
    --position;
    while (position > 0 && (static_cast<unsigned char>(bytes[position]) & 0xc0) == 0x80) --position;
    return position;
}

int32_t TextEditPositionAfter(const TextEditView* view, int32_t position) {
    const std::string& bytes = view->document->bytes;
    const int32_t length = Length(view->document);
    position = ClampPosition(view->document, position);
    if (position >= length) return length;
    // Steps over the lead byte and then any continuation bytes, so the result does not fall inside
    // a well-formed character.
    ++position;
    while (position < length && (static_cast<unsigned char>(bytes[position]) & 0xc0) == 0x80) ++position;
    return position;
}

int32_t TextEditColumnOf(const TextEditView* view, int32_t position) {
    const TextEditDocument* document = view->document;
    position = ClampPosition(document, position);
    int32_t column = 0;
    for (int32_t at = LineStart(document, LineOf(document, position)); at < position; ++at) {
        const unsigned char byte = static_cast<unsigned char>(document->bytes[at]);
        if (byte == '\t') {
            // A tab goes to the next multiple of the tab width. With width 4, column 5 becomes (5
            // / 4 + 1) * 4 = 8, and a tab at column 4 also reaches 8.
            column = (column / document->tabWidth + 1) * document->tabWidth;
        } else if ((byte & 0xc0) != 0x80) {
            ++column;
        }
    }
    return column;
}

int32_t TextEditPositionAtColumn(const TextEditView* view, int32_t line, int32_t column) {
    const TextEditDocument* document = view->document;
    line = std::clamp(line, 0, LineCount(document) - 1);
    const int32_t end = LineEnd(document, line);
    int32_t position = LineStart(document, line);
    while (position < end) {
        const int32_t next = TextEditPositionAfter(view, position);
        if (TextEditColumnOf(view, next) > column) {
            // Past the middle of a wide tab or a character: the nearer edge.
            const int32_t left = TextEditColumnOf(view, position);
            const int32_t right = TextEditColumnOf(view, next);
            // With a tab from column 0 to 4, column 1 gives 2 < 4 and stays before the tab, while
            // column 2 gives 4 < 4, which is false, and goes behind it. For a character one cell
            // wide the column equals its left edge, so the position before it is returned.
            return (column - left) * 2 < (right - left) ? position : next;
        }
        position = next;
    }
    return end;
}

void TextEditDeliverUpdate(TextEditView* view) {
    if (!view->updatePending) return;
    // Cleared before the notification, so a change made by the handler raises the flag again for
    // the next delivery. Many changes between two deliveries lead to one SCN_UPDATEUI.
    view->updatePending = false;
    NotifyCode(view, SCN_UPDATEUI);
}

void TextEditMoveCompletion(TextEditView* view, int32_t delta) {
    if (!view->autocActive) return;
    const int32_t count = static_cast<int32_t>(view->autocItems.size());
    // The selection stops at the first and last item and does not wrap round. The notification is
    // sent even when the selection stays where it was.
    view->autocSelected = std::clamp(view->autocSelected + delta, 0, count - 1);
    TextEditNotification notification{};
    notification.code = SCN_AUTOCSELECTIONCHANGE;
    notification.text = view->autocItems[static_cast<size_t>(view->autocSelected)].c_str();
    notification.position = view->autocStart;
    Notify(view, notification);
}

void TextEditChooseCompletion(TextEditView* view) {
    if (!view->autocActive) return;
    // Copied because the list is emptied before the handler runs, and both notifications point
    // into this string.
    const std::string item = view->autocItems[static_cast<size_t>(view->autocSelected)];
    const int32_t start = view->autocStart;
    // The list is closed before anything is sent or inserted, so a cancel arriving from the
    // handler does nothing and no SCN_AUTOCCANCELLED follows a choice.
    view->autocActive = false;
    view->autocItems.clear();
    TextEditNotification chosen{};
    chosen.code = SCN_AUTOCSELECTION;
    chosen.text = item.c_str();
    chosen.position = start;
    chosen.listCompletionMethod = 1;
    Notify(view, chosen);
    // Read after the handler has run, so an edit made there is taken into account. When the rest
    // of the word is to be dropped, the end moves on over ASCII letters, digits and "_": with
    // "pri|nt" and the item "print", "nt" is replaced too, giving "print" and not "printnt".
    int32_t end = view->caret;
    if (view->autocDropRestOfWord) {
        const std::string& bytes = view->document->bytes;
        while (end < Length(view->document) &&
               (std::isalnum(static_cast<unsigned char>(bytes[static_cast<size_t>(end)])) != 0 || bytes[static_cast<size_t>(end)] == '_')) {
            ++end;
        }
    }
    // Selecting from the start of the word to the end lets ReplaceSelection swap what was typed
    // for the full item, leaving the caret behind it.
    SetSelection(view, end, start);
    ReplaceSelection(view, item, false);
    TextEditNotification completed = chosen;
    completed.code = SCN_AUTOCCOMPLETED;
    Notify(view, completed);
}

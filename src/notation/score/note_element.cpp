// Written notes (see note_element.h): filling values from the two positions through the rhythm
// splitter, sub-spans, beams and text forms, and storing the values into the note's notation list and
// the lists of the chord members it heads. Writes the current track's note records; main thread.
#include "notation/score/note_element.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "notation/score/note_slice_ref.h"
#include "notation/score/note_value_storage.h"
#include "notation/score/rhythm_splitter.h"
#include "notation/score/score_notes.h"

namespace {

// A plain value carries a ratio of equal numbers, so any inequality marks a tuplet.
bool IsTupletValue(const NoteValue& value) { return value.tupletNum != value.tupletDen; }

// Link state after adding a link to the next value (beam begins or continues).
uint32_t LinkToNext(uint32_t state) {
    // The states are 0 no beam, 1 begins, 2 continues, 3 ends. A value that ended a beam goes from
    // 3 to 2, because it now has a neighbour on both sides.
    static constexpr uint32_t kNext[4] = {1, 1, 2, 2};
    return state < 4 ? kNext[state] : state;
}

// Link state after adding a link to the previous value (beam continues or ends).
uint32_t LinkToPrevious(uint32_t state) {
    static constexpr uint32_t kPrevious[4] = {3, 2, 3, 3};
    return state < 4 ? kPrevious[state] : state;
}

}  // namespace

// The node kinds at the two ends decide how many parts are written. Each part sets span_, so after
// two parts the element's span is that of the end part. A continuing start takes its note index
// from the end position.
INote::INote(const NotePosition& start, const NotePosition& end)
    : start_(start), end_(end), noteIndex_(start.Tied() != 0 ? end.NoteIndex() : start.NoteIndex()) {
    const RhythmNode& startNode = start_.Node();
    const RhythmNode& endNode = end_.Node();
    const bool a = startNode.IsTuplet();
    const bool b = endNode.IsTuplet();
    if (a && b) {
        if (!(startNode.Span() == endNode.Span())) {
            AppendTupletPart(start_.GetSpan(), startNode);
            AppendTupletPart(end_.GetSpan(), endNode);
        } else {
            const RhythmNode& node = endNode.Descriptor().position == 2 ? endNode : startNode;
            // Both ends lie in the same tuplet, so one span from start to end is written and
            // stamped once instead of as two parts.
            AppendTupletPart(UnitSpan(start_.GetSpan(), end_.GetSpan()), node);
        }
    } else if (a) {
        AppendTupletPart(start_.GetSpan(), startNode);
        AppendPlainPart(end_.GetSpan(), endNode);
    } else if (b) {
        AppendPlainPart(start_.GetSpan(), startNode);
        AppendTupletPart(end_.GetSpan(), endNode);
    } else {
        AppendPlainPart(UnitSpan(start_.GetSpan(), end_.GetSpan()), endNode);
    }
}

// The stored value comes without sub-spans, so FirstSubSpan and LastSubSpan return an empty span
// for such an element. Being marked closed, it counts as closed even if a position is tied.
INote::INote(const NoteSliceRef& slice)
    : start_(slice, slice.Start()), end_(slice, slice.End()), closed_(1), noteIndex_(slice.NoteIndex()) {
    values_.Push(*slice.Item());
}

bool INote::GetNoteIndex(uint32_t* out) const {
    *out = start_.Tied() != 0 ? end_.NoteIndex() : start_.NoteIndex();
    return true;
}

bool INote::IsClosed() const { return (start_.Tied() == 0 && end_.Tied() == 0) || closed_ != 0; }

void INote::AppendTupletPart(const UnitSpan& span, const RhythmNode& node) {
    // The span must be set before AppendList, which lays out the sub-spans of several values from
    // span_.Start().
    span_ = span;
    const uint32_t first = values_.Count();
    AppendList(RhythmSplitter::Instance().NoteValuesFor(span.Length()), span);
    StampTupletDescriptor(&values_.At(0), first, values_.Count() - first, node.Descriptor(), node.Bar(), true);
}

void INote::AppendPlainPart(const UnitSpan& span, const RhythmNode& node) {
    span_ = span;
    // SplitNote is handed only the element, so span_ has to be set before the call. The count
    // taken here marks where the new values begin, so that earlier parts keep their own stamp.
    const uint32_t first = values_.Count();
    RhythmSplitter::Instance().SplitNote(*this);
    StampTupletDescriptor(&values_.At(0), first, values_.Count() - first, node.Descriptor(), node.Bar(), false);
}

void INote::AppendList(const NoteValueList& list, const UnitSpan& span) {
    const uint32_t first = values_.Count();
    values_.Append(list);
    // The value list drops what exceeds its capacity, so the loop below runs over the values
    // really added, not over list.Count().
    const uint32_t added = values_.Count() - first;
    if (list.Count() < 2) {
        subSpans_.push_back(span);
        return;
    }
    const double total = list.TotalWholeNotes();
    uint32_t cursor = span_.Start();
    for (uint32_t k = 0; k < added; ++k) {
        const double share = total > 0.0 ? NoteValueWholeNotes(list.At(k)) / total : 0.0;
        // Sub-spans are shared out by written length: a half and a quarter over 72 units get 48
        // and 24. Each length is rounded on its own, so the sum can differ slightly from the span:
        // two equal values over 25 units get 13 each.
        const auto length = static_cast<uint32_t>(std::trunc(share * span.Length() + 0.5));
        subSpans_.emplace_back(cursor, length);
        cursor += length;
    }
}

// The bar is passed separately because a value may lie in another bar than the start position;
// StoreInNote later cuts the list by it.
void INote::AppendValues(const NoteValueList& list, const UnitSpan& span, uint32_t bar) {
    const uint32_t first = values_.Count();
    AppendList(list, span);
    const RhythmNode plain(start_.Bar());
    StampTupletDescriptor(&values_.At(0), first, values_.Count() - first, plain.Descriptor(), bar, false);
}

// Only the values and sub-spans grow; the span, the positions and the note index of this element
// stay as they were.
void INote::MergeFrom(const INote& other) {
    values_.Append(other.values_);
    subSpans_.insert(subSpans_.end(), other.subSpans_.begin(), other.subSpans_.end());
}

// Links are added pair by pair, so three beamable values go from states 0, 0, 0 to 1, 3, 0 and
// then 1, 2, 3. Codes above 4 are quarters or longer and break the beam, as does a change between
// plain and tuplet. Tuplet pairs are beamed without a beat test.
void INote::BeamWithin() {
    const RhythmSplitter& splitter = RhythmSplitter::Instance();
    for (uint32_t i = 0; i + 1 < values_.Count(); ++i) {
        NoteValue& a = values_.At(i);
        NoteValue& b = values_.At(i + 1);
        const bool tuplet = IsTupletValue(a);
        if (tuplet != IsTupletValue(b) || a.code > 4 || b.code > 4) continue;
        if (!tuplet) {
            if (i + 1 >= subSpans_.size() || !splitter.StaysWithinBeat(subSpans_[i], subSpans_[i + 1])) continue;
        }
        a.link = LinkToNext(a.link);
        b.link = LinkToPrevious(b.link);
    }
}

void INote::LinkEnd(int which) {
    if (values_.Count() == 0) return;
    if (which == 0) {
        NoteValue& first = values_.At(0);
        first.link = LinkToPrevious(first.link);
    } else {
        NoteValue& last = values_.At(values_.Count() - 1);
        last.link = LinkToNext(last.link);
    }
}

// A continuing beam now ends here, and one that had just begun disappears. States 0 and 3 have no
// link forward and stay unchanged.
void INote::CutAfterLast() {
    if (values_.Count() == 0) return;
    NoteValue& last = values_.At(values_.Count() - 1);
    if (last.link == 2) {
        last.link = 3;
    } else if (last.link == 1) {
        last.link = 0;
    }
}

bool INote::FirstIsTuplet() const { return IsTupletValue(values_.At(0)); }

bool INote::LastIsTuplet() const { return values_.Count() > 0 && IsTupletValue(values_.At(values_.Count() - 1)); }

UnitSpan INote::FirstSubSpan() const { return subSpans_.empty() ? UnitSpan() : subSpans_[0]; }

UnitSpan INote::LastSubSpan() const {
    const uint32_t count = values_.Count();
    // The bounds test covers an element that has a value but no sub-span, as when it is made from
    // a stored slice.
    return count > 0 && count - 1 < subSpans_.size() ? subSpans_[count - 1] : UnitSpan();
}

bool INote::StoreInNote(BarRange range) {
    // Counts the leading values up to the last bar of the range and stops at the first later one,
    // so the values must be in bar order. Those behind are removed from the element itself, not
    // just left out of the note.
    uint32_t kept = 0;
    while (kept < values_.Count() && values_.At(kept).bar <= range.last) ++kept;
    values_.SetCount(kept);
    DLNote* note = ScoreNoteAt(noteIndex_);
    if (note == nullptr) return false;
    NoteValue* entries = DLNoteNotationList(note, 0);
    if (entries == nullptr) return false;
    // A note without a list yet starts from 0, and the clamp keeps a stored count from reaching
    // past the entries. The count is written back even when no value is kept, which turns
    // kNotationNone into 0.
    uint32_t count = note->notationCountA == kNotationNone ? 0 : std::min(note->notationCountA, kNotationEntriesA);
    if (kept > 0) InsertValuesInBarOrder(entries, &count, kNotationEntriesA, values_.Entries(), kept);
    note->notationCountA = count;

    // The head of a chord hands its whole list to the chord's other members that sound with it.
    if (note->notationLink != static_cast<float>(noteIndex_)) return true;
    // Reached only for a note whose notationLink is its own index, which is what makes it the head
    // of a chord.
    const int32_t track = DLResolveTrack(-1);
    const uint32_t noteCount = ScoreNoteCount();
    for (uint32_t j = noteIndex_ + 1; j < noteCount; ++j) {
        DLNote* member = ScoreNoteAt(j);
        if (!DLNoteIsVisible(member, track, false, false)) continue;
        // Notes are ordered by start, so once a visible one begins at or after the head's end, no
        // later one can sound with it.
        if (!(member->sortedStart < note->sortedEnd)) break;
        if (member->notationLink != static_cast<float>(noteIndex_)) continue;
        // The member's count is changed only after a successful copy, so that it keeps matching
        // the entries the member holds.
        if (DLNoteCopyNotationList(member, note, 0) == 0) continue;
        member->notationCountA = count;
    }
    return true;
}

// A dotted eighth that begins a beam and a sixteenth that ends it, over 24 units from 0, give
// "008.  <_^016   _> <0,24>  ". A caret between values joins them; one at the very end marks an
// element that is not closed. Values outside the tables are printed as numbers between question
// marks instead of being used as an index.
std::string INote::Describe() const {
    static constexpr const char* kCodes[8] = {"128", "064", "032", "016", "008", "004", "002", "001"};
    static constexpr const char* kDots[4] = {"   ", ".  ", ".. ", "..."};
    static constexpr const char* kLinks[4] = {"", "<_", "_", "_>"};
    std::ostringstream out;
    for (uint32_t k = 0; k < values_.Count(); ++k) {
        const NoteValue& value = values_.At(k);
        if (value.code < 8) {
            out << kCodes[value.code];
        } else {
            out << "0??" << static_cast<uint32_t>(value.code) << "??";
        }
        if (value.dots < 4) {
            out << kDots[value.dots];
        } else {
            out << ".??" << static_cast<uint32_t>(value.dots) << "??";
        }
        if (value.link < 4) {
            out << kLinks[value.link];
        } else {
            out << "_??" << value.link << "??";
        }
        if (k + 1 < values_.Count()) out << "^";
    }
    out << " <" << span_.Start() << "," << span_.Length() << ">  ";
    if (!IsClosed()) out << "^";
    return out.str();
}

// Rhythm-tree nodes, their item sets and the per-voice rhythm record (see rhythm_node.h): spans from
// note times, mapping events with rests for gaps, pairing starts and ends into notes, and closing
// tuplets and bars. Reads the current track's notes; main thread.
#include "notation/score/rhythm_node.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_record.h"
#include "notation/score/note_element.h"
#include "notation/score/note_position.h"
#include "notation/score/rest_element.h"
#include "notation/score/rhythm_splitter.h"
#include "notation/score/score_notes.h"
#include "platform/tolerance_float.h"

namespace {

// Seconds to whole units, to the nearest unit; 0 for a zero unit length or a negative time.
uint32_t ToUnits(double seconds, double unitLength) {
    // Both cases must return before the cast: a zero unit length would divide by zero, and a
    // negative double does not convert to an unsigned value. At 0.125 s per unit, 0.32 s is 2.56
    // units and gives 3.
    if (unitLength <= 0.0 || seconds <= 0.0) return 0;
    return static_cast<uint32_t>(seconds / unitLength + 0.5);
}

}  // namespace

// ---- RhythmItemSet ----

RhythmItemSet::RhythmItemSet(const RhythmItemSet& other)
    : elements_(other.elements_), divisionCount_(other.divisionCount_) {
    // Each start carries its own node, whose item set may hold further starts, so this copy
    // recurses. The element pointers are merely shared: after a copy, both sets refer to the same
    // elements.
    for (const auto& [index, start] : other.starts_) starts_[index] = new NotePosition(*start);
}

RhythmItemSet& RhythmItemSet::operator=(const RhythmItemSet& other) {
    // Without this check, self-assignment would delete the starts it is about to copy.
    if (this == &other) return *this;
    DeleteStarts();
    elements_ = other.elements_;
    divisionCount_ = other.divisionCount_;
    for (const auto& [index, start] : other.starts_) starts_[index] = new NotePosition(*start);
    return *this;
}

RhythmItemSet::~RhythmItemSet() { DeleteStarts(); }

void RhythmItemSet::DeleteStarts() {
    for (auto& [index, start] : starts_) delete start;
    starts_.clear();
}

void RhythmItemSet::AddPosition(const NotePosition& position, const RhythmNode& node) {
    const uint32_t index = position.NoteIndex();
    auto found = starts_.find(index);
    if (position.IsStart() != 0) {
        // A second start for the same note discards the first without producing an element.
        if (found != starts_.end()) {
            delete found->second;
            found->second = new NotePosition(position);
        } else {
            starts_[index] = new NotePosition(position);
        }
        return;
    }
    if (found != starts_.end()) {
        elements_.push_back(new INote(*found->second, position));
        delete found->second;
        starts_.erase(found);
        return;
    }
    if (!node.IsTuplet()) return;
    // The caller's node is const and keeps its own bracket position, so a copy is set to the
    // tuplet's opening. The made-up start has an empty span and is tied, since the note sounded
    // before this tuplet.
    RhythmNode opening(node);
    opening.SetBracketPosition(0);
    const NotePosition start(position.Time(), 1, BarNoteKey{node.Bar(), index}, UnitSpan(), opening, 1);
    elements_.push_back(new INote(start, position));
}

// Each end reuses its start's time, key and node; only the span says where the note stops. Starts
// are deleted during the loop, but the map is cleared afterwards so that the iteration stays
// valid.
void RhythmItemSet::CloseAll(const UnitSpan& endSpan) {
    for (auto& [index, start] : starts_) {
        const NotePosition end(start->Time(), 0, start->Key(), endSpan, start->Node(), 1);
        elements_.push_back(new INote(*start, end));
        delete start;
    }
    starts_.clear();
}

// Open starts stay behind, so their notes can still be paired by a later end.
void RhythmItemSet::MoveElementsTo(std::vector<INotation*>* out) {
    out->insert(out->end(), elements_.begin(), elements_.end());
    elements_.clear();
}

// ---- RhythmNode ----

RhythmNode::RhythmNode(uint32_t bar) : key_{bar, 0} { InitDescriptor(); }

RhythmNode::RhythmNode(uint32_t bar, NodeTimes times, uint32_t unitCount)
    : times_(times),
      counts_{unitCount, unitCount},
      unitLength_(unitCount == 0 ? 0.0 : (times.end - times.start) / unitCount),
      items_(unitCount),
      key_{bar, 0} {
    InitDescriptor();
}

// The unit length divides by the written count, so spans inside a tuplet are in written units. A
// new tuplet is incomplete, which lets CloseAt act on it.
RhythmNode::RhythmNode(uint32_t bar, TupletRatio ratio, UnitSpan span, NodeTimes times, DivisionCounts counts)
    : ratio_(ratio),
      span_(span),
      times_(times),
      counts_(counts),
      unitLength_(counts.written == 0 ? 0.0 : (times.end - times.start) / counts.written),
      complete_(0),
      items_(counts.written),
      key_{bar, 0} {
    InitDescriptor();
}

// Reads the ratio and counts, so constructors call it after their member initialisers. A plain
// node returns before touching the splitter.
void RhythmNode::InitDescriptor() {
    descriptor_.timeCount = static_cast<uint8_t>(ratio_.timeCount);
    descriptor_.noteCount = static_cast<uint8_t>(ratio_.noteCount);
    descriptor_.position = 0;
    descriptor_.unit = 0;
    if (!IsTuplet() || ratio_.noteCount == 0) return;
    // This is the written length of one tuplet note: 48 written units at ratio 2:3 give 16, and
    // the first value for 16 units supplies the code.
    const auto duration = static_cast<uint32_t>(
        std::lround(static_cast<double>(counts_.written) / static_cast<double>(ratio_.noteCount)));
    const NoteValueList values = RhythmSplitter::Instance().NoteValuesFor(duration);
    if (values.Count() > 0) descriptor_.unit = values.First().code;
}

double RhythmNode::WrittenFactor() const {
    return ratio_.timeCount == 0 ? 0.0 : static_cast<double>(ratio_.noteCount) / ratio_.timeCount;
}

// The note is clipped to the node's times first. In a node from 2.0 to 3.0 s with 0.125 s units, a
// note from 2.25 to 3.5 s gives start 2, length 6. Start and length are rounded separately, and a
// missing note leaves the spans unchanged.
void RhythmNode::SetSpanFromTimes(uint32_t noteIndex) {
    const DLNote* note = ScoreNoteAt(noteIndex);
    if (note == nullptr) return;
    const float t0 = std::max(note->sortedStart, static_cast<float>(times_.start));
    const float t1 = std::min(note->sortedEnd, static_cast<float>(times_.end));
    const UnitSpan span(ToUnits(t0 - times_.start, unitLength_), ToUnits(static_cast<double>(t1) - t0, unitLength_));
    if (IsTuplet()) {
        previous_ = current_;
        current_ = span;
    } else {
        span_ = span;
        current_ = span;
    }
}

// The start test wins, so a span filling the whole tuplet gets 0. With 12 written units, (0,12)
// gives 0, (4,4) gives 1 and (8,4) gives 2.
void RhythmNode::UpdateState(const UnitSpan& span) {
    if (span.Start() == 0) {
        descriptor_.position = 0;
    } else if (span.End() == counts_.written) {
        descriptor_.position = 2;
    } else {
        descriptor_.position = 1;
    }
}

// In a plain node this only records the note index and span. In a tuplet, SetSpanFromTimes has
// moved the last event's span into previous_, against which the gap is measured.
void RhythmNode::MapEvent(uint32_t noteIndex, bool isStart) {
    key_.noteIndex = noteIndex;
    SetSpanFromTimes(noteIndex);
    if (!IsTuplet()) return;
    const DLNote* note = ScoreNoteAt(noteIndex);
    if (note == nullptr) return;
    if (isStart) {
        const UnitSpan gap = current_.GapAfter(previous_);
        if (gap.Length() > 0) {
            // IRest takes its span and descriptor from the node, so the gap must stand in
            // current_, with its bracket position set, while the rest is built. The event's own
            // span is then put back.
            const UnitSpan saved = current_;
            UpdateState(gap);
            current_ = gap;
            items_.Push(new IRest(*this, noteIndex, note->sortedStart));
            current_ = saved;
        }
    }
    const float eventTime = isStart ? note->sortedStart : note->sortedEnd;
    // The position copies this node, descriptor included, so the bracket position must be brought
    // up to date first. An event whose span rounds to zero units is flagged as tied.
    UpdateState(current_);
    const NotePosition position(eventTime, isStart ? 1 : 0, key_, current_, *this, current_.Length() == 0 ? 1 : 0);
    items_.AddPosition(position, *this);
    if (!isStart && current_.End() == counts_.written) complete_ = 1;
}

// Covers the units after the current span: with 12 written and a current span of (4,4), the
// remainder is (8,4). The length is 0 if the span already reaches the end, avoiding unsigned
// wraparound. The end position uses the last mapped note's key, while a rest uses noteIndex and is
// skipped if that note does not exist. complete_ stays 0, so call this once per tuplet.
void RhythmNode::CloseAt(bool closeByRest, uint32_t noteIndex, double time) {
    if (!IsTuplet() || complete_ != 0) return;
    previous_ = current_;
    const uint32_t from = current_.End();
    current_ = UnitSpan(from, counts_.written > from ? counts_.written - from : 0);
    UpdateState(current_);
    if (!closeByRest) {
        const NotePosition end(time, 0, key_, current_, *this, 1);
        items_.AddPosition(end, *this);
    } else if (noteIndex < ScoreNoteCount()) {
        items_.Push(new IRest(*this, noteIndex, static_cast<float>(time)));
    }
    UpdateState(current_);
}

// Both ends must lie inside, so a note crossing either edge fails. The node's times are narrowed
// to float to match the stored note times.
bool RhythmNode::EventInside(uint32_t noteIndex) const {
    const DLNote* note = ScoreNoteAt(noteIndex);
    if (note == nullptr) return false;
    return ToleranceFloat(note->sortedStart) >= static_cast<float>(times_.start) &&
           ToleranceFloat(note->sortedEnd) <= static_cast<float>(times_.end);
}

// ---- VoiceRhythm ----

void VoiceRhythm::CloseBar(bool lastWasEnd, uint32_t noteIndex, double time) {
    // The plain node makes AddPosition drop the end if this note has no open start. The empty span
    // at unitsPerBar_ marks the bar line, and the tied flag lets the note continue beyond it.
    if (lastWasEnd) return;
    const RhythmNode node(bar_);
    const NotePosition end(time, 0, BarNoteKey{bar_, noteIndex}, UnitSpan(unitsPerBar_, 0), node, 1);
    items_.AddPosition(end, node);
}

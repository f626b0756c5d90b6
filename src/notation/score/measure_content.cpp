// The measure content builder (see measure_content.h): tuplet and bar nodes for note events, the six
// ways of bridging one node to the next, recording events into nodes and voice records, and closing
// the voices at the bar end. Reads the current track's notes; main thread.
#include "notation/score/measure_content.h"

#include <cmath>

#include "document/notes/note_record.h"
#include "notation/score/note_element.h"
#include "notation/score/note_position.h"
#include "notation/score/rest_element.h"
#include "notation/score/score_notes.h"

namespace {

// Zero and negative values give 0, because a negative number cast to unsigned would wrap to a huge
// unit count. Halves round up, so 2.5 becomes 3.
uint32_t Rounded(double value) { return value <= 0.0 ? 0 : static_cast<uint32_t>(std::lround(value)); }

// The slot of a note, or false for a staff or voice without one.
bool SlotOf(const DLNote& note, uint32_t* slot) {
    // This test keeps the index inside slots_: the highest slot is staff 1, voice 3, which gives 1
    // * 4 + 3 = 7.
    if (note.staff >= MeasureContent::kStaves || note.voice >= MeasureContent::kVoices) return false;
    *slot = note.staff * MeasureContent::kVoices + note.voice;
    return true;
}

}  // namespace

// Members are initialised in the order the class declares them, so unitsPerBar_ must stay declared
// before secondsPerUnit_, which divides by it. In 6/8 with 96 units per whole the bar has 6 * (96
// / 8) = 72 units. A zero denominator or a non-positive unitsPerWhole gives 0 for both values, and
// MakeNode tests for that before it divides.
MeasureContent::MeasureContent(const TimeSig& timeSig, const BarRef& bar, int32_t unitsPerWhole)
    : timeSig_(timeSig),
      bar_(bar),
      startTime_(bar.StartTime()),
      endTime_(bar.EndTime()),
      unitsPerWhole_(unitsPerWhole),
      unitsPerBar_(timeSig.Denominator() == 0 || unitsPerWhole <= 0
                       ? 0
                       : timeSig.Numerator() * (static_cast<uint32_t>(unitsPerWhole) / timeSig.Denominator())),
      secondsPerUnit_(unitsPerBar_ == 0 ? 0.0 : bar.Length() / unitsPerBar_) {
    const uint32_t number = bar.BarNumber();
    // The slots are laid out in the order SlotOf computes, staff * kVoices + voice.
    for (uint32_t s = 0; s < kStaves * kVoices; ++s) {
        slots_.push_back(Slot{RhythmNode(number), RhythmNode(number), VoiceRhythm(number, unitsPerBar_)});
    }
}

// Whatever is still in the output vector is deleted here, so code that takes elements must also
// remove their pointers from it, or they would be freed twice.
MeasureContent::~MeasureContent() {
    for (INotation* element : output_) delete element;
}

void MeasureContent::AddNoteEvent(uint32_t noteIndex, bool isStart) {
    const DLNote* note = ScoreNoteAt(noteIndex);
    uint32_t index = 0;
    if (note == nullptr || !SlotOf(*note, &index)) return;
    Slot& slot = slots_[index];
    slot.previousTime = slot.lastTime;
    const float t = isStart ? note->sortedStart : note->sortedEnd;
    slot.lastTime = t;
    RhythmNode made(bar_.BarNumber());
    // When the running tuplet already holds the event there is no step between nodes, so pairing
    // is skipped and the event is just recorded.
    if (MakeNode(slot, noteIndex, isStart, &made)) {
        // The shift has to come before PairEvent, which measures and bridges the gap from
        // slot.previous to slot.current.
        slot.previous = slot.current;
        slot.current = made;
        PairEvent(slot, noteIndex, isStart, t);
    }
    RecordEvent(slot, noteIndex, isStart, t);
}

// Expects an index that AddNoteEvent has already checked, since the note is read without a null
// test. An unmarked note gets a new plain node for its event; a marked note gets one tuplet node
// that serves its later events as long as they fall inside it.
bool MeasureContent::MakeNode(Slot& slot, uint32_t noteIndex, bool isStart, RhythmNode* made) const {
    const DLNote* note = ScoreNoteAt(noteIndex);
    if ((note->levelFlags & kNoteTupletMarks) != 0) {
        if (slot.current.IsTuplet() && slot.current.EventInside(noteIndex)) return false;
        const bool compound = timeSig_.IsCompound();
        const TupletRatio ratio = compound ? TupletRatio{3, 2} : TupletRatio{2, 3};
        const uint32_t beats = timeSig_.BeatsPerBar();
        const double beat = beats == 0 ? 0.0 : bar_.Length() / beats;
        const double start = note->sortedStart;
        // A tuplet node starts at the note's start, also for an end event, and lasts one beat. In
        // a bar of 2 seconds, four beats and 96 units, a note 1 second in gets offset 1 / (2 / 96)
        // = 48 and length 0.5 / (2 / 96) = 24. A start before the bar gives a negative offset,
        // which Rounded turns into 0.
        const double offsetUnits = secondsPerUnit_ > 0.0 ? (start - startTime_) / secondsPerUnit_ : 0.0;
        const double lengthUnits = secondsPerUnit_ > 0.0 ? beat / secondsPerUnit_ : 0.0;
        const double factor = static_cast<double>(ratio.noteCount) / ratio.timeCount;
        *made = RhythmNode(bar_.BarNumber(), ratio, UnitSpan(Rounded(offsetUnits), Rounded(lengthUnits)),
                           NodeTimes{start, start + beat},
                           DivisionCounts{Rounded(lengthUnits), Rounded(lengthUnits * factor)});
        return true;
    }
    *made = RhythmNode(bar_.BarNumber(), NodeTimes{startTime_, endTime_}, unitsPerBar_);
    // The event is mapped here for plain nodes; for a tuplet node RecordEvent does it, so that
    // later events inside the same tuplet take the same path.
    made->MapEvent(noteIndex, isStart);
    return true;
}

INotation* MeasureContent::GapNote(BarNoteKey key, const UnitSpan& span, float t) const {
    const RhythmNode plain(bar_.BarNumber());
    return new INote(NotePosition(t, 1, key, span, plain, 1), NotePosition(t, 0, key, span, plain, 1));
}

// Bridges the gap between the two nodes before the new event is recorded. Before a start the voice
// was silent, so the gap becomes a rest; before an end the note was sounding, so the gap belongs
// to the note and is written as a continuing part of it.
void MeasureContent::PairEvent(Slot& slot, uint32_t noteIndex, bool isStart, float t) {
    RhythmNode& a = slot.previous;
    RhythmNode& b = slot.current;
    const UnitSpan gap = b.Span().GapAfter(a.Span());
    const BarNoteKey key{bar_.BarNumber(), noteIndex};
    if (a.IsTuplet() && a.Complete() == 0) {
        // An unfinished tuplet is closed before anything is written for the gap, so its elements
        // come first in the output. As in FinishBar, the first argument is true when the voice was
        // silent up to the closing point.
        a.CloseAt(isStart, noteIndex, t);
        a.Items().MoveElementsTo(&output_);
    }
    RhythmItemSet& record = slot.rhythm.Items();
    if (isStart) {
        if (gap.Length() > 0) output_.push_back(new IRest(gap, key, 0, t));
        return;
    }
    if (a.IsTuplet() && b.IsTuplet()) {
        if (gap.Length() > 0) output_.push_back(GapNote(key, gap, t));
    } else if (a.IsTuplet()) {
        // Going from a tuplet to a plain end, a continuing start is put over the gap for
        // RecordEvent's end to pair with. It is left out only when the gap is empty and an open
        // start already exists.
        if (!(gap.Length() == 0 && !record.NoOpenStart())) {
            record.AddPosition(NotePosition(t, 1, key, gap, RhythmNode(bar_.BarNumber()), 1), b);
        }
    } else if (b.IsTuplet()) {
        if (record.NoOpenStart()) {
            output_.push_back(GapNote(key, gap, t));
        } else {
            // Open plain notes end where the tuplet begins, hence the zero-length span at its
            // start.
            record.CloseAll(UnitSpan(b.Span().Start(), 0));
        }
        record.MoveElementsTo(&output_);
    } else if (record.NoOpenStart()) {
        // No start is open for this end, so a continuing one with an empty span at unit 0 is
        // supplied. The node is copied so that changing the bracket position leaves the slot's
        // current node alone.
        RhythmNode opening(b);
        opening.SetBracketPosition(0);
        record.AddPosition(NotePosition(t, 1, key, UnitSpan(), opening, 1), b);
    }
}

// Tuplet events go into the node's own item set, plain events into the voice's set, which outlives
// the change of nodes and so lets a start wait for its end.
void MeasureContent::RecordEvent(Slot& slot, uint32_t noteIndex, bool isStart, float t) {
    RhythmNode& b = slot.current;
    if (b.IsTuplet()) {
        b.MapEvent(noteIndex, isStart);
        b.Items().MoveElementsTo(&output_);
        return;
    }
    RhythmItemSet& record = slot.rhythm.Items();
    record.AddPosition(NotePosition(t, isStart ? 1 : 0, BarNoteKey{bar_.BarNumber(), noteIndex}, b.CurrentSpan(), b, 0),
                       b);
    record.MoveElementsTo(&output_);
}

void MeasureContent::FinishBar(const VoiceEventMap& lastEvents, const VoiceNoteIndexMap& noteIndices) {
    const uint32_t noteCount = ScoreNoteCount();
    for (const auto& [staffVoice, event] : lastEvents) {
        const auto [staff, voice] = staffVoice;
        if (staff >= kStaves || voice >= kVoices) continue;
        Slot& slot = slots_[staff * kVoices + voice];
        // nextIndex equal to noteCount means that no later note was found. The search for the
        // voice's next note is not limited to this bar.
        uint32_t nextIndex = noteCount;
        double nextStart = endTime_;
        for (uint32_t j = event.noteIndex + 1; j < noteCount; ++j) {
            const DLNote* later = ScoreNoteAt(j);
            if (later->staff == staff && later->voice == voice && later->notationCountB != kNotationNone) {
                nextIndex = j;
                nextStart = later->sortedStart;
                break;
            }
        }
        RhythmNode& current = slot.current;
        if (!current.IsTuplet()) {
            slot.rhythm.CloseBar(event.isStart == 0, event.noteIndex, nextStart);
            slot.rhythm.Items().MoveElementsTo(&output_);
        } else if (current.Complete() == 0) {
            current.CloseAt(event.isStart == 0, nextIndex, nextStart);
            current.Items().MoveElementsTo(&output_);
        }
        const uint32_t from = current.Span().End();
        // The tail runs from the end of the current node to the bar end: a node ending at unit 72
        // of 96 leaves 24. The comparison keeps the unsigned subtraction from wrapping when the
        // node reaches or passes the bar end.
        const UnitSpan tail(from, unitsPerBar_ > from ? unitsPerBar_ - from : 0);
        if (tail.Length() == 0) continue;
        if (event.isStart != 0) {
            const DLNote* last = ScoreNoteAt(event.noteIndex);
            const float t = last != nullptr ? last->sortedStart : static_cast<float>(startTime_);
            const auto found = noteIndices.find(staffVoice);
            if (found == noteIndices.end()) continue;
            // The last event was a start, so the voice still sounds: the notes collected for it,
            // such as those of a chord, each get a continuing part over the tail.
            for (const uint32_t index : found->second) {
                output_.push_back(GapNote(BarNoteKey{bar_.BarNumber(), index}, tail, t));
            }
        } else if (nextIndex < noteCount) {
            // The rest carries the index of the voice's next note; without such a note no rest is
            // written.
            output_.push_back(new IRest(tail, BarNoteKey{bar_.BarNumber(), nextIndex}, 0, static_cast<float>(endTime_)));
        }
    }
}

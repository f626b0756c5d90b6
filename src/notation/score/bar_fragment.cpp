// Score fragments (see bar_fragment.h): the two ways a fragment is made, collecting a bar's notes
// through the measure content builder, whole-bar rests, carrying a note across bars and the
// continuation tests. Reads the current track's notes and visibility; main thread.
#include "notation/score/bar_fragment.h"

#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "notation/score/measure_content.h"
#include "notation/score/note_element.h"
#include "notation/score/rhythm_splitter.h"
#include "notation/score/score_notes.h"
#include "platform/tolerance_float.h"

BarFragment::BarFragment(uint32_t barNumber, double startTime, double endTime)
    : barNumber_(barNumber), startTime_(startTime), endTime_(endTime) {}

std::unique_ptr<BarFragment> BarFragment::ConstructFromBar(const BarRef& bar) {
    // The constructor is private, so std::make_unique could not reach it and the new is wrapped
    // here instead. unitsPerWhole_ keeps its 0 in a fragment made this way until CollectNotes
    // runs.
    return std::unique_ptr<BarFragment>(new BarFragment(bar.BarNumber(), bar.StartTime(), bar.EndTime()));
}

std::unique_ptr<BarFragment> BarFragment::ConstructFromMeasure(MeasureContent& measure, uint32_t barNumber) {
    std::unique_ptr<BarFragment> fragment(new BarFragment(barNumber, measure.StartTime(), measure.EndTime()));
    fragment->CollectNotes(measure);
    return fragment;
}

// Walks the notes in list order and hands the measure up to two events per note, the start before
// the end, taking over the produced elements after each one. The closing BuildFromMeasure runs
// only when some event was fed, so a bar without one keeps an empty list.
void BarFragment::CollectNotes(MeasureContent& measure) {
    unitsPerWhole_ = RhythmSplitter::Instance().UnitsPerWhole();
    VoiceEventMap lastEvents;
    VoiceNoteIndexMap noteIndices;
    bool anyTookPart = false;
    const uint32_t count = ScoreNoteCount();
    const auto start = static_cast<float>(startTime_);
    const auto end = static_cast<float>(endTime_);
    for (uint32_t i = 0; i < count; ++i) {
        const DLNote* note = ScoreNoteAt(i);
        if (ToleranceFloat(note->sortedEnd) <= start) continue;
        // Stopping here relies on the notes coming in ascending order of sorted start. The test
        // above can only skip, because a later note may still reach into the bar.
        if (ToleranceFloat(note->sortedStart) >= end) break;
        if (note->staff >= MeasureContent::kStaves || note->voice >= MeasureContent::kVoices ||
            note->notationCountB == kNotationNone || !DLNoteIsVisible(note, -1, false, false)) {
            continue;
        }
        const StaffVoice key{note->staff, note->voice};
        // A start on the bar's end belongs to the next bar, while an end there still belongs to
        // this one. For a bar from 2.0 to 4.0, a note from 3.0 to 5.0 gives only a start event,
        // one from 1.0 to 3.0 only an end event, and one from 1.0 to 5.0 neither.
        const bool startsInside = ToleranceFloat(note->sortedStart) >= start && ToleranceFloat(note->sortedStart) < end;
        const bool endsInside = ToleranceFloat(note->sortedEnd) > start && ToleranceFloat(note->sortedEnd) <= end;
        for (const bool isStart : {true, false}) {
            if (isStart ? !startsInside : !endsInside) continue;
            anyTookPart = true;
            measure.AddNoteEvent(i, isStart);
            elements_.FillFromMeasure(measure);
            // Each event replaces the voice's earlier entry, so after the loop both maps describe
            // just the last event fed for that staff and voice.
            lastEvents[key] = VoiceEvent{i, isStart ? 1u : 0u};
            std::vector<uint32_t>& indices = noteIndices[key];
            indices.clear();
            indices.push_back(i);
        }
    }
    if (anyTookPart) elements_.BuildFromMeasure(measure, lastEvents, noteIndices);
}

void BarFragment::AddWholeBarRest(uint32_t noteIndex) {
    elements_.AddWholeBarRest(BarNoteKey{barNumber_, noteIndex}, startTime_, endTime_);
}

INote* BarFragment::ExtendAcrossBars(BarFragment& earlier, BarFragment& current, uint8_t staff, uint8_t voice) {
    INote* carried = earlier.elements_.LastNoteOfVoice(staff, voice);
    const INote* next = current.elements_.FirstNoteOfVoice(staff, voice);
    // Both notes are looked up before anything is changed, so a null return leaves the two
    // fragments as they were.
    if (carried == nullptr || next == nullptr) return nullptr;
    RhythmSplitter& splitter = RhythmSplitter::Instance();
    // With earlier at bar 3 and current at bar 6, full-bar values are appended for bars 4 and 5;
    // for neighbouring bars the loop does nothing.
    for (uint32_t bar = earlier.barNumber_ + 1; bar < current.barNumber_; ++bar) {
        carried->AppendValues(splitter.FullBarNoteValues(), UnitSpan(0, splitter.UnitsPerBar()), bar);
    }
    carried->MergeFrom(*next);
    carried->MarkClosed();
    return carried;
}

bool BarFragment::FirstNoteContinues(uint8_t staff, uint8_t voice) const {
    const INotation* first = elements_.FirstOfVoice(staff, voice);
    return first != nullptr && first->IsNote() && first->IsTiedFromPrevious();
}

bool BarFragment::LastNoteContinues(uint8_t staff, uint8_t voice) const {
    const INotation* last = elements_.LastOfVoice(staff, voice);
    return last != nullptr && last->IsNote() && last->IsTiedToNext();
}

bool BarFragment::LastNoteComplete(uint8_t staff, uint8_t voice) const {
    // Looks past rests at the end of the voice, unlike LastNoteContinues, which is false as soon
    // as the last element is a rest.
    const INote* last = elements_.LastNoteOfVoice(staff, voice);
    return last != nullptr && last->IsClosed();
}

bool BarFragment::StoreElements(BarRange range) {
    elements_.StoreAll(range);
    return elements_.StoredOk();
}

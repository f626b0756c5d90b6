// BarFragment: the notation of one bar of the current Fep for the score layout: its BarNotationList
// (the elements of all its staves and voices, owned), its bar number and its start and end time.
// Made from a bar reference (empty until the staff assignment fills it) or from a measure, whose notes
// it collects. Also the fill and link steps of the staff assignment: a whole-bar rest, a note carried
// through later bars, and the continuation tests. Reads the current track's notes; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "notation/score/bar_notation_list.h"
#include "notation/score/bar_ref.h"

class INote;
class MeasureContent;

class BarFragment {
public:
    // An empty fragment of the bar: bar number and times from the reference; unit counts from the
    // rhythm splitter as it is now.
    static std::unique_ptr<BarFragment> ConstructFromBar(const BarRef& bar);
    // A fragment of the measure's bar and times, filled by CollectNotes from the measure.
    static std::unique_ptr<BarFragment> ConstructFromMeasure(MeasureContent& measure, uint32_t barNumber);

    // Feeds the starts and ends of the current Fep's notes inside the fragment to the measure and
    // takes the elements it produces; a note takes part when its staff is below 2, its voice below 4,
    // its rest-list count is not the none marker and it is visible.
    void CollectNotes(MeasureContent& measure);
    // A whole-bar rest keyed by this bar and the note, its time the fragment's end.
    void AddWholeBarRest(uint32_t noteIndex);
    // Carries the last note of (staff, voice) of `earlier` through every bar between the two fragments
    // (full-bar values) and merges the first note of `current` into it, which then counts as closed.
    // Returns that note, or null when either fragment lacks a note of that staff and voice. The caller
    // removes the merged first note from `current`.
    static INote* ExtendAcrossBars(BarFragment& earlier, BarFragment& current, uint8_t staff, uint8_t voice);
    // The first element of the voice is a note tied from the previous bar.
    bool FirstNoteContinues(uint8_t staff, uint8_t voice) const;
    // The last element of the voice is a note tied to the next bar.
    bool LastNoteContinues(uint8_t staff, uint8_t voice) const;
    // The last note of the voice is closed; false without one.
    bool LastNoteComplete(uint8_t staff, uint8_t voice) const;
    // Stores the elements into their notes; whether all of them stored.
    bool StoreElements(BarRange range);
    void RemoveFirstOfVoice(uint8_t staff, uint8_t voice) { elements_.RemoveFirstOfVoice(staff, voice); }
    std::string Describe() const { return elements_.Describe(); }
    INotation* LastOfVoice(uint8_t staff, uint8_t voice) const { return elements_.LastOfVoice(staff, voice); }
    uint32_t NoteIndexExtreme(bool lowest, bool* isNote = nullptr) const {
        return elements_.NoteIndexExtreme(lowest, isNote);
    }
    bool HasElements() const { return elements_.Count() > 0; }

    BarNotationList& Elements() { return elements_; }
    const BarNotationList& Elements() const { return elements_; }
    uint32_t UnitsPerWhole() const { return unitsPerWhole_; }
    uint32_t BarNumber() const { return barNumber_; }
    uint32_t Complete() const { return complete_; }
    double StartTime() const { return startTime_; }
    double EndTime() const { return endTime_; }

private:
    BarFragment(uint32_t barNumber, double startTime, double endTime);

    BarNotationList elements_;
    uint32_t unitsPerWhole_ = 0;  // written only by CollectNotes
    uint32_t barNumber_;
    uint32_t complete_ = 1;
    double startTime_;
    double endTime_;
};

// MeasureContent: turns the note starts and ends that fall into one bar into notation elements. Per
// staff and voice (8 slots: two staves of four voices) it keeps the previous and current rhythm node
// and a VoiceRhythm, places each event as a unit span, pairs starts with ends into INote elements,
// fills gaps with IRest elements, opens a tuplet node for a tuplet-marked note and closes what is
// still open at the bar end. The produced elements wait in its output vector, which it owns until a
// bar notation list takes them. Reads the current track's notes (score_notes.h); main thread.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "document/notes/note_record.h"
#include "notation/score/bar_ref.h"
#include "notation/score/rhythm_node.h"
#include "notation/time_signature.h"

class INotation;

// A staff and voice pair (staff first).
using StaffVoice = std::pair<uint8_t, uint8_t>;

// The last event of one voice while a bar's notes are collected.
struct VoiceEvent {
    uint32_t noteIndex;  // the note of the event
    uint32_t isStart;    // 1 a start, 0 an end
};

// Last event per staff and voice, and the note indexes since that voice's last recorded event.
using VoiceEventMap = std::map<StaffVoice, VoiceEvent>;
using VoiceNoteIndexMap = std::map<StaffVoice, std::vector<uint32_t>>;

class MeasureContent {
public:
    // Staves and voices with a slot; a note on another staff or voice is passed over.
    static constexpr uint32_t kStaves = 2;
    static constexpr uint32_t kVoices = 4;

    // The bar's times from the reference; units per bar = numerator * (unitsPerWhole / denominator);
    // every slot starts with two plain nodes of the bar and a VoiceRhythm.
    MeasureContent(const TimeSig& timeSig, const BarRef& bar, int32_t unitsPerWhole);
    ~MeasureContent();
    MeasureContent(const MeasureContent&) = delete;
    MeasureContent& operator=(const MeasureContent&) = delete;

    // Places the start (isStart) or end of note noteIndex: a new node when the event needs one, the
    // step from the previous node bridged, the event recorded. Elements produced go to the output.
    void AddNoteEvent(uint32_t noteIndex, bool isStart);
    // Closes every voice of the map at the bar end: open notes continue over the bar line, open tuplets
    // are closed, and a voice that ended before a later note gets a rest up to the bar end.
    void FinishBar(const VoiceEventMap& lastEvents, const VoiceNoteIndexMap& noteIndices);

    double StartTime() const { return startTime_; }
    double EndTime() const { return endTime_; }
    uint32_t BarNumber() const { return bar_.BarNumber(); }
    uint32_t UnitsPerBar() const { return unitsPerBar_; }
    double SecondsPerUnit() const { return secondsPerUnit_; }
    // The produced elements, owned by the measure until taken.
    std::vector<INotation*>& Output() { return output_; }
    // The current node of a slot (staff * 4 + voice).
    const RhythmNode& CurrentNode(uint32_t slot) const { return slots_[slot].current; }

private:
    struct Slot {
        RhythmNode previous;
        RhythmNode current;
        VoiceRhythm rhythm;
        float previousTime = 0.0f;
        float lastTime = 0.0f;
    };

    // A new node for the event, or false when the running tuplet already holds it.
    bool MakeNode(Slot& slot, uint32_t noteIndex, bool isStart, RhythmNode* made) const;
    void PairEvent(Slot& slot, uint32_t noteIndex, bool isStart, float t);
    void RecordEvent(Slot& slot, uint32_t noteIndex, bool isStart, float t);
    // An INote over a span with both positions at t (continuing, fresh plain nodes).
    INotation* GapNote(BarNoteKey key, const UnitSpan& span, float t) const;

    TimeSig timeSig_;
    BarRef bar_;
    double startTime_;
    double endTime_;
    int32_t unitsPerWhole_;
    uint32_t unitsPerBar_;
    double secondsPerUnit_;
    std::vector<Slot> slots_;
    std::vector<INotation*> output_;
};

// BarNotationList: the notation elements (INote, IRest) of one bar of the current Fep, for all staves
// and voices together, in the order they were added; the list owns them. It answers the per-voice
// questions of the score layout (first or last element or note of a staff and voice), removes
// elements, adds whole-bar rests, builds a bar from a measure with its beams, and stores its elements
// into the note records. An element's staff and voice are those of its note in the current track.
// Main thread, inside the score layout's rebuild.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "notation/score/measure_content.h"
#include "notation/score/notation_element.h"
#include "notation/score/note_position.h"
#include "notation/score/rhythm_node.h"

class INote;

class BarNotationList {
public:
    using Position = std::list<INotation*>::const_iterator;

    // Empty, with the units per whole note and per bar the rhythm splitter holds now; stored OK.
    BarNotationList();
    // Deletes every element it holds.
    ~BarNotationList();
    BarNotationList(const BarNotationList&) = delete;
    BarNotationList& operator=(const BarNotationList&) = delete;

    uint32_t Count() const { return static_cast<uint32_t>(elements_.size()); }
    // Appends an element; the list owns it from now on. Null is ignored.
    void Append(INotation* element);
    // Appends a whole-bar IRest over {0, units per bar}, keyed by the pair, its time the bar's end
    // (the start time is not used).
    void AddWholeBarRest(BarNoteKey key, double startTime, double endTime);

    // The first or last element of that staff and voice, or null.
    INotation* FirstOfVoice(uint8_t staff, uint8_t voice) const;
    INotation* LastOfVoice(uint8_t staff, uint8_t voice) const;
    // The first or last note (IsNote) of that staff and voice, or null.
    INote* FirstNoteOfVoice(uint8_t staff, uint8_t voice) const;
    INote* LastNoteOfVoice(uint8_t staff, uint8_t voice) const;
    bool HasNoteOfVoice(uint8_t staff, uint8_t voice) const { return FirstNoteOfVoice(staff, voice) != nullptr; }
    bool HasElementOfVoice(uint8_t staff, uint8_t voice) const { return FirstOfVoice(staff, voice) != nullptr; }
    // Deletes the first element of that staff and voice and drops every entry that held it; nothing
    // when there is none.
    void RemoveFirstOfVoice(uint8_t staff, uint8_t voice);
    // Moves *position forward to the first note from there on; false at the end.
    bool NextNote(Position* position) const;
    Position Begin() const { return elements_.begin(); }

    // Moves the measure's produced elements to the end of the list, in their order.
    void FillFromMeasure(MeasureContent& measure);
    // Finishes the bar with the measure (FinishBar with the two maps), takes its elements, beams within
    // each note, groups each note with the next of its voice where the two can be beamed, and cuts the
    // beam after the last note.
    void BuildFromMeasure(MeasureContent& measure, const VoiceEventMap& lastEvents,
                          const VoiceNoteIndexMap& noteIndices);
    // Two notes can be grouped: same staff and voice, a ends where b starts, both tuplet values or
    // neither at the meeting point, and both beamable there.
    static bool CanGroupNotes(const INote& a, const INote& b);

    // Stores every element into its note; a failure clears the stored-OK flag.
    void StoreAll(BarRange range);
    bool StoredOk() const { return storedOk_ != 0; }
    // The lowest (or highest) note index among the elements, ties to the earliest (or latest) element;
    // *isNote gets whether the winner is a note. 4294967295 for an empty list.
    uint32_t NoteIndexExtreme(bool lowest, bool* isNote = nullptr) const;
    // Every element's text form, each ended by a line feed.
    std::string Describe() const;

    uint32_t UnitsPerWhole() const { return unitsPerWhole_; }
    uint32_t UnitsPerBar() const { return unitsPerBar_; }

private:
    std::list<INotation*> elements_;
    NotePosition reference_;
    uint32_t unitsPerWhole_;
    uint32_t unitsPerBar_;
    uint32_t storedOk_ = 1;
};

// The staff and voice of an element's note in the current track; false when its index is not below
// the note count.
bool NotationStaffVoice(const INotation& element, uint8_t* staff, uint8_t* voice);

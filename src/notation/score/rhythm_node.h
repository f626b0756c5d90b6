// The rhythm tree of the notation layer: RhythmNode, the metrical frame (a whole bar, ratio 1:1, or a
// tuplet over one beat) in which note starts and ends become unit spans; its RhythmItemSet, which pairs
// start and end positions into INote elements and holds the elements produced; and VoiceRhythm, the
// per-voice record of a measure. Nodes read the current track's notes (score_notes.h) and the rhythm
// splitter; main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "notation/score/tuplet_descriptor.h"
#include "notation/score/unit_span.h"

class INotation;
class NotePosition;
class RhythmNode;

// Ratio of a node: time count : note count (1:1 plain, 2:3 a triplet, 3:2 a duplet).
struct TupletRatio {
    uint32_t timeCount;
    uint32_t noteCount;
};

// Start and end of a node in seconds.
struct NodeTimes {
    double start;
    double end;
};

// Division counts of a node: sounding units and written units.
struct DivisionCounts {
    uint32_t sounding;
    uint32_t written;
};

// Bar number and note index of a position (bar in the low half of the 64-bit pair).
struct BarNoteKey {
    uint32_t bar;
    uint32_t noteIndex;
};

// The elements a node produced and the note starts still waiting for their ends. The element pointers
// are handed on by MoveElementsTo; the set never deletes them. The open starts are owned: copying
// deep-copies them, destruction deletes them.
class RhythmItemSet {
public:
    explicit RhythmItemSet(uint32_t divisionCount = 0) : divisionCount_(divisionCount) {}
    RhythmItemSet(const RhythmItemSet& other);
    RhythmItemSet& operator=(const RhythmItemSet& other);
    ~RhythmItemSet();

    // A start is stored under its note index (replacing an earlier one); an end is paired with the
    // stored start into a new INote; an end without a start is dropped in a plain node and paired with a
    // made-up start at the tuplet's beginning in a tuplet.
    void AddPosition(const NotePosition& position, const RhythmNode& node);
    // Pairs every open start with an end at endSpan (continuing) into a new INote and empties the map.
    void CloseAll(const UnitSpan& endSpan);
    // Appends the produced elements to `out` and empties its own vector.
    void MoveElementsTo(std::vector<INotation*>* out);

    bool ElementsEmpty() const { return elements_.empty(); }
    bool NoOpenStart() const { return starts_.empty(); }
    void Push(INotation* element) { elements_.push_back(element); }
    uint32_t DivisionCount() const { return divisionCount_; }
    const std::vector<INotation*>& Elements() const { return elements_; }

private:
    void DeleteStarts();

    std::vector<INotation*> elements_;
    std::map<uint32_t, NotePosition*> starts_;
    uint32_t divisionCount_ = 0;
};

class RhythmNode {
public:
    // A plain node of a bar: ratio 1:1, everything else 0, complete.
    explicit RhythmNode(uint32_t bar);
    // A plain node over a whole bar of `unitCount` units between the times.
    RhythmNode(uint32_t bar, NodeTimes times, uint32_t unitCount);
    // A tuplet node: its ratio, its span in the bar, its times and division counts; incomplete.
    RhythmNode(uint32_t bar, TupletRatio ratio, UnitSpan span, NodeTimes times, DivisionCounts counts);
    RhythmNode(const RhythmNode&) = default;
    RhythmNode& operator=(const RhythmNode&) = default;

    bool IsTuplet() const { return ratio_.timeCount != ratio_.noteCount; }
    // The note's part inside the node as a unit span (rounded to the nearest unit). A tuplet keeps the
    // old current span as its previous span; a plain node takes the span as its own span too.
    void SetSpanFromTimes(uint32_t noteIndex);
    // Bracket position for a span: 0 when it starts at unit 0, 2 when it ends at the last written unit,
    // else 1.
    void UpdateState(const UnitSpan& span);
    // Maps a note start or end into a tuplet: a rest for a gap before a start, then the position.
    void MapEvent(uint32_t noteIndex, bool isStart);
    // Closes an incomplete tuplet at its end: by an end position of the open note, or by a rest.
    void CloseAt(bool closeByRest, uint32_t noteIndex, double time);
    // The note lies inside the node's times (0.0001 s tolerance).
    bool EventInside(uint32_t noteIndex) const;

    const TupletRatio& Ratio() const { return ratio_; }
    // Written-to-sounding factor: note count / time count.
    double WrittenFactor() const;
    uint32_t WrittenUnits() const { return counts_.written; }
    const DivisionCounts& Counts() const { return counts_; }
    uint32_t Bar() const { return key_.bar; }
    const BarNoteKey& Key() const { return key_; }
    const UnitSpan& Span() const { return span_; }
    const TupletDescriptor& Descriptor() const { return descriptor_; }
    void SetBracketPosition(uint32_t position) { descriptor_.position = position; }
    const UnitSpan& CurrentSpan() const { return current_; }
    const UnitSpan& PreviousSpan() const { return previous_; }
    uint32_t Complete() const { return complete_; }
    double UnitLength() const { return unitLength_; }
    const NodeTimes& Times() const { return times_; }
    RhythmItemSet& Items() { return items_; }
    const RhythmItemSet& Items() const { return items_; }

private:
    // Copies the ratio into the descriptor, works out the tuplet unit, bracket position 0.
    void InitDescriptor();

    TupletRatio ratio_ = {1, 1};
    UnitSpan span_;
    NodeTimes times_ = {0.0, 0.0};
    DivisionCounts counts_ = {0, 0};
    double unitLength_ = 0.0;
    uint32_t complete_ = 1;
    RhythmItemSet items_;
    UnitSpan current_;
    UnitSpan previous_;
    uint32_t reserved_ = 0;
    BarNoteKey key_ = {0, 0};
    TupletDescriptor descriptor_ = {1, 1, 0, 0};
};

// The rhythm record of one voice in a measure.
class VoiceRhythm {
public:
    VoiceRhythm(uint32_t bar, uint32_t unitsPerBar) : bar_(bar), unitsPerBar_(unitsPerBar), items_(unitsPerBar) {}

    // When the voice's last event was a start, ends the open note at the bar line, continuing.
    void CloseBar(bool lastWasEnd, uint32_t noteIndex, double time);

    uint32_t Bar() const { return bar_; }
    uint32_t UnitsPerBar() const { return unitsPerBar_; }
    RhythmItemSet& Items() { return items_; }

private:
    uint32_t bar_;
    uint32_t unitsPerBar_;
    RhythmItemSet items_;
};

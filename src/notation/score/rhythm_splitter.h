// RhythmSplitter: the one process-wide table of written note and rest values of a time signature. For
// every duration from 0 to a full bar (in units, W to a whole note, B to a bar) it holds the note values
// and the rest values that write it, and the metre levels of the bar; notation elements ask it for the
// values of their spans and it splits notes and rests that cross metrical boundaries. Made on first
// use by Instance, deleted by Release. Main thread only; no locks.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <vector>

#include "notation/score/metre_levels.h"
#include "notation/score/note_value_list.h"
#include "notation/score/unit_span.h"
#include "notation/time_signature.h"

class INote;
class IRest;

class RhythmSplitter {
public:
    // The splitter, made on first use: empty tables, no levels, level count 4, stale.
    static RhythmSplitter& Instance();
    // Deletes the splitter; the next Instance makes a fresh one.
    static void Release();

    // Stores the time signature, level count 4, and rebuilds the tables.
    void SetTimeSig(const TimeSig& timeSig);
    // Raises the level count to `levelCount`; rebuilds when it grew or the tables are stale.
    void Update(const TimeSig& timeSig, int32_t levelCount);

    uint32_t UnitsPerWhole() const { return unitsPerWhole_; }
    uint32_t UnitsPerBar() const { return unitsPerBar_; }
    int32_t LevelCount() const { return levelCount_; }
    bool IsStale() const { return stale_ != 0; }
    const MetreLevels& Levels() const { return levels_; }

    // The note values of one full bar, and the rest values of one full bar (inserted empty when missing).
    const NoteValueList& FullBarNoteValues();
    const RestValueList& FullBarRestValues();
    // The values that write a duration; past a bar, full bars chained with the remainder.
    NoteValueList NoteValuesFor(uint32_t duration);
    RestValueList RestValuesFor(uint32_t duration);

    // Gives the element its values piece by piece along the metre; 1.
    int SplitNote(INote& note);
    int SplitRest(IRest& rest);
    // No beat is crossed by the span from a's start to b's end.
    bool StaysWithinBeat(const UnitSpan& a, const UnitSpan& b) const;
    // Beams a's last value to b's first when a ends in a tuplet or the two meet within a beat; 1.
    int GroupAdjacentNotes(INote& a, INote& b) const;

    // The list writes exactly duration / W whole notes.
    bool NoteValuesMatch(uint32_t duration, const NoteValueList& values) const;
    // The list writes a full bar as 1.0, any other duration as duration / W.
    bool RestValuesMatch(uint32_t duration, const RestValueList& values) const;
    // Writes each span as "<start,length>".
    static void WriteSpans(const std::vector<UnitSpan>& spans, std::ostream& out);

private:
    RhythmSplitter() = default;

    void Rebuild(const TimeSig& timeSig);
    void ComputeUnits();
    void BuildMetreLevels();
    void BuildNoteTable();
    void BuildRestTableSimple();
    void BuildRestTableCompound();

    std::map<uint32_t, NoteValueList> noteTable_;
    std::map<uint32_t, RestValueList> restTable_;
    MetreLevels levels_;
    // 0 until SetTimeSig or Update builds the tables.
    uint32_t unitsPerWhole_ = 0;
    uint32_t unitsPerBar_ = 0;
    int32_t levelCount_ = 4;
    uint32_t stale_ = 1;
    TimeSig timeSig_;
};

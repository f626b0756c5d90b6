// INote: a written note, or the part of one that lies in one bar, between its start and end positions,
// with the note values (at most 64, the rest dropped) that write it, their sub-spans, and its beams.
// Storing writes the values into the notation list of its note in the current track (and copies them
// to the other members of the chord it heads). Main thread, inside the score layout's rebuild.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "notation/score/notation_element.h"
#include "notation/score/note_position.h"
#include "notation/score/note_value_list.h"

class NoteSliceRef;

class INote : public INotation {
public:
    // Pairs two positions and fills the values from them.
    INote(const NotePosition& start, const NotePosition& end);
    // A stored value made back into an element: closed, one value.
    explicit INote(const NoteSliceRef& slice);

    bool GetNoteIndex(uint32_t* out) const override;
    bool StoreInNote(BarRange range) override;
    bool IsNote() const override { return true; }
    bool IsTiedFromPrevious() const override { return start_.Tied() != 0; }
    bool IsTiedToNext() const override { return end_.Tied() != 0; }
    bool IsClosed() const override;
    std::string Describe() const override;

    // The span becomes the element's; its values from the splitter stamped with the node's descriptor
    // distributed over them.
    void AppendTupletPart(const UnitSpan& span, const RhythmNode& node);
    // The span becomes the element's; the splitter splits it along the metre; values stamped unchanged.
    void AppendPlainPart(const UnitSpan& span, const RhythmNode& node);
    // Appends a list's values with one sub-span each (one sub-span for fewer than two values).
    void AppendList(const NoteValueList& list, const UnitSpan& span);
    // AppendList, then stamps the new values with a plain descriptor and the bar.
    void AppendValues(const NoteValueList& list, const UnitSpan& span, uint32_t bar);
    // Appends all of the other note's values and sub-spans.
    void MergeFrom(const INote& other);
    // Beams neighbouring values that are eighths or shorter (plain ones only within a beat).
    void BeamWithin();
    // which 0: the first value links to the previous one; otherwise the last links to the next one.
    void LinkEnd(int which);
    // The last value no longer links to a next one.
    void CutAfterLast();
    void MarkClosed() { closed_ = 1; }

    bool FirstBeamable() const { return values_.At(0).code <= 4; }
    bool LastBeamable() const { return values_.Count() > 0 && values_.At(values_.Count() - 1).code <= 4; }
    bool FirstIsTuplet() const;
    bool LastIsTuplet() const;
    // The first sub-span and the sub-span of the last value ({0, 0} when missing).
    UnitSpan FirstSubSpan() const;
    UnitSpan LastSubSpan() const;

    uint32_t ValueCount() const { return values_.Count(); }
    const NoteValueList& Values() const { return values_; }
    const std::vector<UnitSpan>& SubSpans() const { return subSpans_; }
    const NotePosition& StartPosition() const { return start_; }
    const NotePosition& EndPosition() const { return end_; }

private:
    NotePosition start_;
    NotePosition end_;
    uint32_t closed_ = 0;
    NoteValueList values_;
    std::vector<UnitSpan> subSpans_;
    uint32_t noteIndex_ = 0;
};

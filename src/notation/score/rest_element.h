// IRest: a written rest with its rest values (at most 16, the rest dropped): an ordinary rest placed
// before a note, or a whole-bar rest that counts the bars it stands for. Storing writes the values into
// the rest list of its note in the current track. Main thread, inside the score layout's rebuild.
#pragma once

#include <cstdint>
#include <string>

#include "notation/score/notation_element.h"
#include "notation/score/note_value_list.h"
#include "notation/score/rhythm_node.h"

class NoteSliceRef;

class IRest : public INotation {
public:
    // A rest over the node's current span, split by the splitter (plain node) or written from the rest
    // table with the descriptor distributed (tuplet).
    IRest(const RhythmNode& node, uint32_t noteIndex, float time);
    // A rest over a span of a bar; with wholeBar the full-bar rest values, only the first stamped.
    IRest(const UnitSpan& span, BarNoteKey key, uint32_t wholeBar, float time);
    // A stored value made back into an element.
    explicit IRest(const NoteSliceRef& slice);

    bool GetNoteIndex(uint32_t* out) const override;
    bool StoreInNote(BarRange range) override;
    bool IsNote() const override { return false; }
    bool IsTiedFromPrevious() const override { return false; }
    bool IsTiedToNext() const override { return false; }
    bool IsClosed() const override { return true; }
    std::string Describe() const override;

    // Appends a list's values.
    void AppendRestList(const RestValueList& list) { values_.Append(list); }

    float Time() const { return time_; }
    uint32_t Bar() const { return bar_; }
    uint32_t WholeBar() const { return wholeBar_; }
    const RestValueList& Values() const { return values_; }

private:
    float time_ = 0.0f;
    uint32_t bar_ = 0;
    uint32_t noteIndex_ = 0;
    RestValueList values_;
    uint32_t wholeBar_ = 0;
};

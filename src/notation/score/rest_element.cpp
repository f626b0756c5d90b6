// Written rests (see rest_element.h): their values from the rhythm splitter, and storing them into the
// rest list of their note, where whole-bar rests join an earlier whole-bar entry and ordinary rests must
// not come after the note's start. Writes the current track's note records; main thread.
#include "notation/score/rest_element.h"

#include <algorithm>
#include <sstream>

#include "document/notes/note_record.h"
#include "notation/score/note_slice_ref.h"
#include "notation/score/note_value_storage.h"
#include "notation/score/rhythm_splitter.h"
#include "notation/score/score_notes.h"
#include "platform/tolerance_float.h"

// The span is set before the splitter is called because SplitRest receives the element itself, not
// just a length. A plain node takes that path; a tuplet only looks up values for the length of its
// current span, then has the node's ratio and bracket position stamped onto them.
IRest::IRest(const RhythmNode& node, uint32_t noteIndex, float time)
    : time_(time), bar_(node.Bar()), noteIndex_(noteIndex) {
    span_ = node.CurrentSpan();
    RhythmSplitter& splitter = RhythmSplitter::Instance();
    if (!node.IsTuplet()) {
        splitter.SplitRest(*this);
        StampTupletDescriptor(&values_.At(0), 0, values_.Count(), node.Descriptor(), bar_, false);
    } else {
        values_.Append(splitter.RestValuesFor(span_.Length()));
        StampTupletDescriptor(&values_.At(0), 0, values_.Count(), node.Descriptor(), bar_, true);
    }
}

IRest::IRest(const UnitSpan& span, BarNoteKey key, uint32_t wholeBar, float time)
    : time_(time), bar_(key.bar), noteIndex_(key.noteIndex), wholeBar_(wholeBar) {
    // This plain node exists only to supply a 1:1 descriptor for the stamping below; the rest's
    // extent comes from the span argument.
    const RhythmNode node(key.bar);
    span_ = span;
    RhythmSplitter& splitter = RhythmSplitter::Instance();
    if (wholeBar != 0) {
        values_.Append(splitter.FullBarRestValues());
        StampTupletDescriptor(&values_.At(0), 0, std::min<uint32_t>(values_.Count(), 1), node.Descriptor(), bar_,
                              false);
    } else {
        splitter.SplitRest(*this);
        StampTupletDescriptor(&values_.At(0), 0, values_.Count(), node.Descriptor(), bar_, false);
    }
}

// A stored entry with a nonzero link was written as a whole-bar rest, so that word alone decides
// wholeBar_ here.
IRest::IRest(const NoteSliceRef& slice)
    : time_(slice.Start().Time()),
      bar_(slice.Bar()),
      noteIndex_(slice.NoteIndex()),
      wholeBar_(slice.Item()->link != 0 ? 1 : 0) {
    values_.Push(*slice.Item());
}

bool IRest::GetNoteIndex(uint32_t* out) const {
    *out = noteIndex_;
    return true;
}

// Returns false, leaving the note's entries unchanged, when the note is missing, its rest count is
// kNotationNone, an ordinary rest begins after the note, or no list is available. The range
// argument is not used.
bool IRest::StoreInNote(BarRange) {
    DLNote* note = ScoreNoteAt(noteIndex_);
    if (note == nullptr || note->notationCountB == kNotationNone) return false;
    const uint32_t n = values_.Count();
    // The tolerance lets a rest time that differs from the note's start by mere float rounding
    // still count as not later. Whole-bar rests skip this test.
    if (wholeBar_ == 0 && ToleranceFloat(time_) > note->sortedStart) return false;
    NoteValue* entries = DLNoteNotationList(note, 1);
    if (entries == nullptr) return false;
    uint32_t count = std::min(note->notationCountB, kNotationEntriesB);
    if (wholeBar_ == 0) {
        InsertValuesInBarOrder(entries, &count, kNotationEntriesB, values_.Entries(), n);
        note->notationCountB = count;
        return true;
    }
    const uint32_t firstBar = n > 0 ? values_.At(0).bar : bar_;
    const uint32_t lastBar = n > 0 ? values_.At(n - 1).bar : bar_;
    uint32_t at = count;
    // The link test comes before the bar test, so a whole-bar entry in a later bar is joined too.
    // With stored bars 3 (link 0) and 5 (link 2) and a new rest in bar 4, the second entry becomes
    // bar 4, link 3, and nothing is inserted. Were its link 0, the new values would go in at index
    // 1.
    for (uint32_t k = 0; k < count; ++k) {
        if (entries[k].link != 0) {
            entries[k].bar = std::min(entries[k].bar, lastBar);
            entries[k].link += 1;
            return true;
        }
        if (entries[k].bar > firstBar) {
            at = k;
            break;
        }
    }
    InsertValuesAt(entries, &count, kNotationEntriesB, at, values_.Entries(), n);
    // Raising the link marks the new entry as a whole-bar rest, which later stores join and the
    // slice constructor recognises. The position check matters when a full list places the
    // insertion at its end: nothing was written there.
    if (n > 0 && at < kNotationEntriesB) entries[at].link += 1;
    note->notationCountB = count;
    return true;
}

// Codes index the table directly, so code 5, a quarter, prints %004%. Dots are not shown, and
// codes above 7 print as numbers instead of reading past the table.
std::string IRest::Describe() const {
    static constexpr const char* kCodes[8] = {"%128%", "%064%", "%032%", "%016%", "%008%", "%004%", "%002%", "%001%"};
    std::ostringstream out;
    for (uint32_t k = 0; k < values_.Count(); ++k) {
        const uint32_t code = values_.At(k).code;
        if (code < 8) {
            out << kCodes[code];
        } else {
            out << "%??" << code << "??#";
        }
    }
    out << " <" << span_.Start() << "," << span_.Length() << ">  ";
    return out.str();
}

// Bar notation lists (see bar_notation_list.h): per-voice lookups through each element's note, whole-bar
// rests, building a bar from a measure with beaming and grouping, storing and the text form. Reads the
// current track's notes; main thread.
#include "notation/score/bar_notation_list.h"

#include "document/notes/note_record.h"
#include "notation/score/note_element.h"
#include "notation/score/rest_element.h"
#include "notation/score/rhythm_splitter.h"
#include "notation/score/score_notes.h"

namespace {

// Result of NoteIndexExtreme when no element yields a note index, which includes a list whose
// elements all fail GetNoteIndex.
constexpr uint32_t kNoNoteIndex = 4294967295u;

// A null element, or one whose note cannot be found, belongs to no voice, so the per-voice lookups
// pass over it.
bool OfVoice(const INotation* element, uint8_t staff, uint8_t voice) {
    uint8_t s = 0;
    uint8_t v = 0;
    return element != nullptr && NotationStaffVoice(*element, &s, &v) && s == staff && v == voice;
}

}  // namespace

// The element stores no staff or voice of its own; both are read through its note index at each
// call, so the answer follows the note record as it is now. The outputs are written only on
// success.
bool NotationStaffVoice(const INotation& element, uint8_t* staff, uint8_t* voice) {
    uint32_t index = 0;
    if (!element.GetNoteIndex(&index)) return false;
    const DLNote* note = ScoreNoteAt(index);
    if (note == nullptr) return false;
    *staff = note->staff;
    *voice = note->voice;
    return true;
}

BarNotationList::BarNotationList()
    : unitsPerWhole_(RhythmSplitter::Instance().UnitsPerWhole()),
      unitsPerBar_(RhythmSplitter::Instance().UnitsPerBar()) {}

BarNotationList::~BarNotationList() {
    // Deletes entry by entry, so an element must not stand in the list twice when the list is
    // destroyed.
    for (INotation* element : elements_) delete element;
    elements_.clear();
}

void BarNotationList::Append(INotation* element) {
    if (element != nullptr) elements_.push_back(element);
}

void BarNotationList::AddWholeBarRest(BarNoteKey key, double /*startTime*/, double endTime) {
    // The rest's length is the units per bar read when this list was made, not what the splitter
    // holds at the time of this call.
    elements_.push_back(new IRest(UnitSpan(0, unitsPerBar_), key, 1, static_cast<float>(endTime)));
}

INotation* BarNotationList::FirstOfVoice(uint8_t staff, uint8_t voice) const {
    for (INotation* element : elements_) {
        if (OfVoice(element, staff, voice)) return element;
    }
    return nullptr;
}

INotation* BarNotationList::LastOfVoice(uint8_t staff, uint8_t voice) const {
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        if (OfVoice(*it, staff, voice)) return *it;
    }
    return nullptr;
}

INote* BarNotationList::FirstNoteOfVoice(uint8_t staff, uint8_t voice) const {
    for (INotation* element : elements_) {
        // The IsNote test comes before the cast and is what makes it valid; rests of the voice are
        // passed over.
        if (element != nullptr && element->IsNote() && OfVoice(element, staff, voice)) return static_cast<INote*>(element);
    }
    return nullptr;
}

INote* BarNotationList::LastNoteOfVoice(uint8_t staff, uint8_t voice) const {
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        if (*it != nullptr && (*it)->IsNote() && OfVoice(*it, staff, voice)) return static_cast<INote*>(*it);
    }
    return nullptr;
}

void BarNotationList::RemoveFirstOfVoice(uint8_t staff, uint8_t voice) {
    INotation* first = FirstOfVoice(staff, voice);
    if (first == nullptr) return;
    // Unlinked before it is deleted, so no entry is left pointing at a freed element. A Position
    // standing on a removed entry becomes invalid.
    elements_.remove(first);
    delete first;
}

// A position already on a note is accepted without moving, so a caller must step past it before
// asking again, as the loops in BuildFromMeasure do.
bool BarNotationList::NextNote(Position* position) const {
    while (*position != elements_.end()) {
        if (**position != nullptr && (**position)->IsNote()) return true;
        ++*position;
    }
    return false;
}

void BarNotationList::FillFromMeasure(MeasureContent& measure) {
    std::vector<INotation*>& produced = measure.Output();
    for (INotation* element : produced) Append(element);
    // Emptying the measure's output completes the change of owner: otherwise the next call would
    // append the same pointers again and they would be deleted twice.
    produced.clear();
}

bool BarNotationList::CanGroupNotes(const INote& a, const INote& b) {
    uint8_t staffA = 0;
    uint8_t voiceA = 0;
    uint8_t staffB = 0;
    uint8_t voiceB = 0;
    if (!NotationStaffVoice(a, &staffA, &voiceA) || !NotationStaffVoice(b, &staffB, &voiceB)) return false;
    if (staffA != staffB || voiceA != voiceB) return false;
    // The spans must meet exactly: 0 to 4 and 4 to 8 can be grouped, 0 to 4 and 6 to 8 cannot.
    if (a.GetSpan().End() != b.GetSpan().Start()) return false;
    // Notes without values are ruled out before the questions about a last or first value.
    if (a.ValueCount() == 0 || b.ValueCount() == 0) return false;
    if (a.LastIsTuplet() != b.FirstIsTuplet()) return false;
    return a.LastBeamable() && b.FirstBeamable();
}

void BarNotationList::BuildFromMeasure(MeasureContent& measure, const VoiceEventMap& lastEvents,
                                       const VoiceNoteIndexMap& noteIndices) {
    measure.FinishBar(lastEvents, noteIndices);
    FillFromMeasure(measure);
    for (INotation* element : elements_) {
        if (element != nullptr && element->IsNote()) {
            auto* note = static_cast<INote*>(element);
            // A beam inside one note needs at least two values to join. This pass is finished for
            // the whole list before notes are grouped with each other.
            if (note->ValueCount() >= 2) note->BeamWithin();
        }
    }
    INote* last = nullptr;
    for (Position a = Begin(); NextNote(&a); ++a) {
        auto* first = static_cast<INote*>(*a);
        // Set before the voice lookup can skip the note, so it ends as the last note in list
        // order, whatever its voice.
        last = first;
        uint8_t staff = 0;
        uint8_t voice = 0;
        if (!NotationStaffVoice(*first, &staff, &voice)) continue;
        Position b = a;
        for (++b; NextNote(&b); ++b) {
            auto* second = static_cast<INote*>(*b);
            if (!OfVoice(second, staff, voice)) continue;
            // Notes of other voices in between are skipped, but the first note of the same voice
            // that does not fit ends the search, so grouping never jumps over one.
            if (!CanGroupNotes(*first, *second)) break;
            RhythmSplitter::Instance().GroupAdjacentNotes(*first, *second);
        }
    }
    if (last != nullptr) last->CutAfterLast();
}

void BarNotationList::StoreAll(BarRange range) {
    for (INotation* element : elements_) {
        // A failure does not stop the loop, so the remaining elements are still stored. Nothing in
        // this class sets the flag back to 1, so it covers every StoreAll call on the list.
        if (element != nullptr && !element->StoreInNote(range)) storedOk_ = 0;
    }
}

uint32_t BarNotationList::NoteIndexExtreme(bool lowest, bool* isNote) const {
    uint32_t best = kNoNoteIndex;
    const INotation* winner = nullptr;
    for (const INotation* element : elements_) {
        uint32_t index = 0;
        if (element == nullptr || !element->GetNoteIndex(&index)) continue;
        // Testing winner lets the first usable element in for either direction; compared with the
        // starting value of best alone, an ordinary index could not win the highest search. For
        // indices 3, 5, 5 the highest search settles on the second 5, since >= lets a later tie
        // replace the winner.
        const bool better = winner == nullptr || (lowest ? index < best : index >= best);
        if (better) {
            best = index;
            winner = element;
        }
    }
    // *isNote keeps the caller's value when there is no winner.
    if (winner != nullptr && isNote != nullptr) *isNote = winner->IsNote();
    return winner != nullptr ? best : kNoNoteIndex;
}

std::string BarNotationList::Describe() const {
    std::string text;
    for (const INotation* element : elements_) {
        if (element == nullptr) continue;
        text += element->Describe();
        text += '\n';
    }
    return text;
}

// The score layout (see score_layout.h): the rebuild from the bar lines, the staff assignment, the
// previous-fragment search, the measure-based bar and the note-range pass. The layout pointer is
// atomic so that a worker asking for a rebuild finds (or makes) the one layout; everything else runs
// on the main thread. Reads the current track's notes and bar lines.
#include "notation/score/score_layout.h"

#include <algorithm>

#include "document/timing/bar_lines.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "notation/score/measure_content.h"
#include "notation/score/rhythm_splitter.h"
#include "notation/score/score_notes.h"
#include "notation/time_signature.h"
#include "platform/main_queue.h"
#include "platform/task.h"

namespace {

// Keeps one fragment per bar and writes the finished elements back into the track's notes.
// RebuildBars builds the whole list from the bar lines, while RebuildNoteRange redoes a stretch of
// bars through AppendMeasureBar; both hand each fragment to AssignStaves. Bars must arrive in
// ascending order, because AssignStaves looks back at earlier fragments to place rests and to
// carry notes over. The list itself belongs to the main thread; other threads see only the atomic
// layout pointer and the published count.
std::atomic<ScoreLayout*> TheLayout{nullptr};

// Marks that no lowest note was found; RebuildNoteRange then starts from note 0.
constexpr uint32_t kNoNoteIndex = 4294967295u;

// Numerator and denominator fall back to 4 separately, so a stored 0 over 8 reads as 4/8.
TimeSig CurrentTimeSig() {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return TimeSig(4, 4);
    return TimeSig(record->timeSigNumerator != 0 ? record->timeSigNumerator : 4,
                   record->timeSigDenominator != 0 ? record->timeSigDenominator : 4);
}

// Drops the values of a notation list whose bar lies in the range, keeping the others in order.
void RemoveValuesInBars(NoteValue* entries, uint32_t* count, uint32_t size, BarRange range) {
    if (entries == nullptr || *count == kNotationNone) return;
    // Bounds the scan to the array even if the stored count is larger.
    const uint32_t used = std::min(*count, size);
    uint32_t kept = 0;
    for (uint32_t k = 0; k < used; ++k) {
        // Both ends of the range are included: entries in bars 3, 4, 5, 6 with range 4 to 5 leave
        // 3 and 6. Since kept never passes k, compacting in place overwrites no entry still to be
        // read.
        if (entries[k].bar >= range.first && entries[k].bar <= range.last) continue;
        entries[kept++] = entries[k];
    }
    *count = kept;
}

// Each whole-bar rest value with a bar count absorbs the count of the value after it when that is not
// 0; the later values move down.
void JoinRestValues(DLNote* note) {
    if (note->notationB == nullptr || note->notationCountB == kNotationNone) return;
    uint32_t count = std::min(note->notationCountB, kNotationEntriesB);
    uint32_t k = 0;
    while (k + 1 < count) {
        NoteValue& value = note->notationB[k];
        const NoteValue& next = note->notationB[k + 1];
        if (value.link != 0 && next.link != 0) {
            // next refers to slot k + 1, which the shift below overwrites, so its count has to be
            // added first. k stays put after a join, letting one value absorb a whole run: 1, 1, 2
            // becomes 2, 2 and then 4.
            value.link += next.link;
            for (uint32_t m = k + 1; m + 1 < count; ++m) note->notationB[m] = note->notationB[m + 1];
            --count;
        } else {
            ++k;
        }
    }
    note->notationCountB = count;
}

}  // namespace

ScoreLayout& ScoreLayout::Instance() {
    ScoreLayout* layout = TheLayout.load();
    if (layout != nullptr) return *layout;
    auto* made = new ScoreLayout();
    // If another thread stored its layout first, the failed exchange loads that pointer into
    // layout; the spare object is deleted and the winner returned.
    if (TheLayout.compare_exchange_strong(layout, made)) return *made;
    delete made;
    return *layout;
}

void ScoreLayout::Release() {
    BarCacheDiscard();
    RhythmSplitter::Instance();
    RhythmSplitter::Release();
    // Takes the pointer out and nulls it in one step, so a later Instance cannot return the layout
    // being destroyed.
    delete TheLayout.exchange(nullptr);
}

uint32_t ScoreLayout::RebuildBars() {
    if (!IsMainTask()) {
        // The posted task asks Instance again instead of capturing this, so it does not depend on
        // the present layout still existing when it runs.
        PostToMainQueue([] { ScoreLayout::Instance().RebuildBars(); });
        return FragmentCount();
    }
    Clear();
    const DLTrack* record = DLTrackRecord(-1);
    const uint32_t bars = record != nullptr ? record->barCount : 0;
    for (uint32_t b = 0; b < bars; ++b) AssignStaves(BarFragment::ConstructFromBar(BarRef(b, -1)), b);
    return FragmentCount();
}

// Publishes 0 at once, and AssignStaves publishes after each bar, so another thread can watch the
// count grow during a rebuild.
void ScoreLayout::Clear() {
    fragments_.clear();
    barIndexes_.clear();
    Publish();
}

uint32_t ScoreLayout::FragmentCount() const { return publishedCount_.load(); }

// Handles each staff in one of two ways. A staff without elements gets a whole-bar rest, unless an
// unfinished note from an earlier bar runs through it. A staff whose first note continues an
// unfinished earlier one has that part merged into the earlier fragment. The fragment is stored
// only after this, so the backward search never meets it.
void ScoreLayout::AssignStaves(std::unique_ptr<BarFragment> fragment, uint32_t bar) {
    const DLTrack* record = DLTrackRecord(-1);
    const uint32_t staves = record != nullptr ? record->listCount : 0;
    const uint32_t noteCount = ScoreNoteCount();
    for (uint32_t s = 0; s < staves; ++s) {
        const auto staff = static_cast<uint8_t>(s);
        const int32_t p = PreviousFragmentWithVoice(bar, staff, 0);
        if (!fragment->Elements().HasElementOfVoice(staff, 0)) {
            uint32_t from = 0;
            if (p >= 0) {
                const BarFragment& previous = *fragments_[p];
                if (previous.LastNoteContinues(staff, 0) && !previous.LastNoteComplete(staff, 0)) continue;
                const INotation* last = previous.LastOfVoice(staff, 0);
                uint32_t index = 0;
                last->GetNoteIndex(&index);
                // After a note the search starts at the next index, but after a rest it starts at
                // the same one, so successive empty bars can hang their rests on one note: last
                // note 7 gives 8, last rest on 7 gives 7.
                from = index + (last->IsNote() ? 1 : 0);
            }
            for (uint32_t j = from; j < noteCount; ++j) {
                const DLNote* note = ScoreNoteAt(j);
                if (note->staff == staff && note->voice == 0 && note->notationCountB != kNotationNone) {
                    fragment->AddWholeBarRest(j);
                    break;
                }
            }
        } else if (fragment->FirstNoteContinues(staff, 0) && p >= 0) {
            BarFragment& previous = *fragments_[p];
            if (previous.Elements().HasNoteOfVoice(staff, 0) && !previous.LastNoteComplete(staff, 0)) {
                // Must precede the removal, since the extension works from both fragments while
                // the continued part is still in this one.
                BarFragment::ExtendAcrossBars(previous, *fragment, staff, 0);
                fragment->RemoveFirstOfVoice(staff, 0);
            }
        }
    }
    if (bar < fragments_.size()) {
        fragments_[bar] = std::move(fragment);
    } else {
        // Appends at the end whatever the bar number, so slot and bar agree only if bars are added
        // without gaps.
        fragments_.push_back(std::move(fragment));
    }
    Publish();
}

int32_t ScoreLayout::PreviousFragmentWithVoice(uint32_t bar, uint8_t staff, uint8_t voice) const {
    const auto count = static_cast<uint32_t>(fragments_.size());
    // Looks strictly before bar, clamped to the list; bar 0 or an empty list gives -1.
    for (uint32_t i = std::min(bar, count); i-- > 0;) {
        if (fragments_[i]->Elements().HasElementOfVoice(staff, voice)) return static_cast<int32_t>(i);
    }
    return -1;
}

void ScoreLayout::AppendMeasureBar(uint32_t bar, int32_t levelCount) {
    const TimeSig timeSig = CurrentTimeSig();
    RhythmSplitter& splitter = RhythmSplitter::Instance();
    // Must run before UnitsPerWhole is read below, because a rebuild can change the unit.
    splitter.Update(timeSig, levelCount);
    const BarRef ref(bar, -1);
    MeasureContent measure(timeSig, ref, static_cast<int32_t>(splitter.UnitsPerWhole()));
    AssignStaves(BarFragment::ConstructFromMeasure(measure, bar), bar);
}

void ScoreLayout::RebuildNoteRange(BarRange range, int32_t levelCount) {
    uint32_t first = range.first;
    // Bars that failed to store last time pull the start back: range 8 to 10 with failed bar 5
    // becomes 5 to 10. The list is then emptied and refilled by this pass.
    for (const uint32_t failed : barIndexes_) first = std::min(first, failed);
    barIndexes_.clear();
    if (fragments_.empty()) return;
    const uint32_t last = range.last;
    const BarFragment* start = Fragment(first);
    const uint32_t lowest = start != nullptr ? start->NoteIndexExtreme(true) : kNoNoteIndex;
    firstNote_ = lowest == kNoNoteIndex ? 0 : lowest;
    lastNote_ = firstNote_;
    const uint32_t noteCount = ScoreNoteCount();
    // The scan below stops at the first note that starts on or after this line, so it relies on
    // the notes being ordered by sortedStart.
    const float lastLine = DLBarLineTime(last, -1);
    while (lastNote_ + 1 < noteCount && ScoreNoteAt(lastNote_ + 1)->sortedStart < lastLine) ++lastNote_;
    // Clears the old values of these bars before StoreElements writes them again; entries of bars
    // outside the range keep their order.
    for (uint32_t i = firstNote_; i <= lastNote_ && i < noteCount; ++i) {
        DLNote* note = ScoreNoteAt(i);
        RemoveValuesInBars(note->notationA, &note->notationCountA, kNotationEntriesA, BarRange{first, last});
        RemoveValuesInBars(note->notationB, &note->notationCountB, kNotationEntriesB, BarRange{first, last});
    }
    // The first bar keeps its existing fragment, which also supplied the lowest note index above.
    for (uint32_t bar = first + 1; bar <= last; ++bar) AppendMeasureBar(bar, levelCount);
    // Storing waits until all bars are rebuilt, because assigning a later bar can still extend a
    // note in an earlier fragment.
    for (uint32_t bar = first; bar <= last && bar < fragments_.size(); ++bar) {
        if (!fragments_[bar]->StoreElements(BarRange{first, last})) barIndexes_.push_back(bar);
    }
    for (uint32_t i = firstNote_; i <= lastNote_ && i < noteCount; ++i) {
        DLNote* note = ScoreNoteAt(i);
        if (DLNoteIsVisible(note, -1, false, false) && note->notationCountB != kNotationNone &&
            note->notationCountB >= 2) {
            JoinRestValues(note);
        }
    }
}

void ScoreLayout::TruncateFragments(uint32_t first) {
    // A first at or past the end drops nothing. The failed-bar list and the note range are left
    // unchanged.
    if (first < fragments_.size()) fragments_.resize(first);
    Publish();
}

double ScoreLayout::FirstBarStart() const {
    if (!fragments_.empty()) return fragments_[0]->StartTime();
    const DLTrack* record = DLTrackRecord(-1);
    return record != nullptr ? record->startTime : 0.0;
}

std::string ScoreLayout::Describe() const {
    std::string text;
    for (const auto& fragment : fragments_) text += fragment->Describe();
    return text;
}

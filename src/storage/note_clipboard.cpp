// The note clipboard's state and the copy side (see note_clipboard.h): filling a note buffer from a
// note set and the Copy command. Main thread; copying takes the edit lock while it reads and crops.
#include "storage/note_clipboard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/timing/bar_positions.h"
#include "document/selection/edit_lock.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_access.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_visibility.h"
#include "document/notes/slice_editing.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_time_range_edits.h"
#include "platform/debug_log_status.h"
#include "platform/message_box.h"
#include "platform/message_text.h"
#include "storage/fep_list_lookup.h"
#include "storage/note_clipboard_hooks.h"
#include "storage/undo_store.h"

uint32_t NoteClipboardKind = 0;
NoteClipboardState NoteClipboard = {};

namespace {

// A note must overlap the copied range by more than this at both ends (seconds).
constexpr float kOverlapSlack = 0.0001f;
// Slack beyond one frame within which a copied note keeps an outer time (seconds).
constexpr float kEdgeSlack = 0.001f;
// The end of a copy that runs to the end of the track (seconds).
constexpr float kToTrackEnd = 999999.0f;
constexpr uint32_t kStatusUnits = 256;
constexpr int32_t kStatusLevel = 2;

// Frees what one buffer note owns: its body and its notation lists.
void FreeBufferNote(DLNote* note) {
    DLFreeNoteData(note, -1);
    DLNoteFreeNotation(note);
}

void FreeBuffer(DLNote** buffer, uint32_t* count) {
    if (*buffer != nullptr) {
        for (uint32_t i = 0; i < *count; ++i) FreeBufferNote(&(*buffer)[i]);
    }
    std::free(*buffer);
    *buffer = nullptr;
    *count = 0;
}

bool Overlaps(const DLNote& note, float start, float length) {
    return start <= note.placementEnd - kOverlapSlack && note.placementStart + kOverlapSlack <= start + length;
}

bool Qualifies(const DLNote& note, uint32_t skipPercussion, float start, float length) {
    if (!DLNoteIsVisible(&note, -1, true, false)) return false;
    if (skipPercussion != 0 && DLNoteIsPercussion(&note)) return false;
    return Overlaps(note, start, length);
}

// Moves a copied note's times to count from start: outer times within one frame plus 1 ms of the range
// are kept, those further out are clipped to it.
void ClipAndShift(DLNote* copy, float start, float length) {
    const float step = DLNoteTimeStep(copy, -1);
    const float low = start - step - kEdgeSlack;
    const float high = start + length + step + kEdgeSlack;
    if (copy->placementStart < low) copy->placementStart = start;
    if (copy->sortedStart < low) copy->sortedStart = start;
    if (copy->placementEnd > high) copy->placementEnd = start + length;
    if (copy->sortedEnd > high) copy->sortedEnd = start + length;
    copy->placementStart -= start;
    copy->placementEnd -= start;
    copy->sortedStart -= start;
    copy->sortedEnd -= start;
    const float scriptLength = copy->end - copy->start;
    copy->start = copy->placementStart;
    copy->end = copy->start + scriptLength;
    copy->partCount = 1;
}

// A buffer copy of a track note: its own body and notation lists, no script object or undo carry.
// False when the body could not be copied (nothing is left behind).
bool MakeBufferCopy(const DLNote& note, const NoteSet* set, float start, float length, DLNote* copy) {
    *copy = note;
    copy->scriptAttributes = nullptr;
    copy->undoEffects = nullptr;
    copy->undoEffectCount = 0;
    copy->groupNode = nullptr;
    copy->part.body = nullptr;
    if (note.part.body != nullptr &&
        (NoteClipboardRenderCopy(note.part.body, &copy->part.body, &note, -1) == 0 || copy->part.body == nullptr)) {
        copy->part.body = nullptr;
        return false;
    }
    DLNoteDuplicateNotation(copy);
    NoteCropToSet(copy, set, -1);
    ClipAndShift(copy, start, length);
    return true;
}

bool AnyLayerSelected(const DLTrack& record) {
    if (record.tables == nullptr) return false;
    for (uint16_t k = 0; k < record.layerCount; ++k) {
        if ((record.tables->layers[k].flags & kLayerSelected) != 0) return true;
    }
    return false;
}

// How far the copy can reach: the track's duration, or its frames when it has no bar lines.
float TrackEnd(const DLTrack& record) {
    const double byBars = DLTrackDuration(-1);
    const double byFrames = record.frameCount * record.timeStep;
    return static_cast<float>(std::max(byBars, byFrames));
}

// The start of the bar holding time: its bar line, or the track's start before the first line.
float BarStartHolding(const DLTrack& record, float time) {
    const uint32_t line = DLBarContainingTime(-1, time);
    if (line == kNoBar || line == 0 || record.tables == nullptr) return record.startTime;
    return record.tables->barLineTimes[line - 1];
}

// The bar length and bar lines the clipboard keeps for a copy of [start, ...) whose latest copied note
// starts at latest.
void StoreBarValues(const DLTrack& record, float start, float latest) {
    NoteClipboard.barLength = DLMeanBarLength(start, latest - start);
    NoteClipboard.barLineCount = 0;
    if (record.tables == nullptr) return;
    for (uint32_t i = 0; i < record.barCount; ++i) {
        const float t = record.tables->barLineTimes[i];
        if (t > start - kEdgeSlack && t <= latest - kEdgeSlack) {
            NoteClipboard.barLines[NoteClipboard.barLineCount++] = t - start;
        }
    }
}

// Keeps NotesChanging set for a scope and puts back the value it found.
class NotesChangingScope {
public:
    NotesChangingScope() : previous_(NotesChanging) { NotesChanging = true; }
    ~NotesChangingScope() { NotesChanging = previous_; }
    NotesChangingScope(const NotesChangingScope&) = delete;
    NotesChangingScope& operator=(const NotesChangingScope&) = delete;

private:
    bool previous_;
};

}  // namespace

uint32_t ClipboardSourceFepId() { return NoteClipboard.sourceFepId; }

void NoteClipboardClear() {
    FreeBuffer(&NoteClipboard.notes, &NoteClipboard.count);
    std::free(NoteClipboard.groups);
    NoteClipboard = {};
    NoteClipboardKind = kClipboardNothing;
}

uint32_t CopyNotesToBuffer(DLNote** buffer, uint32_t* count, uint32_t skipPercussion, uint32_t* sourceIndexes,
                           const NoteSet* noteSet, float start, float length) {
    const bool toClipboard = buffer == nullptr || count == nullptr;
    if (toClipboard) {
        buffer = &NoteClipboard.notes;
        count = &NoteClipboard.count;
        std::free(NoteClipboard.groups);
        NoteClipboard.groups = NoteGroupsCopySelected(&NoteClipboard.groupCount);
    }
    EditLockGuard lock;
    FreeBuffer(buffer, count);
    const NoteSet* set = noteSet != nullptr ? noteSet : NoteSelectionSet;
    const DLTrack* record = DLTrackRecord(-1);
    if (set == nullptr || record == nullptr) return 1;
    const DLNoteList& list = record->noteLists[0];

    uint32_t wanted = 0;
    for (uint32_t k = 0; k < set->count; ++k) {
        const uint32_t index = set->indexes[k];
        if (index < list.count && Qualifies(list.notes[index], skipPercussion, start, length)) ++wanted;
    }
    if (wanted == 0) return 1;
    auto* notes = static_cast<DLNote*>(std::calloc(wanted, sizeof(DLNote)));
    if (notes == nullptr) return 1;
    uint32_t made = 0;
    for (uint32_t k = 0; k < set->count && made < wanted; ++k) {
        const uint32_t index = set->indexes[k];
        if (index >= list.count || !Qualifies(list.notes[index], skipPercussion, start, length)) continue;
        if (!MakeBufferCopy(list.notes[index], set, start, length, &notes[made])) continue;
        if (sourceIndexes != nullptr) sourceIndexes[made] = index;
        ++made;
    }
    *buffer = notes;
    *count = made;
    return 1;
}

uint32_t CopyNotesCommand(float start, float length) {
    if (NoteClipboardKind == kClipboardTemporalEffect) {
        NoteClipboardTemporalEffectCopy();
        return 1;
    }
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || NoteSelectionSet == nullptr) return 0;
    if (length == 0.0f) {
        if (NoteSelectionSet->count > 0) return 0;
        start = BarStartHolding(*record, start);
        length = kToTrackEnd;
        NoteSelectionSet->start = start;
        NoteSelectionSet->end = kToTrackEnd;
    }
    if (start == 0.0f && length != kToTrackEnd) {
        start = record->startTime;
        length -= record->startTime;
    }
    length = std::min(length, TrackEnd(*record) - start);
    if (DLTimeRangeToFrames(start, length, nullptr, nullptr) == 0) return 0;

    char16_t status[kStatusUnits] = {};
    LoadString(0, "MGS_DLcopying", status, kStatusUnits);
    DebugLogStatus(0, kStatusLevel, status);
    NotesChangingScope changing;

    NoteSet* set = nullptr;
    uint32_t collectedId = kNoteSetNoId;
    NoteClipboard.wholeRange = 0;
    if (NoteClipboardKind == kClipboardTimeRange) {
        collectedId = NoteSetCollectInTimeRange(static_cast<uint32_t>(DLCurrentTrack), false, false, 0, false, false,
                                                false, false, nullptr, 0, start, start + length);
        set = NoteSetFind(collectedId);
        if (set == nullptr) {
            ShowMessage(0, u"There was a problem adding notes to the clipboard (2).", 0);
            return 0;
        }
        NoteClipboard.wholeRange = AnyLayerSelected(*record) ? 0 : 1;
    }
    CopyNotesToBuffer(nullptr, nullptr, 0, nullptr, set, start, length);
    if (set != nullptr) NoteSetRemove(collectedId);

    float latest = start;
    for (uint32_t i = 0; i < NoteClipboard.count; ++i) {
        latest = std::max(latest, start + NoteClipboard.notes[i].placementStart);
    }
    NoteClipboard.length = length;
    StoreBarValues(*record, start, latest);
    NoteClipboard.sourceFepId = FepIdOfTrack(-1);
    return 1;
}

void NoteBufferRemoveNote(uint32_t index, DLNote* buffer, uint32_t* count) {
    if (buffer == nullptr || count == nullptr || index >= *count) return;
    FreeBufferNote(&buffer[index]);
    std::memmove(&buffer[index], &buffer[index + 1], sizeof(DLNote) * (*count - index - 1));
    --*count;
}

// The paste side of the note clipboard (see note_clipboard.h): inserting buffer notes into the current
// track with fresh bodies and rebuilt groups, the Paste command with its tempo match and time-range
// insertion, lengthening the track through it, and the paste at the pointer. Main thread; the paste
// holds the edit lock and NotesChanging while it inserts.
#include "document/document_changes.h"
#include "storage/note_clipboard.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "document/timing/bar_positions.h"
#include "document/selection/bar_selection.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_view_hooks.h"
#include "document/feps/fep_view_state.h"
#include "document/timing/inserted_time.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_access.h"
#include "document/notes/note_command_hooks.h"
#include "document/notes/note_data.h"
#include "document/notes/note_edit_range.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_groups_refresh.h"
#include "document/notes/note_index_upkeep.h"
#include "document/notes/note_list.h"
#include "document/notes/note_phase_refresh.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sorting.h"
#include "document/selection/range_edit_hooks.h"
#include "document/selection/range_stretch.h"
#include "document/selection/selection.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_time_effects.h"
#include "document/tracks/track_time_range_edits.h"
#include "document/view_edit_hooks.h"
#include "platform/debug_log_status.h"
#include "platform/message_text.h"
#include "platform/mutex.h"
#include "storage/fep_list_lookup.h"
#include "storage/note_clipboard_hooks.h"
#include "storage/undo_change_set.h"
#include "storage/undo_store.h"

namespace {

constexpr uint32_t kStatusUnits = 256;
constexpr int32_t kStatusLevel = 2;
// From this many pasted notes the sort may use its quicksort.
constexpr uint32_t kQuicksortFrom = 1024;
// A paste that spans fewer bars than this leaves the point after it and scrolls there.
constexpr float kNearBars = 5.0f;
// Bar lengths are measured this far into a bar when a replaced span is given (seconds).
constexpr float kIntoBar = 0.002f;
// Slack of the inserted frame count (seconds).
constexpr float kFrameSlack = 0.0001f;

// Opens n zeroed slots at index of the track's list 0 and shifts every stored index. False when the
// list cannot grow (nothing changed).
bool OpenSlots(int32_t track, uint32_t index, uint32_t n) {
    if (DLAddNotes(static_cast<uint32_t>(track), 0, n) == 0) return false;
    DLNoteList& list = DLTracks[track].noteLists[0];
    std::memmove(&list.notes[index + n], &list.notes[index], sizeof(DLNote) * (list.count - index));
    std::memset(&list.notes[index], 0, sizeof(DLNote) * n);
    NoteIndexesShift(track, index, static_cast<int32_t>(n));
    list.count += n;
    return true;
}

// The id of the first selected layer of the track, or -1 when no layer is selected.
int32_t FirstSelectedLayer(const DLTrack& record) {
    if (record.tables == nullptr) return -1;
    for (uint16_t k = 0; k < record.layerCount; ++k) {
        if ((record.tables->layers[k].flags & kLayerSelected) != 0) return record.tables->layers[k].id;
    }
    return -1;
}

bool LayerSelected(const DLTrack& record, uint16_t id) {
    if (record.tables == nullptr) return false;
    for (uint16_t k = 0; k < record.layerCount; ++k) {
        const DLLayer& layer = record.tables->layers[k];
        if (layer.id == id) return (layer.flags & kLayerSelected) != 0;
    }
    return false;
}

// The bar length at start that a tempo-matched paste fits: the length of the bar there, or with notes
// copied and no span given the mean over as many bars as the clipboard holds bar lines.
float TargetBarLength(const DLTrack& record, float start, float length) {
    if (NoteClipboardKind == kClipboardTimeRange || length > 0.0f) {
        float barStart = 0.0f;
        float barEnd = 0.0f;
        if (DLBarSpanAtTime(&barStart, &barEnd, -1, start + (length > 0.0f ? kIntoBar : 0.0f)) == 0) return 0.0f;
        return barEnd - barStart;
    }
    const uint32_t first = DLBarStartingBefore(-1, start);
    if (first == kNoBar || record.tables == nullptr) return 0.0f;
    const uint32_t bars = std::max<uint32_t>(1, NoteClipboard.barLineCount);
    const uint32_t last = std::min(first + bars - 1, record.barCount - 1);
    const float from = first == 0 ? record.startTime : record.tables->barLineTimes[first - 1];
    return (record.tables->barLineTimes[last] - from) / static_cast<float>(last - first + 1);
}

// Bar lines with their per-bar values, for sorting and dropping together.
std::vector<std::pair<float, double>> BarLinesOf(const DLTrack& record) {
    std::vector<std::pair<float, double>> lines;
    for (uint32_t i = 0; i < record.barCount; ++i) {
        lines.emplace_back(record.tables->barLineTimes[i], record.tables->perBarValues[i]);
    }
    return lines;
}

void StoreBarLines(DLTrack& record, const std::vector<std::pair<float, double>>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        record.tables->barLineTimes[i] = lines[i].first;
        record.tables->perBarValues[i] = lines[i].second;
    }
    record.barCount = static_cast<uint32_t>(lines.size());
}

// Adds the clipboard's bar lines at start (scaled) while the table has room, then re-sorts them.
void AddClipboardBarLines(DLTrack& record, float start, float scale) {
    if (DLTrackTablesOf(&record) == nullptr) return;
    std::vector<std::pair<float, double>> lines = BarLinesOf(record);
    for (uint32_t i = 0; i < NoteClipboard.barLineCount && lines.size() < kMaxBarLines; ++i) {
        lines.emplace_back(start + scale * NoteClipboard.barLines[i], 0.0);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    StoreBarLines(record, lines);
}

// Drops every bar line that is not later than the line before it, so the lines stay strictly increasing.
void DropNonIncreasingBarLines(DLTrack& record) {
    if (record.tables == nullptr || record.barCount < 2) return;
    std::vector<std::pair<float, double>> lines = BarLinesOf(record);
    std::vector<std::pair<float, double>> kept = {lines[0]};
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].first > kept.back().first) kept.push_back(lines[i]);
    }
    StoreBarLines(record, kept);
}

// Opens inserted seconds at start over the notes there (later notes and bars move), brings the
// clipboard's bar lines when addBars, and stores the Fep's new duration and tempo.
void InsertCopiedTime(int32_t track, float start, float inserted, float scale, bool addBars) {
    NoteSet* range = NoteSetAppendNew(static_cast<int16_t>(track), 1, false);
    if (range != nullptr) {
        range->start = start;
        range->end = start + inserted;
        const uint32_t gap = DLInsertTimeAt(range->id, false);
        if (gap != 0 && gap != kNoteSetNoId) NoteSetRemove(gap);
        NoteSetRemove(range->id);
    }
    DLTrack& record = DLTracks[track];
    if (addBars) AddClipboardBarLines(record, start, scale);
    NoteGroupsMarkChanged(track);
    DLTrackApplyTimeEffectsFrom(0.0f, track);
    FepStoreDurationAndTempo();
}

// The pasted notes (the selection) stretched from the clipboard's length to scale times it.
void StretchPasted(float start, float scale) {
    if (NoteSelectionSet == nullptr) return;
    NoteSelectionSet->start = start;
    NoteSelectionSet->end = start + NoteClipboard.length;
    NoteSetStretch(0, false, NoteClipboard.wholeRange == 0, false, false, start + scale * NoteClipboard.length);
    DLSortNotes(0, -1, 0, 0, 0, true);
}

// Bars between start and start + length on the current track (fractional).
float BarsSpanned(float start, float length) {
    return DLBarPositionAtTime(-1, start + length) - DLBarPositionAtTime(-1, start);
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

uint32_t PasteOneNote(const DLNote* note, uint32_t flags, int32_t sourceTrack, int32_t index, uint32_t slotReady,
                      const NoteGroupMapEntry* groupMap, uint32_t groupMapCount, float offset, float scale) {
    assert(MutexHeldByThisThread(&EditMutex));
    DLTrack* record = DLTrackRecord(-1);
    if (note == nullptr || record == nullptr) return 0;
    const int32_t track = DLCurrentTrack;
    DLNoteList& list = record->noteLists[0];
    const uint32_t slot = index < 0 ? (slotReady != 0 ? list.count - 1 : list.count) : static_cast<uint32_t>(index);
    if (slotReady == 0 && (slot > list.count || !OpenSlots(track, slot, 1))) return 0;
    if (slot >= list.count) return 0;

    DLNoteData* body = nullptr;
    if (note->part.body != nullptr &&
        (NoteDataCopy(note->part.body, &body, false, true, true, 0, nullptr, true, -1.0f, -1.0f, true) == 0 ||
         body == nullptr)) {
        return 0;
    }
    if (body != nullptr) {
        RangeEditAddCopiedLayer(body->layerBlock[0].layerId, track, sourceTrack, false, false);
    }

    DLNote& pasted = list.notes[slot];
    pasted = *note;
    pasted.start = pasted.placementStart = note->start * scale + offset;
    pasted.sortedStart = note->sortedStart * scale + offset;
    pasted.end = pasted.placementEnd = note->end * scale + offset;
    pasted.sortedEnd = note->sortedEnd * scale + offset;
    pasted.sourceEnd = pasted.start + (note->sourceEnd - note->sourceStart);
    pasted.sourceStart = pasted.start;
    pasted.flags &= ~(kNoteUndoMark | kNoteNoAutoPhase);
    pasted.scriptAttributes = nullptr;
    pasted.undoEffects = nullptr;
    pasted.undoEffectCount = 0;
    pasted.groupNode = nullptr;
    pasted.notationA = nullptr;
    pasted.notationB = nullptr;
    if (note->notationA != nullptr || note->notationB != nullptr) {
        DLNote source = *note;
        DLNoteDuplicateNotation(&source);
        pasted.notationA = source.notationA;
        pasted.notationB = source.notationB;
    }
    NoteGroupJoinCopiedNote(slot, groupMap, groupMapCount, sourceTrack, track, NoteClipboard.groups,
                            NoteClipboard.groupCount);

    pasted.part.body = body;
    if (body != nullptr) {
        const int32_t selectedLayer = FirstSelectedLayer(*record);
        if (selectedLayer >= 0 && !LayerSelected(*record, body->layerBlock[0].layerId)) {
            body->layerBlock[0].layerId = static_cast<uint16_t>(selectedLayer);
        }
    }
    RangeEditApplyTimeEffects(&pasted, track);
    if ((flags & kPasteUnselected) == 0) {
        NoteSelect(slot, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTrustCaller, kSelectOptionsNone);
    }
    if (scale != 1.0f) DLNoteRefreshData(&list.notes[slot], track, false);
    NoteClipboardMarkPlaybackDirty(track, list.notes[slot].placementStart, list.notes[slot].placementEnd);
    return 1;
}

uint32_t PasteNotesFromBuffer(uint32_t flags, const DLNote* buffer, uint32_t count, uint32_t clearSelection,
                              float offset, float scale) {
    assert(MutexHeldByThisThread(&EditMutex));
    if (buffer == nullptr) {
        buffer = NoteClipboard.notes;
        count = NoteClipboard.count;
    }
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return 0;
    const int32_t track = DLCurrentTrack;
    const int32_t clipboardTrack = TrackOfFepId(NoteClipboard.sourceFepId, false);
    const int32_t sourceTrack = clipboardTrack >= 0 ? clipboardTrack : track;
    if (clearSelection != 0) NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
    if (buffer != nullptr && count > 0) {
        DLNoteList& list = record->noteLists[0];
        uint32_t insertion = 0;
        while (insertion < list.count && !(list.notes[insertion].start > offset)) ++insertion;
        if (list.count == 0 && buffer[0].part.body != nullptr && buffer[0].part.body->timeStep > 0.0f) {
            record->timeStep = buffer[0].part.body->timeStep;
        }
        if (!OpenSlots(track, insertion, count)) return 0;

        uint32_t mapCount = 0;
        NoteGroupMapEntry* map =
            NoteGroupMapFromNotes(buffer, count, &mapCount, track, NoteClipboard.groups, NoteClipboard.groupCount);
        NoteGroupsDeselectAll(track);
        for (uint32_t i = 0; i < count; ++i) {
            PasteOneNote(&buffer[i], flags, sourceTrack, static_cast<int32_t>(insertion + i), 1, map, mapCount, offset,
                         scale);
        }
        if ((flags & kPasteUnselected) == 0) NoteSelectionSort(0, false);
        std::free(map);
        DLSortNotes(0, track, 0, 0, 0, count > kQuicksortFrom);
    }
    ClearSelectedBars();
    DLTrackRecomputeExtent(track);
    return 1;
}

uint32_t PasteNotesCommand(uint32_t matchTempo, uint32_t quiet, float start, float length, float insertLength) {
    if (NoteClipboardKind == kClipboardNothing) return 0;
    if (NoteClipboardTemporalEffectPaste(start)) return 1;
    if (NoteClipboardKind == kClipboardTemporalEffect) return 0;
    if (DLTimeRangeToFrames(start, length, nullptr, nullptr) == 0) return 0;
    DLTrack& record = *DLTrackRecord(-1);
    const int32_t track = DLCurrentTrack;
    const double step = record.timeStep > 0.0 ? record.timeStep : 0.01;

    float scale = 1.0f;
    uint32_t spanBars = 0;
    float inserted = 0.0f;
    {
        NotesChangingScope changing;
        EditLockGuard lock;
        uint32_t frames = 0;
        if (insertLength == 0.0f) {
            frames = static_cast<uint32_t>(NoteClipboard.length / step + 0.5);
            inserted = NoteClipboard.length;
        } else {
            frames = static_cast<uint32_t>((insertLength + kFrameSlack) / step);
            inserted = static_cast<float>(frames * step);
        }
        if (matchTempo != 0) {
            const float target = TargetBarLength(record, start, length);
            if (target != 0.0f && NoteClipboard.barLength != 0.0f) scale = target / NoteClipboard.barLength;
            inserted *= scale;
        }
        if (insertLength > 0.0f) record.frameCount += frames;
        record.frameCount = std::max<uint32_t>(record.frameCount,
                                               static_cast<uint32_t>(std::max(0, DLTimeToFrame(-1, start + inserted))));
        if (quiet == 0) {
            char16_t status[kStatusUnits] = {};
            LoadString(0, "MGS_DLpasting", status, kStatusUnits);
            DebugLogStatus(0, kStatusLevel, status);
        }
        if (NoteClipboardKind == kClipboardTimeRange && NoteClipboard.wholeRange != 0) {
            // Extending the track inserts time only: the bar lines of an unrelated earlier copy stay out.
            InsertCopiedTime(track, start, inserted, scale, insertLength == 0.0f);
        }
        if (insertLength == 0.0f) {
            if (PasteNotesFromBuffer(quiet, nullptr, 0, 1, start, 1.0f) == 0) return 0;
            if (scale != 1.0f) StretchPasted(start, scale);
            if (NoteClipboardKind == kClipboardTimeRange && FepIdOfTrack(-1) == NoteClipboard.sourceFepId) {
                NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
            }
        }
        NoteGroupsRefresh(track, false);
        DLTrackRecomputeExtent(track);
        AnnounceDocumentChange({DocumentChange::NoteImagesStale});
    }
    ClearScrollRequest();
    DropNonIncreasingBarLines(record);
    spanBars = BarsSpanned(start, inserted) < kNearBars ? 1 : 0;

    if (quiet == 0) {
        if (FepIdOfTrack(-1) != NoteClipboard.sourceFepId) NoteClipboardGroupSelectedNotes();
        if (insertLength == 0.0f && NoteClipboardKind == kClipboardTimeRange && NoteSelectionSet != nullptr) {
            const float point = std::min(static_cast<float>(DLTrackDuration(-1)), spanBars != 0 ? start + inserted : start);
            NoteSelectionSet->start = point;
            NoteSelectionSet->end = point;
            FepViewSeekVideo(point);
            if (spanBars != 0) NoteCommandScrollToTime(point, point);
        }
    }
    return 1;
}

uint32_t DLExtendTrack(float t, float l) {
    const DLTrack* record = DLTrackRecord(-1);
    const double step = record != nullptr ? record->timeStep : 0.0;
    if (step * 0.5 >= l) return 1;
    const uint32_t kind = NoteClipboardKind;
    NoteClipboardKind = 1;
    const uint32_t result = PasteNotesCommand(0, 1, t, 0.0f, l);
    NoteClipboardKind = kind;
    return result;
}

uint32_t PasteAtPointer(int32_t pointerTrack, float time) {
    float start = -1.0f;
    float end = -1.0f;
    const uint32_t kind = NoteEditRange(&start, &end, false, nullptr);
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || end < 0.0f || !(end - start > record->timeStep * 0.5)) return 0;
    NoteClipboardKind = kind;
    TrackCommandStopPreview();
    EditLockGuard lock;
    CopyNotesCommand(start, end - start);
    DLStoreUndoStep(nullptr, 0, -1, 0, 0);
    TrackCommandSetCurrentTrackView(pointerTrack, 0);
    return PasteNotesCommand(0, 0, time, 0.0f, 0.0f);
}

// Instrument recognition of a fepped track (see instrument_recognition.h): the worker tasks, the
// default layers, the single-instrument modes and DLRecogniseInstruments itself. The settling stages
// are in recognition/recognition_stages.cpp.
#include "recognition/instrument_recognition.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "platform/mouse_tracking.h"
#include "platform/system_info.h"
#include "platform/task.h"
#include "recognition/fep_recognition_hooks.h"
#include "recognition/instrument_types.h"
#include "recognition/layer_candidates.h"
#include "recognition/layer_changes.h"
#include "recognition/recognition_hooks.h"
#include "recognition/timbre_match_note.h"
#include "recognition/timbre_store.h"

namespace {

// Puts the notes of the current track on instrument layers, either all on one fixed layer or by
// matching timbres in parallel tasks. DLRecogniseInstruments leads: it prepares layers, runs the
// matching once or twice with the per-bar and sibling stages after each run, then optionally
// settles doubtful notes and drops layers left without notes. For each run the notes are cut into
// ranges that do not overlap, one per task. Tasks and starter share the slot flags, and a run is
// over only when every slot is clear.
constexpr int32_t kPollMs = 20;
constexpr int32_t kWorkerStartDelayMs = 5;
constexpr uint32_t kImageRefreshMs = 2000;
constexpr int32_t kTaskWeight = 100;
constexpr uint16_t kFlute = 9;
constexpr uint16_t kClarinet = 11;
// Progress steps.
constexpr int32_t kRunProgress = 30;
// The neighbour stage counts double. With two runs, progress goes 30, 60, then 70 and 75 in the
// resolving stages, and is set to 100 at the end.
constexpr int32_t kStageProgress = 5;

// The workers' task handles (owned here, so the caller may read them while a worker ends) and their
// slots: set while the worker of that slot runs; a worker clears its own slot when it ends.
TaskHandle RecognitionTaskHandles[kRecognitionTaskLimit];
// Atomic because the workers clear the flags while RunTimbreMatching polls them from another task.
std::atomic<bool> RecognitionTaskSlots[kRecognitionTaskLimit];
// Static storage, since each worker receives a pointer into this array and reads it after the
// start call has returned.
RecognitionRange RecognitionRanges[kRecognitionTaskLimit];

// The layer a single-instrument analysis mode puts every note on, or 65535 when the mode is not one.
uint16_t SingleInstrumentLayer(uint32_t mode) {
    switch (mode) {
        case 65286: return 30;  // SFX
        case 65280: return 1;   // Voice
        case 65282: return 7;   // Bass
        case 65283: return 3;   // Piano
        case 65281: return 4;   // Guitar
        default: return kEmptyCandidate;
    }
}

// Puts every note of the current track on the one layer of a single-instrument mode.
void UseSingleLayer(uint16_t id) {
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return;
    while (track->layerCount > 0) {
        const DLTrackTables* tables = DLTrackTablesOf(track);
        // Layers go from the last one down. A refused removal must end the loop, because
        // layerCount would no longer fall and the loop would not finish.
        if (tables == nullptr || !DLRemoveLayer(tables->layers[track->layerCount - 1].id, false, -1)) break;
    }
    DLAddLayer(id, false, -1, -1, false);
    DLNoteList& list = track->noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        // Only the id of the first candidate changes; its score and the further candidates stay as
        // they were.
        DLNoteData* body = list.notes[i].part.body;
        if (body != nullptr) body->layerBlock[0].layerId = id;
    }
}

}  // namespace

uint32_t RecognitionTaskCount(uint32_t noteCount, int32_t physicalProcessors) {
    const uint32_t byProcessors = physicalProcessors > 0 ? 2u * static_cast<uint32_t>(physicalProcessors) : 2u;
    // The smallest limit wins. Four physical processors allow 8 tasks, fewer if the notes do not
    // fill them, and a track with too few notes for one full share gives 0, which is raised to 1.
    return std::max(1u, std::min({kRecognitionTaskLimit, byProcessors, noteCount / kNotesPerRecognitionTask}));
}

uint32_t RecognitionTaskRanges(uint32_t noteCount, uint32_t n, RecognitionRange* ranges) {
    uint32_t start = 0;
    uint32_t made = 0;
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t end = noteCount;
        if (k + 1 < n) {
            // The product is formed in 64 bits so that a large note count cannot overflow. Ten
            // notes in three tasks give the ends 3, 6 and 10.
            const uint64_t share = static_cast<uint64_t>(noteCount) * (k + 1) / n;
            // Each range gets at least one note, even when its share rounds down to nothing. Two
            // notes for four tasks give 0 to 1 and 1 to 2; the third range would be empty, so the
            // loop stops with two made.
            end = static_cast<uint32_t>(std::min<uint64_t>(noteCount, std::max<uint64_t>(start + 1u, share)));
        }
        if (end <= start) break;
        ranges[made++] = RecognitionRange{start, end, 0, k};
        start = end;
    }
    return made;
}

void TimbreMatchWorker(void* parameter) {
    const RecognitionRange range = *static_cast<const RecognitionRange*>(parameter);
    SleepMs(kWorkerStartDelayMs);
    DLTrack* track = DLTrackRecord(-1);
    if (track != nullptr) {
        DLNoteList& list = track->noteLists[0];
        for (uint32_t i = range.first; i < range.end && i < list.count; ++i) {
            DLNote& note = list.notes[i];
            DLNoteData* body = note.part.body;
            if (body == nullptr) continue;
            // Percussion notes keep their candidates. Any other note loses them before the
            // visibility test, so a hidden one leaves the worker with an emptied list.
            if (!NoteDataIsPercussion(body)) EmptyLayerCandidates(body->layerBlock);
            if (DLNoteIsVisible(&note, -1, true, false)) TimbreMatchNote(body, -1);
        }
    }
    // Must stay the last step and be reached on every path, even without a track: once all slots
    // are clear RunTimbreMatching returns, and a slot left set would keep it waiting forever.
    if (range.taskIndex < kRecognitionTaskLimit) RecognitionTaskSlots[range.taskIndex].store(false);
}

void RunTimbreMatching() {
    const DLTrack* track = DLTrackRecord(-1);
    const uint32_t notes = track != nullptr ? track->noteLists[0].count : 0;
    const uint32_t n = RecognitionTaskCount(notes, PhysicalCPUCount);
    const uint32_t made = notes > 0 ? RecognitionTaskRanges(notes, n, RecognitionRanges) : 0;
    for (uint32_t k = 0; k < made; ++k) {
        const uint32_t slot = RecognitionRanges[k].taskIndex;
        // Set before the task exists. If it were set afterwards, a worker that had already
        // finished would have its cleared slot set again and the polling would never end.
        RecognitionTaskSlots[slot].store(true);
        TaskHandle& handle = RecognitionTaskHandles[slot];
        // Resetting the handle makes a task id of 0 after the call mean that this start failed,
        // not leave the id of an earlier run.
        handle = TaskHandle{};
        CreateTask(&handle, TimbreMatchWorker, &RecognitionRanges[k], nullptr, false, kTaskWeight);
        // No task could be made: the range is matched here instead.
        if (handle.taskId == 0) TimbreMatchWorker(&RecognitionRanges[k]);
    }
    uint32_t lastRefresh = GetTickCountLow32();
    for (;;) {
        SleepMs(kPollMs);
        bool running = false;
        for (const auto& slot : RecognitionTaskSlots) running = running || slot.load();
        if (!running) break;
        // The wait sleeps 20 ms a round, so the images are refreshed after at most about 100
        // rounds, and a short run ends without any refresh.
        if (TickDifferenceMs(lastRefresh, GetTickCountLow32()) >= kImageRefreshMs) {
            EditLock();
            AnnounceDocumentChange({DocumentChange::NoteImagesStale, -1, -1, kNoteImagesDropAtNextPass});
            EditUnlock();
            lastRefresh = GetTickCountLow32();
        }
    }
}

void DLAddDefaultLayers(int32_t track) {
    EnsureInstrumentTables();
    for (uint16_t id = 0; id < kBuiltInTypeSlots; ++id) {
        if (InstrumentTypeTable[id] != nullptr) DLAddLayer(id, false, track, -1, true);
    }
    // Flute and clarinet are added with the other built-in types and then taken off again, so they
    // are missing only as default layers, not as types.
    DLRemoveLayer(kFlute, false, track);
    DLRemoveLayer(kClarinet, false, track);
}

uint32_t DLRecogniseInstruments(uint32_t assign, uint32_t resolve) {
    // The fepping task keeps no stage indicator, so none is set here.
    BeginBusyCursor();
    int32_t progress = 0;
    RecognitionSetProgress(progress);
    if (assign != 0) {
        const uint16_t single = SingleInstrumentLayer(RecognitionAnalysisMode());
        if (single != kEmptyCandidate) {
            // A single-instrument mode skips matching and all later stages. The mode is consulted
            // only when assign is set.
            UseSingleLayer(single);
            EndBusyCursor();
            return 1;
        }
        DLAddDefaultLayers(-1);
    }
    const uint32_t runs = assign != 0 ? 2 : 1;
    TimbreStoreClearMarks();
    for (uint32_t run = 0; run < runs; ++run) {
        // Hit scores start afresh for each run, whereas the marks are cleared once before the loop
        // and not between the runs.
        TimbreStoreClearHitScores();
        RunTimbreMatching();
        PianoGuitarPerBar();
        MergeSiblingTypes();
        progress += kRunProgress;
        RecognitionSetProgress(progress);
    }
    EndBusyCursor();
    if (resolve != 0) {
        ResolveWithNeighbours();
        progress += 2 * kStageProgress;
        RecognitionSetProgress(progress);
        ResolveAmbiguousNotes();
        progress += kStageProgress;
        RecognitionSetProgress(progress);
    }
    // Comes after the last stage that settles notes, because only then is it known which layers
    // stay without any.
    RemoveLayersWithoutNotes();
    RecognitionSetProgress(100);
    AnnounceDocumentChange({DocumentChange::NoteImagesStale});
    return 1;
}

void DLClearNoteLayers() {
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return;
    EditLockGuard lock;
    DLNoteList& list = track->noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNoteData* body = list.notes[i].part.body;
        // Zero bytes name layer 0 as a real assignment. That differs from the empty state, which
        // is marked by kEmptyCandidate and set by EmptyLayerCandidates.
        if (body != nullptr) std::memset(body->layerBlock, 0, sizeof(body->layerBlock));
    }
}

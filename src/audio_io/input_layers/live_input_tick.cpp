// The live-input tick (see live_input_tick.h).
#include "audio_io/input_layers/live_input_tick.h"

#include <algorithm>
#include <atomic>
#include <variant>
#include <vector>

#include "audio_io/capture/audio_capture.h"
#include "audio_io/capture_control.h"
#include "document/analysis/input_activity.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/input_layers/input_panel.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/input_layers/metronome_clicks.h"
#include "audio_io/live_input_state.h"
#include "audio_io/midi/midi_live_port_cntrl.h"
#include "document/document_changes.h"
#include "render/playback_position.h"
#include "audio_io/playback/transport.h"
#include "document/selection/edit_lock.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/layer_record.h"
#include "engine/fepping/new_note_finishing.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_sorting.h"
#include "document/notes/notes_from_slices.h"
#include "document/tracks/track_table.h"
#include "gui/toolkit/layers_panel_rows.h"
#include "engine/segmentation/drum_layer_pass.h"
#include "gui/toolkit/panel_records.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/run_settings.h"
#include "gui/toolkit/panel_lookups.h"
#include "platform/clocks.h"
#include "platform/mutex.h"
#include "render/note_rendering.h"
#include "render/render_bodies.h"

namespace {

constexpr uint32_t kMpeResetPeriod100ths = 100;
constexpr float kHeldPastStopSeconds = 4.0f;
// The Layers panel's level slider of a layer row.
constexpr uint32_t kLevelControl = 23;
// A layer changed by live input since the recording was armed.
constexpr uint32_t kLayerChangedByInput = 0x1000;
// Body flag: its live rendering was handed to the mixer.
constexpr int16_t kBodyRenderedLive = 0x8;
// A time no playback reaches.
constexpr float kOutOfReachSeconds = 100000000.0f;

bool ticking = false;
bool mpeStamped = false;
uint32_t lastMpeReset = 0;

void ResetMpeOnceASecond() {
    const uint32_t now = GetTime100ths();
    if (!mpeStamped) {
        mpeStamped = true;
        lastMpeReset = now;
        return;
    }
    if (now - lastMpeReset < kMpeResetPeriod100ths) return;
    lastMpeReset = now;
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        if (InputDeviceTable[k].portController != nullptr) InputDeviceTable[k].portController->ResetMpeState();
    }
}

void FollowTimedStop() {
    if (TimedStop == 0.0f) return;
    const float now =
        static_cast<float>(static_cast<int64_t>(GetTime100ths() - PlaybackStartTick) + PlayStartPosition) / 100.0f;
    // A released note waiting for this tick's removal holds nothing.
    const bool held = std::any_of(DLLiveNoteTable.begin(), DLLiveNoteTable.end(),
                                  [](const DLLiveNote& live) { return live.released == 0; });
    if (held) {
        if (now - TimedStop > kHeldPastStopSeconds) DLFinishLiveNotes(InputLayerTrack);
    } else if (now > TimedStop) {
        DLStopInputLayers(PlayingAlong == 0 ? 1 : 0, 0, 1);
    }
}

// Layers live input changed since the last tick: their notes are rendered again and, on the current
// track, drawn again.
void RefreshChangedLayers(DLTrack* record) {
    if (PendingLayerRefreshTime < 0.0f) return;
    std::vector<uint16_t> ids;
    DLLayer* layers = record->tables != nullptr ? record->tables->layers : nullptr;
    for (uint16_t k = 0; layers != nullptr && k < record->layerCount; ++k) {
        if ((layers[k].flags & kLayerChangedByInput) == 0) continue;
        layers[k].flags &= ~kLayerChangedByInput;
        ids.push_back(layers[k].id);
    }
    if (!ids.empty()) {
        DLMarkRenderPendingByLayers(ids.data(), static_cast<uint32_t>(ids.size()));
        if (InputLayerTrack == DLCurrentTrack) {
            const std::vector<uint32_t> layerIds(ids.begin(), ids.end());
            DocumentChangeRecord record{DocumentChange::LayerNoteImagesStale, InputLayerTrack};
            record.count = static_cast<int32_t>(layerIds.size());
            record.seconds = PendingLayerRefreshTime;
            record.indexMap = layerIds.data();
            AnnounceDocumentChange(record);
        }
    }
    PendingLayerRefreshTime = -1.0f;
}

// A changed live note is rendered again into a block of its own, or, when the mixer already holds a
// rendering of it, that rendering is marked out of date. True when a block was rendered.
bool RenderAgain(DLTrack* record, DLLiveNote& live, std::vector<uint32_t>* redraw) {
    DLLiveNoteFreeBlock(&live);
    if (live.noteIndex >= record->noteLists[0].count) return false;
    DLNote* note = &record->noteLists[0].notes[live.noteIndex];
    DLNoteData* body = note->part.body;
    if (body == nullptr) return false;
    if (body->renderCacheCount > 0) {
        DLNoteDataMarkRenderPending(body);
        redraw->push_back(live.noteIndex);
        return false;
    }
    return FepRenderNote(body, &live.rendered, note, InputLayerTrack, kRenderModeWindow, 0.0f, nullptr, 0, 0.0f,
                         -1.0f) == 1 &&
           live.rendered != nullptr;
}

// Hands each waiting block to the mixer as its note's rendering: needed until the note has played, or
// for good while the playback loops (the note comes round again).
void HandOver(DLTrack* record) {
    const bool looping = DLIsLoopPlayback();
    for (DLLiveNote& live : DLLiveNoteTable) {
        if (live.rendered == nullptr) continue;
        DLNote* note = live.noteIndex < record->noteLists[0].count ? &record->noteLists[0].notes[live.noteIndex] : nullptr;
        DLNoteData* body = note != nullptr ? note->part.body : nullptr;
        if (body == nullptr || !DLNoteDataReserveRenderBodies(body, static_cast<uint16_t>(body->renderCacheCount + 1))) {
            DLLiveNoteFreeBlock(&live);
            continue;
        }
        const float neededUntil =
            looping ? kOutOfReachSeconds : note->placementEnd + DLNoteDataLatestVoiceOffset(body);
        DLNoteDataAddRenderBody(note, live.rendered, InputLayerTrack, neededUntil);
        body->flags = static_cast<int16_t>(body->flags | kBodyRenderedLive);
        live.rendered = nullptr;
        live.changed = 0;
    }
}

void TakeLiveNoteChanges() {
    if (LiveNotesChanged == 0) return;
    DLTrack* record = DLTrackRecord(InputLayerTrack);
    if (InputLayerTrack < 0 || record == nullptr) {
        LiveNotesChanged = 0;
        return;
    }
    EditLockGuard lock;
    LiveNotesChanged = 0;
    RefreshChangedLayers(record);
    bool rendered = false;
    std::vector<uint32_t> redraw;
    for (size_t k = 0; k < DLLiveNoteTable.size();) {
        DLLiveNote& live = DLLiveNoteTable[k];
        if (live.released != 0) {
            DLLiveNoteRemove(static_cast<uint32_t>(k));
            continue;
        }
        if (live.changed != 0) {
            if (RenderAgain(record, live, &redraw)) {
                rendered = true;
            } else {
                live.changed = 0;
            }
        }
        ++k;
    }
    if (rendered) HandOver(record);
    if (!redraw.empty() && InputLayerTrack == DLCurrentTrack) {
        DocumentChangeRecord record{DocumentChange::LiveNoteImagesStale, InputLayerTrack};
        record.count = static_cast<int32_t>(redraw.size());
        record.indexMap = redraw.data();
        AnnounceDocumentChange(record);
    }
}

// The recorded audio is still being fepped into notes (by a capture or the fepping task after it).
bool RecordedAudioFepping() {
    return std::atomic_ref<uint8_t>(CaptureRecordingFlags[kCapturingFlag]).load() != 0 ||
           std::atomic_ref<uint8_t>(CaptureRecordingFlags[kRecordInProgressFlag]).load() != 0 ||
           FeppingTaskExists.load() != 0;
}

// The notes the recorded audio added since the last tick: the extent they reach is left for the tick.
void TakeRecordedNotes() {
    if (!LiveInputActive) return;
    EditLockGuard lock;
    if (!SliceNotesNew) return;
    SliceNotesNew = false;
    PendingExtentEnd = std::max(PendingExtentEnd, SliceNotesNewestEnd);
}

// The extent the recording reached. While only recorded audio adds notes (no live note is held), the
// armed track's notes are put in order and the live notes begin after them; the recorded audio's pass
// begins at its first note not yet finished, wherever the sort put it.
void ReachExtent() {
    if (PendingExtentEnd < 0.0f) return;
    DLTrack* record = DLTrackRecord(InputLayerTrack);
    if (InputLayerTrack >= 0 && record != nullptr) {
        if (DLLiveNoteTable.empty() && LiveInputActive) {
            EditLockGuard lock;
            DLSortNotesDuringLiveInput(InputLayerTrack, 0, true);
            const DLNoteList& list = record->noteLists[0];
            FirstLiveNoteIndex = static_cast<int32_t>(list.count);
            InputRecordingFirstNote = FirstLiveNoteIndex;
            uint32_t first = 0;
            while (first < list.count && !(list.notes[first].part.body != nullptr &&
                                           (list.notes[first].part.body->flags & kNoteDataNewFromAnalysis) != 0)) {
                ++first;
            }
            LivePassFirstNote = static_cast<int32_t>(first);
            DrumSeparationFirstNote = std::min(DrumSeparationFirstNote, first);
        }
        DLTrackUpdateExtent(static_cast<uint16_t>(InputLayerTrack), PendingExtentEnd);
    }
    PendingExtentEnd = -1.0f;
}

// Once the recorded audio has been fepped to its end the live-input state goes back to idle; notes it
// added after the live recording ended are put in order.
void EndLiveInputWhenFepped() {
    if (!LiveInputActive || RecordedAudioFepping()) return;
    DLLiveInputEnd();
    if (InputLayerTrack < 0) DLSortNotes(0, -1, 1, 0, 0, false);
}

// After a capture into the input layers ended and its audio was fepped: the notes it appended are
// finished and, for drums, grouped from the analysis and rebuilt as sampled notes.
void SeparateDrums() {
    if (DrumSeparationRequested.load() == 0 || FeppingTaskExists.load() != 0) return;
    if (DrumSeparationRequested.exchange(0) == 0) return;
    const int32_t track = DrumSeparationTrack;
    DrumSeparationTrack = -1;
    if (DLTrackRecord(track) == nullptr) return;
    const uint32_t from = DrumSeparationFirstNote;
    // The capture's own run made these notes: its record, not the views published since.
    DLFinaliseNewNotes(from, track, DLWorkerRun);
    if (RecordAnalysisFlag != 0 || DLTrackRecord(-1) == nullptr) return;
    EditLockGuard lock;
    NoteGroupCreateFromAnalysis(DLCurrentTrack, from, 1, -1.0f);
    DLTrackRecord(-1)->flags &= static_cast<uint8_t>(~kTrackFlagPassDone);
    DLTrackRebuildSampledNotes(DLCurrentTrack, from, -1.0);
}

// The metronome row of the Layers panel shows the count-in's progress, in red (darker when the click
// before the count-in's end is not a bar line).
void ShowCountIn() {
    if (!MutexOrderAllows(&SidePanelsMutex)) return;
    SidePanelsLock();
    if (GuiPanel* panel = GetPanelById(kLayersPanelId)) {
        for (PanelItem& row : panel->rows) {
            if (row.id != kMetronomeLayerId || row.type != kLayersLayerRowType) continue;
            PanelEntry* entry = PanelEntryByControlId(&row, kLevelControl);
            auto* slider = entry != nullptr ? std::get_if<PanelSliderPayload>(&entry->payload) : nullptr;
            if (slider == nullptr) continue;
            const uint32_t p = CountInProgress;
            slider->value = static_cast<float>(p) / 100.0f;
            slider->colour[0] = (CountInLevel == 0 ? 255u : 176u) * p / 100u;
            slider->colour[1] = 0;
            slider->colour[2] = 0;
        }
    }
    ReleaseMutex(&SidePanelsMutex);
}

}  // namespace

void DLLiveInputTick() {
    if (ticking) return;
    ticking = true;
    // The recorded input's meter follows the level the capture thread measured.
    if (CaptureUnitRunning) DLUpdateInputLevelMeter(CaptureInputLevel.load());
    if (InputLayerTrack >= 0) {
        ResetMpeOnceASecond();
        FollowTimedStop();
    } else {
        mpeStamped = false;
    }
    TakeLiveNoteChanges();
    TakeRecordedNotes();
    ReachExtent();
    if (FinishRequested != 0) DLFinishInputLayers();
    if (InputLayerTrack >= 0) ShowCountIn();
    SeparateDrums();
    EndLiveInputWhenFepped();
    ticking = false;
}

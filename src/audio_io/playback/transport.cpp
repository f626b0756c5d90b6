// The playback transport (see transport.h). Relies on wave_playback.h (the player and its locks),
// playback_transport.h (the pending restart and the end-of-playback clean-up), the track table, the
// selection set and the output format (render/output_format.h). Main thread.
#include "audio_io/playback/transport.h"

#include <algorithm>
#include <atomic>

#include "document/document_changes.h"
#include "render/note_effect_tail.h"
#include "storage/fep_source_file.h"
#include "document/feps/fep_view_hooks.h"
#include "document/analysis/input_activity.h"
#include "audio_io/play_cursor_freeze.h"
#include "render/playback_position.h"
#include "render/playback_state.h"
#include "audio_io/playback/playback_transport.h"
#include "document/timing/playback_start_time.h"
#include "audio_io/playback/wave_playback.h"
#include "audio_io/playback/transport_state.h"
#include "document/timing/bar_lines.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/panel_refresh.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/timing/playback_mode.h"
#include "document/analysis/input_layer_recording.h"
#include "gui/toolkit/main_view_presence.h"
#include "document/selection/selection_view_state.h"
#include "document/view_ranges.h"
#include "document/analysis/frame_time_conversions.h"
#include "gui/toolkit/in_view_menus_close.h"
#include "document/wave/wave_header_guard.h"
#include "media/wave_section_export.h"
#include "render/scale_randomizing.h"
#include "platform/clocks.h"
#include "platform/editor_setting_values.h"
#include "platform/folders.h"
#include "platform/mutex.h"
#include "platform/task.h"
#include "render/deferred_note_frees.h"
#include "render/output_format.h"
#include "render/effects/evolving_effects.h"
#include "render/playback_render_state.h"
#include "audio_io/playback/fep_time_range.h"

int32_t PlaybackEndPosition = kPlaybackNoEnd;
int32_t PlayPosition = kNoPlayPosition;
int32_t PlayStartPosition = kNoPlayPosition;
float PlaybackResumeTime = -1.0f;
int32_t PlaybackResumePosition = -1;
uint32_t PlaybackStartTick = 0;
bool PlaybackStartPending = false;
bool PlaybackPendingVideo = false;
bool PlaybackGracefulStop = false;

namespace {

// Milliseconds between looks at the playback while the next-bar command waits for it to stop.
constexpr int64_t kNextBarStopPollMs = 20;

// UTF-16 units of a path in the shared folder.
constexpr uint32_t kSharedPathUnits = 1024;

bool ValidTrack(int32_t track) { return track >= 0 && static_cast<uint32_t>(track) < DLNumTracks; }

// Deletes the current player after a failed start. Main thread.
void DeletePlayer() {
    MutexGuard restart(&PlaybackRestartMutex);
    CWavePlayback* player = CurrentPlayback;
    CurrentPlayback = nullptr;
    restart.Release();
    if (player != nullptr) {
        player->DisposeQueue();
        delete player;
    }
}

// Readies the video window for a playback from `start` (with its lead-in) and answers whether the
// video starts with the audio. A loop in force (the same test as DLIsLoopPlayback's, on this start) of
// half a second or more plays on the loop player; a shorter one shows its frames without playing.
bool PrepareVideo(float start, float leadIn) {
    if (!FepSourceFileExists()) return false;
    float ls = -1.0f;
    float le = -1.0f;
    CurrentFepTimeRange(&ls, &le);
    const bool loops = PlaybackLoopingOn && !PlaybackPreviewing && le >= 0.0f && le > ls + 0.001f &&
                       start + leadIn < le - 0.001f;
    if (loops && le - ls >= 0.4999f) {
        AnnounceDocumentChange({.change = DocumentChange::VideoLoop, .seconds = ls, .duration = le - ls});
        return true;
    }
    if (loops) {
        FepViewSeekVideo(ls);
        FepViewSeekVideo(start);
        return false;
    }
    FepViewSeekVideo(start);
    return true;
}

// The playing part of a start, from the silent mode on (see DLStartPlayback). False when nothing
// started and the start ends there; true when the play position is to be set (a playback started or
// deferred, or a section exported).
bool StartPlayer(int32_t track, const NoteSet* source, bool rangeMode, bool forceAudible, bool exportSection,
                 bool deferStart, bool preview, float start, float end, float leadIn) {
    if ((DLTracks[track].flags & kTrackFlagLoop) == 0 && !forceAudible && !exportSection &&
        PlaybackModeSetting == kPlaybackModeSilent) {
        return false;
    }
    PlaybackExportSection = exportSection;
    if (PlaybackRestartTime < 0.0f && DLIsPlaying(0, nullptr, nullptr)) {
        const bool whole = PlaybackWholeTrack;
        const bool exported = PlaybackExportSection;
        const float restart = PlaybackRestartTime;
        DLStopPlayback(false, false);
        PlaybackKeepRestartTime = true;
        PlaybackRestartTime = restart;
        PlaybackWholeTrack = whole;
        PlaybackExportSection = exported;
        return false;
    }
    if (PlaybackRestartTime >= 0.0f) {
        start = PlaybackRestartTime;
        PlaybackRestartTime = -1.0f;
    }
    if (end >= 0.0f && end <= start) return false;
    if (exportSection) {
        char16_t path[kSharedPathUnits];
        GetSharedFolderPath(path, u"DL.wav");
        return WavExportSection(path, start, end) == 1;
    }
    DLDisposePlayback();
    // The effect engine's playback-start step: evolving effects start again from the values the user set.
    DLLoopPassEffects(source);
    if (!preview) RandomizeScales(DLCurrentTrack);
    DLPlaybackLoopBegin(DLCurrentTrack);
    const bool video = PrepareVideo(start, leadIn);
    CWavePlayback* player = new CWavePlayback;
    {
        MutexGuard restart(&PlaybackRestartMutex);
        CurrentPlayback = player;
    }
    if (!player->Start(&OutputFormat, source, rangeMode, start, end, leadIn)) {
        DeletePlayer();
        return false;
    }
    if (deferStart) {
        PlaybackStartPending = true;
        PlaybackPendingVideo = video;
        return true;
    }
    if (!player->AllocateBuffers()) {
        DeletePlayer();
        return false;
    }
    player->Play(true, video);
    if (video) AnnounceDocumentChange({DocumentChange::VideoPlay});
    return true;
}

// A ranged start or end of -1 taken from the selection: the selected notes' extent (their start 15 ms
// early) unless TimeSelectionFirst puts the time selection first, else the time selection. A derived
// start is not before the view's left edge. Track times carry no offset of their own here. An end stays
// open while a timed stop of live input is pending.
void DeriveSelectionRange(float* start, float* end) {
    const NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr) return;
    const bool notes = selection->count > 0;
    float notesStart = -1.0f;
    float notesEnd = -1.0f;
    if (notes) SelectionTimeBounds(&notesStart, &notesEnd, false, selection);
    if (*start < 0.0f) {
        const bool fromNotes = notes && notesStart >= 0.0f;
        if (fromNotes && TimeSelectionFirst == 0) {
            *start = std::max(0.0f, std::max(ViewTimeRange[0], notesStart - 0.015f));
        } else if (selection->end >= 0.0f) {
            *start = std::max(0.0f, std::max(ViewTimeRange[0], selection->start));
        } else if (fromNotes) {
            *start = std::max(0.0f, std::max(ViewTimeRange[0], notesStart - 0.015f));
        }
    }
    if (*end < 0.0f && !InputLayerTimedStop()) {
        // Selected notes whose bounds cannot be measured leave the time selection to give the end.
        if ((TimeSelectionFirst != 0 || !(notes && notesEnd >= 0.0f)) && selection->end > selection->start) {
            PlaybackPreviewing = true;
            *end = selection->end;
        } else if (notes && notesEnd >= 0.0f) {
            PlaybackPreviewing = true;
            *end = notesEnd;
        }
    }
}

}  // namespace

// Steps: the track; a running preview stops for a non-preview; the playback format from the track;
// the range (a set's own range, else the selection's time range); the globals; the
// silent mode; a start while playing only stops; a pending restart time replaces the start; then the
// player is made, started, and its buffers filled (or the start deferred).
void DLStartPlayback(bool preview, const NoteSet* source, bool renderFileOnly, bool rangeMode, bool forceAudible,
                     bool exportSection, bool deferStart, bool closeMenus, int32_t track, float start, float end,
                     float leadIn) {
    PlaybackStartPending = false;
    PlayCursorFrozen = 0;
    const int32_t t = source != nullptr ? DLTargetTrack(source) : (track >= 0 ? track : DLCurrentTrack);
    if (!ValidTrack(t)) return;
    if (closeMenus) {
        CloseInViewMenus(kCloseMenuBarMenus | kClosePopupMenu);
    }
    if (!preview && DLIsPlayingOrRecording(1, nullptr, nullptr, nullptr) && PlaybackPreviewing && DLIsPlaying(1, nullptr, nullptr)) {
        DLStopPlayback(false, false);
    }
    PlaybackPreviewing = preview;
    PlaybackGracefulStop = false;
    const WaveFormat& sourceFormat = DLTracks[t].sourceFormat;
    const uint32_t rate = DLSettings.playbackSampleRate > 0 ? static_cast<uint32_t>(DLSettings.playbackSampleRate) : sourceFormat.sampleRate;
    DLSetPlaybackFormat(rate, 2, sourceFormat.bitsPerSample);
    if (rangeMode) {
        if (source != nullptr && source->id != 0) {
            start = std::max(0.0f, source->start);
            end = source->end;
            if (end <= start || end <= 0.0f) return;
        } else {
            DeriveSelectionRange(&start, &end);
        }
    }
    PlaybackTrack = t;
    PlaybackWholeTrack = !rangeMode;
    PlayStartPosition = kNoPlayPosition;
    if (start < 0.0f) {
        PlaybackStartTime = 0.0f;
        PlaybackLeadIn = 0.0f;
    } else {
        PlaybackStartTime = start - leadIn;
        PlaybackLeadIn = leadIn;
    }
    if (end < 0.0f) {
        PlaybackEndPosition = InputLayerRecordingActive(0, 0) ? kPlaybackNoEnd
                                                               : static_cast<int32_t>(DLLongestTrackDuration() * 100.0);
    } else {
        PlaybackEndPosition = static_cast<int32_t>(end * 100.0f);
    }
    if (renderFileOnly) {
        DLRenderFileMakePlain(1);
    } else if (!StartPlayer(t, source, rangeMode, forceAudible, exportSection, deferStart, preview, start, end,
                            leadIn)) {
        return;
    }
    PlayPosition = static_cast<int32_t>(PlaybackStartTime * 100.0f + 0.5f);
    PlaybackStartTick = GetTime100ths();
    PlayStartPosition = PlayPosition;
    RequestPanelRefresh();
}

void DLTogglePlayback(bool preview, const NoteSet* source, float start, float end) {
    // A track armed for live input waits for its recording: the command does nothing while idle.
    if (!DLIsCapturing(1) && !DLIsPlaying(1, nullptr, nullptr) && InputLayerRecordingActive(0, 0)) return;
    if (!ValidTrack(DLCurrentTrack)) return;
    if (!PlaybackWholeTrack && DLIsPlayingOrRecording(1, nullptr, nullptr, nullptr)) {
        if (DLIsPlaying(1, nullptr, nullptr)) DLStopPlayback(true, true);
        return;
    }
    PlaybackPreviewing = preview;
    const NoteSet* selection = NoteSelectionSet;
    const float ss = selection != nullptr ? selection->start : -1.0f;
    const float se = selection != nullptr ? selection->end : -1.0f;
    if (selection != nullptr && se > ss) source = selection;
    float ls = -1.0f;
    float le = -1.0f;
    CurrentFepTimeRange(&ls, &le);
    if (PlaybackModeSetting == kPlaybackModeAudio && start < 0.0f && !preview) {
        const float e = static_cast<float>(DLTrackDuration(-1));
        const float viewLeft = ViewTimeRange[0];
        const float viewRight = ViewTimeRange[1];
        if (ls >= 0.0f) {
            const float t = ls > ss && ls < se ? ls : ss;
            start = t;
            end = le > ls + 0.001f && le > t + 0.001f ? le : std::max(e, le);
        } else if (se >= 0.0f) {
            // A selection reaching into the view starts no earlier than just inside its left edge.
            start = std::max(0.0f, ss);
            if (se >= viewLeft + 0.1f) start = std::max(start, viewLeft + 0.1f);
            end = se - ss > 0.001f ? se : e;
        } else {
            // Scrolled away from the start, playback begins a twelfth of the visible span in.
            const float s0 = viewLeft > 0.1f ? viewLeft + (std::min(e, viewRight) - std::min(e, viewLeft)) / 12.0f : 0.0f;
            start = std::max(DLTracks[DLCurrentTrack].startTime, s0);
            end = e;
        }
        if (ls >= 0.0f || (source != nullptr && source->count == 0)) source = nullptr;
    }
    if (start < 0.0f) start = ss;
    if (end < 0.0f && se > ss) end = se;
    DLStartPlayback(false, source, false, true, false, false, false, true, -1, start, end, 0.0f);
}

namespace {

// The pointer moves to `pointer` (seconds); the video shows that frame; a playback that ran starts
// again from there.
void MovePointerAndRestart(float pointer, bool ran) {
    if (NoteSelectionSet != nullptr) NoteSelectionSet->start = NoteSelectionSet->end = pointer;
    TimeSelectionFirst = 0;
    DocumentChangeRecord moved{DocumentChange::PlayPointerMoved};
    moved.seconds = pointer;
    AnnounceDocumentChange(moved);
    if (FepSourceFileExists()) FepViewSeekVideo(std::max(0.0f, pointer));
    if (ran) DLTogglePlayback(false, nullptr, -1.0f, -1.0f);
}

}  // namespace

void DLPlaybackToStart() {
    const bool ran = DLIsPlayingMain();
    if (ran) DLStopPlayback(false, false);
    float ls = -1.0f;
    CurrentFepTimeRange(&ls, nullptr);
    const float pointer = ls >= 0.0f ? ls
                                     : (ValidTrack(DLCurrentTrack) ? std::max(0.0f, DLTracks[DLCurrentTrack].startTime) : 0.0f);
    MovePointerAndRestart(pointer, ran);
}

void DLPlaybackToNextBar() {
    const bool ran = DLIsPlayingMain();
    float t = 0.0f;
    if (ran) {
        t = static_cast<float>(PlayPosition) / 100.0f;
        DLStopPlayback(false, false);
        while (DLIsPlaying(1, nullptr, nullptr)) SleepMs(kNextBarStopPollMs);
    } else if (NoteSelectionSet != nullptr) {
        t = std::max(0.0f, NoteSelectionSet->end);
    }
    float pointer = t;
    if (ValidTrack(DLCurrentTrack)) {
        const uint32_t bars = DLTracks[DLCurrentTrack].barCount;
        for (uint32_t n = 0; n < bars; ++n) {
            const float line = DLBarLineTime(n, -1);
            if (line > t + 0.01f) {
                pointer = line;
                break;
            }
        }
    }
    MovePointerAndRestart(pointer, ran);
}

void DLPausePlaybackForViewChange() {
    if (!DLIsPlayingOrRecording(1, nullptr, nullptr, nullptr)) return;
    if (PlaybackPreviewing || PlaybackWholeTrack) return;
    if (PlayPosition >= PlaybackEndPosition) return;
    PlaybackResumePosition = PlayPosition;
    const bool playing = DLIsPlaying(0, nullptr, nullptr);
    const float pending = playing ? PlaybackRestartTime.load() : PlaybackResumeTime;
    const bool whole = PlaybackWholeTrack;
    const bool exported = PlaybackExportSection;
    if (playing) DLStopPlayback(false, false);
    if ((PlaybackModeSetting & 2) != 0) {
        PlaybackRestartTime = pending;
    } else {
        PlaybackResumeTime = pending;
    }
    PlaybackKeepRestartTime = true;
    PlaybackWholeTrack = whole;
    PlaybackExportSection = exported;
}

void DLExtendPlaybackToEnd() {
    MutexGuard restart(&PlaybackRestartMutex);
    if (CurrentPlayback != nullptr) CurrentPlayback->SetEnd(-1.0f);
}

int32_t DLPlaybackModeCode() {
    if (PlaybackExportSection) return 2;
    return PlaybackWholeTrack ? 1 : 0;
}

bool DLStartPendingPlayback() {
    if (!PlaybackStartPending) return false;
    MutexGuard restart(&PlaybackRestartMutex);
    CWavePlayback* player = CurrentPlayback;
    restart.Release();
    if (player == nullptr) return false;
    PlaybackStartPending = false;
    if (!player->AllocateBuffers()) {
        DeletePlayer();
        return false;
    }
    const bool video = PlaybackPendingVideo;
    player->Play(true, video);
    if (video) AnnounceDocumentChange({DocumentChange::VideoPlay});
    PlaybackPendingVideo = false;
    return true;
}

void DLStopPlayback(bool movePointer, bool graceful) {
    PlaybackKeepRestartTime = false;
    PlaybackRestartTime = -1.0f;
    PlayPosition = std::min(PlaybackEndPosition, PlayPosition);
    if (movePointer && PlaybackTrack == DLCurrentTrack && NoteSelectionSet != nullptr) {
        NoteSet* selection = NoteSelectionSet;
        if (selection->end < 0.0f || selection->start == selection->end) {
            selection->start = selection->end = static_cast<float>(PlayPosition) / 100.0f;
        }
    }
    if (graceful && !DLIsLoopPlayback()) {
        DLStopPlaybackSoon();
        return;
    }
    MutexGuard restart(&PlaybackRestartMutex);
    if (CurrentPlayback != nullptr) {
        CurrentPlayback->Stop();
        return;
    }
    restart.Release();
    DLPlaybackFinished();
}

void DLStopPlaybackSoon() {
    PlaybackGracefulStop = true;
    PlayCursorFrozen = 1;
    MutexGuard restart(&PlaybackRestartMutex);
    if (CurrentPlayback != nullptr) CurrentPlayback->SetEnd(CurrentPlayback->CurrentTime() + 0.025f);
}

void DLStopPlaybackAfterEdit(bool graceful) {
    const NoteSet* source = nullptr;
    if (!DLIsPlaying(1, nullptr, &source)) return;
    if (!PlaybackPreviewing && (source == nullptr || source->end - source->start > 0.001f)) return;
    if (graceful && !DLIsLoopPlayback()) {
        DLStopPlaybackSoon();
        return;
    }
    DLDisposePlayback();
    DLFlushDeferredNoteFrees();
    RequestPanelRefresh();
}

bool DLIsPlaying(uint32_t flags, bool* isCurrentOut, const NoteSet** sourceOut) {
    if (isCurrentOut != nullptr) *isCurrentOut = false;
    if (sourceOut != nullptr) *sourceOut = nullptr;
    if ((flags & 1) != 0 && PlaybackRestartTime >= 0.0f) return true;
    if (!PlaybackActive) return false;
    const NoteSet* source = PlaybackActiveSource;
    if (isCurrentOut != nullptr) {
        if (PlaybackTrack == DLCurrentTrack) {
            *isCurrentOut = true;
        } else if (source != nullptr && PlaybackRestartMutex != nullptr) {
            MutexGuard restart(&PlaybackRestartMutex);
            const NoteSet* held = PlaybackActiveSource;
            *isCurrentOut = held != nullptr && (held->track == DLCurrentTrack || held->fepId == 0);
        }
    }
    if (sourceOut != nullptr) *sourceOut = source;
    return true;
}

bool DLIsCapturing(uint32_t flags) {
    if (std::atomic_ref<uint8_t>(CaptureRecordingFlags[kCapturingFlag]).load() != 0) return true;
    return (flags & 1) != 0 && PlaybackResumeTime >= 0.0f;
}

bool DLIsPlayingOrRecording(uint32_t flags, bool* isCurrentOut, bool* isPreviewOut, const NoteSet** sourceOut) {
    if (isPreviewOut != nullptr) *isPreviewOut = false;
    const bool on = DLIsCapturing(flags) || DLIsPlaying(flags, isCurrentOut, sourceOut);
    if (on && isPreviewOut != nullptr) *isPreviewOut = PlaybackPreviewing;
    return on;
}

bool DLIsPreviewing() { return PlaybackPreviewing && DLIsPlayingOrRecording(0, nullptr, nullptr, nullptr); }

bool DLIsPlayingMain() { return !PlaybackPreviewing && DLIsPlayingOrRecording(0, nullptr, nullptr, nullptr); }

bool DLIsWholeTrackPlayback(uint32_t flags) {
    if (DLNumTracks == 1 && (DLTracks[0].flags & kTrackFlagLoop) != 0) return false;
    return DLIsPlayingOrRecording(flags, nullptr, nullptr, nullptr) && PlaybackWholeTrack;
}

int32_t DLPlayingTrackIndex() {
    if (!PlaybackActive) return -1;
    if (PlaybackActiveSource.load() == nullptr) return PlaybackTrack;
    if (PlaybackRestartMutex == nullptr) return -1;
    MutexGuard restart(&PlaybackRestartMutex);
    const NoteSet* source = PlaybackActiveSource;
    return source != nullptr ? DLTargetTrack(source) : PlaybackTrack;
}

void DLRefreshTransport() {
    RequestPanelRefresh();
    // The transport buttons, the play position and the loop range are drawn with the main view.
    RequestMainViewRedraw();
}

void DLRecordingStopHook() {}

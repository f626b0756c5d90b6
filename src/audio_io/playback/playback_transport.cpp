// The transport's end-of-playback side (see playback_transport.h).
#include "audio_io/playback/playback_transport.h"

#include "app/video_window.h"
#include "audio_io/playback/playback_state.h"
#include "audio_io/playback/wave_playback.h"
#include "audio_io/playback/transport_state.h"
#include "document/note_set.h"
#include "document/panel_refresh.h"
#include "platform/mutex.h"
#include "render/deferred_note_frees.h"

std::atomic<float> PlaybackRestartTime{-1.0f};
std::atomic<bool> PlaybackKeepRestartTime{false};
std::atomic<bool> PlaybackWholeTrack{false};
std::atomic<bool> PlaybackExportSection{false};

void DLDisposePlayback() {
    VideoWindowPause();
    MutexGuard restart(&PlaybackRestartMutex);
    CWavePlayback* player = CurrentPlayback;
    if (player == nullptr) return;
    restart.Release();
    player->DisposeQueue();
    {
        MutexGuard state(&PlaybackStateMutex);
    }
    MutexGuard again(&PlaybackRestartMutex);
    if (CurrentPlayback == player) {
        CurrentPlayback = nullptr;
        delete player;
    }
}

void DLPlaybackFinished() {
    // Interim: the view does not follow the pointer yet.
    if (!PlaybackPreviewing) VideoWindowPause();
    if (!PlaybackKeepRestartTime) PlaybackRestartTime = -1.0f;
    PlaybackKeepRestartTime = false;
    DLDisposePlayback();
    // The preview's copy of its notes goes with the player (swapped out under SelectionMutex; the
    // disposed queue no longer reads it).
    PlayingNoteSetReplace(nullptr);
    DLFlushDeferredNoteFrees();
    RequestPanelRefresh();
}

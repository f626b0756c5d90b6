// The transport's end-of-playback side (see playback_transport.h).
#include "audio_io/playback/playback_transport.h"

#include <thread>

#include "document/document_changes.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "render/playback_state.h"
#include "audio_io/playback/wave_playback.h"
#include "audio_io/playback/transport.h"
#include "audio_io/playback/transport_state.h"
#include "document/notes/note_set.h"
#include "document/panel_refresh.h"
#include "document/tracks/track_table.h"
#include "document/analysis/input_layer_recording.h"
#include "platform/main_queue.h"
#include "platform/mutex.h"
#include "platform/task.h"
#include "render/deferred_note_frees.h"

std::atomic<float> PlaybackRestartTime{-1.0f};
std::atomic<bool> PlaybackKeepRestartTime{false};
std::atomic<bool> PlaybackWholeTrack{false};
std::atomic<bool> PlaybackExportSection{false};

void DLDisposePlayback() {
    AnnounceDocumentChange({DocumentChange::VideoPause});
    MutexGuard restart(&PlaybackRestartMutex);
    CWavePlayback* player = CurrentPlayback;
    if (player == nullptr) return;
    if (player->disposing) {
        // Another thread is disposing of this player. The queue's task leaves it to the transport (which
        // waits for the task); the transport waits until the task's clean-up has deleted the player, so
        // that its next player neither starts while the old queue shuts the output down nor takes the
        // old one's address while that clean-up still compares against it.
        restart.Release();
        if (player->maker != std::this_thread::get_id()) return;
        while (true) {
            SleepMs(1);
            MutexGuard again(&PlaybackRestartMutex);
            if (CurrentPlayback != player) return;
        }
    }
    player->disposing = true;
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
    if (!PlaybackPreviewing) {
        AnnounceDocumentChange({DocumentChange::VideoPause});
        // The view follows the pointer back into view; the scroll is the main thread's, so it is asked
        // for there (this clean-up may run on the output queue's thread).
        if (PlaybackTrack == DLCurrentTrack) {
            PostToMainQueue([] {
                const NoteSet* selection = NoteSelectionSet;
                if (selection != nullptr && selection->start == selection->end) {
                    AnnounceDocumentChange({DocumentChange::PlaybackEndedAtPointer});
                }
            });
        }
    }
    if (!PlaybackKeepRestartTime) PlaybackRestartTime = -1.0f;
    PlaybackKeepRestartTime = false;
    DLDisposePlayback();
    // The preview's copy of its notes goes with the player (swapped out under SelectionMutex; the
    // disposed queue no longer reads it).
    PlayingNoteSetReplace(nullptr);
    DLFlushDeferredNoteFrees();
    RequestPanelRefresh();
    // A live recording into layers ends with its playback (on the main thread, where it runs).
    const auto endLiveInput = [] {
        if (InputLayerRecordingActive(false, false)) DLStopInputLayers(0, 1, 0);
    };
    if (IsMainTask()) {
        endLiveInput();
    } else {
        PostToMainQueue(endLiveInput);
    }
}

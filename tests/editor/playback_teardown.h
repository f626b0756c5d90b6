// Stops whatever playback a test started (a preview after a paste, a press or a transfer pass) and waits,
// with a generous deadline, for the player to be gone: a player still running into the next test makes
// Escape stop it instead of clearing the selection, and its task reads notes the next fixture replaces.
// For the editor fixtures' TearDown.
#pragma once

#include "audio_io/playback/transport.h"
#include "audio_io/playback/transport_state.h"
#include "audio_io/playback/wave_playback.h"
#include "platform/mutex.h"
#include "support/wait_until.h"

// True once no player is left (false if it still runs after the deadline).
inline bool StopPlaybackAndWait() {
    if (DLIsPlayingOrRecording(0, nullptr, nullptr, nullptr)) DLStopPlayback(false, false);
    return WaitUntil(10.0, [] {
        MutexGuard restart(&PlaybackRestartMutex);
        return CurrentPlayback == nullptr;
    });
}

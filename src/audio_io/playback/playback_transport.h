// The transport's end-of-playback side: the pending restart time and the play-mode flags that survive
// a stop, disposing of the current player and the clean-up that runs when a playback ends (on the
// output queue's task when the queue stops by itself). Relies on wave_playback.h (CurrentPlayback,
// PlaybackStateMutex) and transport_state.h (PlaybackRestartMutex). Main thread and the queue's task.
#pragma once

#include <atomic>

// Seconds at which the next start begins instead of its own start; -1.0 when none.
extern std::atomic<float> PlaybackRestartTime;
// DLPlaybackFinished keeps PlaybackRestartTime once.
extern std::atomic<bool> PlaybackKeepRestartTime;
// The running playback was started without range derivation.
extern std::atomic<bool> PlaybackWholeTrack;
// The last start exported its section instead of playing.
extern std::atomic<bool> PlaybackExportSection;

// Pauses the video, disposes the current player's queue and deletes the player: under
// PlaybackRestartMutex, claims the player's disposal, lets go of the lock for the disposal, waits once
// for PlaybackStateMutex (a callback in progress finishes), takes the restart lock again and deletes the
// player. Only the claimer disposes and deletes: when another thread holds the claim, the queue's
// listener returns at once (the transport's disposal waits for the task), while the thread that made
// the player waits until the claimer has deleted it, so a new player never starts during the old
// queue's shut-down nor reuses the old one's address under a clean-up still in progress. Main thread or
// the queue's listener.
void DLDisposePlayback();

// The end-of-playback clean-up: the video pauses and, after a playback of the current track, the view is
// asked (on the main queue) to bring the pointer back into view when the selection is a pointer (not
// for a preview); PlaybackRestartTime goes back to -1.0 unless PlaybackKeepRestartTime was set (the
// flag is cleared), then DLDisposePlayback, the preview's note copy (PlayingNoteSet) freed, the
// deferred note frees and a panel refresh; a live recording into layers then ends (its capture
// stopped), on the main thread.
void DLPlaybackFinished();

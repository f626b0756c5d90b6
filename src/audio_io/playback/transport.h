// The playback transport: what plays (the current track, a note set, a preview) and from where to
// where, start, stop, graceful stop, deferred start and the queries every other part reads. It owns
// the one CWavePlayback in CurrentPlayback (under PlaybackRestartMutex) and the transport globals below.
// Main thread; the queries never wait for the output queue's task.
#pragma once

#include <cstdint>

#include "render/playback_state.h"  // PlaybackTrack, which the mixer reads too

struct NoteSet;

// Positions in hundredths of a second: no end, and none at all.
constexpr int32_t kPlaybackNoEnd = 0x40000000;
constexpr int32_t kNoPlayPosition = 0x7fffffff;
// End of the running playback; kPlaybackNoEnd when it has none.
extern int32_t PlaybackEndPosition;
// The start when playback starts, the clamped stop position when it stops (kNoPlayPosition at first).
extern int32_t PlayPosition;
// PlayPosition at the last start; kNoPlayPosition after a disposal.
extern int32_t PlayStartPosition;
// The second pending slot: a time (-1.0 none) and a position (-1 none).
extern float PlaybackResumeTime;
extern int32_t PlaybackResumePosition;
// GetTime100ths at the last start.
extern uint32_t PlaybackStartTick;
// A deferred start waits (and the video starts with it); a graceful stop was asked since the start.
extern bool PlaybackStartPending;
extern bool PlaybackPendingVideo;
extern bool PlaybackGracefulStop;

// Starts playback. Times in seconds, -1 = derive; track -1 = the current one. Without a preview a
// running preview stops first; a start while something plays only stops it. renderFileOnly sets the
// globals and makes the render file's header plain without playing; exportSection writes the range of
// the current track's audio to "DL.wav" in the shared folder instead of playing. With a video source
// the output queue is held and the video window starts it. See the transport's notes in the source.
void DLStartPlayback(bool preview, const NoteSet* source, bool renderFileOnly, bool rangeMode, bool forceAudible,
                     bool exportSection, bool deferStart, bool closeMenus, int32_t track, float start, float end,
                     float leadIn);

// The play command: nothing while idle with a track armed for live input, or without a current track;
// stops a running ranged playback (25 ms ahead unless looping, pointer moved), else starts one on the
// selection (when it has a time range) or the source, with start and end derived in the audio mode from
// the loop range, the time selection or pointer, or the track.
void DLTogglePlayback(bool preview, const NoteSet* source, float start, float end);
// Stops a non-preview playback, moves the pointer to the loop range's start (else the track's start,
// at least 0), shows that frame of the video and restarts the playback that ran.
void DLPlaybackToStart();
// Like DLPlaybackToStart, to the first bar line of the current track later than 10 ms past the play
// position (a non-preview playback runs: it is stopped and waited for) or the selection's end (at
// least 0); the pointer stays there when no bar line lies later.
void DLPlaybackToNextBar();
// Called when the view state word changes while something plays: a ranged playback before its end
// stops, keeping its position in PlaybackResumePosition and its pending time (PlaybackRestartTime with
// bit 1 of the word, else PlaybackResumeTime) for the next start; previews and whole-track playbacks go on.
void DLPausePlaybackForViewChange();
// Lets the running playback go on to the track's end (under PlaybackRestartMutex).
void DLExtendPlaybackToEnd();
// 2 after an export of a section, 1 for a whole-track playback, else 0.
int32_t DLPlaybackModeCode();

// Stops playback: clears the pending restart, clamps PlayPosition to the end, moves the pointer there
// (movePointer, the current track, no time selection); graceful and not looping runs 25 ms further;
// else stops the player (its queue's report runs DLPlaybackFinished), or finishes at once without one.
void DLStopPlayback(bool movePointer, bool graceful);
// Moves the player's end 25 ms past its current time (it then ends by itself); freezes the play cursor.
void DLStopPlaybackSoon();
// After an edit: a track playback or one of a time range keeps running; a preview of notes stops
// (gracefully unless looping, else disposed at once).
void DLStopPlaybackAfterEdit(bool graceful);

// Whether a playback runs. Bit 0 of flags: a pending restart counts. isCurrentOut: it plays the current
// track (or a set of it); sourceOut: its source set. Outputs may be null.
bool DLIsPlaying(uint32_t flags, bool* isCurrentOut, const NoteSet** sourceOut);
// Whether a capture records (the capturing flag). Bit 0 of flags: a pending resume counts too.
bool DLIsCapturing(uint32_t flags);
bool DLIsPlayingOrRecording(uint32_t flags, bool* isCurrentOut, bool* isPreviewOut, const NoteSet** sourceOut);
bool DLIsPreviewing();
bool DLIsPlayingMain();
bool DLIsWholeTrackPlayback(uint32_t flags);

// The track being played; -1 unless PlaybackActive. Never waits longer than the restart lock is held.
int32_t DLPlayingTrackIndex();

// Redraws the transport controls after the play range or the loop range changed: asks for a panel
// refresh and for the main view, which draws the transport buttons and the loop range, to be drawn again.
void DLRefreshTransport();

// Called where a recording stops; nothing to do on the playback side.
void DLRecordingStopHook();

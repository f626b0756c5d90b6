// The transport commands of the in-window toolbar, the menu bar and the idle work's deferred command:
// to start, stop, play or stop, loop, next bar line, record, change tempo and time signature, by their
// ids 255 to 262. Relies on the transport (transport.h, playback_position.h) and the editor's live
// input state. Main thread.
#pragma once

#include <cstdint>

// Ids of the transport commands.
constexpr int32_t kTransportToStart = 255;
constexpr int32_t kTransportStop = 256;
constexpr int32_t kTransportPlayStop = 257;
constexpr int32_t kTransportLoop = 258;
constexpr int32_t kTransportNextBar = 259;
constexpr int32_t kTransportRecord = 260;
constexpr int32_t kTransportChangeTempo = 261;
constexpr int32_t kTransportTimeSignature = 262;

// Runs the transport command `id`: 255 DLPlaybackToStart; 256 stops what plays (gracefully unless
// looping); 257 DLTogglePlayback from the pointer or the loop's start; 258 stops what plays, then flips
// the loop switch; 259 DLPlaybackToNextBar; 260 record; 261 change tempo; 262 the time-signature sheet.
// Returns 1 when id is one of them, 0 otherwise (nothing done).
// Interim: live input into layers, its recording, the tempo script and the time-signature sheet are
// not built yet, so 260 to 262 do nothing and 256 only stops playback.
int32_t TransportCommand(int32_t id);

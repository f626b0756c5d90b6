// The start time of the running playback (its start and lead-in), as the document model, the analysis,
// the mixer and the editing view read it. Written by the transport (audio_io/playback/transport.h) on
// the main thread before a playback starts; read on analysis and playback threads too (single floats).
#pragma once

// Start minus lead-in, and the lead-in, of the running playback in seconds (0, 0 when started from the
// track start). Written by DLStartPlayback.
extern float PlaybackStartTime;
extern float PlaybackLeadIn;

// The offset DLPlaybackStartTime takes off when asked and a lead-in is set: the preview's lead-in.
constexpr float kPlaybackLeadInOffset = 0.025f;

// PlaybackStartTime + PlaybackLeadIn, less kPlaybackLeadInOffset when withOffset and a lead-in is set.
double DLPlaybackStartTime(bool withOffset);

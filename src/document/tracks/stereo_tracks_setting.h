// Whether tracks keep their source's channels: with the setting on a track's audio, and its temporary
// wave, has the source's channel count; off, one channel. Main-thread state, read by the media layer
// when it writes a track's audio out.
#pragma once

// Off when the process starts. It is a process-wide flag only: no settings key or status-file field
// keeps it from one run to the next.
extern bool StereoTracksSetting;

// The level and pan at which a note body is mixed: its layer's and its track's master levels, their
// three frequency bands weighed at a partial's frequency, and the layer and track pans. The mixer reads
// them at mix time, so a level change is heard from the next block without re-rendering. Relies on
// document/tracks/layer_operations.h (layer lookup), document/tracks/layer_levels.h (level to gain) and the
// track's mix values (document/tracks/track_table.h). Reads only; the playback thread, export chunk tasks and
// the main thread.
#pragma once

#include <cstdint>

struct DLLayer;
struct DLNoteData;
struct DLTrack;

// The track's mix values in DLTrack::mixValues: master level, bass, middle and treble band levels
// (1/128 dB each), then the pan (-32767 .. 32767).
constexpr uint32_t kTrackMixMaster = 0;
constexpr uint32_t kTrackMixFirstBand = 1;
constexpr uint32_t kTrackMixPan = 4;

// The pan of a layer: the signed value kept in the 16-bit field after its band levels.
int16_t LayerPanValue(const DLLayer* layer);

// Weight (0 .. 1) of band 0 (bass), 1 (middle) or 2 (treble) at freq Hz: each band is a trapezoid
// rising from its start to its full range and falling to its end (bass 0-0-20-70 Hz, middle
// 700-2000-3000-6000 Hz, treble 4000-11000-100000-200000 Hz); 0 outside (start, end) and for other bands.
float MixBandWeight(uint32_t band, float freq);

// The linear gain of the body on the track (-1 = current): track master + layer master level, plus, when
// freq (Hz) is not 0, the weighted mean of (layer + track) band levels over the bands that weigh at
// freq, rounded half away from zero; then LayerLevelToGain (1.0 at 0, 0.0 at -3840 and below).
// 0.0 for a null body; 1.0 when the body's layer is not on the track.
float DLNoteMixGain(const DLNoteData* body, int32_t track, float freq);

// The pan the body's layer and its track add to every partial: track pan + layer pan held to
// -32767 .. 32767. 0 for a null body or when its layer is not on the track.
int32_t DLNotePanOffset(const DLNoteData* body, int32_t track);

// Tempo and metre of a track: the tempo read from its bar lines and time signature, the tempo written in
// a Fep name, the time signature setter with the defaults that new tracks take, the choice of the "best"
// track and moving a track record within the track table. Relies on document/tracks/track_table.h.
// Main thread.
#pragma once

#include <cstdint>

struct DLTrack;

// The tempo (beats per minute) used where a track has no bars; 120 at start. The scripting API and the
// Sound Palette change it.
extern float DefaultTempo;
// The time signature new tracks get; 4/4 at start. DLSetTimeSignature sets it when no track is current.
extern uint8_t DefaultTimeSigTop;
extern uint8_t DefaultTimeSigBottom;

// Beats in one bar of a metre with the given numerator: the compound metres 6, 9 and 12 count dotted
// beats, numerator / 3; every other numerator counts itself. TimeSig::BeatsPerBar (notation/time_signature.h)
// answers with this rule.
uint32_t BeatsPerBar(uint32_t numerator);

// The track's tempo in beats per minute: beats per bar x 60 / the mean length of the first bars (at most
// 8), leaving bar 0 out when the track has two bars or more, since the first bar is often a pick-up.
// track: -1 = current. DefaultTempo for an invalid track or a track without bars.
float DLTrackTempo(int32_t track);
// Beats per bar x 60 / the length of bar min(bar, count - 1). DefaultTempo without bars or track.
float DLTrackTempoAtBar(int32_t track, uint32_t bar);
// Quarter notes per minute at a bar: numerator x 60 / the bar's length x 4 / denominator.
// DefaultTempo without bars or track.
float DLTrackQuarterTempoAtBar(int32_t track, uint32_t bar);

// The tempo written in a name just before " BPM" ("Song 95 BPM.wav" gives 95): the digits among the
// three characters before the first " BPM", at least two of them and contiguous up to it.
// DefaultTempo when the name is null or carries no such number.
float TempoFromName(const char16_t* name);

// The time signature a track works in: its own, or the default (DefaultTimeSigTop/Bottom) while its own
// is not set (a numerator or denominator of 0, as a fepped track has until its metre is chosen).
// track: null gives the default.
void TrackTimeSignatureOrDefault(const DLTrack* track, uint16_t* numerator, uint16_t* denominator);

// Sets the current track's time signature; with no current track sets DefaultTimeSigTop/Bottom (which
// keep the low 8 bits).
void DLSetTimeSignature(uint16_t numerator, uint16_t denominator);

// The track with the most bars; between equal bar counts the one with more frames; the earlier one on a
// full tie. 0 when fewer than two tracks exist.
int32_t DLBestTrackIndex();

// Moves the track record at from to position to, shifting the records between one place toward from
// with their marks and temporary files, and keeping DLCurrentTrack on the same record. Nothing when the
// two are equal or either is not a valid track. Expects the edit lock held when notes may be in use.
void DLMoveTrack(int32_t from, int32_t to);

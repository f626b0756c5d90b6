// The effect-list and envelope records of project files, undo files and "Instruments.dat": a u8 count
// of effect entries, each with its key, its value slots (an f32 constant and an optional envelope of
// time and value points each), for the track's list its layer-id companion and time span, and its band
// in the editing view; and the readers' conversions of older layouts (versions 40 to 121).
// Relies on render/effects/ for the entry, envelope and list storage and on document/effect_type_constants.h
// for the value count of each effect type. The file belongs to the calling thread; the lists are the
// caller's, changed under the edit lock when they belong to a track.
#pragma once

#include <cstdint>
#include <cstdio>

#include "document/effects/effect_entry.h"

// Kinds of effect list: the track's list stores layer-id companions and entry times; the others are
// stored alike and read back without times.
constexpr int32_t kEffectListOfNoteBody = 0;
constexpr int32_t kEffectListOfTrack = 1;
constexpr int32_t kEffectListOfLayer = 2;
constexpr int32_t kEffectListOfGroup = 3;

// The count a failed ReadEffectList leaves behind.
constexpr uint16_t kEffectListReadFailed = 65535;

// The most points an envelope record holds; an envelope of this many points or more is saved without
// points, and a stored count above it is refused.
constexpr uint32_t kEnvelopePointLimit = 1440000;

// The band (in pitch units) that entries of files without a stored band take: the editing view's
// default band for new entries.
constexpr float kDefaultEffectBandTop = 17.72f;
constexpr float kDefaultEffectBandBottom = 24.92f;

// The effect type of a file before version 102 in today's numbering: 0 -> 0, 1 -> 1, 2 -> 2, 3 -> 5,
// 4 -> 6, 5 -> 7, 6 -> 8, 7 -> 9, 8 -> 10, 9 -> 11, 10 -> 12, 11 -> 13, 12 -> 14, 50..56 -> 48..54,
// 57 -> 16, 250 -> 3, 251 -> 4; every other number -> 65535.
uint32_t MapOldEffectType(uint32_t type);

// trunc(x * 512 + 0.5): a stored value in the entry's 1/512 units; held to the int32 range, NaN gives 0.
int32_t To512ths(float x);

// u / 512: the value stored for a quantity kept in 1/512 units.
float From512ths(uint16_t u);

// Writes an envelope: u32 point count, the points (f32 time, f32 value), f32 scale, u16 count of the
// note-id list (0 when not in use) and its u16 ids. A null envelope, and one of 0 or kEnvelopePointLimit
// points or more, is written as the count 0 alone. Returns 1, or 0 when a field could not be written.
int WriteEffectEnvelope(FILE* file, const EffectEnvelope* envelope);

// Reads an envelope written by WriteEffectEnvelope (version >= 112; older files carry no scale and no
// list) into *slot, which holds no envelope yet. A stored count of 0 leaves *slot null. Returns 1, or 0
// when the count exceeds kEnvelopePointLimit, a count of points or ids is more than the rest of the
// file can hold, or storage cannot be had (a made envelope stays in *slot for the caller to free).
int ReadEffectEnvelope(FILE* file, EffectEnvelope** slot, int32_t version);

// Writes *count entries of a list of the given kind in the newest layout. companions: the track list's
// layer-id lists (kind kEffectListOfTrack), else null. Lists hold at most kEffectListLimit (255)
// entries, which the record's count byte holds; a longer count (never made by the list operations) is
// written as an empty list. Returns 1, or 0 when a field could not be written.
int WriteEffectList(FILE* file, const EffectEntry* entries, const LayerIdList* companions,
                    const uint16_t* count, int32_t kind);

// Stored band edges are held to their 16-bit field (0 to just under 128, NaN as 0) before conversion.
// Reads a list written by WriteEffectList, or by an older version, into an empty list (count 0, as a
// zeroed record has): *entries and *companions (kind kEffectListOfTrack only; it must be given for that
// kind) grow as EffectListReserve makes them, *count and *capacity follow. Returns *entries (null for an
// empty list). Fails when an entry needs more than 3 value slots, storage cannot be had, an envelope is
// refused, a track list has no companion storage, a companion flag other than 0 and 1 is stored or a
// companion's layer count is more than the rest of the file can hold:
// everything read is then released, *entries and *companions are null, *capacity is 0, *count is
// kEffectListReadFailed and the result is null.
EffectEntry* ReadEffectList(FILE* file, EffectEntry** entries, LayerIdList** companions, uint16_t* count,
                            uint16_t* capacity, int32_t kind, int32_t version);


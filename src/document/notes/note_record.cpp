// Note records and the shared numeric operations (see note_record.h).
#include "document/notes/note_record.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "document/notes/note_value.h"
#include "document/notes/note_access.h"
#include "document/tracks/track_table.h"

// Holds the basic operations on note records: setting one up, deriving its stored pitch and volume
// from the body, and reading those values back by track and index. The read functions return the
// stored summary, so they show a changed body only after NoteRefreshPartSummary has run. The rest
// is shared arithmetic for phases, amplitudes and pan. AnalysisChannelSlots controls the pan
// functions, which report the centre while it is below 3.
uint32_t AnalysisChannelSlots = 1;

namespace {

// One wrapped phase as its 16-bit packed value; out-of-range or NaN input (only possible from
// garbage phases) is held inside 0..65535 so the conversion stays defined.
uint32_t PackedPhase(double phase) {
    // Phases are stored in steps of 1/10000 radian, so 1.0 becomes 10000 and a full turn becomes
    // 62832, which fits in 16 bits.
    double scaled = WrapPhase(phase) * 10000.0 + 0.5001;
    // The negated comparison also catches NaN, for which a plain scaled < 0.0 would be false.
    if (!(scaled >= 0.0)) scaled = 0.0;
    if (scaled > 65535.0) scaled = 65535.0;
    return static_cast<uint32_t>(scaled);
}

// A pitch held inside 0..255 after + 0.5 and truncation, as the 8-bit pitch range reports it.
uint8_t RoundedPitchByte(float pitch) {
    const float rounded = std::trunc(pitch + 0.5f);
    if (!(rounded > 0.0f)) return 0;
    if (rounded > 255.0f) return 255;
    return static_cast<uint8_t>(rounded);
}

// Note noteIndex of list 0 of the track (-1 = current), or null.
const DLNote* NoteOfTrack(int32_t track, uint32_t noteIndex) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || noteIndex >= record->noteLists[0].count) return nullptr;
    return &record->noteLists[0].notes[noteIndex];
}

}  // namespace

// Pointers are overwritten without being released, so anything the note owns must be let go first.
// A partCount other than 1 leaves the note's count and part untouched, and the caller has to set
// them.
void DLNoteInit(DLNote* note, int32_t partCount) {
    if (note == nullptr) return;
    note->notationLink = kNotationLinkNone;
    std::memset(note->levels, 0, sizeof(note->levels));
    note->flags = 0;
    note->staff = 0;
    note->voice = 0;
    note->barIndex = 0;
    note->NotationTick = kNoNotationTick;
    note->groupId = 0;
    note->groupNode = nullptr;
    note->scriptAttributes = nullptr;
    note->notationA = nullptr;
    note->notationCountA = 0;
    note->notationB = nullptr;
    note->notationCountB = 0;
    if (partCount == 1) {
        note->partCount = 1;
        note->part = DLNotePart{};
    }
}

void NoteRefreshPartSummary(DLNote* note, uint32_t partIndex, int32_t track) {
    if (note == nullptr || partIndex >= note->partCount || partIndex > 0) return;
    if (DLResolveTrack(track) < 0) return;
    const float frequency = NoteFormantAtFrame(note, -1, -1, false, track);
    note->part.frequency = frequency;
    // Converts hertz to a fractional MIDI number: 440 Hz gives log2(32) = 5 octaves, and 12 * 5 +
    // 9 = 69.
    note->part.pitch =
        static_cast<float>(12.0 * std::log10(32.0 * static_cast<double>(frequency) / 440.0) / std::log10(2.0) + 9.0);
    const float volume = NoteVolumeAtFrame(note, -1, -1, nullptr);
    // The test keeps negative and NaN values away from the unsigned conversion, where they would
    // be undefined.
    note->part.volume = volume > 0.0f ? static_cast<uint32_t>(volume) : 0;
}

// A missing note also yields 0, so a caller cannot tell it from a note at pitch 0.
int32_t NoteRoundedPitch(int32_t track, uint32_t noteIndex) {
    const DLNote* note = NoteOfTrack(track, noteIndex);
    if (note == nullptr || note->partCount == 0) return 0;
    return static_cast<int32_t>(std::trunc(note->part.pitch + 0.5f));
}

int32_t NoteRoundedPitchCurrent(uint32_t noteIndex) { return NoteRoundedPitch(-1, noteIndex); }

uint32_t NoteStoredVolume(int32_t track, uint32_t noteIndex) {
    const DLNote* note = NoteOfTrack(track, noteIndex);
    if (note == nullptr || note->partCount == 0) return 0;
    return note->part.volume;
}

uint32_t NoteStoredVolumeCurrent(uint32_t noteIndex) { return NoteStoredVolume(-1, noteIndex); }

void NotePitchRange(const DLNote* note, uint8_t* lowest, uint8_t* highest) {
    // A note without parts reports the inverted range 255..0, which changes nothing when merged
    // into a running minimum and maximum.
    uint8_t low = 255;
    uint8_t high = 0;
    if (note != nullptr && note->partCount > 0) {
        low = RoundedPitchByte(note->part.pitch);
        high = low;
    }
    if (lowest != nullptr) *lowest = low;
    if (highest != nullptr) *highest = high;
}

void NotePartLocate(int32_t track, const DLNotePart* part, int32_t* noteIndex, int32_t* partIndex) {
    int32_t foundNote = -1;
    int32_t foundPart = -1;
    const DLTrack* record = DLTrackRecord(track);
    if (record != nullptr && part != nullptr) {
        const DLNoteList& list = record->noteLists[0];
        for (uint32_t i = 0; i < list.count; ++i) {
            // Parts are matched by address, so a copy of a part is not found even if its contents
            // are equal.
            if (list.notes[i].partCount > 0 && &list.notes[i].part == part) {
                foundNote = static_cast<int32_t>(i);
                foundPart = 0;
                break;
            }
        }
    }
    if (noteIndex != nullptr) *noteIndex = foundNote;
    if (partIndex != nullptr) *partIndex = foundPart;
}

// The result lies in 0 to 2 pi with both ends possible: -1.0 becomes about 5.283 and 7.0 about
// 0.717, while exactly 2 pi is returned unchanged.
double WrapPhase(double angle) {
    if (angle > kTwoPi) return angle - std::trunc(angle / kTwoPi) * kTwoPi;
    if (angle < 0.0) return angle + (std::trunc(angle / -kTwoPi) + 1.0) * kTwoPi;
    return angle;
}

// Blends the angles as unit vectors, with w as the share of a. Phases just above 0 and just below
// 2 pi thus meet near 0, where a numeric average would land near pi.
float DLBlendPhase(float a, float b, float w) {
    const float y = w * std::sin(a) + (1.0f - w) * std::sin(b);
    const float x = w * std::cos(a) + (1.0f - w) * std::cos(b);
    return static_cast<float>(WrapPhase(std::atan2(y, x)));
}

// The first phase takes the low 16 bits and the second the high 16; DLUnpackPhasePair relies on
// this layout.
void DLPackPhasePair(uint32_t* out, double a, double b) {
    if (out == nullptr) return;
    *out = (PackedPhase(a) & 0xFFFFu) | ((PackedPhase(b) & 0xFFFFu) << 16);
}

void DLUnpackPhasePair(uint32_t packed, double* a, double* b) {
    if (a != nullptr) *a = static_cast<double>(packed & 0xFFFFu) / 10000.0;
    if (b != nullptr) *b = static_cast<double>(packed >> 16) / 10000.0;
}

// Full scale maps to itself and lower values shrink: 16383.5 becomes about 10362. Zero, negative
// and NaN input gives 0.
float DLExpandAmplitude(float a) {
    if (!(a > 0.0f)) return 0.0f;
    // This exact exponent, not log2(10) / 2: stored data was compressed against it.
    return static_cast<float>(32767.0 * std::pow(static_cast<double>(a) / 32767.0, 1.6609640475208238));
}

// The thresholds themselves still count as centre, so a pan of 18432 returns 0 and 18433 returns
// 2.
int32_t DLPanSide(int32_t pan) {
    if (AnalysisChannelSlots < 3) return 0;
    if (pan < -18432) return 1;
    if (pan > 18432) return 2;
    return 0;
}

int32_t DLPanFromChannelLevels(const float levels[3]) {
    if (levels == nullptr || AnalysisChannelSlots < 3) return 0;
    const float left = levels[1];
    const float right = levels[2];
    if (!(left > 0.0f) && !(right > 0.0f)) return 0;
    const double sum = static_cast<double>(left) + static_cast<double>(right);
    if (sum == 0.0) return 0;
    // Levels of 1 left and 3 right give 0.75 * 65534 - 32767 = 16383.5, which the rounding below
    // turns into 16384.
    double pan = static_cast<double>(right) / sum * 65534.0 - 32767.0;
    pan += pan < 0.0 ? -0.5001 : 0.5001;
    // The rounding offset pushes a fully one-sided pan past the limit, to 32767.5001, so it is
    // clamped again before the cast.
    if (pan > 32767.0) pan = 32767.0;
    if (pan < -32767.0) pan = -32767.0;
    return static_cast<int32_t>(pan);
}

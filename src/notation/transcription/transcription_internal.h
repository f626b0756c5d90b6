// Helpers the files of the transcription engine share: the notes of the current track by index, their
// rounded pitches, the half analysis frame and the time signature the engine measures with. Not for
// use outside src/notation/transcription/. Reads the track table; the engine's caller holds the
// document's edit protection.
#pragma once

#include <cstdint>

#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "notation/time_signature.h"

namespace transcription {

// Note i of list 0 of the current track, or null when there is no current track or no such note.
inline DLNote* CurrentNote(uint32_t index) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || index >= record->noteLists[0].count) return nullptr;
    return &record->noteLists[0].notes[index];
}

// A note's pitch + 0.5, truncated.
inline int32_t RoundedPitch(const DLNote& note) { return static_cast<int32_t>(note.part.pitch + 0.5f); }

// The rounded pitch of note i of the current track; 0 for a missing note.
inline int32_t RoundedPitchOf(uint32_t index) {
    const DLNote* note = CurrentNote(index);
    return note != nullptr ? RoundedPitch(*note) : 0;
}

// Half the current track's time step per analysis frame (seconds); 0 without a current track.
inline double HalfFrame() {
    const DLTrack* record = DLTrackRecord(-1);
    return record != nullptr ? record->timeStep / 2.0 : 0.0;
}

// The time signature of the current track, or of track 0 when there is none (0/0 without tracks).
inline TimeSig EngineTimeSig() {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) record = DLTrackRecord(0);
    if (record == nullptr) return TimeSig();
    return TimeSig(record->timeSigNumerator, record->timeSigDenominator);
}

// A bar's length over its beats (seconds); 0 when the signature has no beats.
inline double BeatLength(double barLength, const TimeSig& timeSig) {
    const uint32_t beats = timeSig.BeatsPerBar();
    return beats != 0 ? barLength / beats : 0.0;
}

}  // namespace transcription

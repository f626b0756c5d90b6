// Moving the notes of the current track onto a scale: for each visible pitched note the two scale tones
// around its pitch class relative to the detected key, and the choice between them that clashes least
// with the notes sounding at the same time. Relies on document/tracks/track_table.h, the note visibility
// tests, and the key detector, edit brackets, transposition and progress of higher subsystems through
// the hooks declared here and in document/selection/range_edit_hooks.h. Main thread; the edit runs inside one
// edit bracket (an undo step, the edit lock).
#pragma once

#include <cstdint>

// The two signed semitone offsets from relative pitch class pitchClass (0..11) to the neighbouring
// tones of scale type 0, 1, 2, 3, 5, 8, 16 or 19, the nearer in *nearest (up on a tie). Both 0 when
// the pitch class is a tone of the scale, when types 1 and 2 leave it alone (not in the key's own
// scale: major 0 2 4 5 7 9 11, minor 0 2 3 5 7 8 9 10 11) or for an unknown type.
void ScaleNearestTones(uint32_t type, uint32_t major, uint32_t pitchClass, int32_t* nearest, int32_t* other);

// The tonic pitch class of the current track between max(0, start) and min(end, that + 120 s), from
// the key detector; *major is 1 for a major key. C major (0, 1) without a detector or current track.
int32_t EstimateKeyInRange(uint32_t* major, float start, float end);

// Moves every visible, pitched note of the current track to scale type (above): each note takes the
// nearer scale tone unless that clashes (1, 2 or 6 semitones) over most of its length with the notes
// sounding with it (256 notes back at most) and the other tone clashes less; type 5 adds -0.5 to
// relative pitch classes 1 and 11 and +0.5 to 10. Notes keep their flags. Nothing when the edit bracket
// refuses.
void ChangeScaleOfNotes(uint32_t type);

// The services of the scale change that higher subsystems give; a call without its service stops the
// program.
struct ScaleChangeHooks {
    // The key detector over [start, end] seconds of the track: returns the key signature, writes the
    // tonic and the major flag and the two candidate masks.
    int32_t (*detectKey)(uint16_t* masks, int32_t track, uint8_t* tonic, uint8_t* major, float start, float end);
    // Opens an edit of every note of the current track with the progress text of the message key;
    // false when refused.
    bool (*beginTrackEdit)(const char* progressKey);
    // Closes that edit.
    void (*endTrackEdit)();
};
// Installs the services and returns the ones they replace. Start-up, main thread.
ScaleChangeHooks SetScaleChangeHooks(ScaleChangeHooks hooks);

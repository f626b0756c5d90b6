// The content fingerprint of a track: its values for empty and bodiless tracks, what changes it and
// what does not, and the conversions between fingerprints and sound keys.
#include <gtest/gtest.h>

#include <cstdlib>

#include "render/effects/effect_list_append.h"
#include "document/tracks/track_content_hash.h"
#include "storage/project_file_fixture.h"

// Builds tracks through the project fixture, takes a hash with DLTrackContentHash, edits one thing
// in the notes and compares a second hash with the first. Edits are undone, or a new baseline is
// taken, before the next kind of change, so a difference can only come from the edit under test.
// The last test needs no track and works on fixed numbers.
class TrackContentFingerprint : public ProjectFileFixture {};

TEST_F(TrackContentFingerprint, EmptyAndBodilessTracksGiveTheInitialState) {
    EXPECT_EQ(DLTrackContentHash(-1), 0u) << "a negative index must give no fingerprint";
    EXPECT_EQ(DLTrackContentHash(700), 0u) << "an empty slot must give no fingerprint";
    const int32_t empty = AddEmptyTrack();
    // The expected value is 48 one bits, the state before any content is hashed; zero is kept
    // apart from it and means there is no track at that index.
    EXPECT_EQ(DLTrackContentHash(empty), 0xFFFFFFFFFFFFULL) << "a track without notes";

    const int32_t bodiless = AddTrackWithNotes(3, 0);
    DLNoteList& list = DLTracks[bodiless].noteLists[0];
    // The first note keeps its body but spans no frames, and the others lose their bodies, so one
    // hash covers both kinds.
    list.notes[0].part.body->endFrame = list.notes[0].part.body->firstFrame;  // no frames
    for (uint32_t i = 1; i < list.count; ++i) {
        DLNoteDataDestroy(list.notes[i].part.body);
        delete list.notes[i].part.body;
        list.notes[i].part.body = nullptr;
    }
    EXPECT_EQ(DLTrackContentHash(bodiless), 0xFFFFFFFFFFFFULL) << "notes without frames changed the fingerprint";
}

TEST_F(TrackContentFingerprint, ContentChangesItAndAMoveInTimeDoesNot) {
    const int32_t track = AddTrackWithNotes(3, 2);
    DLNote& note = DLTracks[track].noteLists[0].notes[1];
    DLNoteData* body = note.part.body;
    // Times that a move of one second keeps exact, so the duration stays the same float.
    note.start = note.placementStart = 0.5f;
    // The duration is exactly 0.25 both here (0.75 - 0.5) and after the move (1.75 - 1.5).
    note.end = note.placementEnd = 0.75f;
    const uint64_t before = DLTrackContentHash(track);
    EXPECT_EQ(before >> 48, 0u) << "the fingerprint has more than 48 bits";
    EXPECT_NE(before, 0xFFFFFFFFFFFFULL);

    note.placementStart += 1.0f;
    note.placementEnd += 1.0f;
    note.start += 1.0f;
    note.end += 1.0f;
    EXPECT_EQ(DLTrackContentHash(track), before) << "moving a note in time changed the fingerprint";

    // Flipping the lowest bit is the smallest possible change, and the same XOR further down
    // restores the value exactly.
    body->harmonics[0]->amplitude[3] ^= 1;
    const uint64_t amplitudeChanged = DLTrackContentHash(track);
    EXPECT_NE(amplitudeChanged, before) << "one amplitude value did not change the fingerprint";
    body->harmonics[0]->amplitude[3] ^= 1;

    note.placementEnd += 0.25f;
    EXPECT_NE(DLTrackContentHash(track), before) << "a note's duration did not change the fingerprint";
    note.placementEnd -= 0.25f;
    // This stops the test if an undo was not exact, because the effect check below still compares
    // with this baseline.
    ASSERT_EQ(DLTrackContentHash(track), before);

    float values[2] = {6.0f, EffectValueUnset};
    ASSERT_GE(EffectListAppend(6, &body->effects, nullptr, &body->effectCount, &body->effectCapacity, values, false,
                               -1.0f, -1.0f, -1.0f), 0);
    const uint64_t withEffect = DLTrackContentHash(track);
    EXPECT_NE(withEffect, before) << "an effect entry did not change the fingerprint";
    // The entry count stays the same here, so the comparison is with the hash that already
    // includes the effect.
    body->effects[0].currentSlots[0].value = 7.0f;
    EXPECT_NE(DLTrackContentHash(track), withEffect) << "an effect value did not change the fingerprint";
}

TEST_F(TrackContentFingerprint, MissingFormantRowCountsAsZeros) {
    const int32_t track = AddTrackWithNotes(1, 0);
    DLNoteData* body = DLTracks[track].noteLists[0].notes[0].part.body;
    const int32_t frames = NoteDataPitchFrameCount(body);
    for (int32_t t = 0; t < frames; ++t) body->formant[t] = 0.0f;
    const uint64_t zeros = DLTrackContentHash(track);
    std::free(body->formant);
    // The pointer must be null after the free, or the hash would read released memory.
    body->formant = nullptr;
    EXPECT_EQ(DLTrackContentHash(track), zeros) << "making a row on first use would change the fingerprint";
}

TEST_F(TrackContentFingerprint, SoundKeysAndFingerprintsConvertBothWays) {
    // The low 32 bits (56789ABC) move to the top, the high 16 (1234) follow, and the last 16 bits
    // hold the marker 00E0.
    EXPECT_EQ(SoundKeyFromFingerprint(0x123456789ABCULL), 0x56789ABC123400E0ULL);
    EXPECT_EQ(SoundFingerprintFromKey(0x56789ABC123400E0ULL), 0x123456789ABCULL);
    EXPECT_EQ(SoundFingerprintFromKey(0x56789ABC123400F0ULL), 0u) << "a combo key gave a fingerprint";
    uint64_t state = 0;
    const uint8_t zero = 0;
    // A zero state fed a zero byte must move on, or leading zero bytes would leave no trace in the
    // hash.
    DLHash64Update(&state, &zero, 1);
    EXPECT_NE(state, 0u) << "the table's entry 0 is zero";
}

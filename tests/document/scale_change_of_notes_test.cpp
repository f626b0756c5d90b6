// Moving notes onto a scale: the two neighbouring tones of each pitch class, which notes each scale
// type moves in major and minor keys, the choice of the other neighbour when the nearer one clashes
// with a note sounding over most of the note, the 256-note look-back, and notes keeping their flags.
// The key detector is a fixture that answers a fixed key.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/selection/edit_lock.h"
#include "document/notes/note_record.h"
#include "document/timing/scale_change.h"
#include "support/scoped_hook.h"
#include "track_fixture.h"

namespace {

uint8_t scaleTonic = 0;
uint8_t scaleMajor = 1;

int32_t ScaleFixedKey(uint16_t* masks, int32_t, uint8_t* tonic, uint8_t* major, float, float) {
    masks[0] = masks[1] = 0;
    if (tonic != nullptr) *tonic = scaleTonic;
    if (major != nullptr) *major = scaleMajor;
    return 0;
}

ScaleChangeHooks ScaleKeyHooks() {
    ScaleChangeHooks hooks = {};
    hooks.detectKey = ScaleFixedKey;
    hooks.beginTrackEdit = [](const char*) {
        EditLock();
        return true;
    };
    hooks.endTrackEdit = EditUnlock;
    return hooks;
}

// One fixture note: its time span and MIDI pitch.
struct PitchedNote {
    float start;
    float end;
    float pitch;
};

class ScaleChangeOfNotes : public TrackTableFixture {
protected:
    void MakeTrack(const std::vector<PitchedNote>& notes) {
        ResetTable();
        FixtureTrack table;
        for (const PitchedNote& n : notes) table.notes.push_back(FixtureNote{n.start, n.end});
        track_ = AddTrack(table, true);
        for (uint32_t i = 0; i < notes.size(); ++i) SetPitch(i, notes[i].pitch);
    }
    void SetPitch(uint32_t i, float pitch) {
        DLNote& note = NoteAt(track_, i);
        note.part.pitch = pitch;
        note.part.frequency = 440.0f * std::pow(2.0f, (pitch - 69.0f) / 12.0f);
    }
    std::vector<float> Pitches() {
        std::vector<float> out;
        for (uint32_t i = 0; i < DLTracks[track_].noteLists[0].count; ++i) out.push_back(NoteAt(track_, i).part.pitch);
        return out;
    }
    // Twelve separate notes, one per pitch class from middle C up.
    static std::vector<PitchedNote> Chromatic() {
        std::vector<PitchedNote> notes;
        for (int i = 0; i < 12; ++i) notes.push_back({i * 1.0f, i * 1.0f + 0.5f, 60.0f + i});
        return notes;
    }
    int32_t track_ = -1;
    ScopedHook<ScaleChangeHooks> key_{SetScaleChangeHooks, ScaleKeyHooks()};
};

TEST_F(ScaleChangeOfNotes, NearestTonesOfEachPitchClass) {
    struct Row {
        const char* name;
        uint32_t type;
        uint32_t major;
        uint32_t pitchClass;
        int32_t nearest;
        int32_t other;
    };
    const Row rows[] = {
        {"type 19, class 0: the lower tone is found below the octave", 19, 1, 0, 1, -2},
        {"type 3, class 11: equal distances go up", 3, 1, 11, 1, -1},
        {"type 3, class 3: a scale tone stays", 3, 1, 3, 0, 0},
        {"type 0, class 0", 0, 1, 0, 1, -2},
        {"type 2 minor, class 9: down is nearer", 2, 0, 9, -1, 2},
        {"type 1 major, class 1: outside the key's scale", 1, 1, 1, 0, 0},
        {"type 1 minor, class 3: a minor-key tone moves", 1, 0, 3, 1, -1},
        {"type 1 minor, class 4: outside the minor key's scale", 1, 0, 4, 0, 0},
        {"an unknown type moves nothing", 4, 1, 5, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t nearest = 99;
        int32_t other = 99;
        ScaleNearestTones(row.type, row.major, row.pitchClass, &nearest, &other);
        EXPECT_EQ(nearest, row.nearest) << "the nearer scale tone is wrong";
        EXPECT_EQ(other, row.other) << "the other scale tone is wrong";
    }
}

TEST_F(ScaleChangeOfNotes, TypeOneMovesOnlyTheMinorKeysOwnTones) {
    struct Row {
        const char* name;
        uint8_t major;
        std::vector<float> pitches;
    };
    const Row rows[] = {
        {"major key: nothing moves", 1, {60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71}},
        {"minor key: classes 3, 8 and 10 move up", 0, {60, 61, 62, 64, 64, 65, 66, 67, 69, 69, 71, 71}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MakeTrack(Chromatic());
        NoteAt(track_, 3).flags |= kNoteSelectedMark;
        scaleTonic = 0;
        scaleMajor = row.major;
        ChangeScaleOfNotes(1);
        const std::vector<float> pitches = Pitches();
        for (size_t i = 0; i < pitches.size(); ++i) {
            EXPECT_NEAR(pitches[i], row.pitches[i], 1e-4) << "note " << i << " has the wrong pitch";
        }
        EXPECT_EQ(NoteAt(track_, 3).flags, kNoteSelectedMark) << "a moved note lost its flags";
    }
}

TEST_F(ScaleChangeOfNotes, TypeZeroIgnoresTheKeyAndHiddenNotesStay) {
    std::vector<std::vector<float>> results;
    for (uint8_t tonic : {0, 5}) {
        MakeTrack(Chromatic());
        NoteAt(track_, 0).flags |= kNoteHidden;
        scaleTonic = tonic;
        scaleMajor = 1;
        ChangeScaleOfNotes(0);
        results.push_back(Pitches());
        EXPECT_EQ(NoteAt(track_, 0).flags, kNoteHidden) << "a hidden note was shown";
        EXPECT_EQ(NoteAt(track_, 0).part.pitch, 60.0f) << "a hidden note was moved";
    }
    EXPECT_EQ(results[0], results[1]) << "type 0 followed the detected key";
    EXPECT_NEAR(results[0][2], 63.0f, 1e-4) << "class 2 did not go to the nearer tone 3 (up on a tie)";
}

TEST_F(ScaleChangeOfNotes, ANearerToneClashingOverMostOfTheNoteGivesWayToTheOther) {
    struct Row {
        const char* name;
        float clashStart;  // where the sounding G begins under the one-second A (0..1 s)
        float pitch;       // where the A ends up: 68 the nearer tone, 71 the other
    };
    const Row rows[] = {
        {"G sounds over the whole A: the other tone", 0.0f, 71.0f},
        {"G sounds over 70 %: still the other tone", 0.3f, 71.0f},
        {"G sounds over half of the A: the nearer tone", 0.5f, 68.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Type 2 in C minor: G (67) is a scale tone; A (69) goes down to 68 or up to 71.
        MakeTrack({{0.0f, 1.0f, 69.0f}, {row.clashStart, 1.0f, 67.0f}});
        scaleTonic = 0;
        scaleMajor = 0;
        ChangeScaleOfNotes(2);
        EXPECT_NEAR(NoteAt(track_, 0).part.pitch, row.pitch, 1e-4) << "the A took the wrong neighbour";
        EXPECT_NEAR(NoteAt(track_, 1).part.pitch, 67.0f, 1e-4) << "the G on a scale tone moved";
    }
}

TEST_F(ScaleChangeOfNotes, NotesMoreThan256IndexesBackAreNotWeighed) {
    struct Row {
        const char* name;
        uint32_t fillers;  // short C notes between the long G and the A
        float pitch;
    };
    const Row rows[] = {{"G 200 notes back clashes", 199, 71.0f}, {"G 300 notes back is out of reach", 299, 68.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<PitchedNote> notes = {{0.0f, 60.0f, 67.0f}};
        for (uint32_t k = 0; k < row.fillers; ++k) notes.push_back({0.01f * k, 0.01f * k + 0.005f, 60.0f});
        notes.push_back({50.0f, 51.0f, 69.0f});
        MakeTrack(notes);
        scaleTonic = 0;
        scaleMajor = 0;
        ChangeScaleOfNotes(2);
        EXPECT_NEAR(NoteAt(track_, row.fillers + 1).part.pitch, row.pitch, 1e-4) << "the look-back is wrong";
    }
}

TEST_F(ScaleChangeOfNotes, TypeFiveShadesItsThreeClassesEvenOnScaleTones) {
    MakeTrack(Chromatic());
    scaleTonic = 0;
    scaleMajor = 1;
    ChangeScaleOfNotes(5);
    // Type 5: 0 1 4 5 7 8 11; class 1 and 11 are tones shaded down, 10 goes up to 11 and is shaded up.
    const std::vector<float> expected = {60, 60.5f, 61, 64, 64, 65, 67, 67, 68, 68, 71.5f, 70.5f};
    const std::vector<float> pitches = Pitches();
    for (size_t i = 0; i < pitches.size(); ++i) {
        EXPECT_NEAR(pitches[i], expected[i], 1e-4) << "note " << i << " has the wrong pitch";
    }
}

}  // namespace

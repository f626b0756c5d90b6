// Chord detection on hand-built note bodies and a small fixture chord database: a C major slice scores
// its voicings, the capo and the key signature steer the root and its spelling, unstable, short,
// hidden, locked, percussive and drum notes are left out, the neck position scales the score, the
// cursor moves to the note that carries into the next slice, and note images replace body readings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document/notes/note_data.h"
#include "document/notes/note_image_cache_lock.h"
#include "document/notes/note_layer_lock.h"
#include "editor/notes/note_image_build.h"
#include "editor/notes/note_image_cache.h"
#include "editor/view/straight_notes_view.h"
#include "editor/view/view_options.h"
#include "editor/view/chord_voicing_scores.h"
#include "notation/chords/guitar_chord.h"
#include "notation/chords/guitar_chord_database.h"
#include "platform/folders.h"
#include "scale_track_fixture.h"
#include "support/scoped_hook.h"

namespace {

constexpr float kAmplitude = 4.0f;         // per counted frame of harmonic 1
constexpr float kSliceEnd = 0.495f;        // the slice 0 .. 0.495 s counts 25 even frames of 10 ms
// 25 x 4 = 100, so five fully matched strings are expected to score 500.
constexpr float kWeight = 25 * kAmplitude; // the in-slice weight of a note held through the slice

float FrequencyOf(double pitch) { return static_cast<float>(440.0 * std::pow(2.0, (pitch - 69.0) / 12.0)); }

// Builds a database entry from one fret per string, counted from baseFret, with -1 for a muted
// string. An A string tuned to 45 at fret 3 and base fret 1 sounds 45 + 3 + 1 - 1 = 48. A base
// fret of 0 counts as 1, so it does not lower the note; a muted string gets note 0.
GuitarChord Voicing(char root, int accidental, const char* suffix, int baseFret, std::vector<int> frets) {
    GuitarChord chord;
    chord.root = root;
    chord.accidental = static_cast<int8_t>(accidental);
    std::snprintf(chord.suffix, sizeof chord.suffix, "%s", suffix);
    chord.baseFret = static_cast<uint8_t>(baseFret);
    for (int s = 0; s < kGuitarStringCount; ++s) {
        chord.strings[s].fret = static_cast<int8_t>(frets[s]);
        chord.strings[s].note =
            frets[s] >= 0 ? static_cast<uint8_t>(GuitarOpenStringNotes[s] + frets[s] + std::max(1, baseFret) - 1) : 0;
    }
    return chord;
}

// A voicing that sounds exactly the given notes on strings 1 to 5, whatever its name and base fret.
GuitarChord VoicingOfNotes(char root, int accidental, const char* suffix, int baseFret, std::vector<int> notes) {
    // Starts with muted strings, then marks the played ones with fret 1 and writes their notes
    // directly. String 0 stays muted, so at most five notes fit. baseFret is stored but moves no
    // note, which lets the neck-position test vary it alone.
    GuitarChord chord = Voicing(root, accidental, suffix, baseFret, {-1, -1, -1, -1, -1, -1});
    for (size_t i = 0; i < notes.size(); ++i) {
        chord.strings[i + 1].fret = 1;
        chord.strings[i + 1].note = static_cast<uint8_t>(notes[i]);
    }
    return chord;
}

// C E G C E, the notes of the open C shape from string 1 up: three pitch classes, two of them
// doubled.
const std::vector<int> kCMajor = {48, 52, 55, 60, 64};

struct SliceNote {
    double pitch;
    float start = 0.0f;
    float end = 1.0f;
    uint16_t layerId = 0;
};

bool LockEveryNote(const DLNote*, int32_t, int32_t) { return true; }

}  // namespace

// Tests fill the global GuitarChordTable, add a track of notes and call Score. The table and
// StraightNotes outlive a test, so both are reset before and after it; the base class is set up
// first and torn down last.
class ChordVoicingScores : public ScaleTrackFixture {
protected:
    void SetUp() override {
        ScaleTrackFixture::SetUp();
        GuitarChordTable.clear();
        StraightNotes = 0;
    }
    void TearDown() override {
        GuitarChordTable.clear();
        StraightNotes = 0;
        ScaleTrackFixture::TearDown();
    }

    // A current track of held notes; harmonic 1 has kAmplitude in every frame, the others are silent.
    int32_t AddSlice(const std::vector<SliceNote>& notes, std::vector<uint16_t> layers = {0}) {
        FixtureTrack table;
        table.layers.clear();
        for (uint16_t id : layers) table.layers.push_back(FixtureLayer{id, 0});
        for (const SliceNote& n : notes) {
            FixtureNote row;
            row.start = n.start;
            row.end = n.end;
            // Rounding matters because a quotient such as 0.49 / 0.01 can fall just under 49 in
            // floats, and truncation would then lose a frame.
            row.frames = static_cast<int32_t>(std::lround((n.end - n.start) / 0.01f));
            row.fundamental = FrequencyOf(n.pitch);
            row.layerId = n.layerId;
            table.notes.push_back(row);
        }
        const int32_t track = AddTrack(table, true);
        DLTracks[track].chordDiagramMode = 0;  // a reused slot keeps its record's capo
        for (uint32_t i = 0; i < notes.size(); ++i) {
            DLNoteData* body = NoteAt(track, i).part.body;
            const int32_t frames = NoteDataFrameCount(body);
            for (int32_t t = 0; t < frames; ++t) body->harmonics[0]->amplitude[t] = static_cast<uint16_t>(kAmplitude);
        }
        return track;
    }

    // Judges note list 0 from its first note to its last, the index passed being inclusive, over 0
    // to kSliceEnd. The cursor starts at 0 and is copied out even when the result is 0, so a
    // caller can see whether it moved.
    int32_t Score(int32_t track, int32_t keySignature = 0, int32_t* cursorOut = nullptr) {
        int32_t cursor = 0;
        const int32_t lastNote = static_cast<int32_t>(DLTracks[track].noteLists[0].count) - 1;
        const int32_t result = ScoreChordVoicings(&cursor, lastNote, track, keySignature, 0.0f, kSliceEnd);
        if (cursorOut != nullptr) *cursorOut = cursor;
        return result;
    }

    static std::vector<SliceNote> Chord(const std::vector<int>& pitches) {
        std::vector<SliceNote> notes;
        for (int p : pitches) notes.push_back({static_cast<double>(p)});
        return notes;
    }
};

TEST_F(ChordVoicingScores, ACMajorSliceScoresItsVoicingsByTheirSoundingNotes) {
    GuitarChordTable = {Voicing('C', 0, "", 1, {-1, 3, 2, 0, 1, 0}), VoicingOfNotes('C', 0, "/E", 1, kCMajor),
                        Voicing('G', 0, "", 1, {3, 2, 0, 0, 0, 3}), Voicing('C', 0, "m", 1, {-1, 3, 1, 0, 1, 3})};
    // A leftover score must be replaced, not added to: 500 is expected, not 509.
    GuitarChordTable[0].score = 9.0f;
    const int32_t track = AddSlice(Chord(kCMajor));
    ASSERT_EQ(Score(track), 1) << "a C major slice must give chord candidates";
    EXPECT_NEAR(GuitarChordTable[0].score, 5 * kWeight, 0.05) << "five sounding strings at weight w score 5 w";
    EXPECT_NEAR(GuitarChordTable[1].score, 5 * kWeight, 0.05) << "a /E voicing is judged as a major one";
    EXPECT_EQ(GuitarChordTable[2].score, 0.0f) << "G major is no candidate for C E G";
    EXPECT_EQ(GuitarChordTable[3].score, 0.0f) << "C minor is no candidate for C E G";
    // String 0 is muted. The others are credited with their own pitch: C sounds at both 48 and 60,
    // yet either string gets 100, not 200.
    for (int s = 1; s < kGuitarStringCount; ++s) EXPECT_NEAR(GuitarChordTable[0].strings[s].match, kWeight, 0.01);
}

TEST_F(ChordVoicingScores, OnePitchClassGivesNoChordAndLeavesTheCursor) {
    GuitarChordTable = {Voicing('C', 0, "", 1, {-1, 3, 2, 0, 1, 0})};
    GuitarChordTable[0].score = 3.0f;
    const int32_t track = AddSlice(Chord({48, 60}));
    // Score overwrites the -5, so reading 0 afterwards means the cursor stayed where Score started
    // it. 48 and 60 are both C, hence one pitch class.
    int32_t cursor = -5;
    EXPECT_EQ(Score(track, 0, &cursor), 0);
    EXPECT_EQ(cursor, 0) << "a slice without a chord must not move the cursor";
    EXPECT_EQ(GuitarChordTable[0].score, 0.0f) << "the scores are cleared before the slice is judged";
}

TEST_F(ChordVoicingScores, TheCapoLowersThePitchesBeforeMatching) {
    GuitarChordTable = {Voicing('C', 0, "", 1, {-1, 3, 2, 0, 1, 0}), Voicing('A', 0, "", 1, {-1, 0, 2, 2, 2, 0})};
    const int32_t track = AddSlice(Chord(kCMajor));
    // Set after AddSlice, which resets the capo to 0. Capo 3 turns 48 52 55 60 64 into 45 49 52 57
    // 61, which is A C# E and contains four of the five notes of the A shape.
    DLTracks[track].chordDiagramMode = 3;
    ASSERT_EQ(Score(track), 1);
    EXPECT_EQ(GuitarChordTable[0].score, 0.0f) << "with capo 3 the C shape is not what sounds";
    EXPECT_GT(GuitarChordTable[1].score, 0.0f) << "with capo 3, C major is played as an A shape";
}

TEST_F(ChordVoicingScores, TheKeySignatureChoosesTheSpellingOfBlackKeyRoots) {
    const std::vector<int> bFlatMajor = {46, 50, 53, 58, 62};
    struct Case {
        int32_t signature;
        bool flatScored;
    };
    for (const Case c : {Case{-1, true}, Case{0, false}, Case{2, false}}) {
        SCOPED_TRACE(c.signature);
        ResetTable();
        // Both rows sound the same notes and differ in name alone, so the scores show which
        // spelling was chosen: one flat picks Bb, while no accidentals or two sharps pick A#.
        GuitarChordTable = {VoicingOfNotes('B', -1, "", 1, bFlatMajor), VoicingOfNotes('A', 1, "", 1, bFlatMajor)};
        const int32_t track = AddSlice(Chord(bFlatMajor));
        ASSERT_EQ(Score(track, c.signature), 1);
        EXPECT_EQ(GuitarChordTable[0].score > 0.0f, c.flatScored) << "Bb voicing";
        EXPECT_EQ(GuitarChordTable[1].score > 0.0f, !c.flatScored) << "A# voicing";
    }
}

TEST_F(ChordVoicingScores, NotesThatCannotBeHeardAsChordTonesAreLeftOut) {
    struct Case {
        const char* what;
        void (*spoil)(DLNote& note, DLNoteData& body);
        int32_t expected;
    };
    // Notes 48 and 55 give two pitch classes, so losing the second leaves one and the result drops
    // to 0. The first row spoils nothing and shows that the pair counts. Frames last 10 ms, so
    // endFrame 14 means 0.14 s, under the limit.
    const Case cases[] = {
        {"a sounding pair", [](DLNote&, DLNoteData&) {}, 1},
        {"a hidden note", [](DLNote& note, DLNoteData&) { note.flags |= kNoteHidden; }, 0},
        {"a percussion body", [](DLNote&, DLNoteData& body) { body.flags = kNoteDataPercussion; }, 0},
        {"a body that was percussion", [](DLNote&, DLNoteData& body) { body.flags = 0x80; }, 0},
        {"a body shorter than 0.15 s", [](DLNote&, DLNoteData& body) { body.endFrame = 14; }, 0},
        {"a drum layer", [](DLNote&, DLNoteData& body) { body.layerBlock[0].layerId = 36; }, 0},
        {"a voice layer", [](DLNote&, DLNoteData& body) { body.layerBlock[0].layerId = 1; }, 0},
        {"a silent body", [](DLNote&, DLNoteData& body) { body.harmonics[0]->amplitude[0] = 0; body.harmonicCount = 0; }, 0},
        {"a pitch above the top note", [](DLNote& note, DLNoteData& body) {
             // Both the note's frequency and the body's pitch frames are raised, so that either
             // reading lies above 127, the highest MIDI note.
             note.part.frequency = FrequencyOf(130);
             for (int32_t t = 0; t < NoteDataFrameCount(&body); ++t) body.pitch[t] = FrequencyOf(130);
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetTable();
        GuitarChordTable = {Voicing('C', 0, "5", 1, {-1, 3, 5, -1, -1, -1})};
        const int32_t track = AddSlice(Chord({48, 55}), {0, 1, 36});
        DLNote& spoilt = NoteAt(track, 1);
        c.spoil(spoilt, *spoilt.part.body);
        EXPECT_EQ(Score(track), c.expected);
    }
    ResetTable();
    const int32_t track = AddSlice(Chord({48, 55}));
    ScopedHook<NoteLayerLockHook> lock(SetNoteLayerLockHook, LockEveryNote);
    EXPECT_EQ(Score(track), 0) << "notes of locked layers must be left out";
}

TEST_F(ChordVoicingScores, WaveringNotesCountOnlyWithinTheirRegistersSpread) {
    struct Case {
        double centre;
        double spread;
        int32_t expected;
    };
    // Around 46 a swing of 0.4 semitones passes and 0.6 does not; around 51 the limit lies lower,
    // between 0.3 and 0.4. The chord table stays empty, so a result of 1 reports a recognised
    // chord, not a matching voicing.
    const Case cases[] = {{46.0, 0.4, 1}, {46.0, 0.6, 0}, {51.0, 0.4, 0}, {51.0, 0.3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre << " +- " << c.spread);
        ResetTable();
        const int32_t track = AddSlice({{c.centre}, {c.centre + 7.0}});
        DLNote& wavering = NoteAt(track, 0);
        DLNoteData* body = wavering.part.body;
        for (int32_t k = 0; k < NoteDataFrameCount(body); ++k) {
            // The pitch flips every two frames because the slice counts even frames: k = 0, 2, 4
            // gives +, -, +. Flipping at every frame would put the even ones on the same side, and
            // the note would look steady.
            body->pitch[k] = FrequencyOf(c.centre + ((k / 2) % 2 == 0 ? c.spread : -c.spread));
        }
        EXPECT_EQ(Score(track), c.expected);
    }
}

TEST_F(ChordVoicingScores, TheNeckPositionScalesTheScore) {
    struct Case {
        int baseFret;
        float factor;
    };
    const Case cases[] = {{0, 1.0f}, {1, 1.0f}, {2, 0.93f}, {3, 0.86f}, {5, 0.58f}, {9, 0.1f}, {12, 0.1f}};
    // The entries share their notes, so the base fret alone sets the factor: 500 stays 500 at fret
    // 0 or 1, becomes 465 at 2 and 290 at 5, and is 50 at both 9 and 12.
    for (const Case& c : cases) GuitarChordTable.push_back(VoicingOfNotes('C', 0, "", c.baseFret, kCMajor));
    const int32_t track = AddSlice(Chord(kCMajor));
    ASSERT_EQ(Score(track), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].baseFret);
        EXPECT_NEAR(GuitarChordTable[i].score, 5 * kWeight * cases[i].factor, 0.05);
    }
}

TEST_F(ChordVoicingScores, TheCursorMovesToTheNoteThatCarriesIntoTheNextSlice) {
    struct Case {
        const char* what;
        std::vector<SliceNote> notes;
        int32_t cursor;
    };
    // The slice ends at 0.495. In the first row note 1 outlasts it and becomes the cursor; in the
    // second both chord notes end at 0.49 and the cursor goes to the next note, 2. In the last row
    // 2 equals the note count, so the cursor can end one past the last note.
    const Case cases[] = {
        {"a chord held past the slice", {{48, 0.0f, 0.49f}, {55, 0.0f, 1.0f}, {60, 0.6f, 1.0f}}, 1},
        {"a chord ending with the slice", {{48, 0.0f, 0.49f}, {55, 0.0f, 0.49f}, {60, 0.6f, 1.0f}}, 2},
        {"nothing after the slice", {{48, 0.0f, 0.49f}, {55, 0.0f, 0.49f}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetTable();
        const int32_t track = AddSlice(c.notes);
        int32_t cursor = -1;
        ASSERT_EQ(Score(track, 0, &cursor), 1);
        EXPECT_EQ(cursor, c.cursor);
    }
}

TEST_F(ChordVoicingScores, NoteImagesReplaceTheBodyReadingsWhileTheyAreInUse) {
    struct Case {
        const char* what;
        bool ghost;
        bool straightNotes;
        int32_t expected;
    };
    // The image of the second note is made silent: used, it leaves one pitch class. A ghost image
    // belongs to a dragged copy and is not the note's own.
    const Case cases[] = {
        {"the note's own image", false, false, 0},
        {"a ghost image only", true, false, 1},
        {"straight notes", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetTable();
        const int32_t track = AddSlice(Chord({48, 55}));
        DLNote& note = NoteAt(track, 1);
        {
            // The lock covers building the image and editing its loudness, and its scope ends
            // before Score runs.
            NoteImageCacheLock lock;
            NoteImageCacheEntry* entry = NoteImageBuild(&note, note.part.body, nullptr, 0, c.ghost, -1, nullptr, nullptr);
            ASSERT_NE(entry, nullptr) << "the note's image could not be built";
            // Silencing the image while the body keeps its amplitude tells the two sources apart:
            // reading the image leaves 48 alone and gives 0, reading the body gives 1.
            for (int32_t i = 0; i < entry->frameCount; ++i) entry->loudness[i] = 0.0f;
        }
        StraightNotes = c.straightNotes ? 1 : 0;
        EXPECT_EQ(Score(track), c.expected);
        // Without this, a silent image could still be cached when the next row runs.
        NoteImageCacheClear(-1, false);
    }
}

TEST_F(ChordVoicingScores, AnOpenCMajorSliceScoresTheShippedOpenCShapeHighest) {
    InitFolderGlobals();
    ASSERT_EQ(LoadChordDatabase(), 1) << "the shipped chord database must load";
    const int32_t track = AddSlice(Chord(kCMajor));
    ASSERT_EQ(Score(track), 1);
    // Points into GuitarChordTable, so the table must not change until the checks are done. The
    // strict comparison keeps the first entry on a tie.
    const GuitarChord* best = nullptr;
    for (const GuitarChord& chord : GuitarChordTable) {
        if (best == nullptr || chord.score > best->score) best = &chord;
    }
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->root, 'C');
    EXPECT_EQ(best->accidental, 0);
    EXPECT_STREQ(best->suffix, "") << "the best voicing of C E G must be a plain C major";
    EXPECT_EQ(best->baseFret, 1);
    std::vector<int> notes;
    // The muted low string contributes 0, and the rest must be exactly kCMajor.
    for (const GuitarChordString& string : best->strings) notes.push_back(string.note);
    EXPECT_EQ(notes, (std::vector<int>{0, 48, 52, 55, 60, 64}));
}

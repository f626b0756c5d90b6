// The passes that tidy notes analysis has just added: joins at block boundaries, splits at onsets,
// pitch changes and re-attacks (and which of them the finishing runs), release tails deleted, notes found
// under a louder voice with no attack heard moved back to the onset before, silence trimming, formant
// copying and retuning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "audio_io/live_input_state.h"
#include "document/analysis/analysis_onsets.h"
#include "document/selection/edit_lock.h"
#include "engine/fepping/new_note_finishing.h"
#include "engine/fepping/new_note_passes.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/vocal_note_end_times.h"
#include "engine/fepping/run_settings.h"
#include "split_fixture.h"

namespace {

constexpr float kTol = 1e-4f;

class NewNotePasses : public SplitFixture {
protected:
    void SetUp() override {
        SplitFixture::SetUp();
        AnalysisOnsetList.clear();
        VocalNoteEndTimes.clear();
        LivePassFirstNote = -1;
    }
    void TearDown() override {
        AnalysisOnsetList.clear();
        VocalNoteEndTimes.clear();
        SplitFixture::TearDown();
    }
    // Marks every body of the track as new from analysis.
    static void MarkNew(int32_t track) {
        for (uint32_t i = 0; i < NoteCount(track); ++i) {
            NoteAt(track, i).part.body->flags = static_cast<int16_t>(NoteAt(track, i).part.body->flags | 0x20);
        }
    }
    // Sets the fundamental of frames [from, to) of note i, harmonics following, and the amplitude of
    // every harmonic there.
    static void Shape(int32_t track, uint32_t i, int32_t from, int32_t to, float f0, uint16_t amplitude) {
        DLNoteData* body = NoteAt(track, i).part.body;
        for (int32_t t = from; t < to; ++t) {
            body->pitch[t] = f0;
            body->formant[t] = f0;
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                body->harmonics[k]->frequency[t] = f0 * static_cast<float>(k + 1);
                body->harmonics[k]->amplitude[t] = amplitude;
            }
        }
    }
    // A note of `harmonics` harmonics at f0 over [0, 1) s whose harmonic k has level(k, false) before an
    // onset at 0.5 s and level(k, true) after it, split at that onset: it must give `notes` notes, two
    // of them meeting at the onset.
    template <typename Level>
    void ExpectOnsetSplit(uint32_t harmonics, float f0, Level level, uint32_t notes) {
        ResetTable();
        const int32_t track = AddFilledTrack({{0.0f, 1.0f}}, harmonics, f0);
        Shape(track, 0, 0, 100, f0, 0);
        DLNoteData* body = NoteAt(track, 0).part.body;
        for (int32_t t = 0; t < 100; ++t) {
            for (uint32_t k = 0; k < harmonics; ++k) body->harmonics[k]->amplitude[t] = level(k, t >= 50);
        }
        MarkNew(track);
        AnalysisOnsetList = {0.5f};
        NewNotesSplitAtOnsets(track);
        ASSERT_EQ(NoteCount(track), notes) << "wrong number of notes after the onset split";
        if (notes == 2) {
            EXPECT_NEAR(std::min(NoteAt(track, 0).end, NoteAt(track, 1).end), 0.5f, kTol) << "not split at the onset";
        }
    }
};

TEST_F(NewNotePasses, BlockJoinsCloseContinuationsAndShortensTheRest) {
    struct Row {
        const char* name;
        float semitones;
        uint32_t notes;
        int32_t frames;
        float end;
    };
    const Row rows[] = {{"0.2 semitones apart join", 0.2f, 1, 20, 0.2f},
                        {"0.4 semitones apart stay two", 0.4f, 2, 10, 0.1f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        const int32_t track = AddFilledTrack({{0.0f, 0.11f}, {0.10f, 0.20f}}, 3, 200.0f);
        Shape(track, 1, 0, 10, 200.0f * std::pow(2.0f, row.semitones / 12.0f), 3000);
        MarkNew(track);
        uint32_t first = 0;
        {
            EditLockGuard edit;  // the analysis runs the join with the edit lock held
            NotesJoinAtBlockBoundary(10, &first, true, true);
        }
        ASSERT_EQ(NoteCount(track), row.notes) << "wrong number of notes after the block join";
        EXPECT_EQ(Frames(track, 0), row.frames) << "the first note has the wrong number of frames";
        EXPECT_NEAR(NoteAt(track, 0).end, row.end, kTol) << "the first note's end did not follow its body";
        EXPECT_NEAR(NoteAt(track, 0).placementEnd, row.end, kTol) << "the placement end did not follow";
        EXPECT_EQ(first, 0u) << "the lowest changed note index is wrong";
    }
}

TEST_F(NewNotePasses, OneFrameNoteAtABoundaryIsDeleted) {
    FixtureTrack table;
    table.notes = {FixtureNote{0.09f, 0.11f, true, 0, 1}, FixtureNote{0.3f, 0.4f, true, 0, 10}};
    const int32_t track = AddTrack(table, true);
    uint32_t first = 0;
    {
        EditLockGuard edit;  // the analysis runs the join with the edit lock held
        NotesJoinAtBlockBoundary(10, &first, true, true);
    }
    ASSERT_EQ(NoteCount(track), 1u) << "a one-frame note without continuation was kept";
    EXPECT_NEAR(NoteAt(track, 0).start, 0.3f, kTol) << "the wrong note was deleted";
}

TEST_F(NewNotePasses, OnsetsSplitOnlyNotesStruckThereWellInside) {
    // Two notes over [0, 1) s: the first is struck again at 0.5 s (its level steps up 6 dB there), the
    // second is held through it at one level (another instrument's attack). An onset 0.02 s after the
    // start is too near it to split even a note whose level rises there.
    const int32_t track = AddFilledTrack({{0.0f, 1.0f}, {0.0f, 1.0f}}, 3, 200.0f);
    Shape(track, 0, 0, 2, 200.0f, 1000);
    Shape(track, 0, 2, 50, 200.0f, 3000);
    Shape(track, 0, 50, 100, 200.0f, 6000);
    Shape(track, 1, 0, 100, 300.0f, 3000);
    MarkNew(track);
    AnalysisOnsetList = {0.02f, 0.5f};
    NewNotesSplitAtOnsets(track);
    ASSERT_EQ(NoteCount(track), 3u) << "only the struck note should split, once";
    std::vector<std::pair<float, float>> spans;
    for (uint32_t i = 0; i < NoteCount(track); ++i) spans.emplace_back(NoteAt(track, i).start, NoteAt(track, i).end);
    std::sort(spans.begin(), spans.end());
    EXPECT_NEAR(spans[0].second, 0.5f, kTol) << "the struck note is not split at the onset";
    EXPECT_NEAR(spans[1].second, 1.0f, kTol) << "the held note was split";
    EXPECT_NEAR(spans[2].first, 0.5f, kTol) << "the second part does not start at the onset";
}

TEST_F(NewNotePasses, OnsetsSplitAStrokeButNotADipThatComesBack) {
    // One 200 Hz note over [0, 1) s and an onset at 0.5 s; the note's level (every harmonic) per row.
    // Its level jumps by 3 dB or more across the onset in every row; a dip of the held note that comes
    // back to where it was is not a stroke, whether it comes back at the onset or a little after it.
    struct Row {
        const char* name;
        float (*level)(int32_t frame);
        uint32_t notes;
    };
    const Row rows[] = {
        {"a steady note struck again", [](int32_t f) { return f < 50 ? 2000.0f : 5000.0f; }, 2},
        {"a decaying note struck again",
         [](int32_t f) { return f < 50 ? 3000.0f - 30.0f * static_cast<float>(f) : 4000.0f; }, 2},
        {"a decayed note released and struck again a little louder",
         [](int32_t f) { return f < 45 ? 2000.0f : f < 50 ? 1000.0f : 2500.0f; }, 2},
        {"a dip that comes back to its level",
         [](int32_t f) { return f >= 45 && f < 50 ? 1200.0f : 3000.0f; }, 1},
        // The analysis hears a new stroke only as its windows reach it, so the level builds a few
        // frames after the onset.
        {"a note released before the onset, its new stroke building over the frames after it",
         [](int32_t f) { return f < 45 ? 3000.0f : f < 53 ? 300.0f : 5000.0f; }, 2},
        {"a dip across the onset that comes back to its level a few frames after it",
         [](int32_t f) { return f >= 47 && f < 54 ? 1200.0f : 3000.0f; }, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        const int32_t track = AddFilledTrack({{0.0f, 1.0f}}, 3, 200.0f);
        for (int32_t f = 0; f < 100; ++f) Shape(track, 0, f, f + 1, 200.0f, static_cast<uint16_t>(row.level(f)));
        MarkNew(track);
        AnalysisOnsetList = {0.5f};
        NewNotesSplitAtOnsets(track);
        ASSERT_EQ(NoteCount(track), row.notes) << "wrong number of notes after the onset split";
        if (row.notes == 2) {
            EXPECT_NEAR(std::min(NoteAt(track, 0).end, NoteAt(track, 1).end), 0.5f, kTol) << "not split at the onset";
        }
    }
}

TEST_F(NewNotePasses, OnsetsSplitWhereTheNotesOwnHarmonicsRiseNotWhereAnotherVoiceLandsOnThem) {
    // One 200 Hz note of three harmonics over [0, 1) s and an onset at 0.5 s; each row gives the
    // harmonics' levels before and after it, and the note's level as a whole rises more than 4.5 dB in
    // every row. Struck again, the note's harmonics rise together; another instrument's attack whose
    // partials land on some of a held note's harmonics lifts only those, however much that lifts the
    // note's level where they were weak before.
    struct Row {
        const char* name;
        uint16_t before[3];
        uint16_t after[3];
        uint32_t notes;
    };
    const Row rows[] = {
        {"struck again, every harmonic 5 dB up", {3000, 2000, 1000}, {5330, 3550, 1780}, 2},
        {"struck again, the fundamental and harmonic 2 up 6 dB, harmonic 3 steady",
         {3000, 2000, 1000}, {6000, 4000, 1000}, 2},
        {"held, another voice's partials land on its weak harmonics 2 and 3", {5000, 500, 500}, {5000, 3000, 3000}, 1},
        {"held, another voice's partial lands on its weak fundamental", {1000, 2500, 2500}, {6500, 2500, 2500}, 1},
        // The voice an octave above lifts harmonic 2 far past the rest while the fundamental fades on.
        {"held and fading, another voice an octave above lands on its harmonic 2",
         {3000, 300, 300}, {2700, 6000, 300}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectOnsetSplit(3, 200.0f, [&row](uint32_t k, bool after) { return after ? row.after[k] : row.before[k]; },
                         row.notes);
    }
}

TEST_F(NewNotePasses, OnsetsSplitALowNoteStruckAgainNotOneWhoseUpperHarmonicsAnAttackLifts) {
    // A 49 Hz note of sixteen harmonics over [0, 1) s and an onset at 0.5 s; each row gives the level of
    // its fundamental, of harmonics 2 to 8 and of harmonics 9 to 16 before the onset and after it. In
    // every row the note's level as a whole rises by 7 dB or more, carried by harmonics that rose by 3 dB
    // or more, and the fundamental rises.
    // A piano's attack above a held low note lands on the note's upper harmonics and its thump lifts
    // the low ones a little; struck again, the low note's first harmonics rise with the rest, or at
    // least its fundamental does.
    struct Row {
        const char* name;
        uint16_t before[3];
        uint16_t after[3];
        uint32_t notes;
    };
    const Row rows[] = {
        {"held, an attack lifts harmonics 9 to 16 twentyfold and the first eight by 1.6 dB",
         {1000, 1000, 100}, {1200, 1200, 2000}, 1},
        {"struck again, the first eight harmonics up 6 dB", {1000, 1000, 100}, {2000, 2000, 1000}, 2},
        {"struck again, the fundamental doubling while harmonics 2 to 8 rise by 3 dB",
         {500, 1000, 100}, {1000, 1420, 1000}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectOnsetSplit(16, 49.0f, [&row](uint32_t k, bool after) {
            const uint32_t band = k == 0 ? 0 : k < 8 ? 1 : 2;
            return after ? row.after[band] : row.before[band];
        }, row.notes);
    }
}

TEST_F(NewNotePasses, OnsetsSplitAStrokeThatLastsNotAHeldNoteLentAnotherVoicesAttack) {
    // One 200 Hz note over [0, end) s and an onset at 0.5 s; the note's level (every harmonic) per frame
    // of 10 ms. In every row the level rises 6 dB or more at the onset, every harmonic with it, above
    // the level both 50 and 100 ms before it: another instrument's attack lends a held note's harmonics
    // its transient only while the analysis windows reach it, and the held note falls back to its level;
    // struck again, a note held steady stays above where it was before the onset, and sounds on past it.
    struct Row {
        const char* name;
        float end;
        float (*level)(int32_t frame);
        uint32_t notes;
    };
    const Row rows[] = {
        {"held, another voice's attack lifts it for 80 ms", 1.0f,
         [](int32_t f) { return f >= 50 && f < 58 ? 6000.0f : 3000.0f; }, 1},
        {"held, lifted for 80 ms and a little under its level after it", 1.0f,
         [](int32_t f) { return f >= 50 && f < 58 ? 6000.0f : f < 50 ? 3000.0f : 2700.0f; }, 1},
        {"struck again, its attack settling 2 dB above the level before", 1.0f,
         [](int32_t f) { return f < 50 ? 2000.0f : f < 58 ? 6000.0f : 2600.0f; }, 2},
        // A note decaying into the onset is not asked to stay up: struck again soon after its last
        // stroke, it decays as far again.
        {"a decaying note struck again 160 ms after its last stroke", 1.0f,
         [](int32_t f) {
             const int32_t since = f < 34 ? f : f < 50 ? f - 34 : f - 50;
             return 6000.0f * std::pow(10.0f, -0.03f * static_cast<float>(since));
         },
         2},
        // A release tail decaying 2.5 dB every 50 ms, lifted 9.5 dB for 60 ms by another voice's attack,
        // falls back under its level before the onset as the attack passes; a new stroke would not.
        {"a decaying note's tail lifted for 60 ms by another voice's attack", 1.0f,
         [](int32_t f) {
             const float tail = 6000.0f * std::pow(10.0f, -0.025f * static_cast<float>(f));
             return f >= 50 && f < 56 ? 3.0f * tail : tail;
         },
         1},
        // A held note that ends within 100 ms of the onset gives its tail to the voices taking over
        // there; lifted by their attack, it would be cut off as a note of its own.
        {"held, lifted by an attack 80 ms before it ends", 0.58f,
         [](int32_t f) { return f < 50 ? 3000.0f : 6000.0f; }, 1},
        {"held, lifted by an attack 100 ms before it ends", 0.6f,
         [](int32_t f) { return f < 50 ? 3000.0f : 6000.0f; }, 1},
        {"struck again 150 ms before its end, staying up", 0.65f,
         [](int32_t f) { return f < 50 ? 3000.0f : 6000.0f; }, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        const int32_t track = AddFilledTrack({{0.0f, row.end}}, 3, 200.0f);
        const int32_t frames = static_cast<int32_t>(row.end * 100.0f + 0.5f);
        for (int32_t f = 0; f < frames; ++f) Shape(track, 0, f, f + 1, 200.0f, static_cast<uint16_t>(row.level(f)));
        MarkNew(track);
        AnalysisOnsetList = {0.5f};
        NewNotesSplitAtOnsets(track);
        ASSERT_EQ(NoteCount(track), row.notes) << "wrong number of notes after the onset split";
        if (row.notes == 2) {
            EXPECT_NEAR(std::min(NoteAt(track, 0).end, NoteAt(track, 1).end), 0.5f, kTol) << "not split at the onset";
        }
    }
}

TEST_F(NewNotePasses, ReleaseTailsUnderALouderVoiceAreDeletedStrokesAndOtherVoicesKept) {
    // A 220 Hz note over [0, 0.5) s, a loud 330 Hz voice over [start, start + 0.8) and a new note over
    // [start, start + 0.6) under it; every harmonic of a note at one amplitude. A tail of the 220 Hz note
    // found again under the loud voice goes; a new stroke of it, a voice of another pitch, a tail not far
    // enough under the loud voice and one of a note that ended long before stay.
    struct Row {
        const char* name;
        uint16_t before;   // the 220 Hz note's amplitude
        float frequency;   // the new note's
        uint16_t level;    // the new note's amplitude (the loud voice's is 30000)
        float start;
        uint32_t notes;
    };
    const Row rows[] = {
        {"a tail 29 dB under the loud voice, 10 dB under its note", 3000, 220.0f, 1000, 0.8f, 2},
        {"struck again at its note's level, 20 dB under the loud voice", 3000, 220.0f, 3000, 0.8f, 3},
        {"a tail 12 dB under the loud voice", 24000, 220.0f, 7500, 0.8f, 3},
        {"a voice a semitone above the note before, 29 dB under the loud voice", 3000, 233.08f, 1000, 0.8f, 3},
        {"a tail 1.2 s after its note ended", 3000, 220.0f, 1000, 1.7f, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        const int32_t track =
            AddFilledTrack({{0.0f, 0.5f}, {row.start, row.start + 0.8f}, {row.start, row.start + 0.6f}}, 3, 220.0f);
        const std::pair<float, uint16_t> shapes[] = {{220.0f, row.before}, {330.0f, 30000}, {row.frequency, row.level}};
        for (uint32_t i = 0; i < 3; ++i) {
            Shape(track, i, 0, Frames(track, i), shapes[i].first, shapes[i].second);
            NoteAt(track, i).part.frequency = shapes[i].first;
        }
        MarkNew(track);
        EditLockGuard edit;
        NewNotesDeleteReleaseTails(0, track);
        EXPECT_EQ(NoteCount(track), row.notes);
    }
}

TEST_F(NewNotePasses, NotesPickedUpUnderALouderVoiceWithNoAttackHeardStartAtTheOnsetBefore) {
    // A note before over [0, beforeEnd) s, a 110 Hz voice over [0, 2) s and a new note over [1.0, 1.6) s,
    // every harmonic at one amplitude (the new note's and the one before's 3000), finished with the
    // onsets given. A voice picked up under the louder one up to 0.2 s after the latest onset, with no
    // onset near its start, was found late and starts at that onset, also a pitch found again 0.5 s after
    // its note ended. A note at an onset, one picked up later after an onset, a stroke of a repeated pitch
    // the detector did not hear, the next note of a line stepping on legato, a voice as loud as any
    // sounding with it, one whose level rises into its first frames as it comes in, and any note of a
    // capture keep their starts.
    struct Row {
        const char* name;
        float beforeF0;
        float beforeEnd;
        float f0;
        uint16_t voice;  // the 110 Hz voice's amplitude
        bool rising;     // the new note's level rises over its first eight frames
        std::vector<float> onsets;
        float start;  // the new note's start after the finishing
    };
    const Row rows[] = {
        {"struck at an onset", 330.0f, 0.5f, 220.0f, 30000, false, {0.0f, 1.0f}, 1.0f},
        {"an onset 0.04 s after its start", 330.0f, 0.5f, 220.0f, 30000, false, {0.0f, 1.04f}, 1.0f},
        {"found 0.1 s after its onset", 330.0f, 0.5f, 220.0f, 30000, false, {0.0f, 0.9f}, 0.9f},
        {"picked up 0.18 s after the latest onset", 330.0f, 0.5f, 220.0f, 30000, false, {0.0f, 0.82f}, 0.82f},
        {"picked up 0.3 s after the latest onset", 330.0f, 0.5f, 220.0f, 30000, false, {0.0f, 0.7f}, 1.0f},
        {"its pitch found again 0.5 s after its note ended", 220.0f, 0.5f, 220.0f, 30000, false, {0.0f, 0.82f},
         0.82f},
        {"its pitch struck again 0.2 s after its note ended, unheard", 220.0f, 0.8f, 220.0f, 30000, false,
         {0.0f, 0.82f}, 1.0f},
        {"a line stepping on a semitone, legato", 207.65f, 1.0f, 220.0f, 30000, false, {0.0f, 0.82f}, 1.0f},
        {"as loud as any voice sounding with it", 330.0f, 0.5f, 220.0f, 3000, false, {0.0f, 0.82f}, 1.0f},
        {"rising as it comes in", 330.0f, 0.5f, 220.0f, 30000, true, {0.0f, 0.82f}, 1.0f},
        {"a capture, no onsets", 330.0f, 0.5f, 220.0f, 30000, false, {}, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        const int32_t track = AddFilledTrack({{0.0f, row.beforeEnd}, {1.0f, 1.6f}, {0.0f, 2.0f}}, 3, 220.0f);
        // The notes by their spans: the note before, the new note, the voice.
        uint32_t before = 0, late = 0, voice = 0;
        for (uint32_t i = 0; i < NoteCount(track); ++i) {
            if (NoteAt(track, i).start > 0.5f) late = i;
            else if (NoteAt(track, i).end > 1.9f) voice = i;
            else before = i;
        }
        const std::pair<float, uint16_t> shapes[] = {{row.beforeF0, 3000}, {row.f0, 3000}, {110.0f, row.voice}};
        const uint32_t indexes[] = {before, late, voice};
        for (uint32_t n = 0; n < 3; ++n) {
            Shape(track, indexes[n], 0, Frames(track, indexes[n]), shapes[n].first, shapes[n].second);
            NoteAt(track, indexes[n]).part.frequency = shapes[n].first;
        }
        if (row.rising) {
            DLNoteData* body = NoteAt(track, late).part.body;
            for (int32_t t = 0; t < 8; ++t) {
                const uint16_t amplitude = static_cast<uint16_t>(375 * (t + 1));
                for (uint32_t k = 0; k < 3; ++k) body->harmonics[k]->amplitude[t] = amplitude;
            }
        }
        MarkNew(track);
        AnalysisOnsetList = row.onsets;
        ASSERT_TRUE(DLFinaliseNewNotes(0, track, DLCurrentRun));
        ASSERT_EQ(NoteCount(track), 3u) << "a note was deleted or split";
        for (uint32_t i = 0; i < NoteCount(track); ++i) {
            const DLNote& note = NoteAt(track, i);
            if (note.start < 0.5f) {
                EXPECT_NEAR(note.start, 0.0f, kTol) << "the note before or the voice moved";
                continue;
            }
            EXPECT_NEAR(note.start, row.start, 1e-3f) << "the new note's start";
            EXPECT_NEAR(note.end, 1.6f, kTol) << "the new note's end moved";
        }
    }
}

TEST_F(NewNotePasses, LateFoundNotesStartAtTheirOnsets) {
    // A low G1 found 0.10 s after its attack, with a 300 Hz note of another instrument sounding over
    // the attack, moves back to the onset and rises into its first frame from there. A note 0.03 s after its
    // onset is on time; one 0.20 s after is not that onset's. A second G1 that starts while the first
    // still sounds at the onset leaves that onset to the first. A note with a nearer onset just
    // before its start keeps its start.
    const float g1 = 49.0f;
    const int32_t track = AddFilledTrack(
        {{0.60f, 1.40f}, {0.40f, 1.00f}, {2.03f, 2.50f}, {3.20f, 3.60f}, {4.00f, 4.65f}, {4.62f, 5.00f}, {6.10f, 6.50f}},
        3, g1);
    Shape(track, 1, 0, Frames(track, 1), 300.0f, 2000);
    MarkNew(track);
    const DLNoteData* late = NoteAt(track, 0).part.body;
    uint16_t firstAmplitude[3];
    uint32_t firstPhase[3];
    for (uint32_t k = 0; k < 3; ++k) {
        firstAmplitude[k] = late->harmonics[k]->amplitude[0];
        firstPhase[k] = late->harmonics[k]->phase[0];
    }
    AnalysisOnsetList = {0.50f, 2.00f, 3.00f, 3.92f, 4.52f, 6.00f, 6.08f};
    NewNotesStartAtOnsets(track);

    struct Row {
        const char* name;
        uint32_t index;
        float start;
        int32_t frames;
    };
    const Row rows[] = {{"the late G1 starts at its onset", 0, 0.50f, 90},
                        {"the other instrument's note is untouched", 1, 0.40f, 60},
                        {"a note 0.03 s after its onset is on time", 2, 2.03f, 47},
                        {"a note 0.20 s after an onset is not its", 3, 3.20f, 40},
                        {"a late G1 that still sounds at the next onset", 4, 3.92f, 73},
                        {"a G1 starting while the same pitch sounds at the onset", 5, 4.62f, 38},
                        {"a nearer onset just before the start", 6, 6.10f, 40}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DLNote& note = NoteAt(track, row.index);
        EXPECT_NEAR(note.start, row.start, kTol) << "the start";
        EXPECT_NEAR(note.placementStart, row.start, kTol) << "the placement start";
        EXPECT_EQ(Frames(track, row.index), row.frames) << "the body's frames";
    }

    // The ten frames in front rise into the old first frame, phases wound back by one frame's advance each.
    const DLNoteData* body = NoteAt(track, 0).part.body;
    EXPECT_NEAR(NoteAt(track, 0).end, 1.40f, kTol) << "the end moved";
    for (uint32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(body->harmonics[k]->phase[10], firstPhase[k]) << "the old first frame changed";
        EXPECT_EQ(body->harmonics[k]->amplitude[10], firstAmplitude[k]) << "the old first frame changed";
        const double advance = kTwoPi * g1 * static_cast<double>(k + 1) * 0.01;
        for (int32_t t = 0; t < 10; ++t) {
            EXPECT_NEAR(body->harmonics[k]->amplitude[t], firstAmplitude[k] * (t + 1) / 11.0, 0.5)
                << "frame " << t << " does not rise into the first";
            EXPECT_FLOAT_EQ(body->harmonics[k]->frequency[t], g1 * static_cast<float>(k + 1));
            double phase = 0.0;
            double next = 0.0;
            double ignored = 0.0;
            DLUnpackPhasePair(body->harmonics[k]->phase[t], &phase, &ignored);
            DLUnpackPhasePair(body->harmonics[k]->phase[t + 1], &next, &ignored);
            const double jump = std::remainder(next - phase - advance, kTwoPi);
            EXPECT_NEAR(jump, 0.0, 1e-3) << "the phase jumps between frames " << t << " and " << t + 1;
        }
    }
}

TEST_F(NewNotePasses, ANoteFoundFortyMillisecondsOrMoreAfterItsOnsetStartsThere) {
    // Notes of 220 Hz, each alone at its onset, found a little after it: from 40 ms on the start is late
    // and goes back to the onset (to the nearest frame of 10 ms); under that it is the note's own start.
    struct Row {
        const char* name;
        float onset;
        float found;
        float start;  // after the pass
    };
    const Row rows[] = {{"found 45 ms late", 2.0f, 2.045f, 2.0f},
                        {"found 42 ms late", 4.0f, 4.042f, 4.0f},
                        {"found 35 ms late, on time", 6.0f, 6.035f, 6.035f},
                        {"found 20 ms late, on time", 8.0f, 8.02f, 8.02f}};
    std::vector<std::pair<float, float>> spans;
    for (const Row& row : rows) {
        spans.emplace_back(row.found, row.found + 0.5f);
        AnalysisOnsetList.push_back(row.onset);
    }
    const int32_t track = AddFilledTrack(spans, 3, 220.0f);
    MarkNew(track);
    NewNotesStartAtOnsets(track);
    ASSERT_EQ(NoteCount(track), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].name);
        const DLNote& note = NoteAt(track, i);
        EXPECT_NEAR(note.start, rows[i].start, 0.0051f) << "the start";
        EXPECT_NEAR(note.end, rows[i].found + 0.5f, kTol) << "the end moved";
    }
}

TEST_F(NewNotePasses, SungNoteEndsSplitOnlyWellInsideANote) {
    const int32_t track = AddFilledTrack({{0.0f, 1.0f}, {2.0f, 3.0f}});
    MarkNew(track);
    NewNotesSplitAtVocalNoteEnds(track);
    ASSERT_EQ(NoteCount(track), 2u) << "without sung note ends nothing may split";
    // Out of order, one too near a note's start, one between the notes.
    VocalNoteEndTimes = {2.6f, 0.02f, 1.5f, 0.25f};
    NewNotesSplitAtVocalNoteEnds(track);
    ASSERT_EQ(NoteCount(track), 4u) << "each note should split at the end time well inside it";
    EXPECT_NEAR(NoteAt(track, 0).end, 0.25f, kTol);
    EXPECT_NEAR(NoteAt(track, 1).start, 0.25f, kTol);
    EXPECT_NEAR(NoteAt(track, 2).end, 2.6f, kTol);
    EXPECT_NEAR(NoteAt(track, 3).start, 2.6f, kTol);
}

TEST_F(NewNotePasses, PitchStepAndReattackSplitButASteadyBodyDoesNot) {
    struct Row {
        const char* name;
        float secondF0;
        uint16_t secondAmplitude;
        bool splits;
    };
    const Row rows[] = {{"steady body", 200.0f, 3000, false},
                        {"seven semitones up", 299.66f, 3000, true},
                        {"10 dB re-attack", 200.0f, 9487, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        const int32_t track = AddFilledTrack({{0.0f, 1.0f}}, 3, 200.0f);
        Shape(track, 0, 0, 50, 200.0f, 3000);
        Shape(track, 0, 50, 100, row.secondF0, row.secondAmplitude);
        MarkNew(track);
        NewNotesSplitAtPitchChanges(0, track, DLCurrentRun);
        if (!row.splits) {
            EXPECT_EQ(NoteCount(track), 1u) << "a steady note was split";
            continue;
        }
        ASSERT_GE(NoteCount(track), 2u) << "the change was not split";
        bool cutNearStep = false;
        for (uint32_t i = 1; i < NoteCount(track); ++i) {
            cutNearStep = cutNearStep || std::fabs(NoteAt(track, i).start - 0.5f) < 0.1f;
        }
        EXPECT_TRUE(cutNearStep) << "no cut lies near the change at 0.5 s";
    }
}

TEST_F(NewNotePasses, WithOnsetsTheFinishingSplitsPitchStepsButNotReattacks) {
    // One 200 Hz note over [0, 1) s whose second half steps to another pitch or level with no onset
    // heard there (a legato step, a swell): the onsets decide the re-attacks, but a step to another
    // pitch is split all the same.
    struct Row {
        const char* name;
        float secondF0;
        uint16_t secondAmplitude;
        bool splits;
    };
    const Row rows[] = {{"a semitone up, legato", 211.89f, 3000, true},
                        {"a whole tone down, legato", 178.18f, 3000, true},
                        {"a 10 dB swell at one pitch", 200.0f, 9487, false},
                        {"steady", 200.0f, 3000, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        const int32_t track = AddFilledTrack({{0.0f, 1.0f}}, 3, 200.0f);
        Shape(track, 0, 0, 50, 200.0f, 3000);
        Shape(track, 0, 50, 100, row.secondF0, row.secondAmplitude);
        MarkNew(track);
        AnalysisOnsetList = {0.0f, 3.0f};
        ASSERT_TRUE(DLFinaliseNewNotes(0, track, DLCurrentRun));
        if (!row.splits) {
            EXPECT_EQ(NoteCount(track), 1u) << "a note without a pitch step was split";
            continue;
        }
        ASSERT_GE(NoteCount(track), 2u) << "the pitch step was not split";
        bool cutNearStep = false;
        for (uint32_t i = 0; i < NoteCount(track); ++i) {
            cutNearStep = cutNearStep || std::fabs(NoteAt(track, i).start - 0.5f) < 0.1f;
        }
        EXPECT_TRUE(cutNearStep) << "no cut lies near the step at 0.5 s";
    }
}

TEST_F(NewNotePasses, SilentHarmonicsAndFramesAreTrimmedAndFormantsCopied) {
    const int32_t track = AddFilledTrack({{0.0f, 1.0f}}, 48, 100.0f);
    DLNoteData* body = NoteAt(track, 0).part.body;
    for (uint32_t k = 10; k < 48; ++k) {
        for (int32_t t = 0; t < 100; ++t) body->harmonics[k]->amplitude[t] = 0;
    }
    for (uint32_t k = 0; k < 10; ++k) {
        for (int32_t t = 80; t < 100; ++t) body->harmonics[k]->amplitude[t] = 0;
    }
    body->formant[3] = 55.0f;
    MarkNew(track);
    NewNotesTrimSilence(0, track);
    NewNotesCopyPitchToFormant(0, track);
    body = NoteAt(track, 0).part.body;
    EXPECT_EQ(body->harmonicCount, 10) << "silent upper harmonics were kept";
    EXPECT_EQ(Frames(track, 0), 80) << "the 20 silent frames were kept";
    EXPECT_NEAR(NoteAt(track, 0).end, 0.8f, kTol) << "the note did not end earlier in proportion";
    EXPECT_NEAR(NoteAt(track, 0).placementEnd, 0.8f, kTol) << "the placement end did not follow";
    EXPECT_NEAR(NoteAt(track, 0).sourceEnd, 0.8f, kTol) << "the source end did not follow";
    EXPECT_EQ(body->formant[3], body->pitch[3]) << "the formant was not set to the fundamental";
    EXPECT_TRUE(NoteDataLayoutIsValid(body)) << "trimming broke the body's layout";
}

TEST_F(NewNotePasses, RetuneNeedsFourNotesAndMovesTheOddOneOut) {
    auto setDeviation = [](DLNote& note, double d) {
        const double f = 440.0 * (1.0 + d / 34.634308);
        note.part.frequency = static_cast<float>(f);
        note.part.pitch = static_cast<float>(DLFrequencyToPitch(f, 440.0));
    };
    {
        const int32_t track = AddFilledTrack({{0.0f, 0.1f}, {0.2f, 0.3f}, {0.4f, 0.5f}});
        DLTracks[track].flags |= kTrackFlagRetune;
        const double d[3] = {-0.4, -0.4, 0.4};
        for (uint32_t i = 0; i < 3; ++i) setDeviation(NoteAt(track, i), d[i]);
        const float before = NoteAt(track, 2).part.pitch;
        RetuneRecentNotes(0, -1, track);
        EXPECT_EQ(NoteAt(track, 2).part.pitch, before) << "three examined notes were retuned";
    }
    ResetTable();
    const int32_t track = AddFilledTrack({{0.0f, 0.1f}, {0.2f, 0.3f}, {0.4f, 0.5f}, {0.6f, 0.7f}, {0.8f, 0.9f}});
    DLTracks[track].flags |= kTrackFlagRetune;
    const double d[5] = {-0.4, -0.4, 0.4, -0.4, -0.4};
    for (uint32_t i = 0; i < 5; ++i) setDeviation(NoteAt(track, i), d[i]);
    const float sharpBefore = NoteAt(track, 2).part.pitch;
    const float flatBefore = NoteAt(track, 0).part.pitch;
    RetuneRecentNotes(0, -1, track);
    EXPECT_NEAR(NoteAt(track, 2).part.pitch, sharpBefore + 1.0f, kTol) << "the sharp note against a flat majority did not move up";
    EXPECT_EQ(NoteAt(track, 0).part.pitch, flatBefore) << "a note of the majority was moved";
}

}  // namespace

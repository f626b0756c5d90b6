// Instrument recognition: candidate lists and their ties, the note features of synthetic pitch
// curves, how notes are shared among worker tasks, and whole runs over small tracks with a hand-made
// timbre store (empty, muted "Other", one trained type, the voice preference, and the settling stages).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/notes/note_visibility.h"
#include "platform/system_info.h"
#include "recognition/fep_recognition_hooks.h"
#include "recognition/instrument_recognition.h"
#include "recognition/layer_candidates.h"
#include "recognition/note_features.h"
#include "recognition/recognition_hooks.h"
#include "recognition/timbre_match_note.h"
#include "support/scoped_hook.h"
#include "timbre_store_fixture.h"

namespace {

// Relative strengths of six harmonics. The same profile builds both the taught examples and the
// notes to be matched, so a trained type meets its own timbre again.
const std::vector<uint16_t> kProfile = {12000, 6000, 3000, 2000, 1000, 500};

// A decoded copy of one candidate. Since it holds values and not pointers into the note, a list
// taken after one matching run survives the next run over the same notes.
struct Entry {
    uint16_t id;
    float score;
};

// Skips empty slots, so an index into the result equals the slot number as long as the empty slots
// come last.
std::vector<Entry> EntriesOf(const DLNoteData* body) {
    std::vector<Entry> entries;
    for (const NoteLayerEntry& e : body->layerBlock) {
        if (e.layerId != kEmptyCandidate) entries.push_back({e.layerId, CandidateScore(e)});
    }
    return entries;
}

// The whole block is emptied first, so slots past the given entries stay empty. Entries go in as
// listed, without sorting: callers put the strongest first and pass no more than the block holds.
// The level is 5 throughout, as these tests read back ids and scores.
void SetEntries(DLNoteData* body, const std::vector<Entry>& entries) {
    EmptyLayerCandidates(body->layerBlock);
    for (size_t i = 0; i < entries.size(); ++i) SetCandidate(body->layerBlock[i], entries[i].id, 5, entries[i].score);
}

class InstrumentRecognition : public TimbreStoreFixture {
protected:
    void SetUp() override {
        TimbreStoreFixture::SetUp();
        // Tests may overwrite this global to force a task count; without the saved value, later
        // tests would share their notes among a different number of tasks.
        savedCpus = PhysicalCPUCount;
    }
    void TearDown() override {
        PhysicalCPUCount = savedCpus;
        TimbreStoreFixture::TearDown();
    }

    // A track of n pitched notes of 0.12 s each, one after the other, on layer 0, whose bodies carry
    // the harmonic profile at the fundamental; layers as given.
    static int32_t ProfileTrack(uint32_t n, float fundamental, const std::vector<FixtureLayer>& layers) {
        FixtureTrack table;
        table.layers = layers;
        for (uint32_t i = 0; i < n; ++i) {
            FixtureNote note;
            // Computed from the index and not summed up, so rounding errors don't build up over
            // 300 notes. The first three notes start at 0, 0.12 and 0.24 s, which the bar test
            // relies on.
            note.start = 0.12f * static_cast<float>(i);
            note.end = note.start + 0.12f;
            note.frames = 12;
            note.fundamental = fundamental;
            table.notes.push_back(note);
        }
        const int32_t track = AddTrack(table);
        for (uint32_t i = 0; i < n; ++i) {
            DLNote& note = NoteAt(track, i);
            // Destroying the data frees what the body owns, and the delete frees the body itself;
            // both must happen before the pointer is replaced.
            DLNoteDataDestroy(note.part.body);
            delete note.part.body;
            // The note takes over ownership here. Without release() the temporary BodyPtr would
            // free the body at the end of the statement and leave the note with a dangling
            // pointer.
            note.part.body = ProfileBody(kProfile, fundamental).release();
            note.part.pitch = FreqToPitchOf(fundamental);
        }
        return track;
    }
    // Twelve steps per octave with 440 Hz at 69: 220 Hz gives 12 * -1 + 69 = 57, the note the
    // short-note test teaches. Frequencies between two notes give a fractional pitch.
    static float FreqToPitchOf(float f) { return static_cast<float>(12.0 * std::log2(f / 440.0) + 69.0); }

    static std::vector<uint16_t> LayerIds(int32_t track) {
        std::vector<uint16_t> ids;
        for (uint32_t i = 0; i < DLTracks[track].layerCount; ++i) ids.push_back(LayerAt(track, i).id);
        return ids;
    }

    int32_t savedCpus = 1;
};

TEST_F(InstrumentRecognition, CandidatesTakeTheLowestIdAmongEqualScoresAndStopBelowOneTenth) {
    float scores[128] = {};
    float levels[128] = {};
    scores[7] = 0.8f;
    scores[3] = 0.8f;
    scores[12] = 0.5f;
    scores[20] = 0.09f;
    // 4.6 must become 5 and 2.2 must become 2, so neither cutting off nor rounding up would pass
    // both checks.
    levels[3] = 4.6f;
    levels[7] = 2.2f;
    // Left unfilled on purpose of the checks below: the call itself has to write each slot they
    // read, including the empty one after the last candidate.
    NoteLayerEntry list[kNoteLayerEntryCount];
    FillLayerCandidates(list, scores, levels);
    EXPECT_EQ(list[0].layerId, 3) << "equal scores: the lower id first";
    EXPECT_EQ(CandidateLevel(list[0]), 5) << "levels are rounded";
    EXPECT_EQ(list[1].layerId, 7);
    EXPECT_EQ(CandidateLevel(list[1]), 2);
    EXPECT_EQ(list[2].layerId, 12);
    EXPECT_EQ(list[3].layerId, kEmptyCandidate) << "a score below 0.1 makes no candidate";

    float none[128] = {};
    float noLevels[128] = {};
    none[5] = 0.05f;
    // The list still holds 3, 7 and 12 from the first call, so this also shows that old candidates
    // are replaced when no score reaches 0.1.
    FillLayerCandidates(list, none, noLevels);
    EXPECT_EQ(list[0].layerId, 0);
    EXPECT_EQ(CandidateScore(list[0]), 0.0f) << "without a score of 0.1 entry 0 stays (0, 0, 0)";
}

TEST_F(InstrumentRecognition, TasksShareTheNotesWithoutGapsOrOverlaps) {
    // With many notes the cores decide: 1000 notes on 2 cores give 4 tasks, two per core, and 64
    // cores stop at 16. With few notes the notes decide: 40 on 8 cores give 2. No notes at all
    // still give one task.
    const struct {
        uint32_t notes;
        int32_t cpus;
        uint32_t tasks;
    } counts[] = {{0, 8, 1}, {15, 8, 1}, {40, 8, 2}, {1000, 2, 4}, {1000, 64, 16}, {300, 8, 16}};
    for (const auto& row : counts) {
        EXPECT_EQ(RecognitionTaskCount(row.notes, row.cpus), row.tasks) << row.notes << " notes, " << row.cpus << " cores";
    }
    for (uint32_t notes : {1u, 17u, 100u, 257u, 1000u}) {
        for (uint32_t n : {1u, 3u, 16u}) {
            RecognitionRange ranges[16];
            // The number of ranges made can be lower than n: one note shared among 16 tasks can
            // fill a single range, because empty ranges are not allowed.
            const uint32_t made = RecognitionTaskRanges(notes, n, ranges);
            // Walks the ranges in order. Each must begin where the one before ended, so together
            // with the final comparison against the note count this proves that each note is in
            // exactly one range; end is exclusive.
            uint32_t expectedStart = 0;
            for (uint32_t k = 0; k < made; ++k) {
                EXPECT_EQ(ranges[k].first, expectedStart) << "a gap or overlap before task " << k;
                EXPECT_GT(ranges[k].end, ranges[k].first) << "an empty range was started";
                expectedStart = ranges[k].end;
            }
            EXPECT_EQ(expectedStart, notes) << "the ranges must cover all " << notes << " notes with " << n << " tasks";
        }
    }
}

TEST_F(InstrumentRecognition, VibratoDepthAndPitchSpreadOfSyntheticCurves) {
    // The spread is not the plain distance from lowest to highest pitch: the glide covers 3.96
    // semitones in 100 frames, yet its spread must stay near 1. A sine of depth 0.5 swings from
    // -0.5 to +0.5, hence an upper bound of 1.0.
    const struct {
        float depthSemitones;  // of a 5.5 Hz sine on 330 Hz
        float glideSemitones;  // per second, added to it
        float vibrato;
        float spreadAtLeast;
        float spreadAtMost;
    } rows[] = {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.5f, 0.9f, 1.0f}, {0.0f, 4.0f, 0.0f, 1.0f, 1.1f}};
    for (const auto& row : rows) {
        BodyPtr body = ProfileBody(kProfile, 330.0f, 100);
        for (int32_t t = 0; t < 100; ++t) {
            // Frame t lies at t * 0.01 s, so one 5.5 Hz swing takes about 18 frames and the first
            // 90 frames hold almost five swings.
            const double semitones = row.depthSemitones * std::sin(2.0 * M_PI * 5.5 * t * 0.01) + row.glideSemitones * t * 0.01;
            body->pitch[t] = static_cast<float>(330.0 * std::pow(2.0, semitones / 12.0));
        }
        // A run of swings counts once it breaks: here by an octave leap after 0.9 s.
        for (int32_t t = 90; t < 100 && row.depthSemitones > 0.0f; ++t) body->pitch[t] = 660.0f;
        // The depth is the swing to one side, 0.5, not the full 1.0 from trough to crest. The
        // tolerance leaves room for crests that fall between two frames.
        EXPECT_NEAR(NoteVibratoDepth(body.get()), row.vibrato, 0.06f) << "depth " << row.depthSemitones;
        const float spread = NotePitchSpread(body.get());
        EXPECT_GE(spread, row.spreadAtLeast - 1e-4f) << "depth " << row.depthSemitones << " glide " << row.glideSemitones;
        EXPECT_LE(spread, row.spreadAtMost + 1e-4f) << "depth " << row.depthSemitones << " glide " << row.glideSemitones;
    }
}

TEST_F(InstrumentRecognition, AnEmptyStoreLeavesPitchedNotesOnOtherAndRemovesTheEmptyLayers) {
    const int32_t track = ProfileTrack(3, 220.0f, {FixtureLayer{0}});
    DLRecogniseInstruments(1, 1);
    for (uint32_t i = 0; i < 3; ++i) {
        const DLNoteData* body = NoteAt(track, i).part.body;
        EXPECT_EQ(body->layerBlock[0].layerId, 0) << "note " << i << " must stay on layer 0";
        // Id 0 with score 0 is the same entry that FillLayerCandidates leaves when no type scores
        // high enough.
        EXPECT_EQ(CandidateScore(body->layerBlock[0]), 0.0f);
    }
    EXPECT_EQ(LayerIds(track), std::vector<uint16_t>{0}) << "\"Other\" holds the unscored notes; no other layer holds one";
}

TEST_F(InstrumentRecognition, ANoteNoSegmentMatchesKeepsALayerTheTrackHas) {
    // Three violin notes the store knows, then a silent 40 ms note whose segments all fail: it ends with
    // score 0 on "Other", or in the dense mode on Guitar (220 Hz); that layer must stay in the track.
    struct Row {
        uint32_t mode;
        uint16_t silentLayer;
    };
    const Row rows[] = {{0, 0}, {65285, 4}};
    // Static so that the lambda below can read it without a capture; each row changes it and the
    // hook answers with the new value.
    static uint32_t mode = 0;
    RecognitionHooks hooks = InstalledHook(SetRecognitionHooks);
    hooks.analysisMode = [] { return mode; };
    // The replaced hooks are kept for the end of the test. The loop uses EXPECT checks, which
    // carry on after a failure; an ASSERT would return early and leave the changed hooks installed
    // for later tests.
    const RecognitionHooks previous = SetRecognitionHooks(hooks);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode);
        mode = row.mode;
        // The rows share one store, so the Violin example of the row before has to go before it is
        // taught again.
        TimbreStoreFreeAll();
        BodyPtr example = ProfileBody(kProfile, 220.0f);
        const TimbreDescription d = DescribeStart(example.get());
        Teach(d, d.note, 13, 5);  // Violin
        const int32_t track = ProfileTrack(4, 220.0f, {FixtureLayer{0}});
        // Each row adds a track of its own, so the current track is moved to the new one.
        DLCurrentTrack = track;
        DLNote& silent = NoteAt(track, 3);
        DLNoteDataDestroy(silent.part.body);
        delete silent.part.body;
        // As many harmonics as the other notes have, all at zero strength. The fundamental stays
        // at 220 Hz, so there is still a pitch to choose a default layer by.
        silent.part.body = ProfileBody(std::vector<uint16_t>(kProfile.size(), 0), 220.0f, 4).release();
        DLRecogniseInstruments(1, 1);
        const std::vector<uint16_t> layers = LayerIds(track);
        for (uint32_t i = 0; i < 4; ++i) {
            const uint16_t id = NoteAt(track, i).part.body->layerBlock[0].layerId;
            EXPECT_EQ(id, i < 3 ? 13 : row.silentLayer) << "note " << i;
            EXPECT_NE(std::find(layers.begin(), layers.end(), id), layers.end())
                << "note " << i << " lies on layer " << id << ", which the track lacks";
        }
        // The default layer of the other mode must be gone: Guitar in mode 0, and in the dense
        // mode even layer 0, which the track was built with.
        EXPECT_EQ(std::find(layers.begin(), layers.end(), row.mode == 0 ? 4 : 0), layers.end())
            << "a default layer no note lies on was kept";
        EXPECT_TRUE(DLNoteIsVisible(&NoteAt(track, 3), track, false, false));
        // Read again after DLNoteIsVisible, because asking about visibility must not change the
        // note's layer.
        EXPECT_EQ(NoteAt(track, 3).part.body->layerBlock[0].layerId, row.silentLayer) << "the visibility test moved the note";
    }
    SetRecognitionHooks(previous);
}

TEST_F(InstrumentRecognition, TrainedTypeWinsItsNotesTheSameWithOneTaskAndSixteen) {
    BodyPtr example = ProfileBody(kProfile, 220.0f);
    const TimbreDescription d = DescribeStart(example.get());
    Teach(d, d.note, 13, 5);  // Violin
    const int32_t track = ProfileTrack(300, 220.0f, {FixtureLayer{0}});
    // 300 notes on 8 cores give 16 tasks, as the table of task counts above shows. It has to be
    // set before matching starts.
    PhysicalCPUCount = 8;
    // The track has just layer 0, and the matching stage is called directly here, so the default
    // layers are added by hand first.
    DLAddDefaultLayers(-1);
    RunTimbreMatching();
    std::vector<std::vector<Entry>> sixteen;
    for (uint32_t i = 0; i < 300; ++i) sixteen.push_back(EntriesOf(NoteAt(track, i).part.body));
    // One range over all 300 notes, run on the test's own thread. It rewrites the same bodies,
    // which is why the result of the 16 tasks was copied beforehand.
    RecognitionRange all{0, 300, 0, 0};
    TimbreMatchWorker(&all);
    for (uint32_t i = 0; i < 300; ++i) {
        const std::vector<Entry> one = EntriesOf(NoteAt(track, i).part.body);
        // An ASSERT, because the loop below indexes both lists with the length of one. Scores are
        // then compared exactly: how the notes are divided must not change even the last bit.
        ASSERT_EQ(one.size(), sixteen[i].size()) << "note " << i << " differs between 1 and 16 tasks";
        for (size_t e = 0; e < one.size(); ++e) {
            EXPECT_EQ(one[e].id, sixteen[i][e].id);
            EXPECT_EQ(one[e].score, sixteen[i][e].score);
        }
    }
    EXPECT_EQ(sixteen[0][0].id, 13) << "the trained Violin timbre must win";
    EXPECT_GT(TimbreGroupTable[0]->hitScore, 0.0f) << "the matched group collects hit scores";
}

TEST_F(InstrumentRecognition, MutedOtherLayerLeavesEveryPitchedNoteUnmatched) {
    BodyPtr example = ProfileBody(kProfile, 220.0f);
    const TimbreDescription d = DescribeStart(example.get());
    Teach(d, d.note, 13, 5);
    // Violin is taught and has an audible layer, so the hidden flag on layer 0 is what keeps these
    // notes from matching.
    const int32_t track = ProfileTrack(4, 220.0f, {FixtureLayer{0, kLayerHidden}, FixtureLayer{13}});
    RunTimbreMatching();
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(NoteAt(track, i).part.body->layerBlock[0].layerId, 0) << "note " << i << " was matched under a muted \"Other\"";
    }
}

TEST_F(InstrumentRecognition, CloseVoiceWinsOverAVoiceLikeInstrument) {
    // At note 89 Guitar (top note 88) scores half, 0.5; a steady Voice loses 0.4 and 0.2 for its lack of
    // pitch motion and timbre change, 0.48: within 0.1, so the voice wins with 0.1 more.
    const float fundamental = 440.0f * std::pow(2.0f, 20.0f / 12.0f);
    // The track supplies the layers; the body that gets matched is a separate one. The fundamental
    // lies 20 semitones above 440 Hz, thus 69 + 20 = 89.
    ProfileTrack(1, fundamental, {FixtureLayer{0}, FixtureLayer{1}, FixtureLayer{4}});
    BodyPtr body = ProfileBody(kProfile, fundamental);
    const TimbreDescription d = DescribeStart(body.get());
    ASSERT_EQ(d.note, 89);
    // Both types learn the same description, so the timbre itself can't separate them and just the
    // type rules do: Guitar 0.5 against Voice 0.6 * 0.8 = 0.48.
    Teach(d, 89, 4, 5);
    Teach(d, 89, 1, 5);
    TimbreMatchNote(body.get(), -1);
    const std::vector<Entry> entries = EntriesOf(body.get());
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, 1) << "the voice must win";
    // 0.48 + 0.1 = 0.58. The two losses multiply; subtracting both would give 0.4.
    EXPECT_NEAR(entries[0].score, 0.58f, 1e-4f);
    EXPECT_EQ(entries[1].id, 4);
}

TEST_F(InstrumentRecognition, ShortNoteGetsOneSegmentOfThreeFrames) {
    BodyPtr example = ProfileBody(kProfile, 220.0f);
    Teach(DescribeStart(example.get()), 57, 13, 5);
    ProfileTrack(1, 220.0f, {FixtureLayer{0}, FixtureLayer{13}});
    BodyPtr body = ProfileBody(kProfile, 220.0f, 4);  // 40 ms at 10 ms a frame
    // 0.025 s at 10 ms a frame is 2.5 frames, and the half goes up. Cutting it off would give 2.
    EXPECT_EQ(NoteFramesOf(body.get(), 0.025f), 3) << "round(2.5) frames";
    TimbreMatchNote(body.get(), -1);
    EXPECT_EQ(body->layerBlock[0].layerId, 13) << "one 3-frame segment is matched";
}

TEST_F(InstrumentRecognition, BarWithMorePianoTurnsGuitarsToPianoAfterTheLastBarNothing) {
    const int32_t track = ProfileTrack(3, 220.0f, {FixtureLayer{0}});
    DLTracks[track].barCount = 1;
    // Note 1 sounds from 0.12 to 0.24 s and so crosses the bar line, yet it counts for bar 0
    // because it starts before it. Note 2 starts at 0.24 s, after the last line.
    DLTrackTablesOf(&DLTracks[track])->barLineTimes[0] = 0.2f;  // notes 0 and 1 lie in bar 0
    // In bar 0 Piano has 0.9 against 0.6 for E. Guitar, so Piano prevails. Note 2 has the same
    // guitar entry as note 1 and differs in its place alone.
    SetEntries(NoteAt(track, 0).part.body, {{3, 0.9f}});
    SetEntries(NoteAt(track, 1).part.body, {{5, 0.6f}, {1, 0.2f}});
    SetEntries(NoteAt(track, 2).part.body, {{5, 0.6f}});
    PianoGuitarPerBar();
    const std::vector<Entry> second = EntriesOf(NoteAt(track, 1).part.body);
    EXPECT_EQ(second[0].id, 3) << "E. Guitar becomes Piano in a piano bar";
    // The changed entry loses its score, unlike in the sibling merge below, where the renamed
    // entry keeps it.
    EXPECT_EQ(second[0].score, 0.0f);
    EXPECT_EQ(EntriesOf(NoteAt(track, 2).part.body)[0].id, 5) << "a note after the last bar line is left alone";
}

TEST_F(InstrumentRecognition, SiblingMergeKeepsOneOfBassAndDoubleBass) {
    const int32_t track = ProfileTrack(2, 110.0f, {FixtureLayer{0}});
    SetEntries(NoteAt(track, 0).part.body, {{7, 0.5f}, {8, 0.4f}, {3, 0.2f}});
    SetEntries(NoteAt(track, 1).part.body, {{8, 0.9f}});
    // Dbl Bass wins over the track with 0.4 + 0.9 = 1.3, although Bass leads on note 0. There the
    // Bass entry of 0.5 is renamed to 8, the weaker 0.4 entry goes, and Piano moves up to second
    // place.
    MergeSiblingTypes();  // track sums: Bass 0.5, Dbl Bass 1.3
    const std::vector<Entry> first = EntriesOf(NoteAt(track, 0).part.body);
    ASSERT_EQ(first.size(), 2u) << "only one of the pair may remain";
    EXPECT_EQ(first[0].id, 8);
    EXPECT_EQ(first[0].score, 0.5f) << "the entry keeps its score under the sibling's name";
    EXPECT_EQ(first[1].id, 3);
}

}  // namespace

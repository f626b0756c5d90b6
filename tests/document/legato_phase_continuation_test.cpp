// Phases continued across legato notes: a note that starts where a steady note ends takes up its phase,
// advanced by one frame, and keeps its own frame-to-frame phase steps; notes that do not meet, that jump
// in pitch or that are percussion are left alone; with successors followed, the chain after the note
// continues as well. Also the synthetic body built from a note's summary values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/notes/body_from_summary.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "recognition/instrument_types.h"
#include "recognition/layer_changes.h"
#include "track_fixture.h"

namespace {

// Builds tracks of synthetic tones whose phases are known in closed form, runs NoteLinkPhases on
// them and compares the packed phases read back with the computed ones. TrackOfTones writes the
// bodies and PhaseA reads them, so the two must agree on the layout, in which frames run
// consecutively within a layer. The tests at the end call DLAddNoteFromData on a loose note
// instead, check the body and the layer that result, and hand the note to DLFreeNoteData. A frame
// lasts 0.01 s, so a note of half a second has 50 frames.
constexpr double kStep = 0.01;

// Distance between two angles on the circle.
double PhaseError(double a, double b) {
    const double d = std::fabs(WrapPhase(a) - WrapPhase(b));
    // Takes the shorter way round the circle: 0.1 and 6.2 come out about 0.18 apart rather than
    // 6.1, so phases on either side of the wrap still compare as close.
    return std::min(d, kTwoPi - d);
}

class LegatoPhaseTest : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        NoteSetsInit();
        // The selection is emptied so that no test starts with notes an earlier one left in the
        // set.
        if (NoteSelectionSet != nullptr) NoteSelectionSet->count = 0;
    }

    // A track whose notes are steady tones: every layer of one harmonic at `fundamental` Hz, phases
    // advancing by 2 pi f step from `startPhase` (radians).
    struct Tone {
        float start;
        float end;
        float fundamental;
        double startPhase;
        // Defaulted, so a tone written with four values is pitched.
        bool percussion = false;
    };
    // Works in two passes, because the bodies exist only once AddTrack has run: first the note
    // table, then the samples written over what the fixture put there. Tone i goes into note i, so
    // tones must be listed in the order the track keeps its notes.
    int32_t TrackOfTones(const std::vector<Tone>& tones) {
        FixtureTrack table;
        table.timeStep = kStep;
        for (const Tone& tone : tones) {
            FixtureNote note;
            note.start = tone.start;
            note.end = tone.end;
            // Rounded to the nearest frame rather than cut off: a note from 0.502 to 1.0 s spans
            // 49.8 steps and gets 50 frames.
            note.frames = static_cast<int32_t>(std::lround((tone.end - tone.start) / kStep));
            note.fundamental = tone.fundamental;
            note.percussion = tone.percussion;
            table.notes.push_back(note);
        }
        const int32_t track = AddTrack(table);
        for (size_t i = 0; i < tones.size(); ++i) {
            DLNoteData* body = NoteAt(track, static_cast<uint32_t>(i)).part.body;
            body->timeStep = static_cast<float>(kStep);
            // Phase and amplitude are strided by the frame count, frequency by the pitch frame
            // count. Using one for the other would write into the wrong layer if the two differ.
            const int32_t frames = NoteDataFrameCount(body);
            const int32_t pitchFrames = NoteDataPitchFrameCount(body);
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                const double frequency = tones[i].fundamental * (k + 1.0);
                for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                    for (int32_t t = 0; t < pitchFrames; ++t) body->harmonics[k]->frequency[l * pitchFrames + t] =
                                                              static_cast<float>(frequency);
                    for (int32_t t = 0; t < frames; ++t) {
                        // Computed from frame 0 instead of summed frame by frame, so no rounding
                        // builds up. At 200 Hz a frame is exactly two turns, so the wrapped phase
                        // stays at startPhase; at 201 Hz it gains about 0.063 rad a frame.
                        const double phase = tones[i].startPhase + kTwoPi * frequency * kStep * t;
                        // The second half of the pair is set 1 rad ahead, so mixing up the halves
                        // would show as an error far above the 2e-3 rad the tests allow.
                        DLPackPhasePair(&body->harmonics[k]->phase[l * frames + t], phase, phase + 1.0);
                        body->harmonics[k]->amplitude[l * frames + t] = 1000;
                    }
                }
            }
        }
        return track;
    }

    // Reads the first half of the pair in layer 0; the second half is unpacked because the call
    // needs both outputs, then dropped.
    static double PhaseA(const DLNoteData* body, uint32_t k, int32_t position) {
        double a = 0.0;
        double b = 0.0;
        DLUnpackPhasePair(PhaseOf(body, k, 0, position), &a, &b);
        return a;
    }
};

}  // namespace

TEST_F(LegatoPhaseTest, ANoteMeetingASteadyPredecessorContinuesItsPhase) {
    const int32_t track = TrackOfTones({{0.0f, 0.5f, 200.0f, 0.3}, {0.5f, 1.0f, 201.0f, 2.0}});
    const DLNoteData* first = NoteAt(track, 0).part.body;
    const DLNoteData* second = NoteAt(track, 1).part.body;
    // The fourth argument, false here, is the one FollowingSuccessorsCarriesTheChainOn sets to
    // true.
    NoteLinkPhases(1, false, nullptr, false, track, false, nullptr, -1);
    for (uint32_t k = 0; k < second->harmonicCount; ++k) {
        SCOPED_TRACE(testing::Message() << "harmonic " << k);
        // Frame 49 is the predecessor's last, and the step across the join is taken at its 200 Hz,
        // not at the new note's 201 Hz. That comes to 0.3 rad again, where the second note was
        // built with 2.0.
        const double expectedStart = PhaseA(first, k, 49) + kTwoPi * 200.0 * (k + 1) * kStep;
        EXPECT_LT(PhaseError(PhaseA(second, k, 0), expectedStart), 2e-3)
            << "the note's first phase does not continue its predecessor's last one";
        // Steps taken at 200 Hz instead of 201 Hz would be about 2.7 rad off by frame 43, the last
        // one sampled. The tolerance covers the rounding of two phases packed into one 32-bit
        // word.
        for (int32_t t = 1; t < 50; t += 7) {
            const double expected = expectedStart + kTwoPi * 201.0 * (k + 1) * kStep * t;
            ASSERT_LT(PhaseError(PhaseA(second, k, t), expected), 2e-3)
                << "frame " << t << " lost its own phase step after the join";
        }
    }
    EXPECT_LT(PhaseError(PhaseA(first, 0, 10), 0.3 + kTwoPi * 200.0 * kStep * 10), 2e-3)
        << "the predecessor itself must not change";
}

TEST_F(LegatoPhaseTest, NotesThatDoNotContinueOneAnotherAreLeftAlone) {
    struct Row {
        const char* name;
        float secondStart;
        float secondFundamental;
        bool percussion;
    };
    // Each row breaks one condition and keeps the others. The 10 Hz jump is 5 percent, against the
    // 0.5 percent that still links in the test above.
    const Row rows[] = {
        {"a gap of 2 ms", 0.502f, 200.0f, false},
        {"a jump of 10 Hz at 200 Hz", 0.5f, 210.0f, false},
        {"a percussion note", 0.5f, 200.0f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        const int32_t track =
            TrackOfTones({{0.0f, 0.5f, 200.0f, 0.3}, {row.secondStart, 1.0f, row.secondFundamental, 2.0, row.percussion}});
        const DLNoteData* second = NoteAt(track, 1).part.body;
        // Copied before the call, since linking rewrites phases in place. The raw words are
        // compared, so even a tiny change of angle that alters a word would fail.
        std::vector<uint32_t> before(second->harmonics[0]->phase, second->harmonics[0]->phase + 20);
        NoteLinkPhases(1, false, nullptr, false, track, false, nullptr, -1);
        for (int32_t t = 0; t < 20; ++t) {
            ASSERT_EQ(second->harmonics[0]->phase[t], before[t]) << "phase of frame " << t << " changed";
        }
    }
}

TEST_F(LegatoPhaseTest, FollowingSuccessorsCarriesTheChainOn) {
    const int32_t track = TrackOfTones(
        {{0.0f, 0.5f, 200.0f, 0.3}, {0.5f, 1.0f, 200.0f, 2.0}, {1.0f, 1.5f, 202.0f, 4.0}, {1.5f, 2.0f, 300.0f, 1.0}});
    const DLNoteData* second = NoteAt(track, 1).part.body;
    const DLNoteData* third = NoteAt(track, 2).part.body;
    const DLNoteData* fourth = NoteAt(track, 3).part.body;
    const uint32_t fourthBefore = fourth->harmonics[0]->phase[0];
    NoteLinkPhases(1, false, nullptr, true, track, false, nullptr, -1);
    // Read after the call, so the third note is measured against the second one's new phases.
    // Those sit at 0.3 rad; a chain built on the second note's old phases would give 2.0 instead.
    const double expected = PhaseA(second, 0, 49) + kTwoPi * 200.0 * kStep;
    EXPECT_LT(PhaseError(PhaseA(third, 0, 0), expected), 2e-3) << "the legato successor did not continue the chain";
    EXPECT_EQ(fourth->harmonics[0]->phase[0], fourthBefore) << "the chain went on across a jump to 300 Hz";
}

TEST_F(LegatoPhaseTest, ASummaryBodyCarriesTheNotesFrequencyAndVolume) {
    const int32_t track = AddTrack(FixtureTrack{});
    DLNote note{};
    DLNoteInit(&note, 1);
    note.start = 1.0f;
    note.end = 1.5f;
    note.part.frequency = 110.0f;
    note.part.volume = 9000;
    // Read before the build, because the body is expected to take the value the counter holds at
    // that moment.
    const uint32_t idBefore = NoteDataIdCounter;
    ASSERT_EQ(DLAddNoteFromData(&note, 0, nullptr, track, DLLayerIdForName(u"Theremin", track), 0.0), 1)
        << "the body could not be built";
    DLNoteData* body = note.part.body;
    ASSERT_NE(body, nullptr) << "the note has no body";
    EXPECT_EQ(NoteDataFrameCount(body), 50) << "0.5 s at 10 ms a frame is 50 frames";
    EXPECT_EQ(body->harmonicCount, 48) << "a body without template has 48 harmonics";
    EXPECT_EQ(body->id, idBefore) << "the body did not get the next id";
    EXPECT_EQ(body->originId, 0xFFFFFFFFu) << "a summary body has no origin";
    EXPECT_FLOAT_EQ(note.placementStart, 1.0f) << "the placement start must be the note's start";
    EXPECT_FLOAT_EQ(note.placementEnd, 1.5f) << "the placement end must be the note's end";
    EXPECT_FLOAT_EQ(body->pitch[17], 110.0f) << "the fundamental must be the note's frequency";
    EXPECT_FLOAT_EQ(FrequencyOf(body, 2, 0, 5), 330.0f) << "the third harmonic must sit at 3 f";
    EXPECT_EQ(AmplitudeOf(body, 0, 0, 9), 9000) << "the first harmonic must carry the note's volume";
    EXPECT_EQ(AmplitudeOf(body, 1, 0, 9), 0) << "the other harmonics must be silent";
    const uint16_t layer = body->layerBlock[0].layerId;
    EXPECT_GE(layer, kFirstUserInstrumentType) << "a new instrument name must get a user type id";
    EXPECT_EQ(body->layerBlock[1].layerId, 65535) << "the other layer entries must be unused";
    bool added = false;
    for (uint32_t i = 0; i < DLTracks[track].layerCount; ++i) added |= DLTracks[track].tables->layers[i].id == layer;
    EXPECT_TRUE(added) << "the track did not get the named layer";

    // A negative length collapses the note onto its start.
    note.end = 0.5f;
    // Set apart from start, so the two collapses can be told from each other: end must become 1.0
    // and sortedEnd 2.0. The body is read through the note from here on, as the rebuild may
    // replace the one seen above.
    note.sortedStart = 2.0f;
    ASSERT_EQ(DLAddNoteFromData(&note, 0, nullptr, track, 0, 0.0), 1) << "rebuild failed";
    EXPECT_EQ(NoteDataFrameCount(note.part.body), 0) << "a negative length must give no frames";
    EXPECT_FLOAT_EQ(note.end, note.start) << "the end must collapse onto the start";
    EXPECT_FLOAT_EQ(note.sortedEnd, 2.0f) << "the sorted end must collapse onto the sorted start";
    EXPECT_EQ(note.part.body->layerBlock[0].layerId, 0) << "without a name the layer is 0";

    // Failure is reported as 0, where the successful calls above return 1.
    EXPECT_EQ(DLAddNoteFromData(&note, 0, nullptr, 99, 0, 0.0), 0) << "a bad track must fail";
    DLFreeNoteData(&note, -1);
}

TEST_F(LegatoPhaseTest, NotesGivenOneLayerNameShareOneLayer) {
    const int32_t track = AddTrack(FixtureTrack{});
    // Builds a throwaway note on the layer of that name and returns the layer id, copied out
    // before the note is freed. A lambda that returns a value cannot use ASSERT, so a missing body
    // yields 0 instead of being dereferenced.
    const auto layerOf = [track](const char16_t* name) {
        DLNote note{};
        DLNoteInit(&note, 1);
        note.end = 0.2f;
        note.part.frequency = 220.0f;
        EXPECT_EQ(DLAddNoteFromData(&note, 0, nullptr, track, DLLayerIdForName(name, track), 0.0), 1) << "the body could not be built";
        const uint16_t layer = note.part.body != nullptr ? note.part.body->layerBlock[0].layerId : 0;
        DLFreeNoteData(&note, -1);
        return layer;
    };
    const uint16_t first = layerOf(u"Ocarina");
    // Taken after the first note, so the layer that note needed is already counted and a second
    // Ocarina must leave the number as it is.
    const uint32_t layers = DLTracks[track].layerCount;
    EXPECT_EQ(layerOf(u"Ocarina"), first) << "a second note of the same layer name went into another layer";
    EXPECT_EQ(DLTracks[track].layerCount, layers) << "the same name added a second layer";
    // The name differs by one trailing letter, so a comparison that stopped at the shorter name
    // would wrongly merge the two.
    EXPECT_NE(layerOf(u"Ocarinas"), first) << "another name went into the first name's layer";
    EXPECT_EQ(DLTracks[track].layerCount, layers + 1) << "another name did not add its own layer";
}

// The per-type appliers reached the way rendering reaches them: a note's own effect list applied to a
// render body of it by DLApplyNoteEffects (neutral entries skipped, percussion notes taking only the
// types meant for them, the phase pass, the changed flag that refreshes phases) and the time entries
// by DLApplyTimeEffects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "../document/track_fixture.h"
#include "document/timing/bar_lines.h"
#include "document/notes/note_record.h"
#include "document/notes/note_step_array.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_list_append.h"

namespace {

// The tests put effect entries on a render body, run them and compare single frames with worked
// values. Voice copies a note's body and sets its levels and frequencies, AddOwn appends entries
// to the copy's own list, and Apply or TimeEffects runs that list. The results are read from the
// body directly or through helpers such as AmplitudeOf. Each row of a table makes a new voice, so
// its edits do not reach the next row, while `refreshed` belongs to the fixture and keeps its
// value between calls.
constexpr double kSinglePi = static_cast<double>(3.1415927f);

// Track 0 holds a pitched note (1.0 to 1.4 s) and a percussion note (2.0 to 2.4 s), 40 frames of 10 ms
// each at 220 Hz; a test works on a render body of one of them.
class AppliersThroughNoteEffects : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        FixtureTrack table;
        table.notes = {FixtureNote{1.0f, 1.4f, true, 0, 40, false}, FixtureNote{2.0f, 2.4f, true, 0, 40, true}};
        track = AddTrack(table);
        ASSERT_EQ(track, 0) << "the fixture track could not be made";
    }

    // A render body of note i with every amplitude `amplitude`, harmonic frequencies at their multiples
    // of the pitch and no effects.
    BodyPtr Voice(uint32_t i, uint16_t amplitude = 1000) {
        DLNoteData* copy = nullptr;
        EXPECT_EQ(NoteDataCopy(NoteAt(track, i).part.body, &copy, false, false, false, 0, nullptr, true, -1.0f, -1.0f,
                               false),
                  1)
            << "the render body could not be made";
        // Takes ownership of the copy, so each voice is freed at the end of the scope that asked
        // for it.
        BodyPtr voice(copy);
        voice->flags |= kNoteDataRefreshRender;
        const int32_t frames = NoteDataFrameCount(copy);
        // The pitch and frequency arrays have a frame count of their own, so they are not walked
        // with the amplitude's count.
        const int32_t pitchFrames = NoteDataPitchFrameCount(copy);
        for (uint32_t k = 0; k < copy->harmonicCount; ++k) {
            for (int32_t t = 0; t < frames; ++t) copy->harmonics[k]->amplitude[t] = amplitude;
            // Harmonic k gets k + 1 times the pitch: 220, 440 and 660 Hz for the first three. The
            // filter rows depend on these frequencies.
            for (int32_t t = 0; t < pitchFrames; ++t) copy->harmonics[k]->frequency[t] = copy->pitch[t] * (k + 1);
        }
        return voice;
    }

    static void AddOwn(DLNoteData* voice, uint32_t type, std::vector<float> values) {
        // EffectListAppend gets a bare pointer without a length, so the constants are padded with
        // zeros to the full number of slots. The vector is passed by value, which leaves the
        // caller's row as it was.
        values.resize(kEffectValueSlotLimit, 0.0f);
        // The list, its count and its capacity are passed by address so that the append can update
        // them. A pointer to an entry should therefore be taken only after the last append.
        ASSERT_GE(EffectListAppend(type, &voice->effects, nullptr, &voice->effectCount, &voice->effectCapacity,
                                   values.data(), true, -1.0f, -1.0f, -1.0f),
                  0)
            << "an own entry could not be added";
    }

    // Applies the voice's own list as rendering does in mode 0, over the whole voice.
    void Apply(DLNoteData* voice, uint32_t i, bool levelOnly = false, bool makeReference = false,
               const EffectEntry* voiceEffect = nullptr, uint8_t voiceIndex = 0) {
        // Value-initialised, so parameters not set below are zero or null.
        NoteEffectParameters p{};
        p.voiceEffect = voiceEffect;
        p.voiceIndex = voiceIndex;
        p.levelOnly = levelOnly;
        p.firstFrame = -1;
        p.endFrame = -1;
        p.frameStep = 1;
        // The changed flag comes back through this pointer into the fixture, where a test can read
        // it after the call.
        p.refreshed = &refreshed;
        p.ownLayerCounts = voice->layerCounts;
        DLApplyNoteEffects(voice, &NoteAt(track, i), track, voice->effects, voice->effectCount, makeReference, 0,
                           0.0f, &p);
    }

    // Returns whether the durations were changed, which the warp and fit tests check along with
    // the durations themselves.
    bool TimeEffects(DLNoteData* voice, uint32_t i) {
        return DLApplyTimeEffects(voice, &NoteAt(track, i), voice->effects, voice->effectCount, false);
    }

    int32_t track = -1;
    uint8_t refreshed = 0;
};

TEST_F(AppliersThroughNoteEffects, LevelScalesUnlessItIsWithinItsNeutralTolerance) {
    struct Row {
        const char* name;
        float decibels;
        uint16_t amplitude, expected;
    };
    // The factor is 10^(dB / 20). For +6 dB it is about 1.995, which would take 30000 to some
    // 59900, so the result stops at 32767. A gain of 0.5 dB would give 1059 if it were applied;
    // 1000 shows that the entry was skipped.
    const Row rows[] = {
        {"0.5 dB is skipped as neutral", 0.5f, 1000, 1000},
        {"+6 dB on 30000 reaches full scale", 6.0f, 30000, 32767},
        {"+20 dB is ten times", 20.0f, 1000, 10000},
        {"-20 dB in the level-only preview", -20.0f, 1000, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr voice = Voice(0, row.amplitude);
        AddOwn(voice.get(), 6, {row.decibels});
        // Only the -20 dB row is negative, so only that one runs as the level-only preview.
        Apply(voice.get(), 0, row.decibels < 0.0f);
        for (int32_t t : {0, 17, 39}) {
            EXPECT_EQ(AmplitudeOf(voice.get(), 1, 0, t), row.expected) << "frame " << t << " has the wrong level";
        }
    }
}

TEST_F(AppliersThroughNoteEffects, APercussionNoteTakesLevelButNotShiftPitch) {
    struct Row {
        const char* name;
        uint32_t note;
        float pitch;  // expected afterwards
    };
    const Row rows[] = {{"pitched note", 0, 440.0f}, {"percussion note", 1, 220.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr voice = Voice(row.note);
        // Twelve semitones double 220 Hz to 440 Hz. Both notes get both entries, so the level of
        // 100 proves that the list ran on the percussion note even though its pitch stayed.
        AddOwn(voice.get(), 15, {12.0f, 0.0f});
        AddOwn(voice.get(), 6, {-20.0f});
        Apply(voice.get(), row.note);
        EXPECT_EQ(AmplitudeOf(voice.get(), 0, 0, 5), 100) << "Level did not act";
        EXPECT_NEAR(voice->pitch[0], row.pitch, 1e-3) << "Shift Pitch acted wrongly";
    }
}

TEST_F(AppliersThroughNoteEffects, ShiftPitchStopsAt2217HzAndRefreshesThePhases) {
    BodyPtr voice = Voice(0);
    // Sets the pitch and the first harmonic together. 24 semitones up would be 4000 Hz, well
    // beyond the 2217 Hz expected.
    for (int32_t t = 0; t < 40; ++t) voice->pitch[t] = voice->harmonics[0]->frequency[t] = 1000.0f;
    AddOwn(voice.get(), 15, {24.0f, 0.0f});
    // The last argument turns makeReference on, as in the Reverse test; these are the two tests
    // that check `refreshed`.
    Apply(voice.get(), 0, false, true);
    for (int32_t t : {0, 20, 39}) {
        EXPECT_FLOAT_EQ(voice->pitch[t], 2217.0f) << "frame " << t << " went past the highest note";
        EXPECT_NEAR(FrequencyOf(voice.get(), 0, 0, t), 2217.0, 1e-2) << "frame " << t << "'s harmonic stayed behind";
    }
    EXPECT_EQ(refreshed, 1) << "a moved pitch did not refresh the phases";
}

TEST_F(AppliersThroughNoteEffects, ShiftPhaseOfThreePointOhFiveTurnsByExactlyPi) {
    for (bool levelOnly : {false, true}) {
        SCOPED_TRACE(levelOnly ? "level-only preview" : "render");
        BodyPtr voice = Voice(0);
        // Fills the third harmonic with a known pair of phases in every frame, so any frame can be
        // compared; frame 11 is the one read.
        for (int32_t t = 0; t < 40; ++t) DLPackPhasePair(&voice->harmonics[2]->phase[t], 1.0, 2.0);
        AddOwn(voice.get(), 34, {3.05f});
        Apply(voice.get(), 0, levelOnly);
        uint32_t expected = 0;
        // The expected value is packed by the same function as the input and compared for
        // equality, so pi must have single precision here: kSinglePi goes through float for that.
        // In the level-only preview the pair must stay at 1.0 and 2.0.
        DLPackPhasePair(&expected, levelOnly ? 1.0 : 1.0 + kSinglePi, levelOnly ? 2.0 : 2.0 + kSinglePi);
        EXPECT_EQ(PhaseOf(voice.get(), 2, 0, 11), expected) << "the phase turned wrongly";
    }
}

TEST_F(AppliersThroughNoteEffects, DynamicsAndFilterEntriesReachTheVoice) {
    struct Row {
        const char* name;
        uint32_t type;
        std::vector<float> values;
        uint16_t harmonics[3];  // amplitudes afterwards of the 220, 440 and 660 Hz harmonics (before: 1000)
    };
    // Low Pass at 515 Hz removes 660 Hz and High Pass at 307 Hz removes 220 Hz. At -40 dB full
    // scale is 32767 / 100, about 328, reached by each harmonic separately. At -30 dB it is about
    // 1036, which the three equal harmonics share, giving 345 each.
    const Row rows[] = {
        {"Low Pass at 515 Hz", 10, {88.0f}, {1000, 1000, 0}},
        {"High Pass at 307 Hz", 11, {10.0f}, {0, 1000, 1000}},
        {"a Gate above the note", 27, {10.0f, 0.1f}, {0, 0, 0}},
        {"Filter Notes above the note", 16, {50.0f}, {0, 0, 0}},
        {"Limit Foreground at -40 dB", 49, {10.0f}, {328, 328, 328}},
        {"Compression limiting at -30 dB", 28, {30.0f, 20.0f}, {345, 345, 345}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr voice = Voice(0);
        AddOwn(voice.get(), row.type, row.values);
        Apply(voice.get(), 0);
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(AmplitudeOf(voice.get(), k, 0, 20), row.harmonics[k]) << "harmonic " << k + 1 << " is wrong";
        }
    }
}

TEST_F(AppliersThroughNoteEffects, AReverbShapesOnlyItsOwnEchoVoices) {
    struct Row {
        const char* name;
        bool echo;      // rendered as the Reverb's voice 3, or as the note's main voice
        bool changed;
    };
    const Row rows[] = {{"the main voice", false, false}, {"echo voice 3", true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr voice = Voice(0);
        AddOwn(voice.get(), 8, {0.1f, 6.0f});
        // The echo is marked by passing the Reverb's own entry as the voice effect, taken after
        // AddOwn because the append may move the list. The main voice passes null, and the index 3
        // is given in both rows.
        Apply(voice.get(), 0, false, false, row.echo ? &voice->effects[0] : nullptr, 3);
        int32_t movedPans = 0;
        for (int32_t t = 0; t < 40; ++t) movedPans += PanOf(voice.get(), 0, 0, t) != 0 ? 1 : 0;
        // Comparing the condition with the row checks both ways: an echo must move more than 20
        // pans, and the main voice must not.
        EXPECT_EQ(movedPans > 20, row.changed) << movedPans << " of 40 pans moved";
        EXPECT_EQ(AmplitudeOf(voice.get(), 0, 0, 39) < 1000, row.changed) << "the tail's fade is wrong";
    }
}

TEST_F(AppliersThroughNoteEffects, VibratoSlideAndQuantizeBendTheVoicesPitchAndHarmonics) {
    struct Row {
        const char* name;
        uint32_t type;
        std::vector<float> values;
        double semitones;  // at frame 10 (0.1 s into the note)
    };
    // The voice's frame sums are 3000, so the vibrato takes 3000 / 4096 of its depth.
    const double depth = 2.0 * 3000.0 / 4096.0;
    // Frame 10 is 0.1 s in. At 2.5 Hz a period lasts 0.4 s, so the vibrato is a quarter through,
    // at its peak; the depth is about 1.465 and the expected bend about 1.074 semitones. The slide
    // gives 6 * 0.1 = 0.6.
    const Row rows[] = {
        {"Vibrato of 2 semitones at 2.5 Hz", 1, {2.0f, 2.5f}, depth - depth / 3.75},
        {"Slide Pitch of +6 semitones a second", 5, {6.0f}, 0.6},
        {"Quantize Pitch at 100 %, chromatic by default, from 57.4", 2, {100.0f}, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr voice = Voice(0);
        // Quantize needs a pitch off the scale to have something to do, so the voice is raised by
        // 0.4 semitones, harmonics included. Full strength must bring it back to 220 Hz, which is
        // a bend of 0.
        if (row.type == 2) {
            for (int32_t t = 0; t < 40; ++t) {
                voice->pitch[t] = 220.0f * std::exp2(0.4f / 12.0f);
                for (uint32_t k = 0; k < voice->harmonicCount; ++k) voice->harmonics[k]->frequency[t] = voice->pitch[t] * (k + 1);
            }
        }
        AddOwn(voice.get(), row.type, row.values);
        Apply(voice.get(), 0);
        // Measures the bend in semitones from the original 220 Hz, so one formula serves all three
        // rows.
        EXPECT_NEAR(12.0 * std::log2(voice->pitch[10] / 220.0), row.semitones, 1e-3) << "the pitch is bent wrongly";
        EXPECT_NEAR(FrequencyOf(voice.get(), 1, 0, 10), 2.0 * voice->pitch[10], 1e-2)
            << "the second harmonic did not follow the pitch";
    }
}

TEST_F(AppliersThroughNoteEffects, FundamentalLevelActsInTheRepairPass) {
    struct Row {
        const char* name;
        float percent;
        double fundamental;  // the harmonics are 1000 each; levels add in the compressed domain
    };
    // Levels are compressed by the power 1 / 1.66096, so a factor on the compressed level is
    // raised to 1.66096 on the amplitude. Half gives 1000 * 0.316 = 316, and double, the sum of
    // two equal overtones, gives about 3162.
    const Row rows[] = {
        {"-100 % silences the fundamental", -100.0f, 0.0},
        {"-50 % halves its compressed level", -50.0f, 1000.0 * std::pow(0.5, 1.6609640475208238)},
        {"+100 % raises it to its two overtones together", 100.0f, 1000.0 * std::pow(2.0, 1.6609640475208238)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr voice = Voice(0);
        AddOwn(voice.get(), 53, {row.percent});
        Apply(voice.get(), 0);
        // The tolerance of 2 leaves room for rounding on the way through the compressed scale and
        // back to whole amplitudes.
        EXPECT_NEAR(AmplitudeOf(voice.get(), 0, 0, 20), row.fundamental, 2.0) << "the fundamental's level is wrong";
        EXPECT_NEAR(AmplitudeOf(voice.get(), 1, 0, 20), 1000.0, 2.0) << "an overtone moved";
    }
}

TEST_F(AppliersThroughNoteEffects, EveryRepairTypeActsInTheRepairPass) {
    struct Row {
        const char* name;
        uint32_t type;
        float value;
        uint16_t levels[3];          // each harmonic at every frame, but for harmonic 1's bump
        uint16_t bump;               // harmonic 1 at frames [bumpFrom, bumpFrom + bumpFrames)
        int32_t bumpFrom, bumpFrames;
        uint32_t harmonic;           // checked at frame 20
        double expected, tolerance;
    };
    // The Overtone Level row expects 3000 * 2^1.66096, about 9487, for the third harmonic. The
    // Purify row expects the spike of 20000 to fall back to the 5000 of the frames around it, not
    // to zero.
    const Row rows[] = {
        {"type 50 removes a short bump", 50, 0.2f, {1000, 0, 1000}, 5000, 18, 4, 1, 0.0, 0.0},
        {"Tones & Hum cuts a narrow overtone", 51, 500.0f, {1000, 3000, 300}, 3000, 0, 0, 1, 0.0, 0.0},
        {"Overtone Level +10 doubles a standing-out overtone in the compressed scale", 52, 10.0f,
         {1000, 300, 3000}, 300, 0, 0, 2, 3000.0 * std::pow(2.0, 1.6609640475208238), 10.0},
        {"Purify cuts a two-frame spike to its floor", 54, 100.0f, {1000, 5000, 1000}, 20000, 20, 2, 1, 5000.0, 2.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr voice = Voice(0);
        for (uint32_t k = 0; k < 3; ++k) {
            for (int32_t t = 0; t < 40; ++t) voice->harmonics[k]->amplitude[t] = row.levels[k];
        }
        // Runs from bumpFrom up to but not including bumpFrom + bumpFrames: 18 to 21 for type 50,
        // 20 and 21 for Purify. Both ranges contain frame 20, the one checked. With zero frames
        // the loop does nothing.
        for (int32_t t = row.bumpFrom; t < row.bumpFrom + row.bumpFrames; ++t) voice->harmonics[1]->amplitude[t] = row.bump;
        AddOwn(voice.get(), row.type, {row.value});
        Apply(voice.get(), 0);
        EXPECT_NEAR(AmplitudeOf(voice.get(), row.harmonic, 0, 20), row.expected, row.tolerance)
            << "the repair did not reach the rendered voice";
    }
}

TEST_F(AppliersThroughNoteEffects, ClipStartOfAQuarterSecondDropsTwentyFiveFrames) {
    BodyPtr voice = Voice(0);
    // Gives each frame an amplitude of its own, 100 + t, so that the value found later tells which
    // frame it came from.
    for (int32_t t = 0; t < 40; ++t) voice->harmonics[0]->amplitude[t] = static_cast<uint16_t>(100 + t);
    AddOwn(voice.get(), 23, {0.25f});
    Apply(voice.get(), 0);
    // 0.25 s at 10 ms a frame is 25 frames, which leaves 15. Frame 0 must now hold what frame 25
    // held, 125, and frame 14 the 139 of the last.
    for (int32_t t = 0; t < 15; ++t) {
        EXPECT_EQ(AmplitudeOf(voice.get(), 0, 0, t), 125 + t) << "frame " << t << " did not move forward";
    }
    // The frames freed at the end must be silent and not keep their old amplitudes.
    for (int32_t t = 15; t < 40; ++t) EXPECT_EQ(AmplitudeOf(voice.get(), 0, 0, t), 0) << "freed frame " << t << " sounds";
}

TEST_F(AppliersThroughNoteEffects, ReverseSwapsAtFullStrengthAndAveragesAtHalf) {
    struct Row {
        const char* name;
        float percent;
        uint16_t first, last;  // amplitudes of frames 0 and 39 afterwards (before: 100 and 139)
    };
    // At full strength frames 0 and 39 trade 100 and 139. At half strength both become the mean,
    // 119.5, rounded up to 120.
    const Row rows[] = {{"100 %", 100.0f, 139, 100}, {"50 %", 50.0f, 120, 120}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr voice = Voice(0);
        for (int32_t t = 0; t < 40; ++t) voice->harmonics[0]->amplitude[t] = static_cast<uint16_t>(100 + t);
        AddOwn(voice.get(), 13, {row.percent});
        // The first row leaves the flag at 1, so without this reset the second row would pass even
        // if its own run never set it.
        refreshed = 0;
        Apply(voice.get(), 0, false, true);
        EXPECT_EQ(AmplitudeOf(voice.get(), 0, 0, 0), row.first) << "the first frame is wrong";
        EXPECT_EQ(AmplitudeOf(voice.get(), 0, 0, 39), row.last) << "the last frame is wrong";
        EXPECT_EQ(refreshed, 1) << "a reversed voice did not refresh its phases";
    }
}

TEST_F(AppliersThroughNoteEffects, WarpTimeDoublesOrHalvesTheDurations) {
    struct Row {
        const char* name;
        float value, duration;
    };
    // The value is a power of two on the frame's duration of 0.01 s: +1 gives 0.02 and -1 gives
    // 0.005.
    const Row rows[] = {{"+1", 1.0f, 0.02f}, {"-1", -1.0f, 0.005f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr voice = Voice(0);
        // Time entries change the duration of each frame, so the voice needs its array of
        // durations before they are applied.
        ASSERT_EQ(NoteDataResetStepArray(voice.get()), 1) << "the duration array could not be made";
        AddOwn(voice.get(), 18, {row.value});
        EXPECT_TRUE(TimeEffects(voice.get(), 0)) << "the warp reported no change";
        for (int32_t t : {0, 39}) {
            EXPECT_FLOAT_EQ(voice->stepArray[t], row.duration) << "frame " << t << " lasts the wrong time";
        }
    }
}

TEST_F(AppliersThroughNoteEffects, FitToBarsStretchesAOneBarNoteOverTwoBars) {
    // Bars of 0.1 s from 0.8 s: the note (1.0 to 1.4 s, entry span 1.0 to 1.4) starts on a bar line.
    DLTracks[track].startTime = 0.8f;
    const float lines[] = {0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f};
    // The lines run to 1.8 s because the longest row needs them: eight bars of 0.1 s from the
    // note's start at 1.0 end exactly at the last line.
    for (uint32_t i = 0; i < 10; ++i) ASSERT_EQ(DLSetBarLine(i, track, lines[i]), 1u) << "a bar line could not be set";
    struct Row {
        const char* name;
        float bars, duration;
    };
    // The note lasts 0.4 s, which is four bars. Eight bars are 0.8 s, a factor of 2 on the 0.01 s
    // frames, and two bars are 0.2 s, a factor of one half.
    const Row rows[] = {{"four bars: as long as it is", 4.0f, 0.01f}, {"eight bars: twice as long", 8.0f, 0.02f},
                        {"two bars: half as long", 2.0f, 0.005f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr voice = Voice(0);
        ASSERT_EQ(NoteDataResetStepArray(voice.get()), 1) << "the duration array could not be made";
        AddOwn(voice.get(), 32, {row.bars});
        // A fit to the length the note already has must report no change, so true is expected only
        // where the duration differs from 0.01.
        EXPECT_EQ(TimeEffects(voice.get(), 0), row.duration != 0.01f) << "the fit reported the wrong outcome";
        for (int32_t t : {0, 39}) {
            EXPECT_NEAR(voice->stepArray[t], row.duration, 1e-5) << "frame " << t << " lasts the wrong time";
        }
    }
}

}  // namespace

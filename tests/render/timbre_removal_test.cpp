// Timbre removal: one table of the edge cases (refusals, a silent source, remove other with and without
// a profile, the volume's effect, the source being the destination), checked against levels worked out
// by hand from the level curve; no amplitude ever rises; and the remove-to note receives exactly what
// the destination loses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "note_mix_fixture.h"
#include "script_api/mixing/timbre_removal.h"

namespace {

// The two exponents are reciprocals of each other, so Amplitude undoes Level.
constexpr double kRemovalLevel = 0.6020599913;
constexpr double kAmplitude = 1.6609640475208238;

double Level(double amplitude) { return std::pow(amplitude, kRemovalLevel); }
double Amplitude(double level) { return std::pow(level, kAmplitude); }

class TimbreRemoval : public NoteMixFixture {};

}  // namespace

TEST_F(TimbreRemoval, EdgeCasesGiveTheirLevels) {
    // The source's timbre: harmonic levels in the ratio of 8000 : 4000 : 2000. The destination holds
    // that timbre at twice the amplitude, plus 4000 more in its first harmonic that the timbre does not
    // explain.
    const double fitted = Level(16000.0);
    // The subtraction happens between levels, not amplitudes. Level(20000) is about 388.6 and
    // Level(16000) about 339.7; the difference of 48.9 turns back into an amplitude of only about
    // 640, not the 4000 that plain subtraction would give.
    const double leftOver = Amplitude(Level(20000.0) - fitted);
    const uint16_t kept[3] = {20000, 8000, 4000};
    // Both ranges are half open, so first 0 and end 10 cover the whole ten-frame body and 3 to 3
    // is empty. The source range is always ten frames long from sourceFirst, so a start of 10 lies
    // wholly past the source's end.
    struct Row {
        const char* name;
        int expected;
        bool silentSource;
        bool sameNote;
        bool percussionSource;
        int32_t first;
        int32_t end;
        int32_t sourceFirst;
        bool removeOther;
        float volume;
        float fadeIn;
        double after[3];  // expected amplitudes of the three harmonics in frame 4 (frame 0 with a fade)
    };
    // The destination is 2.5, 2 and 2 times the source in its three harmonics, and the expected
    // fit is the factor 2. At +6 dB the removal asks for more than any harmonic has, so all three
    // end at 0 instead of going below it. The refused rows expect the untouched amplitudes. In the
    // fade row a third of the removal has taken hold at frame 0, so 20000 keeps about 13333.
    const Row rows[] = {
        {"empty range", kTimbreEmptyRange, false, false, false, 3, 3, 0, false, 0.0f, 0.0f, {20000, 8000, 4000}},
        {"source range outside the source", kTimbreSourceUnusable, false, false, false, 0, 10, 10, false, 0.0f, 0.0f,
         {20000, 8000, 4000}},
        {"percussion source", kTimbreKindsDiffer, false, false, true, 0, 10, 0, false, 0.0f, 0.0f, {20000, 8000, 4000}},
        {"silent source", kTimbreDone, true, false, false, 0, 10, 0, false, 0.0f, 0.0f, {20000, 8000, 4000}},
        {"0 dB takes the fitted levels", kTimbreDone, false, false, false, 0, 10, 0, false, 0.0f, 0.0f,
         {leftOver, 0, 0}},
        {"+6 dB takes about twice as much", kTimbreDone, false, false, false, 0, 10, 0, false, 6.0f, 0.0f, {0, 0, 0}},
        {"-200 dB takes nothing", kTimbreDone, false, false, false, 0, 10, 0, false, -200.0f, 0.0f,
         {20000, 8000, 4000}},
        {"remove other keeps what the timbre explains", kTimbreDone, false, false, false, 0, 10, 0, true, 0.0f, 0.0f,
         {16000, 8000, 4000}},
        {"remove other at -200 dB silences", kTimbreDone, false, false, false, 0, 10, 0, true, -200.0f, 0.0f, {0, 0, 0}},
        {"remove other without a profile fades to silence", kTimbreDone, true, false, false, 0, 10, 0, true, 0.0f,
         0.02f, {20000 * 2.0 / 3.0, 8000 * 2.0 / 3.0, 4000 * 2.0 / 3.0}},
        {"the source is the destination", kTimbreDone, false, true, false, 0, 10, 0, false, 0.0f, 0.0f, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The removal writes into the destination, so each row builds new bodies.
        BodyPtr destination = FlatBody(10, {kept[0], kept[1], kept[2]});
        BodyPtr source = row.silentSource ? FlatBody(10, {0, 0, 0}, 220.0f, row.percussionSource)
                                          : FlatBody(10, {8000, 4000, 2000}, 220.0f, row.percussionSource);
        DLNote note = NoteOf(destination);
        // In the last row both notes wrap the same body, so the removal reads its timbre from the
        // frames it is changing and must still end at silence.
        const DLNote sourceNote = NoteOf(row.sameNote ? destination : source);
        const std::vector<uint16_t> before = Amplitudes(destination.get());
        const int result = DLRemoveTimbre(0, &note, row.first, row.end, nullptr, 0, &sourceNote, row.sourceFirst,
                                          row.sourceFirst + 10, nullptr, row.removeOther, nullptr, nullptr, row.volume,
                                          row.fadeIn, 0.0f);
        EXPECT_EQ(result, row.expected) << "the removal gave the wrong result";
        // Frame 4 shows the full effect, while a fade-in has to be caught at its start, before it
        // is complete.
        const int32_t frame = row.fadeIn > 0.0f ? 0 : 4;
        for (uint32_t h = 0; h < 3; ++h) {
            // One step of tolerance covers the rounding to 16-bit amplitudes.
            EXPECT_NEAR(AmplitudeOf(destination.get(), h, 0, frame), row.after[h], 1.0)
                << "harmonic " << h << " was left at the wrong level";
        }
        const std::vector<uint16_t> after = Amplitudes(destination.get());
        // This runs for refused rows too and covers all frames, not just the one checked above.
        for (size_t i = 0; i < after.size(); ++i) {
            ASSERT_LE(after[i], before[i]) << "an amplitude rose (sample " << i << ")";
        }
    }
}

TEST_F(TimbreRemoval, TheRemoveToNoteReceivesExactlyWhatWasTaken) {
    BodyPtr destination = FlatBody(10, {20000, 8000, 4000});
    // The ramp from 15000 to 21300 gives every frame its own amplitude, so amounts stored at the
    // wrong frame would not match.
    for (int32_t t = 0; t < 10; ++t) destination->harmonics[0]->amplitude[t] = static_cast<uint16_t>(15000 + 700 * t);
    BodyPtr source = FlatBody(10, {8000, 4000, 2000});
    // The collector starts silent, so whatever it holds afterwards came from the removal.
    BodyPtr collector = FlatBody(10, {0, 0, 0});
    DLNote note = NoteOf(destination);
    const DLNote sourceNote = NoteOf(source);
    DLNote removeTo = NoteOf(collector);
    const std::vector<uint16_t> before = Amplitudes(destination.get());
    ASSERT_EQ(DLRemoveTimbre(0, &note, 2, 8, nullptr, 0, &sourceNote, 0, 10, nullptr, false, &removeTo, nullptr, 0.0f,
                             0.0f, 0.0f),
              kTimbreDone);
    const std::vector<uint16_t> after = Amplitudes(destination.get());
    const std::vector<uint16_t> collected = Amplitudes(collector.get());
    ASSERT_EQ(collected.size(), after.size());
    uint32_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        changed += after[i] != before[i] ? 1 : 0;
        // The check is exact, as the collected amount must be the difference of the stored
        // amplitudes. Outside frames 2 to 7 that difference must be 0, because the range ends
        // before 8. The subtraction is signed, so a risen amplitude gives a negative number that
        // no collected value can equal.
        EXPECT_EQ(collected[i], before[i] - after[i]) << "sample " << i << " of the remove-to note is not what was taken";
    }
    // Without this, a removal that did nothing would pass, since every difference and every
    // collected value would be 0.
    EXPECT_GT(changed, 0u) << "nothing was removed";
}

TEST_F(TimbreRemoval, TheLevelTableHoldsEachHarmonicsLevel) {
    BodyPtr body = FlatBody(3, {1000, 0}, 220.0f, false, 0.01f, {2, 1});
    const NoteLevelTable table = DLNoteLevelTable(body.get());
    ASSERT_NE(table, nullptr);
    // Each frame takes 48 entries, one per harmonic, so this reads frame 1. Two layers of 1000 are
    // summed to 2000 first, which gives a level of about 97; adding two separate levels of 64
    // would give 128.
    EXPECT_NEAR(table[1 * 48 + 0], Level(2000.0), 1e-3) << "a harmonic's level is not that of its summed layers";
    EXPECT_EQ(table[1 * 48 + 1], 0.0f) << "a silent harmonic has a level";
    EXPECT_EQ(table[1 * 48 + 2], 0.0f) << "a harmonic the body lacks has a level";
}

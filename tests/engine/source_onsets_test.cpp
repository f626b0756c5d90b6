// Onsets heard in the audio: the detector finds each attack of a small score (a struck tone, the same
// tone struck again while it still sounds, a chord, a tone that enters softly under a held one) within
// a few milliseconds and nothing inside a held tone with vibrato; and a fep of a recording whose note is
// struck again (while it still sounds, or a held tone just after its release) gives two notes of that
// pitch, the second starting where the second stroke is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "engine/analysis/onset_detection.h"
#include "audio_io/fepping_task.h"
#include "fep_run_fixture.h"
#include "platform/main_queue.h"
#include "support/wait_until.h"
#include "test_wave_writer.h"

namespace {

constexpr uint32_t kOnsetRate = 44100;

// A stroke that does not decay: a held (bowed, blown or organ) tone.
constexpr double kHeld = std::numeric_limits<double>::infinity();

struct Stroke {
    double start;      // seconds
    double end;        // seconds, where the release ends
    double frequency;  // Hz of the first harmonic
    double level;      // 16-bit units of the first harmonic; harmonic h has level / h
    double vibrato;    // semitones of a 5.5 Hz vibrato (0: none)
    double decay = 1.2;       // seconds for the level to fall by e (kHeld: none)
    double release = 0.01;    // seconds
};

// A plucked-string-like stroke by default: 3 ms rise, decay, 10 ms release, six harmonics.
double StrokeSample(const Stroke& s, double t) {
    if (t < s.start || t >= s.end) return 0.0;
    const double age = t - s.start;
    const double envelope = std::min({1.0, age / 0.003, (s.end - t) / s.release}) * std::exp(-age / s.decay);
    const double bend = s.vibrato / 12.0 * std::log(2.0) * std::sin(2.0 * M_PI * 5.5 * age);
    const double phase = 2.0 * M_PI * s.frequency * (age + bend / (2.0 * M_PI * 5.5));
    double x = 0.0;
    for (int h = 1; h <= 6; ++h) x += envelope * s.level / h * std::sin(h * phase);
    return x;
}

double ScoreSample(const std::vector<Stroke>& score, double t) {
    double x = 0.0;
    for (const Stroke& s : score) x += StrokeSample(s, t);
    return std::clamp(x, -32768.0, 32767.0);
}

}  // namespace

TEST(OnsetDetection, FindsEachAttackAndNothingInsideAHeldTone) {
    const std::vector<Stroke> score = {
        {0.25, 0.75, 220.00, 6000.0, 0.0},  // struck
        {0.75, 1.25, 220.00, 6000.0, 0.0},  // the same tone struck again
        {1.25, 1.90, 261.63, 4000.0, 0.0},  // a chord
        {1.25, 1.90, 329.63, 4000.0, 0.0},
        {1.25, 1.90, 392.00, 4000.0, 0.0},
        {2.00, 3.60, 293.66, 6000.0, 0.4},  // held, with vibrato
        {2.80, 3.60, 880.00, 2500.0, 0.0},  // enters under the held tone
    };
    const double expected[] = {0.25, 0.75, 1.25, 2.00, 2.80};
    std::vector<float> samples(static_cast<size_t>(4.0 * kOnsetRate));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(ScoreSample(score, static_cast<double>(i) / kOnsetRate));

    DLOnsetDetector detector(kOnsetRate);
    // Fed in uneven chunks, as a file is read.
    for (size_t at = 0; at < samples.size();) {
        const size_t n = std::min<size_t>(samples.size() - at, 1000 + at % 7919);
        detector.Feed(samples.data() + at, n);
        at += n;
    }
    const std::vector<float> onsets = detector.Finish();
    std::string listed;
    for (const float t : onsets) listed += std::to_string(t) + " ";
    SCOPED_TRACE("onsets found: " + listed);
    ASSERT_EQ(onsets.size(), std::size(expected)) << "an attack was missed or a held tone gave an onset";
    for (size_t i = 0; i < onsets.size(); ++i) {
        EXPECT_NEAR(onsets[i], expected[i], 0.012) << "onset " << i << " is not where its attack is heard";
    }
    EXPECT_EQ(detector.Finish(), onsets) << "a second finish gave another list";
}

TEST(OnsetDetection, SilenceAndTooLowARateGiveNone) {
    DLOnsetDetector silent(kOnsetRate);
    const std::vector<float> zeros(kOnsetRate, 0.0f);
    silent.Feed(zeros.data(), zeros.size());
    EXPECT_TRUE(silent.Finish().empty()) << "silence gave onsets";

    DLOnsetDetector low(4000);
    std::vector<float> burst(4000, 0.0f);
    for (size_t i = 2000; i < burst.size(); ++i) burst[i] = 8000.0f * std::sin(0.3 * static_cast<double>(i));
    low.Feed(burst.data(), burst.size());
    EXPECT_TRUE(low.Finish().empty()) << "a rate below 8000 gave onsets";
}

class ReStruckNoteFep : public FepRunFixture {
protected:
    // Feps the score (2.4 s, mono) in the single-instrument mode into a fresh track and returns the
    // starts, in order, of the pitched notes longer than 0.1 s within 50 cents of `frequency`; every
    // pitched note found goes into *listed.
    std::vector<float> FeppedStartsAt(const std::vector<Stroke>& score, const std::string& name, double frequency,
                                      std::string* listed) {
        TestWaveFormat layout;
        layout.channels = 1;
        layout.rate = kOnsetRate;
        layout.frames = static_cast<uint32_t>(2.4 * kOnsetRate);
        const std::u16string path = WriteTestWave(name, layout, [&score](uint32_t frame, uint32_t) {
            return static_cast<int32_t>(std::lround(ScoreSample(score, static_cast<double>(frame) / kOnsetRate)));
        });
        std::vector<float> starts;
        const int32_t fresh = AddTrack(FixtureTrack{}, true);
        EXPECT_GE(fresh, 0) << "no track to fep into";
        if (fresh < 0) return starts;
        FepAnalysisMode = 0xFF03;
        EXPECT_TRUE(DLOpenWaveFile(path.c_str(), false, 0.0f)) << "the recording was not fepped";
        EXPECT_TRUE(WaitUntil(120.0, [] { return FeppingTaskExists.load() == 0; })) << "the fep did not end";
        DrainMainQueue();
        const DLNoteList& list = DLTracks[fresh].noteLists[0];
        for (uint32_t i = 0; i < list.count; ++i) {
            const DLNote& note = list.notes[i];
            if (note.part.body == nullptr || NoteDataIsPercussion(note.part.body)) continue;
            const double cents = 1200.0 * std::log2(note.part.frequency / frequency);
            *listed += std::to_string(note.start) + "-" + std::to_string(note.end) + " at " +
                       std::to_string(note.part.frequency) + " Hz; ";
            if (std::fabs(cents) < 50.0 && note.end - note.start > 0.1f) starts.push_back(note.start);
        }
        std::sort(starts.begin(), starts.end());
        return starts;
    }
};

TEST_F(ReStruckNoteFep, TheNoteIsSplitWhereItIsStruckAgain) {
    // A tone struck at 0.3 s and again at 1.1 s while it still sounds, alone.
    const std::vector<Stroke> score = {{0.30, 1.10, 293.66, 6000.0, 0.0}, {1.10, 2.00, 293.66, 6000.0, 0.0}};
    std::string listed;
    const std::vector<float> starts = FeppedStartsAt(score, "re_struck_note.wav", 293.66, &listed);
    SCOPED_TRACE("pitched notes: " + listed);
    ASSERT_EQ(starts.size(), 2u) << "the re-struck tone did not become two notes";
    EXPECT_NEAR(starts[0], 0.30, 0.035) << "the first stroke's note starts away from its attack";
    EXPECT_NEAR(starts[1], 1.10, 0.035) << "the second note does not start where the tone is struck again";
}

// A held tone released and struck again a moment later at the same pitch falls silent for a frame or two,
// which the analysis carries the note across; it is two notes all the same. A held tone under another
// voice's attack stays one.
TEST_F(ReStruckNoteFep, AHeldToneReleasedAndStruckAgainIsTwoNotesNotOneUnderAnotherVoicesAttack) {
    struct Case {
        const char* what;
        double frequency;
        double release;  // s, the first note's release, ending at 1.1 s
        double silent;   // s from the release's end to the second stroke
        std::vector<Stroke> others;
        std::vector<double> starts;  // of the notes expected at the tone's pitch
    };
    const Case cases[] = {
        {"released over 10 ms, struck again 20 ms later", 220.0, 0.01, 0.02, {}, {0.30, 1.13}},
        {"released over 20 ms, struck again 30 ms later", 220.0, 0.02, 0.03, {}, {0.30, 1.15}},
        {"a low tone released over 10 ms, struck again 20 ms later", 110.0, 0.01, 0.02, {}, {0.30, 1.13}},
        {"held through a fifth struck above it", 220.0, 0.0, 0.0,
         {{1.10, 2.00, 330.0, 6000.0, 0.0, kHeld, 0.01}}, {0.30}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Stroke> score;
        if (c.release > 0.0) {
            score.push_back({0.30, 1.10, c.frequency, 6000.0, 0.0, kHeld, c.release});
            score.push_back({1.10 + c.silent, 2.00, c.frequency, 6000.0, 0.0, kHeld, 0.01});
        } else {
            score.push_back({0.30, 2.00, c.frequency, 6000.0, 0.0, kHeld, 0.01});
        }
        score.insert(score.end(), c.others.begin(), c.others.end());
        std::string listed;
        const std::vector<float> starts =
            FeppedStartsAt(score, "held_re_struck_" + std::to_string(n++) + ".wav", c.frequency, &listed);
        SCOPED_TRACE("pitched notes: " + listed);
        ASSERT_EQ(starts.size(), c.starts.size()) << "notes at the tone's pitch";
        for (size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], c.starts[i], 0.035) << "note " << i;
    }
}

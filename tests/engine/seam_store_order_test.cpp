// A fep in two sections gives the same notes whichever section stores its notes at the seam first. The
// two sections meet on one seam frame: the earlier section's last block stores it, and so does the
// later section's first storing block (the one after its lead-in block); which of the two reaches the
// slice store first is up to the workers. The test's own block work holds one of the two stores back
// until the other is done, so both orders are run, and the notes (start and end frames, layer,
// percussion flag and pitch) must agree; a tone that both sections first hear on the seam frame is one
// note. The recording has sounds that cross the seam and sounds that begin on the seam frame itself,
// pitched and percussive.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/section_plan.h"
#include "audio_io/fepping_task.h"
#include "fep_run_fixture.h"
#include "platform/main_queue.h"
#include "platform/task.h"
#include "support/wait_until.h"
#include "test_wave_writer.h"

namespace {

constexpr uint32_t kSeamRate = 44100;
// The run's frames are 512 samples and its blocks 64 frames: seventeen blocks are planned as sections
// [0, 9) and [8, 17), which meet on frame 9 x 64 - 32 = 544. The sounds are a two-second phrase that
// begins seven blocks (448 frames) in, so that the seam falls 96 frames into it.
constexpr uint32_t kSeamBlocks = 17;
constexpr int32_t kSeamFrame = 544;
constexpr int32_t kPhraseFrame = 448;
// A tone placed so that it is heard first on the seam frame: the earlier section hears it first on its
// last stored frame (a one-frame note there), the later section from the seam frame on. The window
// hears a tone one to three frames before it begins, and which of them moves with the analysis's
// rounding, not steadily with the tone's place: when the test finds the tone starting on another
// frame (its trace lists the tone's notes), place the tone again so it starts on the seam.
constexpr double kSeamToneHz = 110.0;
// Where the tone begins, in frames from the seam sample.
constexpr double kSeamToneFrames = -0.5;

// Which of the two seam stores goes first.
enum class SeamFirst { kEarlierSection, kLaterSection };

std::atomic<int> seamFirst{0};
std::atomic<bool> earlierSeamStored{false};
std::atomic<bool> laterSeamStored{false};

bool IsEarlierSeamStore(const DLBlockState* state) { return state->section == 0 && state->last != 0; }
bool IsLaterSeamStore(const DLBlockState* state) {
    return state->section == 1 && state->block == state->firstBlock + 1;
}

// The standard store, held back (at most 60 s) until the other seam store is done when this one is to
// go second.
void OrderedStore(DLBlockState* state, int32_t from, int32_t to) {
    const bool laterFirst = seamFirst.load() == static_cast<int>(SeamFirst::kLaterSection);
    if (IsEarlierSeamStore(state) && laterFirst) WaitUntil(60.0, [] { return laterSeamStored.load(); });
    if (IsLaterSeamStore(state) && !laterFirst) WaitUntil(60.0, [] { return earlierSeamStored.load(); });
    kStandardBlockWork.store(state, from, to);
    if (IsEarlierSeamStore(state)) earlierSeamStored.store(true);
    if (IsLaterSeamStore(state)) laterSeamStored.store(true);
}

// Seconds into the phrase of a frame of the run, counted from the seam frame.
double SeamTime(double frames) { return ((kSeamFrame - kPhraseFrame) + frames) * 512.0 / kSeamRate; }

// The same noise on every run: a hash of the sample's frame.
double NoiseAt(uint32_t frame) {
    uint32_t state = 2463534242u ^ (frame * 2654435761u);
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
}

// Tones that cross the seam, tones and noise bursts that begin about the seam sample (where the earlier
// section, whose last stored frame is the seam, first hears them on the seam frame), and tones away
// from it; harmonics of 1/h, stereo.
int32_t SeamSample(uint32_t frame, uint32_t channel) {
    struct Tone {
        double start;
        double end;
        double frequency;
        double level;
    };
    const Tone tones[] = {
        {0.20, 1.60, 196.00, 6000.0},
        {0.60, 1.40, 440.00, 4000.0},
        {SeamTime(kSeamToneFrames), 1.50, kSeamToneHz, 6000.0},  // heard first on the seam frame by both sections
        {SeamTime(1.8), 1.45, 523.25, 4000.0},
        {SeamTime(2.0), 1.70, 293.66, 5000.0},
        {SeamTime(2.2), 1.30, 783.99, 4000.0},
        {SeamTime(2.4), 1.35, 246.94, 5000.0},
        {0.10, 0.50, 659.26, 3000.0},
        {1.55, 1.95, 349.23, 4000.0},
    };
    const double t = (static_cast<double>(frame) - kPhraseFrame * 512.0) / kSeamRate;
    double x = 0.0;
    for (const Tone& tone : tones) {
        if (t < tone.start || t >= tone.end) continue;
        const double fade = std::min({1.0, (t - tone.start) / 0.003, (tone.end - t) / 0.005});
        for (int h = 1; h <= 5; ++h) x += fade * tone.level / h * std::sin(2.0 * M_PI * tone.frequency * h * t);
    }
    // Bursts of noise: one decaying across the seam, two beginning just after it.
    const double bursts[][2] = {{SeamTime(-12.0), 0.120}, {SeamTime(0.5), 0.030}, {SeamTime(1.0), 0.030}};
    for (const auto& burst : bursts) {
        if (t < burst[0] || t >= burst[0] + 0.2) continue;
        x += 7000.0 * std::exp(-(t - burst[0]) / burst[1]) * NoiseAt(frame);
    }
    if (channel == 1) x *= 0.8;
    return static_cast<int32_t>(std::lround(std::clamp(x, -32768.0, 32767.0)));
}

// A note as compared: start and end frame, layer, percussion flag, mean pitch in cents above A 440.
using SeamNote = std::tuple<int32_t, int32_t, uint16_t, bool, double>;

std::vector<SeamNote> TrackNotes(int32_t track) {
    std::vector<SeamNote> notes;
    const DLTrack& record = DLTracks[track];
    if (!(record.timeStep > 0.0)) return notes;
    const DLNoteList& list = record.noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        const DLNoteData* body = note.part.body;
        if (body == nullptr) continue;
        const double f = note.part.frequency;
        const double cents = f > 0.0 ? std::round(12000.0 * std::log2(f / 440.0)) / 10.0 : 0.0;
        notes.emplace_back(static_cast<int32_t>(std::lround(note.start / record.timeStep)),
                           static_cast<int32_t>(std::lround(note.end / record.timeStep)), body->layerBlock[0].layerId,
                           NoteDataIsPercussion(body), cents);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

class SeamStoreOrder : public FepRunFixture {
protected:
    void SetUp() override {
        FepRunFixture::SetUp();
        DLBlockWork.store = OrderedStore;
    }
    void TearDown() override {
        seamFirst.store(0);
        FepRunFixture::TearDown();
    }

    // Feps the recording into a fresh track with the given store going first; the notes found.
    void FepWith(const std::u16string& path, SeamFirst first, std::vector<SeamNote>* notes) {
        seamFirst.store(static_cast<int>(first));
        earlierSeamStored.store(false);
        laterSeamStored.store(false);
        const int32_t fresh = AddTrack(FixtureTrack{}, true);
        ASSERT_GE(fresh, 0) << "no track to fep into";
        FepAnalysisMode = 0xFF03;
        ASSERT_TRUE(DLOpenWaveFile(path.c_str(), false, 0.0f)) << "the recording was not fepped";
        ASSERT_TRUE(WaitUntil(300.0, [] { return FeppingTaskExists.load() == 0; })) << "the fep did not end";
        DrainMainQueue();
        ASSERT_EQ(DLSectionCount, 2u) << "the recording was not fepped in two sections";
        ASSERT_TRUE(earlierSeamStored.load() && laterSeamStored.load()) << "a seam store never ran";
        *notes = TrackNotes(fresh);
        ASSERT_FALSE(notes->empty()) << "the fep found no notes";
    }
};

}  // namespace

TEST_F(SeamStoreOrder, EitherSectionStoringTheSeamFirstGivesTheSameNotes) {
    TestWaveFormat layout;
    layout.channels = 2;
    layout.rate = kSeamRate;
    layout.frames = kSeamBlocks * 64 * 512;
    const std::u16string path = WriteTestWave("seam_store_order.wav", layout, SeamSample);

    std::vector<SeamNote> earlierFirst;
    std::vector<SeamNote> laterFirst;
    ASSERT_NO_FATAL_FAILURE(FepWith(path, SeamFirst::kEarlierSection, &earlierFirst));
    ASSERT_NO_FATAL_FAILURE(FepWith(path, SeamFirst::kLaterSection, &laterFirst));
    ASSERT_EQ(earlierFirst.size(), laterFirst.size()) << "the store order changed the number of notes";
    for (size_t i = 0; i < earlierFirst.size(); ++i) {
        const auto& [start, end, layer, percussion, cents] = earlierFirst[i];
        SCOPED_TRACE(testing::Message() << "note " << i << " from frame " << start << " to " << end
                                        << (percussion ? ", percussion" : "") << ", " << cents << " cents");
        EXPECT_EQ(earlierFirst[i], laterFirst[i]) << "the store order changed a note";
    }
    // The tone that begins on the seam frame is one note from there, not a one-frame note beside the
    // later section's note.
    const double toneCents = 1200.0 * std::log2(kSeamToneHz / 440.0);
    int32_t seamTones = 0;
    std::string atTone = "notes at the tone's pitch:";
    for (const auto& [start, end, layer, percussion, cents] : earlierFirst) {
        if (!percussion && std::fabs(cents - toneCents) <= 50.0) {
            atTone += " " + std::to_string(start) + ".." + std::to_string(end);
        }
    }
    SCOPED_TRACE(atTone);
    for (const auto& [start, end, layer, percussion, cents] : earlierFirst) {
        if (percussion || start != kSeamFrame || std::fabs(cents - toneCents) > 50.0) continue;
        ++seamTones;
        EXPECT_GT(end, kSeamFrame + 1) << "the tone on the seam frame ends on it";
    }
    EXPECT_EQ(seamTones, 1) << "the tone that begins on the seam frame is not one note";
}

// The notes of a fep must depend neither on the worker budget nor on how the workers' blocks happened
// to overlap: a mix long enough for two sections (piano-like tones with harmonics, a re-struck note, a
// chord, low tones) is fepped with eight workers, then with one, two and four, then with eight again,
// and every run must give exactly the first run's notes: count, start and end, layer, percussion flag,
// frequency and the two ids the body keeps (saved with it), bit for bit. A plan whose seams follow the
// budget shows here as moved notes; eight workers run three blocks of a chain at once, so a hand-over
// that lets a block read its predecessor's state before it is complete shows as a moved or lost note,
// and an id handed out in the order the workers happen to take them as a changed id.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "engine/analysis/group_ids.h"
#include "engine/fepping/section_plan.h"
#include "audio_io/fepping_task.h"
#include "fep_run_fixture.h"
#include "platform/main_queue.h"
#include "support/wait_until.h"
#include "test_wave_writer.h"

namespace {

constexpr uint32_t kWorkerRate = 44100;
constexpr double kWorkerSeconds = 13.0;
// The mix's phrase, played twice.
constexpr double kPhraseSeconds = 6.5;

struct MixTone {
    double start;      // seconds
    double end;        // seconds
    double frequency;  // Hz of the first harmonic
    double level;      // 16-bit units of the first harmonic; harmonic h has level / h, decaying
};

// A melody over a bass line and a chord, with one note struck twice in a row.
const MixTone kMix[] = {
    {0.20, 1.10, 261.63, 5000.0}, {0.20, 2.40, 65.41, 6000.0},  {1.10, 1.90, 329.63, 5000.0},
    {1.90, 2.60, 392.00, 5000.0}, {2.60, 3.20, 392.00, 5000.0}, {2.40, 4.80, 98.00, 6000.0},
    {3.20, 4.50, 440.00, 4000.0}, {3.20, 4.50, 554.37, 3500.0}, {3.20, 4.50, 659.26, 3000.0},
    {4.50, 5.30, 493.88, 5000.0}, {4.80, 6.60, 82.41, 6000.0},  {5.30, 6.40, 523.25, 5000.0},
};

int32_t MixSample(uint32_t frame, uint32_t channel) {
    const double t = std::fmod(static_cast<double>(frame) / kWorkerRate, kPhraseSeconds);
    double x = 0.0;
    for (const MixTone& tone : kMix) {
        if (t < tone.start || t >= tone.end) continue;
        const double age = t - tone.start;
        const double envelope = std::min({1.0, age / 0.004, (tone.end - t) / 0.01}) * std::exp(-age / 1.5);
        const double pan = channel == 0 ? 1.0 : 0.8;
        for (int h = 1; h <= 6; ++h) x += pan * envelope * tone.level / h * std::sin(2.0 * M_PI * tone.frequency * h * t);
    }
    return static_cast<int32_t>(std::lround(std::clamp(x, -32768.0, 32767.0)));
}

struct WorkerNote {
    float start;
    float end;
    uint16_t layer;
    bool percussion;
    float frequency;
    // The body's group id and its own id (both saved with the note), counted from the first of each
    // that the run could take (1 for that one): a run goes on from the ids earlier runs took.
    uint32_t link;
    uint32_t body;
    bool operator==(const WorkerNote& o) const {
        return start == o.start && end == o.end && layer == o.layer && percussion == o.percussion &&
               frequency == o.frequency && link == o.link && body == o.body;
    }
};

// An id counted from base (1 for base); ids below it (0: none) as they are.
uint32_t CountedFrom(uint32_t id, uint32_t base) { return id >= base ? id - base + 1 : id; }

std::vector<WorkerNote> NotesOf(int32_t track, uint32_t groupBase, uint32_t bodyBase) {
    std::vector<WorkerNote> found;
    const DLNoteList& list = DLTracks[track].noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        if (note.part.body == nullptr) continue;
        found.push_back({note.start, note.end, note.part.body->layerBlock[0].layerId,
                         NoteDataIsPercussion(note.part.body), note.part.frequency,
                         CountedFrom(note.part.body->linkId, groupBase), CountedFrom(note.part.body->id, bodyBase)});
    }
    // Notes that start together come out in the order their blocks were stored.
    std::sort(found.begin(), found.end(), [](const WorkerNote& a, const WorkerNote& b) {
        return std::tie(a.start, a.frequency, a.end, a.layer, a.percussion, a.link, a.body) <
               std::tie(b.start, b.frequency, b.end, b.layer, b.percussion, b.link, b.body);
    });
    return found;
}

std::string DescribeNote(const WorkerNote& n) {
    char line[192];
    std::snprintf(line, sizeof line, "start %.5f end %.5f layer %u %s %.4f Hz group %u body %u", n.start, n.end,
                  static_cast<unsigned>(n.layer), n.percussion ? "percussion" : "pitched", n.frequency,
                  static_cast<unsigned>(n.link), static_cast<unsigned>(n.body));
    return line;
}

class WorkerCountNotes : public FepRunFixture {
protected:
    std::vector<WorkerNote> Fep(const std::u16string& path, int32_t workers) {
        PhysicalCPUCount = workers;
        LogicalCPUCount = workers;
        const int32_t fresh = AddTrack(FixtureTrack{}, true);
        EXPECT_GE(fresh, 0) << "no track to fep into";
        if (fresh < 0) return {};
        FepAnalysisMode = 0xFF03;
        const auto groupBase = static_cast<uint32_t>(DLGroupIdCounter);
        const uint32_t bodyBase = NoteDataIdCounter;
        EXPECT_TRUE(DLOpenWaveFile(path.c_str(), false, 0.0f)) << "the mix was not fepped";
        EXPECT_TRUE(WaitUntil(300.0, [] { return FeppingTaskExists.load() == 0; })) << "the fep did not end";
        DrainMainQueue();
        return NotesOf(fresh, groupBase, bodyBase);
    }
};

}  // namespace

TEST_F(WorkerCountNotes, AnyWorkerCountGivesTheSameNotesEveryRun) {
    TestWaveFormat layout;
    layout.channels = 2;
    layout.rate = kWorkerRate;
    layout.frames = static_cast<uint32_t>(kWorkerSeconds * kWorkerRate);
    const std::u16string path = WriteTestWave("worker_count_mix.wav", layout, MixSample);

    const std::vector<WorkerNote> first = Fep(path, 8);
    ASSERT_GT(first.size(), 20u) << "the mix gave too few notes to compare";
    ASSERT_GE(DLSectionCount, 2u) << "the mix is too short to be cut into sections";
    for (const int32_t workers : {1, 2, 4, 8}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        const std::vector<WorkerNote> again = Fep(path, workers);
        EXPECT_EQ(again.size(), first.size()) << "a later run found a different number of notes";
        for (size_t i = 0; i < std::min(again.size(), first.size()); ++i) {
            if (!(again[i] == first[i])) {
                ADD_FAILURE() << "note " << i << " differs: first run " << DescribeNote(first[i]) << ", later "
                              << DescribeNote(again[i]);
                break;
            }
        }
    }
}

// The queued fepping road end to end: a short WAVE file is queued, a real Fepper process is started the
// way Korvo starts it (from the executable's folder), Korvo's poll follows it until the job is finished
// and the Fep is finished with its project file and untouched copy; the process ends by itself, leaves
// no temporary folder, and writes nothing in the shared folder but the queue file; the Fep it wrote holds
// every note on the one layer of the instrument asked for. A piano note fepped once for each instrument
// kind a job can ask for lands, in every Fep, on a layer its track holds: the one instrument's layer for
// the one-instrument kinds, a named instrument layer found by recognition for "Other". Every wait is
// bounded.
#include <set>
#include <vector>

#include "engine/fepper/fepper_fep_paths.h"
#include "engine/fepper/fepper_processes.h"
#include "engine/fepper_fixture.h"
#include "platform/clocks.h"
#include "platform/folders.h"
#include "platform/task.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "recognition/instrument_types.h"
#include "document/tracks/layer_operations.h"
#include "storage/project_open.h"

namespace {

std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) names.insert(item.path().filename());
    return names;
}

}  // namespace

class FepperEndToEnd : public FepperFixture {
protected:
    void SetUp() override {
        FepperFixture::SetUp();
        WideCopy(savedAppFolder, kFolderPathCapacity, AppFolderPath);
        // The program folder Korvo starts its helper from holds the Fepper built with these tests.
        const std::string programs = FreshTestFolder("programs");
        std::filesystem::create_symlink(KORVO_FEPPER_PATH, programs + "/Fepper");
        WideCopy(AppFolderPath, kFolderPathCapacity, Utf8ToWide(programs + "/").c_str());
    }
    void TearDown() override {
        WideCopy(AppFolderPath, kFolderPathCapacity, savedAppFolder);
        FepperFixture::TearDown();
    }

    // Queues a job that feps the source into the Fep "name" of the list, with the instrument kind, and
    // returns the Fep's index in the list.
    int32_t QueueKindJob(const std::string& media, const std::string& name, const std::string& source,
                                uint32_t kind, std::vector<FepperQueueEntry>* jobs) {
        const int32_t fep = AddFep(Utf8ToWide(name).c_str());
        FepListEntry& entry = FepListEntries[fep];
        WideCopy(entry.documentPath, kFepPathCapacity, Utf8ToWide(media + "/" + name + ".fep").c_str());
        WideCopy(entry.sourcePath, kFepPathCapacity, Utf8ToWide(source).c_str());
        entry.fepperState = kFepperStateWaiting;
        char16_t fepPath[kFepperFilePathUnits];
        if (!FepperFepFilePath(fep, -1, fepPath)) return -1;
        FepperQueueEntry job = QueueJob(Utf8ToWide(source), fepPath);
        job.flags = kind << kFepperJobKindShift;
        jobs->push_back(job);
        return fep;
    }

    // Korvo starts a Fepper for its queue only when no Fepper process of the user runs; one of another
    // test program may be running, so the queue is resumed again until one of its own takes the jobs.
    static void ResumeWhenNoFepperRuns() {
        if (FepperHelperCount() == 0) FepperResumeQueue();
    }

    // Polls the queue as Korvo does until every Fep of the list is finished or the time is up.
    static bool PollUntilAllFinished(uint32_t milliseconds) {
        const uint32_t start = GetTickCount();
        while (GetTickCount() - start < milliseconds) {
            ResumeWhenNoFepperRuns();
            FepperPollTime = (GetTime100ths() - 200) & 0x7FFFFFFF;
            FepperPollQueue();
            bool all = true;
            for (uint32_t i = 0; i < FepListCount; ++i) {
                const uint8_t state = FepListEntries[i].fepperState;
                all = all && (state == kFepperStateFinished || state == kFepperStateFinishedToo);
            }
            if (all) return true;
            SleepMs(100);
        }
        return false;
    }

    char16_t savedAppFolder[kFolderPathCapacity] = {};
};

TEST_F(FepperEndToEnd, AQueuedWaveIsFeppedByAFepperProcessAndFinishedByThePoll) {
    const std::string media = FreshTestFolder("e2e");
    const std::string source = media + "/tone.wav";
    WriteToneWave(source, 1.5);
    char16_t sharedFolder[kFolderPathCapacity];
    GetSharedFilePath(sharedFolder, nullptr);
    const std::set<std::string> sharedBefore = FilesIn(WideToUtf8(sharedFolder));

    const int32_t fep = AddFep(u"tone");
    FepListEntry& entry = FepListEntries[fep];
    WideCopy(entry.documentPath, kFepPathCapacity, Utf8ToWide(media + "/tone.fep").c_str());
    WideCopy(entry.sourcePath, kFepPathCapacity, Utf8ToWide(source).c_str());
    entry.fepperState = kFepperStateWaiting;
    char16_t fepPath[kFepperFilePathUnits];
    ASSERT_TRUE(FepperFepFilePath(fep, -1, fepPath));
    FepperQueueEntry job = QueueJob(Utf8ToWide(source), fepPath);
    job.flags = 1u << kFepperJobKindShift;
    ASSERT_TRUE(WriteQueue({job}));

    std::set<int32_t> statesSeen;
    const uint32_t start = GetTickCount();
    while (GetTickCount() - start < 120000u) {
        ResumeWhenNoFepperRuns();
        FepperPollTime = (GetTime100ths() - 200) & 0x7FFFFFFF;
        FepperPollQueue();
        statesSeen.insert(FepListEntries[fep].fepperState);
        if (FepListEntries[fep].fepperState == kFepperStateFinished ||
            FepListEntries[fep].fepperState == kFepperStateFinishedToo) {
            break;
        }
        SleepMs(100);
    }
    ASSERT_EQ(FepListCount, 1u) << "the queued Fep left the list";
    EXPECT_EQ(FepListEntries[fep].fepperState, kFepperStateFinished)
        << "the Fepper process did not finish the job within two minutes";
    for (int32_t state : statesSeen) {
        EXPECT_TRUE(state == 255 || state <= 100) << "the poll showed a state no job reports: " << state;
    }
    EXPECT_TRUE(std::filesystem::exists(media + "/tone.fep")) << "the project file was not written";
    EXPECT_TRUE(std::filesystem::exists(media + "/tone.fep.unedited")) << "no untouched copy was made";
    EXPECT_EQ(FepperOpenRequest, fep) << "the finished Fep was not asked to open";
    EXPECT_TRUE(ReadQueue().empty()) << "the finished job stayed in the queue";

    // A single-instrument fep puts every note on that instrument's layer: a note on a layer its track
    // lacks is drawn and played at no level.
    const int32_t read = DLOpenProject(Utf8ToWide(media + "/tone.fep").c_str(), -1, false, true, false, 0, 0, true,
                                       -1, -1, 0, 0, 0, 1);
    ASSERT_GE(read, 0) << "the Fepper's project file could not be read";
    const DLTrack& track = DLTracks[read];
    EXPECT_EQ(track.layerCount, 1u) << "a one-instrument fep made other layers than the instrument's";
    ASSERT_GT(track.noteLists[0].count, 0u) << "the tone gave no notes";
    for (uint32_t j = 0; j < track.noteLists[0].count; ++j) {
        const DLNoteData* body = track.noteLists[0].notes[j].part.body;
        ASSERT_NE(body, nullptr);
        EXPECT_NE(DLLayerById(body->layerBlock[0].layerId, read), nullptr)
            << "note " << j << " lies on layer " << body->layerBlock[0].layerId << ", which its track lacks";
    }

    const uint32_t waitStart = GetTickCount();
    while (FepperHelperCount() > 0 && GetTickCount() - waitStart < 20000u) SleepMs(100);
    EXPECT_EQ(FepperHelperCount(), 0) << "the Fepper process did not end once the queue was empty";
    char16_t temporary[kFolderPathCapacity];
    GetTempFolderPath(temporary);
    for (const std::string& name : FilesIn(WideToUtf8(temporary))) {
        EXPECT_EQ(name.rfind("korvo-fepper-", 0), std::string::npos) << "the Fepper left its folder " << name;
    }
    std::set<std::string> sharedAfter = FilesIn(WideToUtf8(sharedFolder));
    sharedAfter.erase("FepperFiles.dat");
    std::set<std::string> expected = sharedBefore;
    expected.erase("FepperFiles.dat");
    EXPECT_EQ(sharedAfter, expected) << "the Fepper wrote into the shared folder";
}

TEST_F(FepperEndToEnd, EveryInstrumentKindPutsThePitchedNotesOnALayerTheTrackHolds) {
    // One piano note (middle C, one second), as a user feps a piano recording.
    const std::string piano = std::string(KORVO_TEST_DATA_DIR) + "/../../recognition/data/held_out_piano_60.wav";
    ASSERT_TRUE(std::filesystem::exists(piano)) << "the piano note is missing";
    struct Row {
        uint32_t kind;     // the instrument kind of the job (the fep options' and the stems' choice)
        const char* name;  // the choice it stands for
        uint16_t layer;    // the one instrument's layer; 0 when recognition picks the layers
    };
    const Row kRows[] = {
        {0, "sound effects", 30},
        {1, "voice", 1},
        {2, "guitar", 4},
        {3, "bass", 7},
        {4, "piano", 3},
        {5, "other", 0},
        {7, "drums", 0},
    };
    const std::string media = FreshTestFolder("kinds");
    std::vector<FepperQueueEntry> jobs;
    std::vector<int32_t> feps;
    for (const Row& row : kRows) {
        feps.push_back(QueueKindJob(media, std::string("kind_") + row.name, piano, row.kind, &jobs));
        ASSERT_GE(feps.back(), 0) << row.name;
    }
    ASSERT_TRUE(WriteQueue(jobs));
    ASSERT_TRUE(PollUntilAllFinished(240000u)) << "the Fepper process did not finish every job within four minutes";
    EnsureInstrumentTables();

    for (size_t r = 0; r < std::size(kRows); ++r) {
        const Row& row = kRows[r];
        SCOPED_TRACE(row.name);
        const std::string path = media + "/kind_" + row.name + ".fep";
        const int32_t read =
            DLOpenProject(Utf8ToWide(path).c_str(), -1, false, true, false, 0, 0, true, -1, -1, 0, 0, 0, 1);
        ASSERT_GE(read, 0) << "the Fepper's project file could not be read";
        const DLTrack& track = DLTracks[read];
        if (row.layer != 0) {
            ASSERT_EQ(track.layerCount, 1u) << "a one-instrument fep made other layers than the instrument's";
            EXPECT_NE(DLLayerById(row.layer, read), nullptr) << "the track lacks the instrument's layer " << row.layer;
        }
        uint32_t pitched = 0;
        for (uint32_t j = 0; j < track.noteLists[0].count; ++j) {
            const DLNoteData* body = track.noteLists[0].notes[j].part.body;
            ASSERT_NE(body, nullptr);
            const uint16_t id = body->layerBlock[0].layerId;
            const DLLayer* layer = DLLayerById(id, read);
            EXPECT_NE(layer, nullptr) << "note " << j << " lies on layer " << id << ", which its track lacks";
            if (row.layer != 0) {
                EXPECT_EQ(id, row.layer) << "note " << j << " is not on the instrument's layer";
            }
            if (NoteDataIsPercussion(body)) continue;
            ++pitched;
            // A pitched note lies on a named instrument type with its own colour, never on layer 0.
            EXPECT_TRUE(id >= 1 && id < kBuiltInTypeSlots && InstrumentTypeTable[id] != nullptr)
                << "pitched note " << j << " lies on layer " << id << ", no instrument type";
            if (layer != nullptr) {
                EXPECT_NE(layer->name[0], u'\0') << "pitched note " << j << "'s layer has no name";
            }
        }
        if (row.kind != 7) {
            EXPECT_GT(pitched, 0u) << "the piano note gave no pitched note";
        }
    }
}

// The training data writer: a store written and read back (with and without the groups' note bodies),
// a write that fails keeping the earlier file whole, and no training file at all while training is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "platform/system_string.h"
#include "recognition/instrument_training.h"
#include "recognition/timbre_data_file.h"
#include "recognition/timbre_store.h"
#include "support/test_files.h"
#include "timbre_store_fixture.h"

namespace {

// The tests fill the global timbre store through the fixture's helpers, save it and then either
// read it back for comparison or look at the files on disk. The reader fills the same tables that
// the writer reads, so expected values must be copied out before TimbreStoreFreeAll. FillStore
// builds the same content at each call, which lets a test rebuild the store between writes.
class TimbreTrainingWriter : public TimbreStoreFixture {
protected:
    // Two groups (one with a copy of its note, as a teach makes it) and three descriptions.
    static void FillStore() {
        TimbreDescription bright = DescribeStart(ProfileBody({8000, 7000, 6000}, 220.0f).get());
        bright.inharmonicityRatio = 1.25f;
        TimbreDescription dull = DescribeStart(ProfileBody({9000, 300}, 110.0f).get());
        // Teach returns the index of the group in TimbreGroupTable, which the next lines use to
        // fill in the fields they need.
        const int32_t piano = Teach(bright, 57, 3, 5);
        TimbreGroupTable[piano]->startTime = 1.5f;
        const char16_t name[] = u"Song";
        // std::end of the array lies past its terminator, so five characters are copied and the
        // name ends in zero.
        std::copy(std::begin(name), std::end(name), TimbreGroupTable[piano]->name);
        // release() hands the body over to the group; BodyPtr would otherwise free it at the end
        // of this statement and leave the group with a dangling pointer.
        TimbreGroupTable[piano]->sourceNote = ProfileBody({8000, 7000, 6000}, 220.0f).release();
        const int32_t bass = Teach(dull, 45, 7, 4);
        // Files the bright timbre under the second group as well, so that there are more
        // descriptions than groups and the two indices cannot be mixed up unnoticed.
        AddDescription(bright, bass);
    }

    static std::string Folder() { return FreshTestFolder("training_writer"); }
};

}  // namespace

TEST_F(TimbreTrainingWriter, WritesAStoreTheReaderReadsBack) {
    FillStore();
    // Holds the name as a string of its own, because the group records are freed before the
    // comparison.
    struct Snapshot {
        uint8_t note;
        uint32_t type;
        uint8_t level;
        std::u16string name;
        float start;
    };
    std::vector<Snapshot> groups;
    for (uint32_t g = 0; g < TimbreGroupTableCount; ++g) {
        const TimbreGroup& group = *TimbreGroupTable[g];
        groups.push_back({group.note, group.typeId, group.level, group.name, group.startTime});
    }
    std::vector<TimbreDescription> descriptions;
    for (uint32_t d = 0; d < TimbreDescriptionCount; ++d) descriptions.push_back(*TimbreDescriptionTable[d]);

    const std::string folder = Folder();
    for (const bool withBodies : {false, true}) {
        SCOPED_TRACE(withBodies ? "with note bodies" : "without note bodies");
        const std::u16string path = Utf8ToWide(folder + (withBodies ? "/idat_training" : "/idat"));
        // After the first pass the store holds what the reader made of a file without bodies. It
        // is rebuilt so that the second pass again has a source note to write.
        TimbreStoreFreeAll();
        FillStore();
        ASSERT_TRUE(WriteTimbreTrainingFile(path.c_str(), withBodies, nullptr)) << "the training file was not written";
        // The writer works through a file named after the target plus ".tmp"; after a success it
        // must be gone.
        EXPECT_FALSE(std::filesystem::exists(WideToUtf8(path.c_str()) + ".tmp")) << "the temporary file was left behind";
        TimbreStoreFreeAll();
        EXPECT_EQ(ReadTimbreTrainingFile(path.c_str()), descriptions.size()) << "the descriptions did not read back";
        ASSERT_EQ(TimbreGroupTableCount, groups.size()) << "the groups did not read back";
        for (uint32_t g = 0; g < TimbreGroupTableCount; ++g) {
            const TimbreGroup& group = *TimbreGroupTable[g];
            EXPECT_EQ(group.note, groups[g].note) << "group " << g;
            EXPECT_EQ(group.typeId, groups[g].type) << "group " << g;
            EXPECT_EQ(group.level, groups[g].level) << "group " << g;
            EXPECT_EQ(std::u16string(group.name), groups[g].name) << "group " << g;
            EXPECT_FLOAT_EQ(group.startTime, groups[g].start) << "group " << g;
        }
        for (uint32_t d = 0; d < TimbreDescriptionCount; ++d) {
            const TimbreDescription& read = *TimbreDescriptionTable[d];
            // Fatal, because the count bounds the loop over the harmonics.
            ASSERT_EQ(read.count, descriptions[d].count) << "description " << d;
            for (uint32_t k = 0; k < read.count; ++k) {
                EXPECT_FLOAT_EQ(read.amplitude[k], descriptions[d].amplitude[k]) << "description " << d << " harmonic " << k;
                EXPECT_FLOAT_EQ(read.phase[k], descriptions[d].phase[k]) << "description " << d << " harmonic " << k;
            }
            EXPECT_FLOAT_EQ(read.inharmonicityRatio, descriptions[d].inharmonicityRatio) << "description " << d;
            EXPECT_EQ(read.groupIndex, descriptions[d].groupIndex) << "description " << d;
        }
    }
    // The comparison above covers fields found in both files, so the size is what shows that the
    // second one really carries the note body.
    EXPECT_GT(std::filesystem::file_size(folder + "/idat_training"), std::filesystem::file_size(folder + "/idat"))
        << "the file with note bodies holds no more than the one without";
}

TEST_F(TimbreTrainingWriter, AFailedWriteKeepsTheEarlierFile) {
    FillStore();
    const std::string folder = Folder();
    const std::string target = folder + "/idat";
    const std::u16string path = Utf8ToWide(target);
    ASSERT_TRUE(WriteTimbreTrainingFile(path.c_str(), false, nullptr));
    const std::vector<uint8_t> before = FileBytes(target);
    // A folder where the temporary file would go: the write cannot open it.
    std::filesystem::create_directory(target + ".tmp");
    // Makes the store differ from the file on disk. Without this a rewritten file could hold the
    // same bytes and the comparison below would prove nothing.
    AddDescription(TimbreDescription{}, 0);
    EXPECT_FALSE(WriteTimbreTrainingFile(path.c_str(), false, nullptr)) << "a write that could not happen reported success";
    EXPECT_EQ(FileBytes(target), before) << "a failed write changed the earlier training file";
}

TEST_F(TimbreTrainingWriter, NothingIsWrittenWhileTrainingIsOff) {
    FillStore();
    // Saving is tried without a name and with one, since the two could lead to different files;
    // the shared folder and the named path are both checked afterwards.
    SaveTimbreTrainingData(nullptr);
    const std::string named = Folder() + "/song";
    SaveTimbreTrainingData(Utf8ToWide(named).c_str());
    char16_t shared[kFolderPathCapacity];
    // The buffer is reused, each pass overwriting it with the full path of the next name.
    for (const char16_t* name : {u"idat", u"idat_training"}) {
        GetSharedFolderPath(shared, name);
        EXPECT_FALSE(std::filesystem::exists(WideToUtf8(shared))) << "a training file was written with training off";
    }
    EXPECT_FALSE(std::filesystem::exists(named + ".idat")) << "a named training file was written with training off";
}

// The timbre training data reader on files written here: the layouts of versions 3, 5 and 8 (with the
// legacy type merge of groups), files larger than the store's tables, a description of 49 harmonics, a
// file cut inside its groups and a version too new, each ending with only whole records counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_string_io.h"
#include "platform/posix_path.h"
#include "recognition/instrument_types.h"
#include "recognition/timbre_data_file.h"
#include "recognition/timbre_store.h"
#include "platform/buffered_file.h"
#include "document/notes/note_data_record.h"
#include "support/test_files.h"

namespace {

// The tests write small training files with a writer of their own, read them through
// ReadTimbreTrainingFile or DefaultInstrumentList and compare the global store tables with the
// rows written. A file has a fixed order: the header, a group count and its groups, then a
// description count and its descriptions. Counts are written apart from the records, so a row can
// announce more records than follow. The writer closes its file when it is destroyed, so it has to
// leave scope before the reader is called.
struct GroupRow {
    uint8_t note;
    uint16_t typeId;
    uint8_t level;
    const char16_t* name;
    float start;
};

// The phases may be fewer than the amplitudes: Description writes 0 for each one missing. The
// group is an index into the groups written earlier in the same file.
struct DescriptionRow {
    std::vector<float> amplitudes;
    std::vector<float> phases;
    float inharmonicity;
    int32_t group;
};

// Writes training data in the layout of a version, as the training writer lays it out.
class TrainingFileWriter {
public:
    // gtest's ASSERT macros cannot be used in a constructor, so a failed open is only recorded as
    // a test failure here.
    TrainingFileWriter(const std::u16string& path, uint32_t version) : version_(version) {
        file_ = OpenFile(path.c_str(), kFileModeWrite, false, 0);
        EXPECT_NE(file_, nullptr) << "the training fixture could not be written";
    }
    ~TrainingFileWriter() {
        if (file_ != nullptr) CloseFile(file_);
    }

    // The version, the type records (one present) and the note-data versions.
    void Header() {
        WriteInt32(file_, static_cast<int32_t>(version_));
        // The type table has a fixed number of slots that depends on the version: 512 for versions
        // 3 and 5, 128 for versions 8 and 9.
        const uint32_t types = version_ < 8 ? 512 : 128;
        for (uint32_t i = 0; i < types; ++i) {
            // An empty slot is this single zero byte. Slot 1 has a 1 here and is followed by its
            // full record.
            WriteFileByte(file_, i == 1 ? 1 : 0);
            if (i != 1) continue;
            WriteWideLine(file_, u"Voice");
            WriteFileByte(file_, 41);
            WriteFileByte(file_, 91);
            // The length of the record follows the version too: seven floats up to version 2 and
            // nine after it, then an integer from version 2 on. Versions 3, 5, 8 and 9 thus all
            // get nine floats and the integer.
            for (uint32_t f = 0; f < (version_ <= 2 ? 7u : 9u); ++f) WriteFloat32(file_, 1.5f);
            if (version_ >= 2) WriteInt32(file_, 163);
        }
        WriteInt32(file_, 121);
        // This is the same number that Group passes to WriteNoteData, so the header and the note
        // data in the groups agree.
        WriteInt32(file_, 164);
    }
    // Serves for groups and descriptions alike. The number is not checked against the records that
    // follow, which the cut and oversized cases rely on.
    void Count(uint32_t count) { WriteInt32(file_, static_cast<int32_t>(count)); }
    void Group(const GroupRow& row) {
        WriteFileByte(file_, row.note);
        WriteUInt16(file_, row.typeId);
        WriteFileByte(file_, row.level);
        WriteWideLine(file_, row.name);
        WriteFloat32(file_, row.start);
        // Before version 6 a group ends with note data, written here for a null note. Leaving it
        // out would shift every later field of a version 3 or 5 file.
        if (version_ < 6) WriteNoteData(file_, nullptr, 164, 0);
    }
    void Description(const DescriptionRow& row) {
        // The harmonic count takes one byte, so 49 can be written as it is and it is left to the
        // reader to refuse it.
        WriteFileByte(file_, static_cast<int32_t>(row.amplitudes.size()));
        for (size_t k = 0; k < row.amplitudes.size(); ++k) {
            WriteFloat32(file_, row.amplitudes[k]);
            // From version 4 each phase follows its own amplitude. Amplitudes 100 and 50 with
            // phases 0 and 0.5 give 100, 0, 50, 0.5 in version 5, but just 100, 50 in version 3.
            if (version_ >= 4) WriteFloat32(file_, k < row.phases.size() ? row.phases[k] : 0.0f);
        }
        if (version_ >= 5) WriteFloat32(file_, row.inharmonicity);
        WriteInt32(file_, row.group);
    }

private:
    FILE* file_ = nullptr;
    uint32_t version_;
};

// The path is widened one char at a time, which keeps its meaning for ASCII paths only.
// StartUpReadsTheNamedFileOrNothing relies on the five characters of ".idat" at the end.
std::u16string TrainingPath(const char* name) {
    const std::string folder = FreshTestFolder("training");
    const std::string path = folder + "/" + name + ".idat";
    return std::u16string(path.begin(), path.end());
}

}  // namespace

using TimbreTrainingFile = LayerFixture;

TEST_F(TimbreTrainingFile, ReadsEachLayoutWithMergedTypes) {
    const GroupRow kGroups[] = {{60, 2, 5, u"Song A", 1.5f}, {62, 5, 4, u"Song B", 2.0f}, {40, 8, 3, u"Song C", 0.0f},
                                {70, 0, 1, u"", 3.0f},       {64, 3, 2, u"Song D", 4.0f}};
    // The types expected for the groups above, in the same order: 2, 5 and 8 come back as 1, 4 and
    // 7, while 0 and 3 stay as written. The same list holds for all three versions.
    const uint32_t kMergedTypes[] = {1, 4, 7, 0, 3};
    const DescriptionRow kDescriptions[] = {{{100.0f, 50.0f}, {0.0f, 0.5f}, 1.25f, 0}, {{80.0f}, {0.0f}, 0.5f, 4}};
    struct Row {
        const char* name;
        uint32_t version;
        bool hasPhases;
        bool hasInharmonicity;
    };
    const Row kRows[] = {{"version 3", 3, false, false}, {"version 5", 5, true, true}, {"version 8", 8, true, true}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The tables are global, so without this the counts of one version could include records
        // of the version before.
        TimbreStoreFreeAll();
        const std::u16string path = TrainingPath(row.name);
        {
            TrainingFileWriter out(path, row.version);
            out.Header();
            out.Count(5);
            for (const GroupRow& group : kGroups) out.Group(group);
            out.Count(2);
            for (const DescriptionRow& description : kDescriptions) out.Description(description);
        }
        EXPECT_EQ(ReadTimbreTrainingFile(path.c_str()), 2u) << "the descriptions were not all read";
        // Fatal, because the loop below indexes the table up to five.
        ASSERT_EQ(TimbreGroupTableCount, 5u) << "the groups were not all read";
        for (uint32_t g = 0; g < 5; ++g) {
            EXPECT_EQ(TimbreGroupTable[g]->typeId, kMergedTypes[g]) << "group " << g << " has the wrong type";
            EXPECT_EQ(TimbreGroupTable[g]->note, kGroups[g].note) << "group " << g << " has the wrong note";
            EXPECT_EQ(TimbreGroupTable[g]->level, kGroups[g].level) << "group " << g << " has the wrong level";
            EXPECT_EQ(std::u16string(TimbreGroupTable[g]->name), kGroups[g].name) << "group " << g << " lost its name";
            EXPECT_FLOAT_EQ(TimbreGroupTable[g]->startTime, kGroups[g].start) << "group " << g << " lost its start";
        }
        ASSERT_EQ(TimbreDescriptionCount, 2u);
        const TimbreDescription& first = *TimbreDescriptionTable[0];
        EXPECT_EQ(first.count, 2) << "the harmonic count is wrong";
        EXPECT_FLOAT_EQ(first.amplitude[1], 50.0f) << "an amplitude is wrong";
        // Harmonic 1 is checked because its written phase is not zero. Version 3 stores no phases,
        // so 0 is expected there instead of 0.5.
        EXPECT_FLOAT_EQ(first.phase[1], row.hasPhases ? 0.5f : 0.0f) << "the phases are wrong for the version";
        EXPECT_FLOAT_EQ(first.inharmonicityRatio, row.hasInharmonicity ? 1.25f : 0.0f)
            << "the inharmonicity ratio is wrong for the version";
        EXPECT_EQ(TimbreDescriptionTable[1]->groupIndex, 4) << "the group index is wrong";
    }
}

// Each row writes its own body after a common header and gives the number of groups and
// descriptions that must be counted. The reader's answer has to equal the description count.
TEST_F(TimbreTrainingFile, StopsAtWhatTheStoreCanHold) {
    const GroupRow kGroup = {60, 1, 5, u"Song", 1.0f};
    const DescriptionRow kOne = {{100.0f}, {0.0f}, 1.0f, 0};
    struct Row {
        const char* name;
        uint32_t version;
        std::function<void(TrainingFileWriter&)> body;
        uint32_t groups;
        uint32_t descriptions;
    };
    const Row kRows[] = {
        {"more groups than the store holds", 8,
         [&](TrainingFileWriter& out) {
             // Two groups more than the 2048 expected. The whole description after them must not
             // be counted either.
             out.Count(2050);
             for (int i = 0; i < 2050; ++i) out.Group(kGroup);
             out.Count(1);
             out.Description(kOne);
         },
         2048, 0},
        {"more descriptions than the store holds", 8,
         [&](TrainingFileWriter& out) {
             out.Count(1);
             out.Group(kGroup);
             // One description more than the 16384 expected.
             out.Count(16385);
             for (int i = 0; i < 16385; ++i) out.Description(kOne);
         },
         1, 16384},
        {"a description of 49 harmonics", 8,
         [&](TrainingFileWriter& out) {
             out.Count(1);
             out.Group(kGroup);
             out.Count(3);
             out.Description(kOne);
             // The oversized description stands between two good ones, and only the first is
             // expected: reading ends here and does not resume at the third. The empty phase list
             // is written as 49 zeros.
             out.Description({std::vector<float>(49, 1.0f), {}, 1.0f, 0});
             out.Description(kOne);
         },
         1, 1},
        {"a version-5 file cut inside its groups", 5,
         [&](TrainingFileWriter& out) {
             // Three groups are announced and two written, so the file ends where the third would
             // begin and has no description count.
             out.Count(3);
             out.Group(kGroup);
             out.Group(kGroup);
         },
         2, 0},
        {"a description count larger than the file", 8,
         [&](TrainingFileWriter& out) {
             out.Count(1);
             out.Group(kGroup);
             out.Count(100);
             out.Description(kOne);
         },
         1, 1},
        {"a version too new", 9,
         [&](TrainingFileWriter& out) {
             // The writer lays out version 9 just as version 8, so the body is well formed and the
             // refusal must come from the version number.
             out.Count(1);
             out.Group(kGroup);
             out.Count(1);
             out.Description(kOne);
         },
         0, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        TimbreStoreFreeAll();
        const std::u16string path = TrainingPath("limits");
        {
            TrainingFileWriter out(path, row.version);
            out.Header();
            row.body(out);
        }
        EXPECT_EQ(ReadTimbreTrainingFile(path.c_str()), row.descriptions) << "the reader's answer is wrong";
        EXPECT_EQ(TimbreGroupTableCount, row.groups) << "the store counts groups that were not read whole";
        EXPECT_EQ(TimbreDescriptionCount, row.descriptions) << "the store counts descriptions that were not read whole";
        for (uint32_t g = 0; g < TimbreGroupTableCount; ++g) {
            ASSERT_NE(TimbreGroupTable[g], nullptr) << "a counted group has no record";
        }
    }
}

TEST_F(TimbreTrainingFile, StartUpReadsTheNamedFileOrNothing) {
    const std::u16string path = TrainingPath("named");
    {
        TrainingFileWriter out(path, 8);
        out.Header();
        out.Count(1);
        out.Group({60, 1, 5, u"Song", 1.0f});
        out.Count(1);
        out.Description({{100.0f}, {0.0f}, 1.0f, 0});
    }
    // Takes off ".idat", since start-up is given the bare name and has to add the extension
    // itself.
    const std::u16string base = path.substr(0, path.size() - 5);
    DefaultInstrumentList(base.c_str());
    EXPECT_EQ(TimbreGroupTableCount, 1u) << "start-up did not read \"<name>.idat\"";
    EXPECT_EQ(TimbreDescriptionCount, 1u);
    // Without a name start-up reads the resource; a resources folder without one leaves the store empty.
    const std::string empty = FreshTestFolder("no_resources");
    setenv("KORVO_RESOURCES", empty.c_str(), 1);
    // The store still holds the group and description read above, so the zero counts also show
    // that this call drops what was there before.
    DefaultInstrumentList(nullptr);
    // Removed again so that later tests in the same process do not see the empty folder.
    unsetenv("KORVO_RESOURCES");
    EXPECT_EQ(TimbreGroupTableCount, 0u) << "without the resource the store must be empty";
    EXPECT_EQ(TimbreDescriptionCount, 0u);
}

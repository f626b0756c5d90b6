// The self-test and rebuild of the timbre store on a small store whose groups keep their notes: the
// report's counts and per-type blocks, a type that cannot match without its own examples left
// uncounted, a group without a note passed over, and the rebuild's teach order (levels from 5 down,
// voices last within a level).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/folders.h"
#include "platform/system_string.h"
#include "recognition/timbre_self_test.h"
#include "support/test_files.h"
#include "timbre_store_fixture.h"

namespace {

const std::vector<uint16_t> kSelfTestRising = {5000, 6000, 7000, 8000};
const std::vector<uint16_t> kSelfTestFalling = {8000, 7000, 6000, 5000};
const std::vector<uint16_t> kAlternating = {8000, 5000, 8000, 5000};

class TimbreSelfTesting : public TimbreStoreFixture {
protected:
    void SetUp() override {
        TimbreStoreFixture::SetUp();
        const int32_t track = AddLayeredTrack({FixtureLayer{0}, FixtureLayer{1}, FixtureLayer{3}, FixtureLayer{7}});
        ASSERT_GE(track, 0);
        DLCurrentTrack = track;
    }

    // A group whose kept note has the profile at the fundamental, described by its first window.
    static int32_t KeptGroup(const std::vector<uint16_t>& profile, float fundamental, uint8_t note, uint32_t type,
                             uint8_t level, float start) {
        BodyPtr body = ProfileBody(profile, fundamental);
        body->layerBlock[0].layerId = static_cast<uint16_t>(type);
        const int32_t group = Teach(DescribeStart(body.get(), 5), note, type, level);
        TimbreGroupTable[group]->startTime = start;
        TimbreGroupTable[group]->sourceNote = body.release();
        return group;
    }

    // The report as text (UTF-16LE lines: each block is followed by a line end of its own).
    static std::u16string Report() {
        char16_t path[kFolderPathCapacity];
        GetSharedFolderPath(path, u"InstSelfTest.txt");
        const std::vector<uint8_t> bytes = FileBytes(WideToUtf8(path));
        std::u16string text;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
        return text;
    }
};

}  // namespace

TEST_F(TimbreSelfTesting, ReportsEachTypeThatMatchesWithoutItsOwnExamples) {
    KeptGroup(kSelfTestRising, 220.0f, 57, 3, 5, 0.0f);      // two piano notes a semitone apart
    KeptGroup(kSelfTestRising, 233.08f, 58, 3, 5, 1.0f);
    KeptGroup(kSelfTestFalling, 220.0f, 57, 7, 5, 2.0f);     // a single bass note: nothing else sounds like it
    Teach(DescribeStart(ProfileBody(kAlternating, 220.0f).get(), 5), 57, 1, 5);  // read from file: no note
    EXPECT_EQ(TimbreSelfTest(), nullptr) << "the report could not be written";
    const std::u16string report = Report();
    EXPECT_EQ(report.rfind(u"Number of notes taught: 4\r\n\r\nNumber of timbre descriptions: 4\r\n\r\n\r\nOverall ratio: ", 0), 0u)
        << "the report's counts are wrong";
    EXPECT_NE(report.find(u"Piano\r\n-\r\nRatio: "), std::u16string::npos) << "the piano, matched by its other note, is missing";
    EXPECT_EQ(report.find(u"Bass\r\n"), std::u16string::npos) << "the bass, with no other example, was counted";
    EXPECT_EQ(report.find(u"Voice\r\n"), std::u16string::npos) << "a group without a note was tested";
}

TEST_F(TimbreSelfTesting, RebuildTeachesConfidentLevelsFirstAndVoicesLast) {
    KeptGroup(kAlternating, 220.0f, 57, 1, 5, 0.0f);  // a voice at level 5
    KeptGroup(kSelfTestRising, 220.0f, 57, 3, 4, 1.0f);       // a piano at level 4
    KeptGroup(kSelfTestFalling, 110.0f, 45, 7, 5, 2.0f);      // a bass at level 5
    Teach(DescribeStart(ProfileBody(kSelfTestRising, 440.0f).get(), 5), 69, 3, 5);  // no note: lost by the rebuild
    EXPECT_EQ(RebuildTimbreStore(), nullptr) << "the rebuild's self-test report could not be written";
    const uint32_t kOrder[] = {7, 1, 3};
    ASSERT_EQ(TimbreGroupTableCount, 3u) << "the rebuild must re-teach exactly the groups with notes";
    for (uint32_t g = 0; g < 3; ++g) {
        EXPECT_EQ(TimbreGroupTable[g]->typeId, kOrder[g]) << "group " << g << " was taught out of order";
        EXPECT_NE(TimbreGroupTable[g]->sourceNote, nullptr) << "a re-taught group lost its note";
    }
    EXPECT_EQ(TimbreGroupTable[1]->level, 5) << "the voice kept the wrong level";
    EXPECT_EQ(TimbreGroupTable[2]->level, 4) << "the piano kept the wrong level";
}

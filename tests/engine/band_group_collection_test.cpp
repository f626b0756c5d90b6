// Band groups of a frame: the band records one region of one kind covers, within one band of the band
// table, become one group when one of them is voiced (level summed, frequency at the band's first
// slot, entries placed by slot); an unvoiced region makes none and ends its kind; the kinds tried
// follow the channel and the mode; every record taken is marked; at most 96 groups are made.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/notes/note_record.h"
#include "engine/analysis/band_groups.h"
#include "engine/analysis/block_state.h"
#include "engine/fepping/analysis_modes.h"

namespace {

class BandGroups : public ::testing::Test {
protected:
    void SetUp() override {
        savedTable_ = DLBandTable;
        savedSlots_ = AnalysisChannelSlots;
        DLBandTable = {};
        DLBandTable.binWidth = 12.0f;
        // Two bands of four 12 Hz slots: 100, 112, 124, 136 Hz and 148, 160, 172, 184 Hz.
        DLBandTable.entries[0] = {192, 100.0f, 148.0f, 4.0f};
        DLBandTable.entries[1] = {193, 148.0f, 196.0f, 4.0f};
        run_.voices = 4;
        AnalysisChannelSlots = 1;
        groups_.assign(kMaxFrameGroups + 1, DLHarmonicGroup{});
    }
    void TearDown() override {
        DLBandTable = savedTable_;
        AnalysisChannelSlots = savedSlots_;
    }

    // A record at f Hz of the given kind and region on channel c, voiced or not, with level.
    DLBandRecord& Add(float f, uint8_t kind, uint32_t id, bool voiced, float level = 100.0f, uint32_t c = 0) {
        DLBandRecord r{};
        r.frequency = f;
        r.tag[c] = kind;
        r.regionId[c] = id;
        r.layers[0][1] = level;
        r.layers[c][2] = voiced ? 0.9f : 0.1f;
        r.layers[c][3] = voiced ? 0.9f : 0.1f;
        records_.push_back(r);
        return records_.back();
    }
    uint16_t Collect(uint32_t channel) {
        uint16_t count = 99;
        DLCollectBandGroups(run_, records_.data(), static_cast<uint32_t>(records_.size()), groups_.data(), &count, channel);
        return count;
    }

    DLRunSettings run_{};  // the run the collecting worker holds
    std::vector<DLBandRecord> records_;
    std::vector<DLHarmonicGroup> groups_;
    DLBandTableRecord savedTable_{};
    uint32_t savedSlots_ = 1;
};

TEST_F(BandGroups, AVoicedRegionBecomesOneGroupPlacedByBandSlot) {
    records_.reserve(8);
    Add(112.0f, 126, 5, false, 300.0f).pan = -400;
    DLBandRecord& voiced = Add(136.5f, 126, 5, true, 200.0f);
    for (int v = 0; v < 6; ++v) voiced.layers[0][v] = v == 1 ? 200.0f : static_cast<float>(10 + v);
    voiced.layers[0][2] = 0.9f;
    Add(160.0f, 126, 5, true, 900.0f);  // the next band: not part of this group
    ASSERT_EQ(Collect(0), 2) << "one group per band was expected";
    const DLHarmonicGroup& g = groups_[0];
    EXPECT_FLOAT_EQ(g.level, 500.0f) << "the group's level is not the sum of its records' levels";
    EXPECT_FLOAT_EQ(g.frequency, 100.0f) << "the group does not sit at the band's first slot";
    EXPECT_EQ(g.kind, 126) << "the group lost its kind";
    EXPECT_EQ(g.id, 5u) << "the group lost its region id";
    EXPECT_EQ(g.pan, -400) << "the group's pan is not its first record's";
    EXPECT_FLOAT_EQ(g.harmonics[2].frequency, 124.0f) << "an empty slot lost its band frequency";
    EXPECT_FLOAT_EQ(g.harmonics[2].bandValues[4], 124.0f) << "an empty slot lost its band frequency value";
    EXPECT_FLOAT_EQ(g.harmonics[1].level, 300.0f) << "the 112 Hz record is not at slot 2";
    EXPECT_FLOAT_EQ(g.harmonics[3].frequency, 136.5f) << "the 136.5 Hz record is not at slot 4";
    EXPECT_FLOAT_EQ(g.harmonics[3].bandValues[0], 10.0f) << "the record's values were not copied";
    EXPECT_FLOAT_EQ(g.harmonics[3].bandValues[2], 0.9f) << "the channel's third value was not copied";
    EXPECT_FLOAT_EQ(groups_[1].frequency, 148.0f) << "the second band's group is not at its first slot";
    for (const DLBandRecord& r : records_) {
        EXPECT_EQ(r.regionId[0], kBandIdTaken) << "a collected record was not marked";
    }
}

TEST_F(BandGroups, UnvoicedRegionsMakeNoGroupAndEndTheirKind) {
    Add(100.0f, 126, 1, false);
    Add(112.0f, 126, 1, false);
    Add(124.0f, 126, 2, true);  // a voiced region after an unvoiced one of the same kind
    Add(136.0f, 2, 3, true);    // the next kind is still tried
    ASSERT_EQ(Collect(0), 1) << "only the kind after the unvoiced region should give a group";
    EXPECT_EQ(groups_[0].kind, 2) << "the group came from the wrong kind";
    EXPECT_EQ(records_[2].regionId[0], 2u) << "the region after an unvoiced one was taken";
}

TEST_F(BandGroups, TheKindsTriedFollowTheChannelAndTheMode) {
    struct Row {
        const char* name;
        uint32_t channel;
        uint16_t polyphonyValue;
        uint8_t voice;
        uint8_t kind;
        bool collected;
    };
    const Row rows[] = {
        {"channel 0 background", 0, 4, 0, 126, true},
        {"channel 0 broadband with voices sought", 0, 4, 0, 18, false},
        {"channel 0 broadband on the default path", 0, 0, 0, 18, true},
        {"channel 1 low hit", 1, 4, 0, 16, true},
        {"channel 1 background", 1, 4, 0, 126, false},
        {"channel 3 voice event in voice mode", 3, 4, 1, 64, true},
        {"channel 3 spread region in voice mode", 3, 4, 1, 17, false},
        {"channel 3 voice event", 3, 4, 0, 64, true},
        {"channel 3 voice event on the default path", 3, 0, 0, 64, false},
        {"channel 3 broadband on the default path", 3, 0, 0, 18, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        records_.clear();
        run_.voices = row.polyphonyValue;
        run_.modeVoice = row.voice;
        Add(112.0f, row.kind, 9, true, 100.0f, row.channel);
        EXPECT_EQ(Collect(row.channel) == 1, row.collected) << "the kind was collected wrongly for the channel";
    }
}

TEST_F(BandGroups, StereoVoicingIsTheMeanOfTheTwoValues) {
    DLBandRecord& r = Add(112.0f, 126, 4, true);
    r.layers[0][2] = 0.8f;
    r.layers[0][3] = 0.1f;
    EXPECT_FLOAT_EQ(DLBandVoicing(&r, 0), 0.8f) << "with one channel the third value alone is the measure";
    AnalysisChannelSlots = 3;
    EXPECT_FLOAT_EQ(DLBandVoicing(&r, 0), 0.45f) << "with two channels the mean is the measure";
    EXPECT_EQ(Collect(0), 0) << "a record below 0.5 in stereo was taken as voiced";
}

TEST_F(BandGroups, AtMost96GroupsAreMade) {
    records_.reserve(100);
    for (uint32_t id = 1; id <= 100; ++id) Add(112.0f, 126, id, true);
    EXPECT_EQ(Collect(0), kMaxFrameGroups) << "the group list ran past 96 groups";
    EXPECT_EQ(groups_[kMaxFrameGroups].kind, 0) << "a record past the list's end was written";
    EXPECT_EQ(records_[96].regionId[0], 97u) << "collection went on after the list was full";
}

TEST_F(BandGroups, BandMembersFoundOnceGiveTheGroupsOfAFullScan) {
    // Two bands that overlap (136 .. 148 Hz lies in both), records out of frequency order and one outside
    // every band: each band's members must be its records in record order, as a scan of all finds them.
    DLBandTable.entries[1] = {193, 136.0f, 196.0f, 5.0f};
    DLBandTable.entries[2] = {194, 300.0f, 348.0f, 4.0f};
    Add(172.0f, 126, 7, true, 50.0f);
    Add(124.0f, 126, 7, false, 60.0f);
    Add(150.0f, 126, 7, true, 70.0f);
    Add(100.0f, 126, 8, true, 80.0f);
    Add(500.0f, 126, 8, true, 90.0f);
    Add(136.0f, 2, 9, true, 30.0f);
    const std::vector<DLBandRecord> original = records_;
    DLBandMembers members;
    DLFindBandMembers(records_.data(), static_cast<uint32_t>(records_.size()), &members);
    ASSERT_TRUE(members.complete);
    EXPECT_EQ(members.first[1] - members.first[0], 3) << "band 0 (100 .. 148 Hz) should hold three records";
    EXPECT_EQ(members.first[2] - members.first[1], 3) << "band 1 (136 .. 196 Hz) should hold three records";
    EXPECT_EQ(members.first[3], members.first[2]) << "band 2 should hold none";

    for (uint32_t channel : {0u, 1u}) {
        SCOPED_TRACE(channel == 0 ? "channel 0" : "channel 1");
        records_ = original;
        const uint16_t found = Collect(channel);
        const std::vector<DLHarmonicGroup> byMembers(groups_.begin(), groups_.begin() + found);
        const std::vector<DLBandRecord> takenByMembers = records_;
        records_ = original;
        DLBandMembers scan;
        scan.complete = false;  // every record scanned, as when the members overflow
        uint16_t scanned = 99;
        DLCollectBandGroups(run_, records_.data(), static_cast<uint32_t>(records_.size()), groups_.data(), &scanned,
                            channel, scan);
        ASSERT_EQ(found, scanned) << "the two ways made different group counts";
        for (uint16_t i = 0; i < found; ++i) {
            EXPECT_EQ(std::memcmp(&byMembers[i], &groups_[i], sizeof(DLHarmonicGroup)), 0) << "group " << i << " differs";
        }
        for (size_t i = 0; i < records_.size(); ++i) {
            EXPECT_EQ(takenByMembers[i].regionId[0], records_[i].regionId[0]) << "record " << i << " was taken differently";
        }
    }
    EXPECT_GE(Collect(0), 2) << "the fixture should make groups in both overlapping bands";
}

}  // namespace

// The tracks listed by group in one scan must be exactly the ones a scan per group finds, in table
// order, for any group id (negative and large ones too), leaving out free tracks (and tracks without
// points unless asked for); tracks that join a group after the listing are added in table order.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "engine/analysis/partial_track_records.h"
#include "engine/analysis/track_support.h"

namespace {

struct TrackRow {
    int32_t groupId;
    bool closed;
    bool points;
};

class GroupTrackIndexTest : public ::testing::Test {
protected:
    DLPartialPoint point_{};
    std::vector<DLPartialTrack> tracks_;

    void Set(uint32_t t, const TrackRow& row) {
        if (tracks_.size() <= t) tracks_.resize(t + 1, DLPartialTrack{});
        DLPartialTrack& track = tracks_[t];
        track = DLPartialTrack{};
        track.groupId = row.groupId;
        track.flags = row.closed ? kTrackClosed : 0;
        track.points = row.points ? &point_ : nullptr;
        track.pointCount = row.points ? 1 : 0;
    }

    // The group's tracks by a scan of the whole table: open ones (with points unless withoutPoints).
    std::vector<uint32_t> Scanned(int32_t groupId, bool withoutPoints = false) const {
        std::vector<uint32_t> members;
        for (uint32_t t = 0; t < tracks_.size(); ++t) {
            const DLPartialTrack& track = tracks_[t];
            if ((track.flags & kTrackClosed) == 0 && track.groupId == groupId &&
                (withoutPoints || track.points != nullptr)) {
                members.push_back(t);
            }
        }
        return members;
    }

    static std::vector<uint32_t> Copy(std::span<const uint32_t> s) { return {s.begin(), s.end()}; }
};

const std::vector<int32_t> kAskedGroups = {INT32_MIN, -70000, -3, -1, 0, 1, 2, 5, 7, 9, 65536, INT32_MAX};

TEST_F(GroupTrackIndexTest, ListsEachGroupAsTheScanDoes) {
    const TrackRow rows[] = {
        {7, false, true},   {2, false, true},   {7, true, true},        {-3, false, true},
        {7, false, true},   {2, false, false},  {INT32_MAX, false, true}, {-70000, false, true},
        {2, false, true},   {-3, false, true},  {0, false, true},       {INT32_MIN, false, true},
        {65536, true, true}, {7, false, true},
    };
    for (uint32_t t = 0; t < std::size(rows); ++t) Set(t, rows[t]);
    for (const bool withoutPoints : {false, true}) {
        DLGroupTrackIndex index;
        index.List(tracks_.data(), static_cast<uint32_t>(tracks_.size()), withoutPoints);
        for (const int32_t g : kAskedGroups) {
            EXPECT_EQ(Copy(index.Of(g)), Scanned(g, withoutPoints)) << "group " << g << ", " << withoutPoints;
        }
        EXPECT_EQ(Copy(index.Of(7)), (std::vector<uint32_t>{0, 4, 13})) << "a closed track was listed or order lost";
    }
}

TEST_F(GroupTrackIndexTest, TracksAddedAfterTheListingKeepTableOrder) {
    // Free records at 1 and 5 are taken by notes that already have tracks on both sides of them, a
    // record past the table's end starts a new note, and a track told of twice is listed once.
    for (uint32_t t = 0; t < 8; ++t) Set(t, {t % 2 == 0 ? 9 : -1, t == 1 || t == 5, true});
    DLGroupTrackIndex index;
    index.List(tracks_.data(), static_cast<uint32_t>(tracks_.size()));
    const struct {
        uint32_t track;
        int32_t groupId;
    } joins[] = {{5, -1}, {1, 9}, {8, 5}, {1, 9}, {9, 5}};
    for (const auto& join : joins) {
        Set(join.track, {join.groupId, false, true});
        index.Add(join.groupId, join.track);
        for (const int32_t g : kAskedGroups) {
            EXPECT_EQ(Copy(index.Of(g)), Scanned(g)) << "group " << g << " after track " << join.track;
        }
    }
    // Many notes started after the listing, two tracks each, the second taking a lower record.
    for (uint32_t k = 0; k < 40; ++k) {
        const int32_t g = 1000 + static_cast<int32_t>(k);
        for (const uint32_t t : {21 + 2 * k, 20 + 2 * k}) {
            Set(t, {g, false, true});
            index.Add(g, t);
        }
    }
    for (int32_t g = 1000; g < 1040; ++g) EXPECT_EQ(Copy(index.Of(g)), Scanned(g)) << "group " << g;
    for (const int32_t g : kAskedGroups) EXPECT_EQ(Copy(index.Of(g)), Scanned(g)) << "group " << g;
}

TEST_F(GroupTrackIndexTest, AnEmptyTableListsNothing) {
    DLGroupTrackIndex index;
    EXPECT_TRUE(index.Of(3).empty());
    index.List(tracks_.data(), 0);
    EXPECT_TRUE(index.Of(3).empty());
    Set(0, {3, false, true});
    index.Add(3, 0);
    EXPECT_EQ(Copy(index.Of(3)), std::vector<uint32_t>{0});
}

}  // namespace

// A current fixture track of plain notes (notation start and end as given) for the notation element
// and rhythm-tree tests, with the rhythm splitter built for a time signature and released after each
// test so that every test starts from a fresh splitter.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "document/notes/note_record.h"
#include "document/track_fixture.h"
#include "notation/score/rhythm_splitter.h"

class ScoreTrackFixture : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        RhythmSplitter::Release();
    }
    void TearDown() override {
        RhythmSplitter::Release();
        TrackTableFixture::TearDown();
    }

    // A current track with notes between the given times (seconds); returns its index.
    static int32_t AddNotes(const std::vector<std::pair<float, float>>& times) {
        FixtureTrack table;
        for (const auto& [start, end] : times) table.notes.push_back(FixtureNote{start, end, false});
        const int32_t track = AddTrack(table, true);
        EXPECT_GE(track, 0) << "the fixture track could not be made";
        return track;
    }

    static RhythmSplitter& Metre(uint32_t numerator, uint32_t denominator) {
        RhythmSplitter& splitter = RhythmSplitter::Instance();
        splitter.SetTimeSig(TimeSig(numerator, denominator));
        return splitter;
    }
};

// The key estimate at a track's start and end: the windows chosen from the track's duration (30, 40,
// 100 and 0 seconds, and an invalid track), watched through a recording key detector, and the masks
// the real key detector gives a track whose opening, middle and close are in three keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/timing/bar_count.h"
#include "document/track_fixture.h"
#include "notation/key_detection.h"
#include "document/key_estimation.h"

namespace {

struct Window {
    float from;
    float to;
};
std::vector<Window> Windows;

int32_t RecordWindow(uint16_t* masks, int32_t, uint8_t*, uint8_t*, float start, float end) {
    Windows.push_back({start, end});
    masks[0] = 1;
    masks[1] = 2;
    return 0;
}

class StartEndKey : public TrackTableFixture {
protected:
    void TearDown() override {
        SetKeyDetectionHook(previous);
        TrackTableFixture::TearDown();
    }

    // A track whose last bar line lies at the duration (no bar lines for 0).
    static int32_t TrackOfDuration(float seconds, const std::vector<FixtureNote>& notes = {}) {
        FixtureTrack table;
        table.notes = notes;
        const int32_t track = AddTrack(table, true);
        EXPECT_GE(track, 0);
        DLTracks[track].startTime = 0.0f;
        if (seconds > 0.0f) DLSetBarCount(static_cast<uint32_t>(track), 10, seconds / 10.0f);
        return track;
    }

    KeyDetectionHook previous = SetKeyDetectionHook(nullptr);
};

}  // namespace

TEST_F(StartEndKey, WindowsFollowTheTrackDuration) {
    SetKeyDetectionHook(RecordWindow);
    struct Row {
        float duration;
        Window start;
        Window end;
    };
    const Row kRows[] = {
        {30.0f, {9.99f, 20.01f}, {9.99f, 20.01f}},
        {40.0f, {10.0f, 20.0f}, {20.0f, 30.0f}},
        {100.0f, {10.0f, 25.0f}, {75.0f, 90.0f}},
        {0.0f, {0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.duration);
        ResetTable();
        const int32_t track = TrackOfDuration(row.duration);
        Windows.clear();
        uint16_t startKey[2] = {7, 7};
        uint16_t endKey[2] = {7, 7};
        DLEstimateStartEndKey(track, startKey, endKey);
        ASSERT_EQ(Windows.size(), 2u) << "both keys must be detected";
        EXPECT_NEAR(Windows[0].from, row.start.from, 1e-3) << "the start window opens at the wrong time";
        EXPECT_NEAR(Windows[0].to, row.start.to, 1e-3) << "the start window closes at the wrong time";
        EXPECT_NEAR(Windows[1].from, row.end.from, 1e-3) << "the end window opens at the wrong time";
        EXPECT_NEAR(Windows[1].to, row.end.to, 1e-3) << "the end window closes at the wrong time";
        EXPECT_EQ(startKey[0], 1);
        EXPECT_EQ(endKey[1], 2) << "the detector's masks were not handed back";
    }
    Windows.clear();
    uint16_t startKey[2] = {7, 7};
    uint16_t endKey[2] = {7, 7};
    DLEstimateStartEndKey(static_cast<int32_t>(DLNumTracks), startKey, endKey);
    EXPECT_TRUE(Windows.empty()) << "an invalid track was looked at";
    EXPECT_EQ(startKey[0] | startKey[1] | endKey[0] | endKey[1], 0) << "an invalid track must leave both keys 0";
}

TEST_F(StartEndKey, TheDetectorSeesOnlyTheNotesOfEachWindow) {
    SetKeyDetectionHook(DetectKeyAndScale);
    // 100 s: the start window is [10, 25] and the end window [75, 90]. C E G opens, A-flat C E-flat
    // fills the middle and E G-sharp B closes; one note a second, each held for a second.
    struct Phrase {
        float from;
        int32_t pitches[3];
    };
    const Phrase kPhrases[] = {{12.0f, {60, 64, 67}}, {40.0f, {68, 72, 75}}, {78.0f, {64, 68, 71}}};
    std::vector<FixtureNote> notes;
    std::vector<int32_t> pitches;
    for (const Phrase& phrase : kPhrases) {
        for (int32_t i = 0; i < 9; ++i) {
            FixtureNote note;
            note.start = phrase.from + static_cast<float>(i);
            note.end = note.start + 1.0f;
            notes.push_back(note);
            pitches.push_back(phrase.pitches[i % 3]);
        }
    }
    const int32_t track = TrackOfDuration(100.0f, notes);
    // The detector weighs each note by its pitch, length and volume: neither frame-by-frame (0x80) nor
    // equal (0x10) weighting.
    DLTracks[track].flags &= static_cast<uint8_t>(~0x90);
    for (uint32_t i = 0; i < pitches.size(); ++i) {
        DLNote& note = DLTracks[track].noteLists[0].notes[i];
        note.part.pitch = static_cast<float>(pitches[i]);
        note.part.volume = 100;
    }
    uint16_t startKey[2] = {7, 7};
    uint16_t endKey[2] = {7, 7};
    DLEstimateStartEndKey(track, startKey, endKey);
    // Bit (s + 6) marks a key of signature s: C E G reads as C or F major, E or F minor; E G-sharp B
    // as E or A major, G-sharp or A minor.
    EXPECT_EQ(startKey[0], 0x0060) << "the opening is not C or F major";
    EXPECT_EQ(startKey[1], 0x0084) << "the opening is not E or F minor";
    EXPECT_EQ(endKey[0], 0x0600) << "the close is not E or A major";
    EXPECT_EQ(endKey[1], 0x0840) << "the close is not G-sharp or A minor";
}

// The whole transcription engine driven as a caller would drive it, over a two-voice 4/4 fixture (2 s
// bars): a melody with a triplet on the second beat above a bass of two halves. The notes end on two
// staves in one voice each, with the triplet marked and placed, and the written ends quantised.
#include <gtest/gtest.h>

#include <vector>

#include "document/tracks/track_table.h"
#include "notation/transcription/chord_item_list.h"
#include "notation/transcription/duration_quantiser.h"
#include "notation/transcription/notation_ticks.h"
#include "notation/transcription/syncopation_smoothing.h"
#include "notation/transcription/transcription_bar_lookup.h"
#include "notation/transcription/tuplet_detection.h"
#include "notation/transcription/voice_assignment.h"
#include "transcription_fixture.h"

namespace {

using TwoVoiceTranscription = TranscriptionFixture;

TEST_F(TwoVoiceTranscription, EndsOnTwoStavesWithATripletAndQuantisedEnds) {
    MakeTrack({{0.0f, 0.5f, 76},     // melody: a quarter,
               {0.0f, 0.97f, 43},    // bass: a half played a little short,
               {0.5f, 0.66f, 79},    // the triplet, played a little off,
               {0.67f, 0.82f, 77},
               {0.83f, 0.98f, 76},
               {1.0f, 1.48f, 74},    // a quarter on the third beat,
               {1.0f, 1.95f, 45}},   // bass: the second half
              {2.0f, 4.0f});

    // Voices and staves.
    TranscribeOptions options;
    options.staffCount = 0;  // two staves from two voices on
    ASSERT_EQ(ChooseStaffCount(2, &options), 2u);
    NotesByStart set;
    MarkVoicingCandidates(&set);
    const BarRange range{0, LastBarIndex()};
    NotesByStart::const_iterator first;
    NotesByStart::const_iterator last;
    BarRangeNoteBounds(range, set, &first, &last);
    {
        ItemList list;
        PrepareItemList(&list, first, last, options);
        TranscribeVoices(range, &set, first, last, &list, options, 1);
    }
    set.clear();  // the passes below move notes

    // Ticks, tuplets, syncopations, notation times and durations.
    std::vector<uint32_t> endTicks(DLTracks[track_].noteLists[0].count, kNoNotationTick);
    DetectTuplets(endTicks.data());
    for (uint8_t staff = 0; staff < 2; ++staff) {
        for (int32_t level = 1; level <= 2; ++level) SmoothSyncopations(level, staff, 0, endTicks.data());
    }
    TicksToNotationTimes(endTicks.data());
    QuantiseNotationDurations(range, TimeSig(4, 4));

    EXPECT_EQ(DLTracks[track_].staffCount, 2) << "the bass did not get a staff of its own";
    struct Expect {
        const char* name;
        int staff;
        int voice;
        uint8_t marks;
        float start;
        float end;
    };
    const Expect expected[] = {
        {"melody quarter", 0, 0, 0x00, 0.0f, 0.5f},
        {"first bass half, lengthened to the next", 1, 0, 0x00, 0.0f, 1.0f},
        {"triplet opener", 0, 0, 0x18, 0.5f, 0.5f + 0.5f / 3},
        {"inner triplet note", 0, 0, 0x10, 0.5f + 0.5f / 3, 0.5f + 1.0f / 3},
        {"inner triplet note", 0, 0, 0x10, 0.5f + 1.0f / 3, 1.0f},
        {"quarter closing the triplet", 0, 0, 0x08, 1.0f, 1.5f},
        {"second bass half, to the bar line", 1, 0, 0x00, 1.0f, 2.0f},
    };
    for (uint32_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(Note(i).staff, expected[i].staff) << "the note is on the wrong staff";
        EXPECT_EQ(Note(i).voice, expected[i].voice) << "the note is in the wrong voice";
        EXPECT_EQ(Note(i).levelFlags & 0x38, expected[i].marks) << "the note's tuplet marks are wrong";
        EXPECT_NEAR(Note(i).sortedStart, expected[i].start, 1e-5) << "the written start is wrong";
        EXPECT_NEAR(Note(i).sortedEnd, expected[i].end, 1e-5) << "the written end is wrong";
    }
}

}  // namespace

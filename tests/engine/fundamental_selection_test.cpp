// The selection passes of a frame: two notes give two new groups unless a run of one voice ends the frame
// at the first; a candidate at the pitch of a group already taken starts no second group and feeds its
// energy to that group; in voice, wide and low mode a peak used above harmonic 1 can no longer be
// harmonic 1; a candidate left with even harmonics only leaves the table; the history drops its
// oldest frame and keeps the frame's new groups only.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/analysis/fundamental_search.h"
#include "engine/analysis/fundamental_selection.h"
#include "engine/analysis/group_acceptance.h"
#include "search_table_fixture.h"

namespace {

// Adds note building and a one-call frame selection to the peaks and search state of the base
// fixture. The results stay in groups_ and history_, so a test can inspect them after Select
// returns.
class FundamentalSelection : public SearchTable {
protected:
    // Harmonics 1..count of f0 at level top / n.
    void Note(float f0, int count, float top) {
        // The level falls as 1/n: Note(200, 5, 6000) gives 200 Hz at 6000, 400 Hz at 3000, 600 Hz
        // at 2000, 800 Hz at 1500 and 1000 Hz at 1200.
        for (int n = 1; n <= count; ++n) Peak(f0 * static_cast<float>(n), top / static_cast<float>(n));
    }
    // Runs the selection on the current peaks with an emptied group list and a count starting at
    // 0, and returns the number of groups. With length 0 the history pointer is null. A test that
    // needs groups already in the list has to call DLSelectFrameFundamentals itself.
    uint16_t Select(uint32_t historyLength = 0) {
        groups_.assign(kMaxFrameGroups, DLHarmonicGroup{});
        uint16_t count = 0;
        history_.resize(historyLength);
        DLSelectFrameFundamentals(state_.get(), peaks_.data(), PeakCount(), groups_.data(), &count, 40,
                                  historyLength > 0 ? history_.data() : nullptr, historyLength);
        return count;
    }
    std::vector<DLHarmonicGroup> groups_;
    std::vector<DLFrameNotes> history_;
};

TEST_F(FundamentalSelection, TwoNotesGiveTwoGroupsButOneVoiceEndsTheFrameAtTheFirst) {
    const struct {
        uint16_t voices;
        uint16_t groups;
    } rows[] = {{4, 2}, {1, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.voices << " voices sought");
        state_->run.voices = row.voices;
        // Peaks carry their slot use counts, so each row builds new ones; otherwise the second row
        // would also hold the first row's notes twice.
        peaks_.clear();
        Note(200.0f, 5, 6000.0f);
        Note(310.0f, 5, 5000.0f);
        ASSERT_EQ(Select(), row.groups) << "the wrong number of groups was accepted";
        EXPECT_NEAR(groups_[0].frequency, 200.0f, 1.0f) << "the stronger note was not accepted first";
        EXPECT_EQ(groups_[0].kind, 1) << "an accepted note is not a harmonic group";
        EXPECT_EQ(groups_[0].origin, 2) << "a note of its own was not accepted as new";
        if (row.groups == 2) {
            EXPECT_NEAR(groups_[1].frequency, 310.0f, 1.0f) << "the second note was missed";
        } else {
            // With one voice the limit is reached by the first group, so the frame must end before
            // the pass counter moves off 0.
            EXPECT_EQ(state_->passCounter, 0u) << "passes ran on after the voice limit";
        }
    }
}

TEST_F(FundamentalSelection, ACandidateAtAGroupsPitchFeedsThatGroup) {
    Note(220.0f, 4, 4000.0f);
    Index();
    // The search is run by hand here, because the test needs a candidate to pass to
    // DLAcceptCandidate directly.
    DLFindPairHypotheses(state_.get(), peaks_.data(), PeakCount(), 40);
    DLFundamentalCandidate* c = nullptr;
    for (uint32_t i = 0; i < Table().count; ++i) {
        if (std::fabs(Table().candidates[i].frequency - 220.0f) < 1.0f) c = &Table().candidates[i];
    }
    ASSERT_NE(c, nullptr) << "no 220 Hz candidate to accept";
    std::vector<DLHarmonicGroup> groups(kMaxFrameGroups, DLHarmonicGroup{});
    uint16_t count = 0;
    // DLAcceptCandidate writes into the candidate it is given, so every call below works on its
    // own copy of the table entry.
    DLFundamentalCandidate first = *c;
    EXPECT_TRUE(DLAcceptCandidate(state_.get(), groups.data(), &count, 2, &first)) << "one of four voices ended it";
    ASSERT_EQ(count, 1) << "the first candidate did not start a group";
    const float levelBefore = groups[0].level;
    // Harmonics are stored from index 0, so index 1 is harmonic 2, here the 440 Hz peak.
    const float entryBefore = groups[0].harmonics[1].level;

    DLFundamentalCandidate again = *c;
    EXPECT_TRUE(DLAcceptCandidate(state_.get(), groups.data(), &count, 2, &again)) << "sharing ended the selection";
    EXPECT_EQ(count, 1) << "a second group was started at the same pitch";
    EXPECT_GT(groups[0].level, levelBefore) << "the related group did not take the candidate's energy";
    EXPECT_GT(groups[0].harmonics[1].level, entryBefore) << "harmonic 2 of the group got nothing";
    // Both acceptances draw on the same 440 Hz peak, so the entry counts at least two sources.
    EXPECT_GE(groups[0].harmonics[1].sourceCount, 2) << "the shared peak was not recorded as a source";
    // After the call the slot amplitudes hold what went to the group, so a sum above zero shows
    // that energy was handed over.
    float given = 0.0f;
    for (uint32_t n = 0; n < kRecordHarmonics; ++n) given += again.slots[n].amplitude;
    EXPECT_GT(given, 0.0f) << "the candidate does not show what it gave the group";

    // With an empty list and a flag of 0 there is neither a group to feed nor leave to start one.
    // The call must still return true, since only the voice limit is meant to stop the selection.
    DLFundamentalCandidate lone = *c;
    std::vector<DLHarmonicGroup> none(kMaxFrameGroups, DLHarmonicGroup{});
    uint16_t zero = 0;
    EXPECT_TRUE(DLAcceptCandidate(state_.get(), none.data(), &zero, 0, &lone)) << "a candidate that may not start "
                                                                                     "a group ended the selection";
    EXPECT_EQ(zero, 0) << "a candidate without the choice flag started a group";
    for (uint32_t n = 0; n < kRecordHarmonics; ++n) {
        ASSERT_EQ(lone.slots[n].amplitude, 0.0f) << "energy no group took was counted as given";
    }
}

TEST_F(FundamentalSelection, InVoiceWideAndLowModeAHigherHarmonicClosesSlotOne) {
    struct Row {
        const char* name;
        uint8_t voice;
        uint8_t wide;
        uint8_t low;
        bool closed;
    };
    const Row rows[] = {
        {"general", 0, 0, 0, false}, {"voice", 1, 0, 0, true}, {"wide", 0, 1, 0, true}, {"low", 0, 0, 1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All three flags are written in every row, so the mode of one row does not leak into the
        // next.
        state_->run.modeVoice = row.voice;
        state_->run.modeWide = row.wide;
        state_->run.modeLow = row.low;
        peaks_.clear();
        Note(200.0f, 4, 6000.0f);
        ASSERT_EQ(Select(), 1) << "the note was not accepted";
        const DLSpectralPeak& second = peaks_[1];  // 400 Hz, harmonic 2 of the note
        // slotUseCounts is indexed by harmonic number minus one, and kSlotClosed takes the place
        // of a count. Index 0 therefore tells whether 400 Hz may still serve as a fundamental.
        EXPECT_EQ(second.slotUseCounts[0] == kSlotClosed, row.closed) << "slot 1 of harmonic 2's peak";
        EXPECT_EQ(second.slotUseCounts[1], 1) << "the use of slot 2 was not counted";
        // Use as harmonic 1 does not close the slot: the 200 Hz peak keeps a plain count of 1 in
        // all four modes.
        EXPECT_EQ(peaks_[0].slotUseCounts[0], 1) << "the fundamental's use was not counted";
    }
}

TEST_F(FundamentalSelection, ACandidateLeftWithEvenHarmonicsOnlyLeavesTheTable) {
    Peak(200.0f, 900.0f);
    Note(300.0f, 3, 9000.0f);  // 300, 600, 900 Hz
    Peak(400.0f, 900.0f);
    Index();
    DLFindPairHypotheses(state_.get(), peaks_.data(), PeakCount(), 40);
    // Makes sure the candidate exists at first, or the checks for its absence below would prove
    // nothing. Once the 300 Hz note takes 300, 600 and 900 Hz, only 200 and 400 Hz are left to it,
    // its harmonics 2 and 4.
    ASSERT_GT(Near(100.0f), 0u) << "no 100 Hz candidate (harmonics 2, 3, 4, 6, 9) to begin with";
    // A second pass follows the note's, so the candidates rebuilt after the note are the ones it reads.
    state_->run.passBudget = 4;
    ASSERT_EQ(Select(), 2) << "the 300 Hz note and the pair left beside it were not both accepted";
    ASSERT_NEAR(groups_[0].frequency, 300.0f, 1.0f) << "the wrong note was accepted first";
    EXPECT_NEAR(groups_[1].frequency, 200.0f, 1.0f) << "the second pass took another note than 200 and 400 Hz";
    // The order list holds indices into the candidate records, so removal has two sides: this loop
    // checks the list, and the Near call after it checks the records.
    for (uint32_t p = 0; p < Table().count; ++p) {
        const float f = Table().candidates[Table().order[p]].frequency;
        EXPECT_FALSE(f > 99.0f && f < 101.0f) << "a candidate left with harmonics 2 and 4 stayed in the order list";
    }
    EXPECT_EQ(Near(100.0f), 0u) << "the record of a candidate that left was not cleared";
}

TEST_F(FundamentalSelection, TheHistoryShiftsAndKeepsOnlyTheFramesNewGroups) {
    Note(250.0f, 4, 6000.0f);
    // The list is filled by hand because Select would wipe it and restart the count at 0.
    groups_.assign(kMaxFrameGroups, DLHarmonicGroup{});
    // 1000 Hz is also harmonic 4 of the 250 Hz note, yet the note must still start a group of its
    // own, as its pitch differs.
    groups_[0].frequency = 1000.0f;  // a group already in the list, not accepted as new here
    groups_[0].harmonics[0].pitch = FreqToPitch(1000.0f, 440.0f);
    groups_[0].kind = 1;
    groups_[0].origin = 0;
    // Index 0 is the newest frame. 111, 222, 333 must become new, 111, 222.
    history_.assign(3, DLFrameNotes{});
    history_[0].count = 1;
    history_[0].notes[0].f0 = 111.0f;
    history_[1].count = 1;
    history_[1].notes[0].f0 = 222.0f;
    history_[2].count = 1;
    history_[2].notes[0].f0 = 333.0f;
    // The count goes in as well as out: it enters as 1 to protect the group at index 0, and the
    // new group lands at index 1.
    uint16_t count = 1;
    DLSelectFrameFundamentals(state_.get(), peaks_.data(), PeakCount(), groups_.data(), &count, 40,
                              history_.data(), 3);
    ASSERT_EQ(count, 2) << "the 250 Hz note was not added after the group already there";
    EXPECT_FLOAT_EQ(history_[1].notes[0].f0, 111.0f) << "the history did not move down by one frame";
    EXPECT_FLOAT_EQ(history_[2].notes[0].f0, 222.0f) << "the oldest frame was not the one dropped";
    // The list holds two groups by now, but the 1000 Hz one was not accepted in this frame and
    // must stay out of the summary.
    ASSERT_EQ(history_[0].count, 1) << "the frame's summary holds other than its new group";
    const DLFrameNote& note = history_[0].notes[0];
    EXPECT_NEAR(note.f0, 250.0f, 1.0f) << "the summary is not the new group";
    EXPECT_EQ(note.valid, 1) << "the summary is not marked valid";
    EXPECT_FLOAT_EQ(note.second, groups_[1].level) << "the summary lost the group's level";
    EXPECT_FLOAT_EQ(note.harmonics[1].amplitude, groups_[1].harmonics[1].level) << "harmonic 2's level";
    EXPECT_FLOAT_EQ(note.harmonics[1].pitch, groups_[1].harmonics[1].pitch) << "harmonic 2's pitch";
}

}  // namespace

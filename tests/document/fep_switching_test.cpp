// Making a Fep or FepCut current and switching back: the document left is remembered unless the same
// one is asked for again, switching back twice returns to the start, and a bad index, a cut number
// above the cut count and an unfinished separation are refused.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/activation/fep_activation.h"
#include "document/feps/fep_loading.h"
#include "document/feps/previous_fep.h"
#include "fep_owned_track_fixture.h"

namespace {

class FepSwitching : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        // Track numbers match cut numbers here: 0 is the Fep, 1 and 2 its FepCuts, so
        // DLCurrentTrack tells which document was made current.
        for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(AddTrack(FixtureTrack{}), i);
        ASSERT_TRUE(MakeFepList(0, {1, 2}));
        // FepActivate refuses a Fep whose separation is not finished, so the state is set before
        // any switch.
        FepListEntries[0].fepperState = kFepperStateFinished;
        FepListEntries[0].currentCut = 0;
        // Both are globals that outlive a test; -1 is no previous document.
        PreviousFep = -1;
        PreviousFepCut = -1;
    }
    void TearDown() override {
        PreviousFep = -1;
        PreviousFepCut = -1;
        FepOwnedTrackFixture::TearDown();
    }
};

TEST_F(FepSwitching, RemembersTheDocumentLeftAndSwitchesBack) {
    FepActivate(0, 2, 0);
    EXPECT_EQ(DLCurrentTrack, 2) << "the second FepCut's track was not made current";
    EXPECT_EQ(PreviousFep, 0) << "the Fep left was not remembered";
    EXPECT_EQ(PreviousFepCut, 0) << "the cut left was not remembered";

    // If this repeat were remembered, the previous document would be cut 2 itself and switching
    // back would go nowhere.
    FepActivate(0, 2, 0);
    EXPECT_EQ(PreviousFepCut, 0) << "asking for the same document again changed the previous one";

    FepSwitchToPrevious();
    EXPECT_EQ(DLCurrentTrack, 0) << "switching back did not return to the Fep";
    EXPECT_TRUE(HasPreviousFep()) << "the previous document was forgotten";
    // The first switch back made cut 2 the previous document, so a second one returns there.
    FepSwitchToPrevious();
    EXPECT_EQ(DLCurrentTrack, 2) << "switching back twice did not return to the FepCut";
    EXPECT_EQ(FepListEntries[0].currentCut, 2) << "the entry does not show the FepCut";
    EXPECT_EQ(CurrentFepIndex(), 0);
}

TEST_F(FepSwitching, RefusesBadRequests) {
    struct Row {
        const char* name;
        int32_t fep;
        int32_t cut;
        uint8_t state;
    };
    // The list has one entry with two FepCuts, so fep 1 and cut 3 are the first values out of
    // range. The last row names a valid FepCut and is refused for its state alone.
    const Row rows[] = {
        {"index -1", -1, 1, kFepperStateFinished},
        {"index past the list", 1, 1, kFepperStateFinished},
        {"cut above the cut count", 0, 3, kFepperStateFinished},
        {"separation not finished", 0, 1, kFepperStateWaiting},
    };
    // Nothing but the state is set again between rows, so an activation that slips through also
    // fails the rows after it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FepListEntries[0].fepperState = row.state;
        FepActivate(row.fep, row.cut, 0);
        EXPECT_EQ(DLCurrentTrack, 0) << "a refused activation changed the current track";
        EXPECT_EQ(PreviousFep, -1) << "a refused activation changed the previous document";
    }
}

}  // namespace

// Microphone access on a status source fixture: Linux's own answer, the denial reported once a run,
// the restriction, and an undecided status that requests access and answers as asked.
#include <gtest/gtest.h>

#include <string>

#include "audio_io/capture/microphone_access.h"
#include "support/shown_messages.h"

namespace {

// What the fixture source answers. These are globals because the source holds plain function
// pointers, which cannot reach a test object's members.
MicrophoneStatus fixtureStatus = MicrophoneStatus::kAuthorised;
bool fixtureGrants = true;
int requests = 0;

MicrophoneStatus FixtureStatus() { return fixtureStatus; }
// Calls the completion before returning, so the outcome of the request is known while
// DLCheckMicrophoneAccess is still running.
void FixtureRequest(void (*completion)(bool)) {
    ++requests;
    completion(fixtureGrants);
}
const MicrophoneStatusSource kFixture = {FixtureStatus, FixtureRequest};

const std::u16string kDenied =
    u"Korvo cannot record audio because you have denied access.\n\nTo record audio, please allow Korvo access to "
    u"the microphone in System Preferences.";

// Clears the once-a-run mark around each test; otherwise one test's denial would silence the
// message in the next. fixtureStatus is not reset here, so a test that installs kFixture sets it
// first.
class MicrophoneAccess : public testing::Test {
protected:
    void SetUp() override {
        ResetMicrophoneDenialReported();
        ClearShownMessages();
        requests = 0;
        fixtureGrants = true;
    }
    void TearDown() override {
        // Removes the fixture source, so the Linux test meets the program's own answer in whatever
        // order the tests run.
        SetMicrophoneStatusSource(nullptr);
        ResetMicrophoneDenialReported();
    }
};

TEST_F(MicrophoneAccess, LinuxAlwaysLetsTheProgramRecord) {
    EXPECT_TRUE(DLCheckMicrophoneAccess(false)) << "recording was refused on Linux";
    EXPECT_EQ(ShownMessageCount(), 0u) << "Linux's answer showed a message";
}

TEST_F(MicrophoneAccess, ADenialIsReportedOnceARun) {
    SetMicrophoneStatusSource(&kFixture);
    fixtureStatus = MicrophoneStatus::kDenied;
    EXPECT_FALSE(DLCheckMicrophoneAccess(true));
    ASSERT_EQ(ShownMessageCount(), 1u);
    EXPECT_EQ(LastShownMessage(), kDenied);
    // The mark silences only the message; the check itself goes on refusing.
    EXPECT_FALSE(DLCheckMicrophoneAccess(true)) << "a second check after a denial allowed recording";
    EXPECT_EQ(ShownMessageCount(), 1u) << "the denial was reported twice in one run";
}

TEST_F(MicrophoneAccess, ARestrictionRefusesWithItsMessage) {
    SetMicrophoneStatusSource(&kFixture);
    fixtureStatus = MicrophoneStatus::kRestricted;
    EXPECT_FALSE(DLCheckMicrophoneAccess(true));
    EXPECT_EQ(LastShownMessage(), u"Korvo cannot record audio because of restrictions.");
}

// The fixture's status stays undecided after a grant, so both checks make a request.
TEST_F(MicrophoneAccess, AnUndecidedStatusRequestsAccessAndAnswersAsAsked) {
    SetMicrophoneStatusSource(&kFixture);
    fixtureStatus = MicrophoneStatus::kNotDetermined;
    EXPECT_TRUE(DLCheckMicrophoneAccess(true));
    // The argument decides the answer here: the request is granted just as before, yet the result
    // is false.
    EXPECT_FALSE(DLCheckMicrophoneAccess(false));
    EXPECT_EQ(requests, 2) << "an undecided status did not request access";
    EXPECT_EQ(ShownMessageCount(), 0u) << "a granted request showed a message";
    fixtureGrants = false;
    // A refusal is reported even when the argument is false.
    DLCheckMicrophoneAccess(false);
    EXPECT_EQ(LastShownMessage(), kDenied) << "a refused request was not reported";
}

}  // namespace

// Numbered timers on the main loop: the run loop's RunDueTimers fires them on their period, a timer
// that kills itself fires once, callbacks may kill or set timers mid-pass, a repeated id replaces its
// old timer, and the two refusals are shown in their own words.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/main_window_slots.h"
#include "platform/task.h"
#include "platform/timers.h"
#include "support/shown_messages.h"

namespace {

// Long enough that even a badly loaded machine fires a 1-10 ms timer several times.
constexpr auto kPumpLimit = std::chrono::seconds(10);

// The counters are globals because the timer callbacks are plain functions without captures. SetUp
// zeroes them for each test.
int firesA = 0;
int firesB = 0;

// Two callbacks with separate counters let a test tell which of two timers fired.
void CountA(LoopTimer*, void*) { ++firesA; }
void CountB(LoopTimer*, void*) { ++firesB; }

// Runs the loop's timer pass until done() holds or the limit passes; false on the limit.
template <typename Done>
bool PumpUntil(Done done, std::chrono::milliseconds limit = kPumpLimit) {
    // The steady clock cannot be set back or forward, so a change of system time does not alter
    // the limit.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // done() is checked again right after each pass, so the loop ends with the first pass that
        // satisfies it. Tests about what happens within a single pass depend on this.
        RunDueTimers();
        SleepMs(1);
    }
    return true;
}

void PumpFor(std::chrono::milliseconds span) {
    // The condition never holds, so the passes go on for the whole span, and the false result is
    // the normal outcome here.
    PumpUntil([] { return false; }, span);
}

class MainLoopTimers : public testing::Test {
protected:
    void SetUp() override {
        firesA = 0;
        firesB = 0;
        ClearShownMessages();
    }
    void TearDown() override {
        // Lists the ids that tests in this file install. A failed assertion can leave a test
        // before its own KillTimer, and the timer would then fire into a later test, so a new id
        // belongs in this list too. Killing an absent timer just answers 0.
        for (uint32_t id : {1u, 2u, 7u, 41u, 42u, 4661u}) {
            KillTimer(0, id);
        }
        // Takes back the handle that AcceptsTheMainWindow stores, so no later test sees it as the
        // main window.
        MainWindowSlots[kMainWindowSlot] = 0;
        ClearShownMessages();
    }
};

// Removes the timer while the pass is still inside its callback, which is the case a careless loop
// over the timers would trip on.
void KillOwnTimer(LoopTimer*, void*) {
    ++firesA;
    KillTimer(0, 41);
}

void KillTimerFortyTwo(LoopTimer*, void*) {
    ++firesA;
    KillTimer(0, 42);
}

// Timer 7 has period 0 and a higher id than the timer that sets it, so in id order its turn would
// still be ahead in the running pass.
void SetTimerSeven(LoopTimer*, void*) {
    ++firesA;
    SetTimer(0, 7, 0, CountB);
}

}  // namespace

TEST_F(MainLoopTimers, TimerThatKillsItselfFiresOnce) {
    ASSERT_EQ(SetTimer(0, 41, 1, KillOwnTimer), 41u);
    ASSERT_TRUE(PumpUntil([] { return firesA > 0; })) << "the timer never fired";
    // Fifty milliseconds leave a 1 ms timer plenty of chances to fire again if it were still
    // installed.
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(firesA, 1) << "a timer that killed itself fired again";
    EXPECT_EQ(KillTimer(0, 41), 0) << "the self-killed timer was still installed";
}

TEST_F(MainLoopTimers, RepeatsUntilKilled) {
    ASSERT_EQ(SetTimer(0, 7, 5, CountA), 7u) << "SetTimer did not answer the id";
    ASSERT_TRUE(PumpUntil([] { return firesA >= 3; })) << "a repeating timer did not keep firing";
    EXPECT_EQ(KillTimer(0, 7), 1) << "killing an installed timer did not answer 1";
    // Read after the kill, yet still the final count: callbacks run only inside RunDueTimers, and
    // no pass has run since PumpUntil returned.
    int firedBeforeKill = firesA;
    PumpFor(std::chrono::milliseconds(40));
    EXPECT_EQ(firesA, firedBeforeKill) << "a killed timer fired again";
    EXPECT_EQ(KillTimer(0, 7), 0) << "killing an absent timer did not answer 0";
}

TEST_F(MainLoopTimers, DoesNotFireBeforeItsPeriod) {
    // Periods are in milliseconds, so 600000 is ten minutes.
    ASSERT_EQ(SetTimer(0, 1, 600000, CountA), 1u);
    EXPECT_EQ(RunDueTimers(), 0) << "a ten-minute timer fired at once";
    EXPECT_EQ(firesA, 0);
    EXPECT_GT(MsUntilNextTimer(), 0) << "the loop was told a ten-minute timer is due now";
    KillTimer(0, 1);
    // With no timer installed the answer is -1, which keeps "nothing to wait for" apart from 0, a
    // timer due now.
    EXPECT_EQ(MsUntilNextTimer(), -1) << "the loop was told to expect a timer when none is set";
}

TEST_F(MainLoopTimers, SettingAnIdAgainReplacesItsTimer) {
    ASSERT_EQ(SetTimer(0, 2, 1, CountA), 2u);
    // Set again before any pass has run, so CountA must not be called even once in this test.
    ASSERT_EQ(SetTimer(0, 2, 1, CountB), 2u);
    ASSERT_TRUE(PumpUntil([] { return firesB >= 2; })) << "the replacing timer did not fire";
    EXPECT_EQ(firesA, 0) << "the replaced timer kept firing";
    // A single kill must be enough. If the first timer had been kept beneath the second, CountA
    // would start firing during the pumping that follows.
    EXPECT_EQ(KillTimer(0, 2), 1);
    PumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(firesA, 0) << "a timer orphaned by setting its id again fired after the kill";
}

TEST_F(MainLoopTimers, CallbackMayKillOrSetOtherTimersMidPass) {
    // 41 runs first (ids fire in order) and kills 42 before its turn in the same pass.
    ASSERT_EQ(SetTimer(0, 41, 0, KillTimerFortyTwo), 41u);
    // Period 0 makes both timers due at the first pass, so 42 is waiting its turn when 41 kills
    // it.
    ASSERT_EQ(SetTimer(0, 42, 0, CountB), 42u);
    ASSERT_TRUE(PumpUntil([] { return firesA > 0; }));
    EXPECT_EQ(firesB, 0) << "a timer killed earlier in the same pass still fired";

    // Timer 41 is still installed, but a period-0 timer fires only once, so the next rise of
    // firesA comes from timer 1.
    firesA = 0;
    ASSERT_EQ(SetTimer(0, 1, 0, SetTimerSeven), 1u);
    ASSERT_TRUE(PumpUntil([] { return firesA > 0; }));
    // PumpUntil stopped right after the pass in which timer 1 fired, so a zero here shows that
    // timer 7 was left for a later pass.
    EXPECT_EQ(firesB, 0) << "a timer set by a callback fired in the same pass";
    ASSERT_TRUE(PumpUntil([] { return firesB > 0; })) << "a timer set by a callback never fired";
    PumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(firesB, 1) << "a period-0 timer fired more than once";
    EXPECT_EQ(KillTimer(0, 7), 1) << "a fired period-0 timer was not kept until killed";
}

TEST_F(MainLoopTimers, RefusesNullIdAndForeignWindows) {
    // The window and id passed to SetTimer, and the exact text that the refusal must show.
    struct Row { const char* name; WindowHandle window; uint32_t id; const char16_t* message; };
    const Row kRows[] = {
        {"null id", 0, 0, u"MacTimer::SetTimer -- Calling SetTimer with null ID is not supported"},
        {"another window", 123456, 4661, u"MacTimer::SetTimer -- Window parameter not supported"},
        {"the editing view", 3, 4661, u"MacTimer::SetTimer -- Window parameter not supported"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Two rows expect the same words, so without clearing, the message of one row could
        // satisfy the next.
        ClearShownMessages();
        // Zero is the answer for a refusal, while an accepted timer answers its own id.
        EXPECT_EQ(SetTimer(row.window, row.id, 10, CountA), 0u) << "a refused timer answered an id";
        EXPECT_EQ(LastShownMessage(), std::u16string(row.message)) << "the refusal was not shown as written";
        EXPECT_EQ(KillTimer(0, row.id), 0) << "a refused timer was installed";
    }
}

TEST_F(MainLoopTimers, AcceptsTheMainWindow) {
    // The slot decides which handle counts as the main window: 0x5000 is accepted once it is
    // stored here, while the foreign handles in the test above are refused.
    MainWindowSlots[kMainWindowSlot] = 0x5000;
    EXPECT_EQ(SetTimer(0x5000, 4661, 10, CountA), 4661u) << "a timer on the main window was refused";
    EXPECT_EQ(ShownMessageCount(), 0u) << "a timer on the main window showed a message";
    EXPECT_EQ(KillTimer(0x5000, 4661), 1);
}

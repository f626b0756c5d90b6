// The progress overlay on a fake clock: the redraw throttle per kind, percentages above 100, busy
// reports, overlays of another document, the end of an overlay, workers writing the text while frames
// read it; and the text prompt against a fake alert: re-entry, cancel and a title shown as typed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "document/progress_overlay.h"
#include "gui/toolkit/progress_overlay.h"
#include "platform/gui_activity.h"
#include "storage/fep_list.h"

namespace {

// Replaces the overlay's two clocks and its redraw request with fakes, so that time moves when a
// test says so and each redraw is counted. A test begins an overlay, reports progress at chosen
// times and compares the shown percentage, the text and the redraw count. The overlay's state is
// global, which is why the fixture ends it before and after each test. The prompt tests work
// likewise: a fake alert follows the script in one global AlertScript and records what
// PromptForString passed to it.
uint32_t fakeHundredths = 0;
// Where the fake clock starts in the current test: each test starts well after the last one, since the
// overlay keeps its last redraw times for the whole process.
uint32_t clockStart = 0;
// Millisecond clock, separate from the hundredths: the tick and the activity time use this one,
// while the throttle of progress reports uses the other. Moving one does not move the other.
uint32_t fakeMs = 0;
int redraws = 0;
int forcedRedraws = 0;

uint32_t FakeHundredths() { return fakeHundredths; }
uint32_t FakeMs() { return fakeMs; }
// Counts each request, and the forced ones a second time, so forcedRedraws is a subset of redraws.
void FakeRedraw(int32_t forced) {
    ++redraws;
    if (forced != 0) ++forcedRedraws;
}

class ProgressOverlay : public testing::Test {
protected:
    void SetUp() override {
        // The fakes go in before EndProgress is called below, so that even this clean-up runs on
        // the fake clock. The previous services are kept for TearDown.
        saved_ = SetProgressOverlayServices({FakeHundredths, FakeMs, FakeRedraw});
        // Moves 1000 seconds ahead, far more than the 200 ms throttle, so a redraw time left by an
        // earlier test cannot swallow this test's first report.
        clockStart += 100000;
        fakeHundredths = clockStart;
        fakeMs = 1000000;
        redraws = 0;
        forcedRedraws = 0;
        EndProgress();
    }
    void TearDown() override {
        EndProgress();
        SetProgressOverlayServices(saved_);
        // One of the tests fills the Fep list; emptying it here keeps those entries from the tests
        // that follow.
        FepListReset();
    }

    static std::u16string Text() {
        char16_t text[kProgressTextCapacity];
        CopyProgressText(text);
        return text;
    }

    ProgressOverlayServices saved_{};
};

TEST_F(ProgressOverlay, ChangesWithin200MsOfTheLastRedrawOfTheirKindAreDropped) {
    BeginProgress(u"Rendering", 0, 0, 0, true, -1);
    EXPECT_EQ(ProgressPercent.load(), 0);
    EXPECT_EQ(forcedRedraws, 1) << "a forced begin should redraw at once";
    struct Step {
        // Counted from the begin, not from the previous step. One unit is 10 ms.
        uint32_t at100ths;  // after the begin
        int32_t percent;
        int32_t shown;
        const char* what;
    };
    // A dropped report leaves the time of the last redraw alone. The step at 55 is compared with
    // 30, not with the dropped 40, and 250 ms is enough. The step at 65 is compared with 55 and
    // dropped. At 90, 350 ms have passed and 150 is shown as 50. The wrap begins above 100, so 100
    // itself stays.
    const Step steps[] = {
        {30, 30, 30, "the first percentage"},
        {40, 40, 30, "100 ms after the last change: dropped"},
        {55, 45, 45, "250 ms after the last change: shown"},
        {60, -1, 45, "a busy report keeps the percentage"},
        {65, 150, 45, "150 ms after the last percentage: dropped even though a busy report came between"},
        {90, 150, 50, "above 100 wraps: 150 shows 50"},
        {120, 100, 100, "100 stays 100"},
        {150, 101, 1, "101 wraps to 1"},
    };
    for (const Step& step : steps) {
        fakeHundredths = clockStart + step.at100ths;
        SetProgress(step.percent, nullptr, false);
        EXPECT_EQ(ProgressPercent.load(), step.shown) << step.what;
    }
}

TEST_F(ProgressOverlay, ABusyReportChangesTheTextAndRedrawsAtMostEvery200Ms) {
    BeginProgress(u"Saving", 0, 0, 0, false, -1);
    SetProgress(20, nullptr, false);
    // Taken after the begin and the first percentage, so whatever those two redrew does not enter
    // the counts below.
    const int before = redraws;
    fakeHundredths += 5;
    SetProgress(-1, u"Writing notes", false);
    EXPECT_EQ(Text(), u"Writing notes...") << "a busy report with a message should replace the text";
    EXPECT_EQ(ProgressPercent.load(), 20) << "a busy report must not change the percentage";
    // The percentage was reported only 50 ms earlier, yet this redraws: busy reports and
    // percentages are throttled by separate times.
    EXPECT_EQ(redraws, before + 1) << "the first busy report should redraw";
    fakeHundredths += 5;
    SetProgress(-1, nullptr, false);
    EXPECT_EQ(redraws, before + 1) << "a busy report 50 ms after the last must not redraw";
    // This is 250 ms after the busy report that redrew and 200 ms after the dropped one. The
    // interval runs from the redraw.
    fakeHundredths += 20;
    SetProgress(-1, nullptr, false);
    EXPECT_EQ(redraws, before + 2) << "a busy report 250 ms after the last should redraw";
}

TEST_F(ProgressOverlay, WithoutAnOverlayOnlyTheTextChanges) {
    SetProgress(40, u"Loading", false);
    // A percentage of -1 stands for no overlay. SetProgress leaves it so and still stores the
    // text, with the ellipsis added.
    EXPECT_EQ(ProgressPercent.load(), -1) << "a percentage without an overlay must not raise one";
    EXPECT_EQ(Text(), u"Loading...");
    EXPECT_EQ(redraws, 0) << "nothing to redraw without an overlay";
    // Ending when nothing has begun is allowed and leaves the percentage at -1.
    EndProgress();
    EXPECT_EQ(ProgressPercent.load(), -1);

    BeginProgress(u"", 0, 0, 0, false, -1);
    EXPECT_EQ(Text(), u"") << "an empty message gives an empty text, without the ellipsis";
}

// The index is turned into the entry's fepId only when it names an existing entry other than
// CurrentFep. With two entries and 0 current, just index 1 qualifies; -1, 0 and 2 leave
// kProgressNoFepId, and the overlay then counts as the current document's.
TEST_F(ProgressOverlay, AnOverlayBelongsToAnotherDocumentOnlyByAnotherEntrysIndex) {
    FepListReset();
    // The count is set first because FepListResize takes no size of its own; the entries can be
    // initialised after it.
    FepListCount = 2;
    ASSERT_TRUE(FepListResize() && FepListEntryInit(0) && FepListEntryInit(1));
    CurrentFep = 0;
    struct Row {
        int32_t index;
        bool other;
        const char* what;
    };
    const Row rows[] = {
        {-1, false, "no index"},
        {0, false, "the current Fep's index behaves as -1"},
        {1, true, "another entry's index"},
        {2, false, "an index past the list"},
    };
    for (const Row& row : rows) {
        // Each round begins a new overlay over the previous one without ending it, so the owner
        // must be replaced every time, also from entry 1 back to none.
        BeginProgress(u"Fepping", 0, 0, 0, false, row.index);
        const ProgressSnapshot snapshot = TakeProgressSnapshot();
        EXPECT_EQ(snapshot.forOtherFep, row.other) << row.what;
        EXPECT_EQ(ProgressFepId.load(), row.other ? FepListEntries[1].fepId : kProgressNoFepId) << row.what;
        EXPECT_EQ(snapshot.currentUp(), !row.other) << row.what;
    }
}

TEST_F(ProgressOverlay, TheEndReportsSoftActivityAndAsksNoRedraw) {
    BeginProgress(u"Exporting", 0, 0, 0, false, -1);
    const int before = redraws;
    // Puts the last activity 30 seconds back, so the change made by EndProgress is visible: from
    // 970000 to 998000, two seconds before the clock and not the clock's own value.
    LastGuiActivityMs = fakeMs - 30000;
    EndProgress();
    EXPECT_EQ(ProgressPercent.load(), -1);
    EXPECT_EQ(redraws, before) << "the end of an overlay must leave the redraw to the timer";
    EXPECT_EQ(LastGuiActivityMs.load(), fakeMs - 2000) << "the end should wake the pacing softly";
}

// The limit is strict: exactly 200 ms after the last redraw is still too early, and one more
// millisecond is enough. The refused tick does not restart the wait, or the one at 201 would be
// refused too.
TEST_F(ProgressOverlay, TheTickRedrawsAtMostEvery201Ms) {
    ProgressTick();
    EXPECT_EQ(redraws, 1);
    fakeMs += 200;
    ProgressTick();
    EXPECT_EQ(redraws, 1) << "a tick 200 ms after the last must not redraw";
    fakeMs += 1;
    ProgressTick();
    EXPECT_EQ(redraws, 2) << "a tick 201 ms after the last should redraw";
    EXPECT_EQ(forcedRedraws, 0) << "the tick's redraw is never forced";
}

TEST_F(ProgressOverlay, WorkersSettingTheTextNeverTearTheTextAFrameReads) {
    BeginProgress(u"Start", 0, 0, 0, false, -1);
    std::atomic<bool> stop{false};
    // The two messages differ in both letters and length, so a half-written text or a leftover
    // tail matches none of the accepted strings. The fake clock and the redraw counters are plain
    // variables that the worker may use through SetProgress, so the main thread leaves them alone
    // until the join.
    std::thread worker([&stop] {
        for (int i = 0; !stop.load(); ++i) {
            SetProgress(-1, (i % 2) == 0 ? u"AAAAAAAAAAAAAAAAAAAAAAAA" : u"BBBB", false);
        }
    });
    int torn = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::u16string text = Text();
        // "Start..." is accepted because the reader may run before the worker's first report.
        if (text != u"Start..." && text != u"AAAAAAAAAAAAAAAAAAAAAAAA..." && text != u"BBBB...") ++torn;
    }
    stop = true;
    // The thread must be joined before the test returns: destroying a joinable std::thread ends
    // the process, and TearDown swaps the services the worker is using.
    worker.join();
    EXPECT_EQ(torn, 0) << "a frame read a progress text mixed from two messages";
}

// The fake alert: records what it was shown, answers with the scripted confirmation and text.
struct AlertScript {
    std::u16string shownTitle;
    std::u16string shownDefault;
    std::u16string shownThird;
    bool hadCallback = false;
    bool confirm = true;
    std::u16string typed;
    bool reenter = false;
    // A non-null marker that is compared and never dereferenced. It turns null only if the nested
    // prompt really answered null, so a nested call that did not happen cannot pass for a refusal.
    const char16_t* nestedAnswer = reinterpret_cast<const char16_t*>(1);
    int shown = 0;
};
AlertScript alert;

// The text buffer works both ways: on entry it holds the default, which is recorded first, and on
// confirmation the typed text overwrites it. Cancelling returns false and leaves the buffer
// untouched.
bool FakeAlert(const char16_t* message, char16_t* text, uint32_t capacity, const char16_t* extraTitle,
               void (*extraAction)()) {
    ++alert.shown;
    alert.shownTitle = message;
    alert.shownDefault = text;
    alert.shownThird = extraTitle != nullptr ? extraTitle : u"";
    alert.hadCallback = extraAction != nullptr;
    // Runs while the outer prompt is still open. The flag stays set, so if the nested prompt were
    // not refused, it would call this function again without end.
    if (alert.reenter) alert.nestedAnswer = PromptForString(u"nested", u"", nullptr, nullptr, 0);
    if (!alert.confirm) return false;
    size_t n = 0;
    // Stops one unit before the capacity to leave room for the zero; with a capacity of 4, "Reset"
    // would become "Res".
    for (; n < alert.typed.size() && n + 1 < capacity; ++n) text[n] = alert.typed[n];
    text[n] = 0;
    return true;
}

// Does nothing when called; the test needs a non-null callback to pass.
void ThirdButton() {}

class TextPromptTest : public testing::Test {
protected:
    void SetUp() override {
        // A fresh script for each test also restores the marker in nestedAnswer and the count of
        // shown alerts.
        alert = AlertScript{};
        saved_ = SetTextEntryAlert(FakeAlert);
    }
    void TearDown() override { SetTextEntryAlert(saved_); }
    TextEntryAlertFunction saved_ = nullptr;
};

TEST_F(TextPromptTest, TheTitleIsShownAsTypedAndTheAnswerComesBack) {
    alert.typed = u"Lead vocal";
    const char16_t* answer = PromptForString(u"Rename 50%s layer", u"Voice", u"Reset", ThirdButton, 0);
    ASSERT_NE(answer, nullptr) << "a confirmed prompt should answer the text";
    EXPECT_EQ(std::u16string(answer), u"Lead vocal");
    EXPECT_EQ(alert.shownTitle, u"Rename 50%s layer") << "a title with % signs must be shown as written";
    EXPECT_EQ(alert.shownDefault, u"Voice");
    EXPECT_EQ(alert.shownThird, u"Reset");
    EXPECT_TRUE(alert.hadCallback);

    // The callback, not the title, decides about the third button: "Reset" is passed here too, but
    // without an action the alert gets neither.
    PromptForString(u"Name", nullptr, u"Reset", nullptr, 0);
    EXPECT_EQ(alert.shownDefault, u"") << "no default shows an empty field";
    EXPECT_EQ(alert.shownThird, u"") << "a third button without a callback is not shown";
    EXPECT_FALSE(alert.hadCallback);
}

TEST_F(TextPromptTest, CancellingAnswersNoneAndAPromptInsideAPromptIsRefused) {
    alert.confirm = false;
    alert.reenter = true;
    EXPECT_EQ(PromptForString(u"Name", u"Old", nullptr, nullptr, 0), nullptr) << "a cancelled prompt answers none";
    EXPECT_EQ(alert.nestedAnswer, nullptr) << "a prompt opened while one is open must be refused";
    EXPECT_EQ(alert.shown, 1) << "the refused prompt must show nothing";
    // The same test goes on to a second prompt to show that the first one released its re-entry
    // guard although it was cancelled.
    alert.reenter = false;
    alert.confirm = true;
    alert.typed = u"New";
    EXPECT_NE(PromptForString(u"Name", u"Old", nullptr, nullptr, 0), nullptr)
        << "after a prompt closes the next one should open";
}

}  // namespace

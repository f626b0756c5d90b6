// How long the main view waits between timer-driven frames: the pacing table over an injected clock,
// core count and transport state, the first frame after a re-layout, the idle stop, soft activity and
// the clock's wrap.
#include <gtest/gtest.h>

#include <cstdint>

#include "gui/frame_pacing.h"
#include "platform/gui_activity.h"

namespace {

// Large enough that the longest idle time used here, 60000 ms, can be subtracted without going
// below zero: 1000000 - 60000 = 940000.
constexpr uint32_t kNow = 1000000;

// A machine at rest kNow ms after boot: first frame drawn, no transport, no drag, nothing selected.
FramePacingInputs AtRest(int32_t cores, uint32_t idleMs) {
    // The braces leave no field indeterminate, so a row differs from the machine at rest only by
    // what its lambda sets.
    FramePacingInputs in{};
    in.nowMs = kNow;
    in.lastActivityMs = kNow - idleMs;
    in.firstFrameDrawn = true;
    in.physicalCores = cores;
    return in;
}

struct PacingRow {
    const char* situation;
    FramePacingInputs inputs;
    uint32_t interval;
    bool activityNow;
};

// Works on its own copy of the inputs and returns it. The change is a plain function pointer, so
// the lambdas passed here cannot capture anything.
FramePacingInputs With(FramePacingInputs in, void (*change)(FramePacingInputs&)) {
    change(in);
    return in;
}

TEST(FramePacing, TheFirstMatchingRowOfTheTableGivesTheInterval) {
    // Most rows sit at 5000 ms idle: too old to count as recent input and short of the 11000 ms
    // that gives the idle interval, so the transport or drag flag decides the result. Rows that
    // differ by one flag pin the order. At 11 s, selected notes alone still give the idle
    // interval, so idleness is decided before the selection; with a progress overlay up the same
    // selection gives 30 instead of 500, so there the selection goes first.
    const PacingRow rows[] = {
        {"a single core recording", With(AtRest(1, 5000), [](FramePacingInputs& i) { i.armed = true; }), 250, true},
        {"two cores recording", With(AtRest(2, 5000), [](FramePacingInputs& i) { i.armed = true; }), 30, true},
        {"a single core playing the current track",
         With(AtRest(1, 5000), [](FramePacingInputs& i) { i.playing = i.playingCurrentTrack = true; }), 250, true},
        {"three cores playing the current track",
         With(AtRest(3, 5000), [](FramePacingInputs& i) { i.playing = i.playingCurrentTrack = true; }), 30, true},
        {"three cores previewing the current track",
         With(AtRest(3, 5000), [](FramePacingInputs& i) { i.playing = i.playingCurrentTrack = i.preview = true; }), 50,
         true},
        {"two cores playing another track, input just now",
         With(AtRest(2, 100), [](FramePacingInputs& i) { i.playing = true; }), 30, false},
        {"two cores playing another track, idle",
         With(AtRest(2, 20000), [](FramePacingInputs& i) { i.playing = true; }), kIdleFrameIntervalMs, false},
        {"two cores dragging", With(AtRest(2, 5000), [](FramePacingInputs& i) { i.dragging = true; }), 10, false},
        {"four cores recording", With(AtRest(4, 5000), [](FramePacingInputs& i) { i.armed = true; }), 20, true},
        {"four cores playing the current track",
         With(AtRest(4, 5000), [](FramePacingInputs& i) { i.playing = i.playingCurrentTrack = true; }), 0, true},
        {"four cores playing another track", With(AtRest(8, 5000), [](FramePacingInputs& i) { i.playing = true; }), 0,
         true},
        {"four cores previewing other notes",
         With(AtRest(4, 5000), [](FramePacingInputs& i) { i.playing = i.preview = true; }), 40, true},
        {"four cores previewing the selection",
         With(AtRest(4, 5000), [](FramePacingInputs& i) { i.playing = i.preview = i.previewOfSelection = true; }), 20,
         true},
        {"four cores with input just now", AtRest(4, 100), 20, false},
        {"four cores dragging", With(AtRest(4, 5000), [](FramePacingInputs& i) { i.dragging = true; }), 10, false},
        {"2.5 s without input, notes selected",
         With(AtRest(4, 2500), [](FramePacingInputs& i) { i.notesSelected = true; }), 30, false},
        {"2.5 s without input, nothing selected", AtRest(4, 2500), 500, false},
        {"11 s without input", AtRest(4, 11000), kIdleFrameIntervalMs, false},
        {"11 s without input, a progress overlay up",
         With(AtRest(4, 11000), [](FramePacingInputs& i) { i.progressUp = true; }), 500, false},
        {"11 s without input, a progress overlay up, notes selected",
         With(AtRest(4, 11000), [](FramePacingInputs& i) { i.progressUp = i.notesSelected = true; }), 30, false},
        {"11 s idle with notes selected", With(AtRest(4, 11000), [](FramePacingInputs& i) { i.notesSelected = true; }),
         kIdleFrameIntervalMs, false},
        {"two cores before the first frame after a re-layout",
         With(AtRest(2, 60000), [](FramePacingInputs& i) { i.firstFrameDrawn = false; }), 30, false},
        {"four cores before the first frame after a re-layout",
         With(AtRest(4, 60000), [](FramePacingInputs& i) { i.firstFrameDrawn = false; }), 20, false},
        {"the core count not read yet counts as one core",
         With(AtRest(0, 5000), [](FramePacingInputs& i) { i.armed = true; }), 250, true},
    };
    for (const PacingRow& row : rows) {
        // The whole decision depends on the inputs passed in, the clock included, so no row has to
        // wait for real time to pass.
        const FramePacing pacing = ChooseFrameInterval(row.inputs);
        EXPECT_EQ(pacing.intervalMs, row.interval) << row.situation;
        EXPECT_EQ(pacing.activityNow, row.activityNow) << row.situation << ": whether it keeps the view awake";
    }
}

TEST(FramePacing, TheClockWrapKeepsRecentInputRecentAndIdleTimeIdle) {
    // 31-bit clocks: activity 500 ms before the wrap, now 500 ms after it.
    FramePacingInputs in = AtRest(4, 0);
    // From this stamp 499 ms lead to 0x7FFFFFFF, one more wraps to 0 and 500 more reach now: 1000
    // ms. A plain 32-bit subtraction would give 0x800003E8; only its low 31 bits are the true age.
    in.lastActivityMs = 0x7FFFFFFFu - 499;
    in.nowMs = 500;
    EXPECT_EQ(ChooseFrameInterval(in).intervalMs, 20u) << "input 1 s ago across the wrap should still be recent";
    // Now the age is 10999 + 1 + 500 = 11500 ms, long enough for the idle interval.
    in.lastActivityMs = 0x7FFFFFFFu - 10999;
    EXPECT_EQ(ChooseFrameInterval(in).intervalMs, kIdleFrameIntervalMs)
        << "11 s without input across the wrap should be idle";
}

TEST(FramePacing, SoftActivityEndsIdlenessWithoutCountingAsInput) {
    // The activity stamp is a global shared with other tests, so its value is kept here and put
    // back at the end. The EXPECT checks do not leave the test early, so the restore is reached
    // even when one fails.
    const uint32_t saved = LastGuiActivityMs;
    LastGuiActivityMs = kNow - 11000;
    // The first argument picks the kind of report: 1 is soft, 0 is real input. The time is passed
    // in, which keeps the expected stamps exact.
    RecordGuiActivityAt(1, kNow);
    EXPECT_EQ(LastGuiActivityMs.load(), kNow - 2000) << "a soft report should move the activity to now - 2 s";
    // The stamp is turned back into an idle time of 2000 ms. That is too old for the 20 ms
    // interval of recent input and too young for the idle stop, hence 500.
    EXPECT_EQ(ChooseFrameInterval(AtRest(4, kNow - LastGuiActivityMs)).intervalMs, 500u)
        << "after a soft report the view should neither idle nor take fast frames";

    // 100 ms ago is later than the now - 2000 a soft report would set, so the stamp has to stay.
    LastGuiActivityMs = kNow - 100;
    RecordGuiActivityAt(1, kNow);
    EXPECT_EQ(LastGuiActivityMs.load(), kNow - 100) << "a soft report must not move recent input back";

    RecordGuiActivityAt(0, kNow);
    EXPECT_EQ(LastGuiActivityMs.load(), kNow) << "input should count from now";

    // The old stamp lies 20000 + 1 + 1000 = 21001 ms back. The soft target, 1000 - 2000 = -1000,
    // wraps in 31 bits to 0x7FFFFFFF - 999.
    LastGuiActivityMs = 0x7FFFFFFFu - 20000;
    RecordGuiActivityAt(1, 1000);
    EXPECT_EQ(LastGuiActivityMs.load(), 0x7FFFFFFFu - 999) << "a soft report across the clock's wrap";
    LastGuiActivityMs = saved;
}

}  // namespace

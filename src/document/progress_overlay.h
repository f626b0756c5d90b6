// The progress overlay: one global band with a message, a bar and a fade that long operations (opening
// and fepping audio, saving, rendering, recognition, exports) show while they run; the frame reads it
// and draws it (gui/frame_readouts.h). Plus ProgressTick, which keeps the window drawn through a long
// main-thread render. The percentage and the ids are atomics read across threads; ProgressText is
// written and read under ProgressMutex (a leaf of the lock order). BeginProgress, SetProgress and
// EndProgress may be called from any thread; only the main thread draws.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/mutex.h"

// Units of ProgressText, the terminator included.
constexpr uint32_t kProgressTextCapacity = 256;
// ProgressFepId when the work belongs to the current document.
constexpr uint32_t kProgressNoFepId = 2147483647;

// The percentage shown, 0..100; -1 while no overlay is up.
extern std::atomic<int32_t> ProgressPercent;
// The Fep id of the document the work belongs to when it is not the current one; kProgressNoFepId = none.
extern std::atomic<uint32_t> ProgressFepId;
// 1 while the overlay belongs to another Fep than the current one.
extern std::atomic<uint8_t> ProgressForOtherFep;
// GetTime100ths when the overlay began.
extern std::atomic<uint32_t> ProgressStart;
// -1 until the frame first sees 50 % or more, then that time (hundredths, GetTime100ths).
extern std::atomic<int32_t> ProgressHalfTime;
// The message followed by the localised ellipsis; under ProgressMutex.
extern char16_t ProgressText[kProgressTextCapacity];
// Guards ProgressText, and orders BeginProgress and EndProgress against the frame's snapshots.
extern MutexHandle ProgressMutex;

// Shows the overlay at 0 % with "%s%s" of message (may be empty or null: an empty text) and the
// localised ellipsis ("MGS_ellipsis"), restarting one already up. The three reserved values are
// ignored. fepListIndex: the FepList index of the document the work belongs to, or -1; an index of
// another entry than CurrentFep makes the overlay that document's (nothing of it is drawn). Asks for
// an immediate main-view redraw, forced when force is set or the caller is outside a command bracket
// (the redraw happens only on the main thread). Any thread.
void BeginProgress(const char16_t* message, int32_t reserved1, int32_t reserved2, int32_t reserved3,
                   bool force, int32_t fepListIndex);
// Replaces the text when message is given; with an overlay up, moves it to percent (above 100 taken
// modulo 100, 100 stays 100, negative: busy, the percentage kept) and asks for a redraw, at most once
// per 200 ms for each kind (percent, busy): a change inside that time is dropped. Any thread.
void SetProgress(int32_t percent, const char16_t* message, bool force);
// Removes the overlay and reports soft activity (RecordGuiActivity(1)); asks for no redraw (the next
// timer-driven frame removes the band). Nothing without an overlay. Any thread.
void EndProgress();
// Keeps the interface drawn from a long main-thread loop: an unforced redraw when at least 201 ms
// passed since its last one. Nothing off the main task.
void ProgressTick();

// A snapshot of the overlay for one frame, taken under ProgressMutex.
struct ProgressSnapshot {
    int32_t percent;        // -1 when no overlay is up
    bool forOtherFep;       // the overlay belongs to another document
    uint32_t start100ths;   // ProgressStart
    // An overlay of the current document is up.
    bool currentUp() const { return percent >= 0 && !forOtherFep; }
    // An overlay of another document is up.
    bool otherUp() const { return percent >= 0 && forOtherFep; }
};
ProgressSnapshot TakeProgressSnapshot();
// Copies ProgressText under ProgressMutex into destination (capacity kProgressTextCapacity).
void CopyProgressText(char16_t* destination);

// What the overlay reaches outside itself. The clocks start as the real ones (GetTime100ths,
// GetTickCount); the redraw, the main view's manual redraw, is installed by each program's composition
// root (app/shell_hooks.h). Tests install fakes and put back what they replaced. A null member stops the
// program when the overlay calls it.
struct ProgressOverlayServices {
    uint32_t (*time100ths)();
    uint32_t (*tickCount)();
    void (*redraw)(int32_t forced);
};
// Installs the services and returns the ones they replace. Start-up or a test, before other threads.
ProgressOverlayServices SetProgressOverlayServices(ProgressOverlayServices services);

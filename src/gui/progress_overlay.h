// The progress overlay: one global band with a message, a bar and a fade that long operations (opening
// and fepping audio, saving, rendering, recognition, exports) show while they run, drawn by the frame
// (gui/frame_readouts.h); plus ProgressTick, which keeps the window drawn through a long main-thread
// render. The percentage and the ids are atomics read across threads; ProgressText is written and read
// under ProgressMutex (a leaf of the lock order). BeginProgress, SetProgress and EndProgress may be
// called from any thread; only the main thread draws.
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

// What the overlay reaches outside itself. They start as the real clocks and redraw (GetTime100ths,
// GetTickCount, the main view's manual redraw); tests install fakes and put back what they replaced. A
// null member stops the program when the overlay calls it.
struct ProgressOverlayServices {
    uint32_t (*time100ths)();
    uint32_t (*tickCount)();
    void (*redraw)(int32_t forced);
};
// Installs the services and returns the ones they replace. Start-up or a test, before other threads.
ProgressOverlayServices SetProgressOverlayServices(ProgressOverlayServices services);

// The single-line text prompt of the rename and naming commands. Shows title (shown as written, never
// read as a format), the entry holding defaultText (null: empty), and a third button titled
// thirdButtonTitle that runs callback, when both are given. Answers the prompt's own 256-unit result
// buffer (valid until the next prompt) on confirmation, null when cancelled or when a prompt is already
// open. reserved is ignored. Main thread only.
const char16_t* PromptForString(const char16_t* title, const char16_t* defaultText, const char16_t* thirdButtonTitle,
                                void (*callback)(), int32_t reserved);

// The text-entry alert the prompt shows: message, the default and destination text of capacity units,
// the third button; true when confirmed. Default: the Tk prompt (app/shell/text_prompt.h).
using TextEntryAlertFunction = bool (*)(const char16_t* message, char16_t* text, uint32_t capacity,
                                        const char16_t* extraTitle, void (*extraAction)());
// Installs the alert (null restores the default) and returns the one it replaces.
TextEntryAlertFunction SetTextEntryAlert(TextEntryAlertFunction alert);

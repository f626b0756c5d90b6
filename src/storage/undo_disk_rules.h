// The undo store's disk rules: before an undo step is stored, old steps make room until the shared
// folder's volume keeps 100 MB plus the size estimate of the Fep free; once per run of the program,
// with less than 20 MB plus the estimate free the Fep's whole history goes and the step is not
// stored, and the user is told ("ER_DLgendiscsplow") then, or when space forced out steps of a
// history that held fewer than 8. The decision is a pure function of its figures (UndoPlanDiskRules);
// UndoMakeRoom measures the step files and carries the plan out. Main thread.
#pragma once

#include <cstdint>

struct FepUndoHistory;

// Free bytes kept beside the estimate before old steps must go.
constexpr uint64_t kUndoKeepFreeBytes = 104857600;
// Free bytes beside the estimate below which the history is given up (once per run).
constexpr uint64_t kUndoCriticalFreeBytes = 20971520;
// The estimate when the Fep's project file cannot be measured.
constexpr uint64_t kUndoUnknownSizeEstimate = 524288000;
// A history that held fewer steps than this warns when space forced steps out.
constexpr int32_t kUndoFewSteps = 8;

// Set once the low-space warning was shown; neither warning test is made again in this run.
extern bool UndoLowSpaceWarningShown;

// What the rules are decided from.
struct UndoDiskFigures {
    uint64_t freeBytes;          // free space on the shared folder's volume now
    uint64_t estimate;           // size estimate of the Fep (UndoSizeEstimate)
    int32_t count;               // steps the history held before the rules ran
    bool isRedo;                 // a redo step never drops old steps
    bool warningShown;           // UndoLowSpaceWarningShown
    const uint64_t* stepBytes;   // bytes each droppable step frees, oldest first
    int32_t droppable;           // entries of stepBytes: steps from the oldest up to the position
};

// What the rules decided.
struct UndoDiskPlan {
    int32_t dropSteps;           // oldest steps to delete, in order
    bool clearHistory;           // give the whole history up and store nothing
    bool showWarning;            // show "ER_DLgendiscsplow" (and remember it was shown)
};

// Decides the rules. Old steps drop only for an undo step of a history holding at least one, while the
// free space (growing by each dropped step's bytes) stays below kUndoKeepFreeBytes + estimate. Unless
// the warning was shown already: below kUndoCriticalFreeBytes + estimate after the drops the history is
// cleared with the warning; otherwise a history that held fewer than kUndoFewSteps steps and lost some
// warns. Sums saturate, never wrap.
UndoDiskPlan UndoPlanDiskRules(const UndoDiskFigures& figures);

// The size estimate of a Fep or FepCut: the byte length of its project file (the entry's file, also for
// a FepCut) when it exists and opens, else kUndoUnknownSizeEstimate. 64-bit, so files past 4 GiB count
// whole.
uint64_t UndoSizeEstimate(uint32_t fepId);

// Runs the rules for a step about to be stored in history (owned by fepId; track is the Fep's track)
// with freeBytes free: measures the droppable steps' files, drops what the plan says (oldest moves on,
// count falls; an emptied history gets oldest and position 0), shows the warning and clears the whole
// history (UndoClearFep) when the plan says so. Returns false when the step must not be stored.
bool UndoMakeRoom(uint32_t fepId, int32_t track, FepUndoHistory* history, uint64_t freeBytes, uint64_t estimate,
                  bool isRedo);

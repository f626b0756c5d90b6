// The undo store's disk rules (see undo_disk_rules.h). Relies on storage/undo_step_files.h for the step
// files, document/feps/fep_list_paths.h for the project file and platform/message_by_key.h for the warning.
// Main thread.
#include "storage/undo_disk_rules.h"

#include <cstdint>
#include <vector>

#include "platform/message_by_key.h"
#include "platform/file_layer.h"
#include "document/feps/fep_list_paths.h"
#include "storage/undo_step_files.h"
#include "storage/undo_store.h"

// Decides how much undo history must go before a step is stored, and carries that out.
// UndoMakeRoom measures the droppable steps and passes the figures to UndoPlanDiskRules, which
// touches neither disk nor history; it then deletes steps, shows the message and clears the
// history, in that order. The flag below is the state that lasts between calls: once it is set, a
// plan can still drop steps but no longer warns or clears.
bool UndoLowSpaceWarningShown = false;

namespace {

// The test comes before the addition because a wrapped sum would be a tiny threshold that nearly
// any free space passes.
uint64_t AddSaturated(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

}  // namespace

UndoDiskPlan UndoPlanDiskRules(const UndoDiskFigures& figures) {
    UndoDiskPlan plan{0, false, false};
    uint64_t freeBytes = figures.freeBytes;
    const uint64_t keep = AddSaturated(kUndoKeepFreeBytes, figures.estimate);
    if (!figures.isRedo && figures.count >= 1) {
        // With 90 MB free and an estimate of 10 MB the target is 110 MB; if the oldest steps hold
        // 15 MB each, free space goes 90, 105, 120 and two steps drop.
        while (freeBytes < keep && plan.dropSteps < figures.droppable) {
            const uint64_t freed = figures.stepBytes == nullptr ? 0 : figures.stepBytes[plan.dropSteps];
            freeBytes = AddSaturated(freeBytes, freed);
            ++plan.dropSteps;
        }
    }
    if (figures.warningShown) return plan;
    // Uses the free space as it will be after the drops, so the history goes only when those were
    // not enough.
    if (freeBytes < AddSaturated(kUndoCriticalFreeBytes, figures.estimate)) {
        plan.clearHistory = true;
        plan.showWarning = true;
        return plan;
    }
    // The count is the one from before the drops: a history of 7 that loses a step warns, one of 8
    // does not.
    if (figures.count < kUndoFewSteps && plan.dropSteps > 0) plan.showWarning = true;
    return plan;
}

uint64_t UndoSizeEstimate(uint32_t fepId) {
    const char16_t* path = FepFilePathById(fepId);
    if (path == nullptr) return kUndoUnknownSizeEstimate;
    FILE* file = OpenFile(path, kFileModeRead, false, 0);
    if (file == nullptr) return kUndoUnknownSizeEstimate;
    const int64_t length = GetFileLength(file);
    CloseFile(file);
    // Cast unchecked, a negative length would become a huge estimate and push out every droppable
    // step.
    return length < 0 ? kUndoUnknownSizeEstimate : static_cast<uint64_t>(length);
}

bool UndoMakeRoom(uint32_t fepId, int32_t track, FepUndoHistory* history, uint64_t freeBytes, uint64_t estimate,
                  bool isRedo) {
    if (history == nullptr) return false;
    // Steps from the oldest up to the position can go; those at and after it are redo steps the user
    // may still want, and the step about to be written sits there.
    const int32_t droppable = history->count < UndoRingDistance(history->oldest, history->position)
                                  ? history->count
                                  : UndoRingDistance(history->oldest, history->position);
    std::vector<uint64_t> stepBytes;
    const bool mayDrop = !isRedo && history->count >= 1;
    if (mayDrop) {
        stepBytes.reserve(static_cast<size_t>(droppable));
        int32_t k = history->oldest;
        for (int32_t s = 0; s < droppable; ++s, k = UndoRingNext(k)) stepBytes.push_back(UndoStepFileBytes(fepId, k));
    }
    const UndoDiskFigures figures{freeBytes,         estimate, history->count, isRedo, UndoLowSpaceWarningShown,
                                  stepBytes.data(), mayDrop ? droppable : 0};
    const UndoDiskPlan plan = UndoPlanDiskRules(figures);

    for (int32_t s = 0; s < plan.dropSteps; ++s) {
        // The files are found through oldest, so they must be deleted before it moves on.
        UndoDeleteStepFiles(fepId, history->oldest);
        history->oldest = UndoRingNext(history->oldest);
        --history->count;
        if (history->count == 0) {
            history->oldest = 0;
            history->position = 0;
            break;
        }
    }
    if (plan.showWarning) {
        UndoLowSpaceWarningShown = true;
        ShowMessageByKey(0, "ER_DLgendiscsplow");
    }
    if (plan.clearHistory) {
        UndoClearFep(track);
        return false;
    }
    return true;
}

// What happens to a queued Fep as its jobs report: the work done when the Fep's own job has finished,
// the finishing of a Fep whose every stem FepCut is done, and the combined progress of a Fep whose
// fepping runs in stages (pre-separation, then one Fepper job per stem). Relies on the FepList and its
// entries, the estimate (fepper_estimate.h) and the pre-separation job (fepper_separation.h). Main
// thread, under the FepList mutex.
#pragma once

#include <cstdint>

// The text shown when a muted video copy of that name is already in the Feps folder.
constexpr const char16_t* kFepperMutedVideoExists =
    u"A muted video file with the same name already exists in the Feps folder and will be used instead of the "
    u"newly fepped one.";

// After the Fep's own job finished: reads the project file's track headers into the entry and its
// FepCuts (when the file exists); moves a video source's muted copy into the Feps folder (an existing
// file of that name is used instead, with kFepperMutedVideoExists), and only once the copy is there
// deletes the video source and keeps the bare name as the Fep's video path; makes the untouched copy
// "%s.unedited" of an existing project file (or, when a FepScript handler waits, marks the handler due
// instead); hands a rendered
// instrument sample to the instrument library. Returns whether the Fep should be opened (false for a
// rendered sample or a missing entry).
bool FepperFinishFep(int32_t fepIndex);

// When FepCut 0 and every later FepCut of the Fep are finished (100 or 101): the Fep becomes finished
// (100), its merge is requested (FepperMergeRequest) and the panels refreshed; returns true. Otherwise,
// and for a Fep without FepCuts, false.
bool FepperCheckCutsDone(int32_t fepIndex);

// Recomputes the combined progress of the Fep in percent from its stages: the finished share of the
// estimate's parts (the pre-separation sections and models as far as they ran, each stem FepCut by its
// own state) over the whole estimate, at most 99 (99 while the estimate is 0). A change refreshes the
// panels and, for a Traktor Fep on the stems-only road, is written to Traktor's progress file.
void FepperUpdateFepProgress(int32_t fepIndex);

// The first FepCut of the Fep whose stem kind bits hold the bit of stage 4..10 other than 9 (4 bass,
// 5 drums, 6 other, 7 guitar, 8 piano, 10 vocals); -1 for other stages or when none has it.
int32_t FepperFindCutByStage(int32_t fepIndex, int32_t stage);

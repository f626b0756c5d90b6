// The selected time range of the current Fep or FepCut as its FepList record keeps it: the shown cut's,
// or the entry's when the entry shows itself, so that it comes back when the Fep is shown again.
// Setting it, with the video loop, the selection and the playback end that follow, is
// audio_io/playback/fep_time_range.h's. Main thread, or with FepListMutex held.
#pragma once

// Points *start and *end at the range fields of the current document: the shown cut's selStart and
// selEnd, or the entry's when it shows itself (*isFepItself true). False, the outputs untouched, when
// there is no current entry or its shown cut is missing.
bool CurrentFepRangeFields(float** start, float** end, bool* isFepItself);

// The current cut's (when the entry shows one) or the current entry's selStart and selEnd; -1 and -1
// when there is no current entry or its current cut is missing. Either output may be null.
void CurrentFepTimeRange(float* start, float* end);

// Whether edits mark their document as changed. While a recording is set up or runs (either
// recording-state flag of the audio capture, document/analysis/input_activity.h) the notes that arrive are not
// the user's edits, so change marking is suppressed; the recording marks its document when it ends.
// Main thread.
#pragma once

// True while change marking is suppressed: a recording is being set up or runs.
bool ChangeMarkingSuppressed();

// Installs the bar-line detection's rebuild hook to rebuild the score layout, as the application's
// start-up does, and puts the previous hooks back. A separate file because the detection's hooks and
// the notation layer each declare a record of metre levels.
#pragma once

void InstallLayoutRebuildHook();
void RestoreRhythmHooks();

// Rendered instrument samples: the notes a VST instrument renders into WAVE files named
// "#%s#.%s.%d.%d.%d.%d.%x.wav", which are fepped and then taken into the instrument library.
// Main thread.
#pragma once

#include <cstdint>

// True when the file name of path parses as a rendered instrument sample name.
// Interim: instruments are not rendered into samples yet, so no name is taken for one.
bool DLIsRenderedSampleName(const char16_t* path);

// Takes the fepped rendered sample of FepList entry fepIndex into the instrument library.
// Interim: the instrument library's sample import is not built; nothing happens.
void DLAddRenderedSampleFep(int32_t fepIndex);

// The files of a queued Fep: the project file that the Fepper job of a Fep or of one of its FepCuts
// writes, and the name of the soundless copy of a Fep's video source. Relies on the FepList
// (storage/fep_list.h, document/feps/fep_list_paths.h). Main thread.
#pragma once

#include <cstdint>

// Units of the paths built here, the terminator included.
constexpr int32_t kFepperFilePathUnits = 1024;

// The project file of the job of Fep fepIndex (-1: the current one): cutIndex -1 gives the Fep's own
// file (FepFilePathById); otherwise the Fep file's folder, the FepCut's name and ".fep". The cut name,
// which a FepList file may carry from anywhere, is used as one file name: "/" and control characters
// become "_", and a name that is empty, "." or ".." is refused, so the path stays in the Fep's folder
// (the name itself is kept as stored). path holds kFepperFilePathUnits units. False, with path empty,
// for a missing Fep or cut or a refused name.
bool FepperFepFilePath(int32_t fepIndex, int32_t cutIndex, char16_t* path);

// The Fep's file name without extension, ".muted" and the extension of its video source
// (sourceCopyName), in a static buffer of kFepperFilePathUnits units; empty for a missing Fep.
const char16_t* FepperMutedVideoName(int32_t fepIndex);

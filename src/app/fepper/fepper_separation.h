// The stem pre-separation job: the separation program's command line and the calls that start, cancel and
// cut up its input; the job's state is engine/fepper/fepper_separation_state.h. The scripting side's library
// runs the program (scripting/python_library_calls.h) and the FepList holds the Fep's option word
// (storage/fep_list.h). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/fepper/fepper_separation_state.h"

// Jobs the separation program runs at once: max(1, min(4, L - 2)) with L logical processors.
int32_t FepperDemucsJobs();

// The separation model: "htdemucs_6s" for 6 stems, else "htdemucs".
const char16_t* FepperDemucsModel(int32_t stems);

// The separation program's command line, element by element: "python3.9" in the executable's folder,
// "-m", "demucs.separate"; with useGpu "-d", "mps", else "-d", "cpu" and, on 4 or more logical
// processors, "--jobs" and FepperDemucsJobs; "--repo" and "Python/models" in the resources; "-n" and the
// model; "--shifts", "0"; "-o" and the "FepWaves" folder; the input.
std::vector<std::u16string> FepperDemucsArguments(const char16_t* input, bool useGpu, int32_t stems);

// Starts the pre-separation of the Fep fepId's input with the four-stem (stems 4) or six-stem (6)
// model; true when a job runs afterwards (a job already running is left alone and gives true). A Fep
// that is not listed gives false. When the job starts, the Fep becomes the job's, the model's output
// folder is set (left empty when its stem paths would not fit 1024 units) and the Fep's option word
// moves from queued to running for the model (the FepList is saved). When it cannot start, the user is
// told that the fepping went wrong, the model's output folder is cleared and the Fep is removed. A
// four-stem job first clears away the models' old output that no unfinished job uses (not for the later
// sections of a source separated in sections).
bool FepperStartSeparation(const char16_t* input, uint32_t fepId, int32_t stems);

// Sets FepperSeparationCancelled and asks the scripting side to cancel the running job.
void FepperCancelSeparation();

// Cuts the WAVE file at sourcePath into count sections of equal length in whole sample frames (the last
// takes the rest), written with the source's format as "section.wav.<k>.wav" in the "__sections__"
// folder of "FepWaves" (created when missing). A section that cannot be written is skipped and the
// next one starts where it would have. Returns the sections' base name ("section.wav" in that folder,
// in a static buffer), or null when the source cannot be read or count is below 1.
const char16_t* FepperSplitIntoSections(const char16_t* sourcePath, int32_t count);

// The default instrument layers a Fep's track gets when it is loaded from the FepList while instrument
// training is on (TimbreTrainingEnabled): recognition adds the layers and the renderer resets the
// track's layer render state, so the shell installs that service here at start-up and storage reaches
// it only through FepListAddTrainingLayers. Main thread.
#pragma once

#include <cstdint>

// Adds the default layers to the track and resets its layer render state.
using FepListTrainingLayersService = void (*)(int32_t track);

// Installs the service (null: nothing is added) and returns the one it replaces. Start-up.
FepListTrainingLayersService SetFepListTrainingLayersService(FepListTrainingLayersService service);

// Runs the installed service on the track; nothing when none is installed.
void FepListAddTrainingLayers(int32_t track);

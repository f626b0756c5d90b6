// The service that adds the default layers to a Fep loaded while training is on (see
// fep_list_training_layers.h). Main thread.
#include "storage/fep_list_training_layers.h"

namespace {

FepListTrainingLayersService installed = nullptr;

}  // namespace

FepListTrainingLayersService SetFepListTrainingLayersService(FepListTrainingLayersService service) {
    const FepListTrainingLayersService previous = installed;
    installed = service;
    return previous;
}

void FepListAddTrainingLayers(int32_t track) {
    if (installed != nullptr) installed(track);
}

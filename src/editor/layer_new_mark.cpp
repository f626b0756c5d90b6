// The new-layer mark (see layer_new_mark.h). Main thread.
#include "editor/layer_new_mark.h"

#include "recognition/layer_operations.h"

void LayerSetFlag0x200ById(uint16_t id) {
    if (DLLayer* layer = DLLayerById(id, -1); layer != nullptr) layer->flags |= kLayerNewMark;
}

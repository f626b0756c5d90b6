// A layer's display colour (see layer_colour.h). Relies on document/note_visibility.h for the layer
// lookup and document/edit_lock.h. Main thread.
#include "document/layer_colour.h"

#include "document/edit_lock.h"
#include "document/layer_record.h"
#include "document/note_visibility.h"

void DLSetLayerColour(uint16_t layerId, RGBColor colour, bool /*storeUndo*/) {
    EditLockGuard lock;
    DLLayer* layer = DLFindLayerRecord(layerId, -1);
    if (layer != nullptr) layer->colour = colour;
}

// The new-layer mark of the layers panel: a layer just added is marked so the panel can show it as
// new. Relies on recognition/layer_operations.h. Main thread.
#pragma once

#include <cstdint>

// Sets the new-layer mark (kLayerNewMark) on the current track's layer with the id; nothing when the
// layer is missing.
void LayerSetFlag0x200ById(uint16_t id);

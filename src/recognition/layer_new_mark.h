// The reveal mark of the layers panel (kLayerNewMark, 0x200): a layer just added, or one asked for, is
// marked so that the panel's next build scrolls its row into view and clears the mark. Relies on
// document/tracks/layer_operations.h. Main thread.
#pragma once

#include <cstdint>

// Marks the current track's layer at the index, or with the id, with kLayerNewMark; nothing for an index
// not below the layer count or an id the track does not have.
void LayerRequestReveal(uint32_t index);
void LayerRequestRevealById(uint16_t id);

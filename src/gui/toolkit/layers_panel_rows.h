// The Layers side panel's row ids and row types: the rows its builder (gui/layers_panel_build.h) makes
// and its click handling and the live input (the metronome row's level slider) look up.
#pragma once

#include <cstdint>

// Row ids and row types of the panel.
constexpr uint64_t kLayersAddRowId = 65535;
constexpr uint64_t kLayersMasterRowId = 65534;
constexpr uint64_t kLayersMetronomeRowId = 65533;
constexpr uint32_t kLayersAddRowType = 9;
constexpr uint32_t kLayersHeaderRowType = 15;
constexpr uint32_t kLayersTypeRowType = 8;
constexpr uint32_t kLayersLayerRowType = 7;

// The side panels' names as the hints and status prompts write them. Main thread.
#pragma once

#include <cstdint>

constexpr uint32_t kLayersPanelId = 11;

// The name of a side panel as the hints use it: 1 "Feps" .. 14 "Input"; empty for any other id.
const char16_t* PanelName(uint32_t panelId);

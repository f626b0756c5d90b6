// Percussion kinds of the analysis and the instrument types their notes are given.
// No state; any thread.
#pragma once

#include <cstdint>

// The instrument type id a percussion note of the analysis kind `kind` gets as its layer.
// Interim: every kind maps to Percussion (33) until the kinds are told apart.
uint16_t DLPercussionKindLayer(uint32_t kind);

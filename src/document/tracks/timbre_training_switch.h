// The switch of instrument training, kept with the document so every subsystem above it can test it:
// making a Fep current, loading a Fep from the FepList file, the editor's training-undo key and the
// shut-down writer would re-run recognition, add the default layers, undo a teach or write the training
// data, and do nothing while it is 0. A constant; no state, no locks.
#pragma once

#include <cstdint>

constexpr uint8_t TimbreTrainingEnabled = 0;

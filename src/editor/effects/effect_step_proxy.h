// Combo step proxies of temporal effect boxes: while the Sound Palette's selection names one step of a
// combo, every combo entry is drawn and edited through a stand-in entry that carries the step's key and
// the step's slider values (whose envelopes are the step's own, shared, never freed through the proxy).
// Slot arrays come from the effect engine's pools, so a pool reset takes them back. Relies on
// document/effects/palette_entry.h and document/effects/palette_steps.h. Main thread.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct PaletteSelection;

// Pools of the proxies: the drawing's and the editing's.
constexpr int32_t kDrawProxyPool = 1;
constexpr int32_t kEditProxyPool = 2;

// Fills proxy from entry with the selection's step key and the step's slider values in slots from the
// pool (withEnvelope: sliders without an envelope get one of their own), and stores the step's stretch
// reference of the selection's value slot into the selection. Null when the combo or its step is
// missing or the slots cannot be had.
EffectEntry* BuildStepProxy(const EffectEntry* entry, const PaletteSelection* selection, bool withEnvelope,
                            EffectEntry* proxy, int32_t pool);

// The palette record a selection pointer names (PaletteHover or PaletteArmed), writable.
PaletteSelection* WritableSelection(const PaletteSelection* selection);

// True when the selection names a combo step.
bool SelectionNamesStep(const PaletteSelection* selection);

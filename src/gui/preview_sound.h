// Previewing a Sound Palette sound: the FepCut that holds the sound is played as a sample (its first
// note's group, or its first note) through the Feps panel's preview (gui/fep_play_preview.h), and the
// Sounds panel is invalidated so that its rows show the preview. Relies on sounds/sound_lookup.h. Main
// thread, holding none of the panels', FepList's or documents' locks.
#pragma once

#include "document/effects/effect_entry.h"

// Starts the preview of the sound of key (option: only check that it can play, as FepPlayPreview's check
// mode). True when the preview started (or can start); false when the sound's FepCut is missing or the
// preview is refused.
bool DLPreviewSound(EffectKey key, int32_t option);

// Copying a document's metronome layer into the application's metronome state (the two layers of
// document/metronome_layers.h), and the hook through which effect lists are copied (the effect engine's
// list merge, installed at start-up; a copy without it stops the program). Relies on
// document/metronome_layers.h and document/tracks/layer_operations.h. Main thread.
#pragma once

#include "document/tracks/layer_record.h"
#include "document/metronome_layers.h"

// Appends copies of the entries of source to destination; false when the copy failed.
using LayerEffectListCopyHook = bool (*)(const LayerEffectList* source, LayerEffectList* destination);
// Installs the hook and returns the previous one.
LayerEffectListCopyHook SetLayerEffectListCopyHook(LayerEffectListCopyHook hook);
// Copies through the hook (nothing for an empty source or no destination).
void CopyLayerEffectList(const LayerEffectList& source, LayerEffectList* destination);

// Copies the metronome layer of the source track (the recording track while a timed recording into an
// input layer is under way, else the current track) into RecordingMetronomeLayer respectively
// PlaybackMetronomeLayer: the destination's lists are freed, the record copied with empty lists, and
// the source's recording-sounds list copied in. An invalid source track changes nothing.
void DLApplyMetronomeLayer();

// The application's metronome state: the playback metronome layer and the one used while a timed
// recording into an input layer is under way, each owning its recording-sounds list (the metronome's
// sound); copying a document's metronome layer into it; and the hook through which effect lists are
// copied (the effect engine's list merge, installed at start-up; a copy without it stops the program).
// Relies on document/layer_record.h and document/layer_operations.h. Main thread.
#pragma once

#include "document/layer_record.h"

// The metronome state for playback (the one new tracks copy), and for timed recordings into an input
// layer. The status file keeps both between runs.
extern DLLayer PlaybackMetronomeLayer;
extern DLLayer RecordingMetronomeLayer;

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

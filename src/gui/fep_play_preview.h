// Previews of a Fep, FepCut or layer group from the Feps panel and of a sound's FepCut from the Sound
// Palette: loading the document when needed (kept loaded in the background while it plays), asking the
// panel whether the preview is still wanted, and playing the notes through the range previews
// (audio_io/playback/range_previews.h) with the transport's pending start (audio_io/playback/transport_state.h).
// Main task; takes the FepList and documents locks while it loads, none while it plays.
#pragma once

#include <cstdint>

// With no group list, false; with an empty group, whether layer is previewLayer; when previewLayer is not
// in the group, whether layer is previewLayer; otherwise whether layer is in the group.
bool LayerInPreviewGroup(uint16_t layer, const uint16_t* group, uint32_t groupCount, uint16_t previewLayer);

// Previews the Fep or FepCut with the id: the whole document (layer < 0) or the layers marked with layer
// in the Feps panel (that layer alone when it is not marked); sampleMode plays the first note's group (or
// the first note alone) as a Sound Palette sound. 0 while a playback that is not a preview or a capture
// runs, for an unknown id, a Fep that is not finished separating, the whole of the current document, a
// document that cannot be loaded or has no notes (sample mode) or no bars, and when the panel no longer
// wants the preview; checkOnly answers 1 for a preview that is possible without playing it. A started
// preview sets PreviewLayer to layer and answers 1. Main task, holding none of the panels', FepList's or
// documents' locks.
int32_t FepPlayPreview(uint32_t fepId, int32_t layer, int32_t checkOnly, int32_t sampleMode);

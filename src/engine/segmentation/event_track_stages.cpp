// The stages after segmentation (see event_track_stages.h); for now they leave the worker unchanged.
#include "engine/segmentation/event_track_stages.h"

void DLEventTracksFromBands(DLBlockState*) {}

void DLFrameTrackLists(DLBlockState*, uint32_t) {}

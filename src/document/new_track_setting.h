// The application setting that a document loaded for the first time takes: whether its pitches snap
// to the scale automatically (the track flag kTrackFlagAutoScale). Main thread.
#pragma once

// Whether new documents start with automatic pitch-to-scale.
// Interim: the setting is not kept yet; new documents start without it.
bool NewTracksAutoScale();

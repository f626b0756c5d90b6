// The application setting that a document loaded for the first time takes: whether its pitches snap
// to the scale automatically (the track flag kTrackFlagAutoScale). The setting is the editor's "DL Auto
// Pitch To Scale" (DLSettings.autoPitchToScale, platform/editor_setting_values.h), loaded with the
// settings at start-up and set by the key and scale menu's "Auto Pitch To Scale". Main thread.
#pragma once

// Whether new documents start with automatic pitch-to-scale.
bool NewTracksAutoScale();

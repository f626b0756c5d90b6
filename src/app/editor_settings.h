// The second settings sequence: the editor's "General settings" (drawing, metronome, time signature,
// output device, snapping) and the engine's "Global settings" (meter window, default instrument, save
// folders, the separation choices of the fepping engine, warnings), loaded once at start-up right after
// the first sequence (app/general_settings.h) and saved once at shut-down, the engine's before the
// editor's. The values live in DLSettings (platform/editor_setting_values.h), except the time signature
// (the current track's record and the defaults of document/tracks/track_tempo.h), the meter window's placement
// (app/shell_window_state.h) and the playback mode word (editor/editor_state_routines.h).
// Relies on platform/settings_store.h. Main thread only.
#pragma once

#include <cstdint>

#include "platform/editor_setting_values.h"

// Reads the editor's General settings in their order into DLSettings, the current track's time signature
// (MaxWithCurrentTrack(0): the current track, or slot 0 when none is current) and DLSetTimeSignature.
// Clears the preferences window's transient values first.
void LoadDLGeneralSettings();
// Writes the editor's General settings in the same order.
void SaveDLGeneralSettings();

// Reads the engine's Global settings into DLSettings and the meter window's placement. When
// "QD Reset Mixes" is "True" the shared folder is emptied and made again (CreateAppFolders with reset)
// before any later key is read.
void LoadDLGlobalSettings();
// Writes the engine's Global settings in their order; "QD Reset Mixes" is always written "False".
void SaveDLGlobalSettings();

// Called when the preferences window closes with changes: tells the user that a change needs a new
// document ("MGS_DLNeedNewForPrefs") and, after it, that one needs a restart ("MGS_DLNeedRestartForPrefs"),
// each only when the window marked it (PreferenceChangeFlags), then SaveDLGeneralSettings.
void ApplyPreferenceChanges();

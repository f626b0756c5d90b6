// The first settings sequence: the "General settings" (drag mode, splash screen, playback systems,
// keypad, auto-save period) and the older "Global settings" (tool windows, folders, scanning, dialogs,
// recent files and the run counter), loaded once at start-up and saved once at shut-down through the
// settings store (platform/settings_store.h), and the title texts cleared after loading. The values
// live in their records (platform/general_setting_values.h) and, for the tool windows, the start-up
// dialog and the recent files, in the shell's and storage's records. Main thread only.
#pragma once

#include "platform/general_setting_values.h"

// Reads the General settings (group "General settings") into GeneralSettings.
void LoadGeneralSettings();
// Writes GeneralSettings.
void SaveGeneralSettings();

// Reads the Global settings (group "Global settings") in their order into GlobalSettings, the detail,
// palette and rhythm-errors placements, RecentFilesList (at most 5 entries) and ProductRunCount; the values
// that are not read take their fixed start values; empty open and save folders both become the user's
// documents folder with the localised "MGS_FCmyrecordedmusic" as sub-folder.
void LoadGlobalSettings();
// Writes the Global settings in their order, "Show startup dialog" from the shell's flag, the recent
// files (their count, then one entry each) and ProductRunCount.
void SaveGlobalSettings();

// Empties the eleven title texts.
void ClearTitleFields();

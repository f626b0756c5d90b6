// Whether the external DAW that may hold the output device (Pro Tools) is running; the playback start
// names it in its device message, and the source update refuses a Fep from it when it has gone. The
// application is found by its desktop-entry id, a setting (media/running_applications.h). No state;
// any thread (it reads /proc).
#pragma once

#include <cstdint>

// Units of the desktop-entry id setting, terminator included.
constexpr uint32_t kProToolsDesktopEntryIdUnits = 160;

// The desktop-entry id of Pro Tools; empty (the default) finds no application.
// Kept in the engine's Global settings (app/editor_settings.h).
extern char16_t ProToolsDesktopEntryId[kProToolsDesktopEntryIdUnits];

// True when at least one process of the application with ProToolsDesktopEntryId runs.
bool ProToolsIsRunning();

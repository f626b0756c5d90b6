// State the preferences window keeps while it is open: the marks that a changed preference needs a new
// document or a restart, which ApplyPreferenceChanges reads when the window closes, and five transient
// values that the editor settings loader clears before it reads. Main thread.
#pragma once

#include <cstdint>

// Marks set by the preferences window when a changed preference takes effect only later.
struct PreferenceChangeMarks {
    uint8_t needsNewDocument;  // non-zero: the change applies to documents made from now on
    uint8_t needsRestart;      // non-zero: the change applies after the application restarts
};

// The preferences window (app/dialogs/preferences_dialog.h) applies every choice at once, so none of
// its choices raises a mark: both stay 0 unless a later preference needs them.
extern PreferenceChangeMarks PreferenceChangeFlags;

// Values the window keeps between its controls while it is open; they last for one showing only.
struct PreferencesTransientState {
    int32_t pendingValue;   // a 32-bit value of the window's controls
    uint8_t pendingFlags[3];  // three byte flags of the window's controls
    uint16_t pendingChoice;   // a 16-bit value of the window's controls
};

extern PreferencesTransientState PreferencesTransient;

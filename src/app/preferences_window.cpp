// State of the preferences window (see preferences_window.h).
#include "app/preferences_window.h"

PreferenceChangeMarks PreferenceChangeFlags = {0, 0};
PreferencesTransientState PreferencesTransient = {0, {0, 0, 0}, 0};

// The new-track setting (see new_track_setting.h). Main thread.
#include "document/tracks/new_track_setting.h"

#include "platform/editor_setting_values.h"

bool NewTracksAutoScale() { return DLSettings.autoPitchToScale; }

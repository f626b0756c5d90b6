// The new-track setting (see new_track_setting.h). Main thread.
#include "document/new_track_setting.h"

bool NewTracksAutoScale() { return false; }

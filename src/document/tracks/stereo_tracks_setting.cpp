// The stereo-tracks setting. Main thread.
#include "document/tracks/stereo_tracks_setting.h"

bool StereoTracksSetting = false;

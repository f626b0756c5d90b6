// The stereo-tracks setting. Main thread.
#include "document/stereo_tracks_setting.h"

bool StereoTracksSetting = false;

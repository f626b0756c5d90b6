// The timed recording stop test (see input_layer_timed_stop.h).
#include "editor/input_layer_timed_stop.h"

bool InputLayerTimedStop() { return false; }

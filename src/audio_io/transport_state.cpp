// Transport state globals (see transport_state.h); the end-of-playback flag starts at 0.
#include "audio_io/transport_state.h"

std::atomic<uint8_t> PlaybackStopListenerActive{0};

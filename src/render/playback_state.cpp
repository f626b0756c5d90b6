// The playback globals (see playback_state.h) with their idle values.
#include "render/playback_state.h"

// Defines the shared playback state with idle values, so a reader before the first start finds
// nothing active, no source, no track and no time.
std::atomic<bool> PlaybackPreviewing{false};
std::atomic<bool> PlaybackActive{false};
std::atomic<const NoteSet*> PlaybackActiveSource{nullptr};
std::atomic<float> PlaybackTimeCache{kNoPlaybackTime};
std::atomic<uint32_t> PlaybackTimeCacheTick{0};
std::atomic<float> PlaybackBufferDuration{0.0f};
std::atomic<bool> PlaybackChunkAtStart{false};
std::atomic<bool> PlaybackChunkAtEnd{false};
int32_t PlaybackTrack = -1;

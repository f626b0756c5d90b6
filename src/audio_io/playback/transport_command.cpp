// The transport commands (see transport_command.h). Main thread.
#include "audio_io/playback/transport_command.h"

#include "audio_io/playback/playback_position.h"
#include "audio_io/playback/transport.h"

// Maps a transport command id to the transport's calls and answers 1 for each id it knows, even
// one that does nothing here, and 0 for others, so a caller can tell whether the id was taken.
int32_t TransportCommand(int32_t id) {
    switch (id) {
    case kTransportToStart:
        DLPlaybackToStart();
        return 1;
    case kTransportStop:
        if (DLIsPlaying(1, nullptr, nullptr)) DLStopPlayback(false, true);
        return 1;
    case kTransportPlayStop:
        DLTogglePlayback(false, nullptr, -1.0f, -1.0f);
        return 1;
    case kTransportLoop:
        // The 1 counts a pending restart as playing, so a waiting start is cancelled too before
        // the switch flips.
        if (DLIsPlaying(1, nullptr, nullptr)) DLStopPlayback(false, false);
        PlaybackLoopingOn = !PlaybackLoopingOn;
        return 1;
    case kTransportNextBar:
        DLPlaybackToNextBar();
        return 1;
    case kTransportRecord:
    case kTransportChangeTempo:
    case kTransportTimeSignature:
        return 1;
    default:
        return 0;
    }
}

// Media times in hundredths of a second (see media_time.h): seconds become a {value, 100} record,
// rounded half up, as the media import and the video window cut ranges with them.
// No state; any thread.
#include "media/media_time.h"

CMTime CMTimeFromSeconds(float seconds) {
    return CMTime{static_cast<int64_t>(static_cast<double>(seconds) * 100.0 + 0.5), 100};
}

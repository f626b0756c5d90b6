// The video window's playback calls and loop request. See app/video_window.h. Main thread; the pause
// also on the output queue's task, from which it posts itself to the main-thread queue.
#include "app/video_window.h"

#include <algorithm>

#include "app/video_seek.h"
#include "audio_io/playback/playback_position.h"
#include "audio_io/playback/playback_state.h"
#include "audio_io/playback/wave_playback.h"
#include "audio_io/playback/transport_state.h"
#include "document/fep_view_state.h"
#include "document/note_set.h"
#include "platform/main_queue.h"
#include "platform/mutex.h"
#include "platform/task.h"
#include "storage/fep_time_range.h"

namespace {

VideoWindowLoopHook loopHook = nullptr;

}  // namespace

void VideoWindowPlay() {
    MutexGuard restart(&PlaybackRestartMutex);
    if (CurrentPlayback != nullptr) CurrentPlayback->StartQueue();
}

void VideoWindowPause() {
    if (!IsMainTask()) {
        PostToMainQueue(VideoWindowPause);
        return;
    }
    if (!FepSourceFileExists() || PlaybackPreviewing) return;
    float loopEnd = -1.0f;
    CurrentFepTimeRange(nullptr, &loopEnd);
    if (loopEnd >= 0.0f && PlaybackLoopingOn) return;
    const NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr || selection->end < 0.0f) return;
    VideoWindowSeek(std::max(0.0f, selection->start));
}

void VideoWindowLoop(float start, float duration) {
    if (loopHook != nullptr) loopHook(start, duration);
}

VideoWindowLoopHook SetVideoWindowLoopHook(VideoWindowLoopHook hook) {
    VideoWindowLoopHook previous = loopHook;
    loopHook = hook;
    return previous;
}

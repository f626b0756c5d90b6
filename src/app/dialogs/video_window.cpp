// The video window's entry points (see video_window.h): the one controller lives in the application
// delegate's videoWindowController. Main thread; the pause also on the output queue's task, from which
// it posts itself to the main-thread queue.
#include "app/dialogs/video_window.h"

#include <algorithm>

#include "storage/fep_source_file.h"
#include "app/dialogs/video_window_controller.h"
#include "app/shell/application_startup.h"
#include "render/playback_position.h"
#include "document/notes/note_set.h"
#include "platform/main_queue.h"
#include "platform/task.h"
#include "render/playback_state.h"
#include "audio_io/playback/fep_time_range.h"

// Forwards requests from the rest of the program to the one video window controller, which
// VideoWindowOpen creates and VideoWindowClose deletes. The forwarding calls look the controller
// up afresh and do nothing when it is null. Seeking, looping and pausing are short sequences built
// on that: they also decide which player is shown, so the order of their steps matters.
QDVideoWindowController* VideoWindowController() { return AppDelegate.videoWindowController; }

void VideoWindowOpen(const char16_t* path) {
    // The old controller goes first, so its frame is already in the settings when the new one
    // reads them.
    VideoWindowClose();
    AppDelegate.videoWindowController = new QDVideoWindowController(path != nullptr ? path : u"");
}

void VideoWindowClose() {
    QDVideoWindowController* controller = AppDelegate.videoWindowController;
    if (controller == nullptr) return;
    // Cleared before the teardown, so an entry point called meanwhile finds no window.
    AppDelegate.videoWindowController = nullptr;
    controller->close();
    delete controller;
}

void VideoWindowSetTitle(const char16_t* title) {
    if (QDVideoWindowController* controller = VideoWindowController()) controller->setTitle(title);
}

void VideoWindowPlay() {
    if (QDVideoWindowController* controller = VideoWindowController()) controller->play();
}

void VideoWindowPause() {
    if (!IsMainTask()) {
        PostToMainQueue(VideoWindowPause);
        return;
    }
    QDVideoWindowController* controller = VideoWindowController();
    if (controller == nullptr) return;
    // The pause must precede the seek below: it acts on the shown player, and the seek switches to
    // the regular one, which would leave a running loop player unpaused.
    controller->pause();
    if (!FepSourceFileExists() || PlaybackPreviewing) return;
    float loopEnd = -1.0f;
    CurrentFepTimeRange(nullptr, &loopEnd);
    if (loopEnd >= 0.0f && PlaybackLoopingOn) return;
    const NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr || selection->end < 0.0f) return;
    VideoWindowSeek(std::max(0.0f, selection->start));
}

void VideoWindowSeek(float seconds) {
    QDVideoWindowController* controller = VideoWindowController();
    if (controller == nullptr) return;
    VideoWindowSetPlaybackMode(0);
    controller->seekToTime(std::max(0.0f, seconds));
}

void VideoWindowSetPlaybackMode(int32_t mode) {
    if (QDVideoWindowController* controller = VideoWindowController()) controller->selectPlaybackMode(mode);
}

void VideoWindowLoop(float start, float duration) {
    QDVideoWindowController* controller = VideoWindowController();
    if (controller == nullptr) return;
    controller->loopWithStart(start, duration);
    // For a duration of 0 or less loopWithStart leaves no loop player, and the mode is not
    // switched.
    if (controller->loopPlayer() != nullptr) VideoWindowSetPlaybackMode(1);
}

void VideoWindowHide() {
    if (QDVideoWindowController* controller = VideoWindowController()) controller->orderOut();
}

void VideoWindowShow() {
    if (QDVideoWindowController* controller = VideoWindowController()) controller->orderFront();
}

void VideoWindowIdle(std::chrono::steady_clock::time_point now) {
    if (QDVideoWindowController* controller = VideoWindowController()) controller->observe(now);
}

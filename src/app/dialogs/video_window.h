// The video window's entry points: the rest of the system drives the one video window through these
// calls (app/dialogs/video_window_controller.h holds the window itself). All but VideoWindowOpen do
// nothing while no video window exists. While a video accompanies a start, the transport primes its
// output queue and holds it; the window starts it with its picture. The modal dialogs and panels hide
// the window while they are up. Main thread (VideoWindowPause also from other threads).
#pragma once

#include <chrono>
#include <cstdint>

class QDVideoWindowController;

// The video window's controller (the application delegate's videoWindowController), or null.
QDVideoWindowController* VideoWindowController();

// Closes the current video window and opens a new one on the movie at path (UTF-16). It shows itself
// once the movie's picture size is known.
void VideoWindowOpen(const char16_t* path);
// Closes the window (its frame is remembered) and lets the controller go.
void VideoWindowClose();
// The window's title (UTF-16).
void VideoWindowSetTitle(const char16_t* title);

// Starts the picture, and the held audio with it, once the window's player is ready where it should be.
void VideoWindowPlay();
// Pauses the picture; then, when the current Fep has a video source, no preview plays, the loop is not
// in force (no loop range end, or the loop switch off) and the selection has an end, shows the frame at
// the selection's start (VideoWindowSeek, at least 0). Off the main task (the end-of-playback clean-up
// on the output queue's task) it posts itself to the main-thread queue and returns.
void VideoWindowPause();
// Shows the regular player (mode 0) and seeks it to seconds, negative times becoming 0; a second seek
// to the time of the last one does nothing.
void VideoWindowSeek(float seconds);
// Mode 1 shows the loop player (none: nothing to show), any other mode the regular player.
void VideoWindowSetPlaybackMode(int32_t mode);
// Loops the picture over [start, start + duration] seconds on a new loop player, which becomes the one
// shown: a loop request is the only thing that shows the loop. A duration of 0 or less loops nothing.
void VideoWindowLoop(float start, float duration);
// Orders the window out, or to the front (the modal dialogs and panels bracket themselves with these).
void VideoWindowHide();
void VideoWindowShow();

// The window's observations and picture at the clock reading now; the main view's tick calls it.
void VideoWindowIdle(std::chrono::steady_clock::time_point now);

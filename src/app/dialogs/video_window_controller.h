// QDVideoWindowController: the window that shows the current Fep's source movie in step with the audio.
// It owns an SDL window (hidden until the movie's picture size is known), the regular player over the
// whole movie and, once asked for a loop, the loop player that repeats one range while the audio loops
// (video_player.h). It starts the transport's held output queue itself, at the clock instant from which
// its picture is timed. What a movie player would report by observation the controller reads from its
// players on every tick of the main view (observe). At most one controller exists (video_window.h).
// Main thread only.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "app/dialogs/video_player.h"
#include "app/dialogs/video_window_surface.h"

// The frame autosave name of the video window in the settings file.
constexpr const char16_t* kVideoWindowAutosaveName = u"QDVideoWindow";
// A loop player holds copies of the range until together they last at least this long.
constexpr double kLoopQueueSeconds = 10.0;

// The number of copies of a loop range of duration seconds that the loop player queues: copies are
// added until their total reaches kLoopQueueSeconds, at least one (0.5 s gives 20, 2.5 s 4, 4 s 3).
// duration must be above 0.
int32_t LoopItemCount(float duration);

class QDVideoWindowController {
public:
    using Clock = std::chrono::steady_clock;

    // Makes the window (hidden) and the regular player on the movie at path (UTF-16).
    explicit QDVideoWindowController(const char16_t* path);
    // The players' tasks end and the window goes.
    ~QDVideoWindowController();
    QDVideoWindowController(const QDVideoWindowController&) = delete;
    QDVideoWindowController& operator=(const QDVideoWindowController&) = delete;

    // Takes the frame remembered under kVideoWindowAutosaveName, when there is one.
    void windowDidLoad();
    // Remembers the window's frame under kVideoWindowAutosaveName.
    void windowWillClose();
    // Closes the window: its frame is remembered and it is hidden.
    void close();

    // The window's title (UTF-16; null counts as empty).
    void setTitle(const char16_t* title);
    // Orders the window out (hidden), or to the front (shown and raised).
    void orderOut();
    void orderFront();

    // Starts the active player with the held audio once it stands prerolled where it should (a seek
    // or preroll is made first when it does not). Nothing before a mode is chosen; a movie still being
    // opened plays once it is ready; a movie that cannot be read lets the held audio play alone.
    void play();
    // Pauses the active player; the loop player also goes back to the start of its range.
    void pause();
    // Reads the clock, starts the held output queue of the current playback, and starts the active
    // player at that clock instant. In regular mode the next seek is always carried out.
    void playAudioAndVideoNow();
    // Seeks the regular player exactly to seekTime (when it is at least 0); then prerolls it and,
    // with play, starts audio and picture, else marks the seek complete.
    void seekAndPlay(bool play);
    // Prerolls the loop player; then, with play, starts audio and picture, else shows its picture.
    void prerollLoopAndPlay(bool play);
    // Seeks the regular player to seconds unless its last requested seek was to that very time.
    void seekToTime(float seconds);
    // Makes a new loop player over [start, start + duration) seconds of the movie with
    // LoopItemCount(duration) copies queued. A duration of 0 or less cuts nothing: no loop player.
    void loopWithStart(float start, float duration);
    // Mode 1 shows the loop player, any other mode the regular player.
    void selectPlaybackMode(int32_t mode);

    // One tick of observation at the clock reading now: the picture size (the window takes its shape
    // and is shown), finished seeks and prerolls, the loop player's readiness and its finished copies
    // (queued again at the end while the loop is shown), the pictures due, the window's own events,
    // and hiding while the application is inactive.
    void observe(Clock::time_point now);

    // Properties.
    VideoPlayer* player() const { return player_.get(); }
    VideoPlayer* loopPlayer() const { return loopPlayer_.get(); }
    // The player whose picture the window shows; null until a mode is chosen.
    VideoPlayer* playerView() const { return playerView_; }
    // The regular player's last requested seek (seconds); -1 once playback has started from it.
    float seekTime() const { return seekTime_; }
    // The regular player stands at seekTime, prerolled.
    bool seekComplete() const { return seekComplete_; }
    // The loop player is prerolled and shown.
    bool loopPrerollComplete() const { return loopPrerollComplete_; }
    // The regular player's readiness is being watched (a seek finished before it was ready).
    bool playerStatusKVObserverSet() const { return playerStatusKVObserverSet_; }

    // The loop player's queue of copies by number (0 .. count - 1), the playing one first.
    const std::deque<int32_t>& loopItems() const { return loopItems_; }
    // The picture drawn last (empty before any).
    const VideoPicture& shownPicture() const { return shown_; }
    // The clock instant of the last start of audio and picture.
    Clock::time_point startHostTime() const { return startHostTime_; }
    bool isVisible() const;
    SDL_Window* window() const { return window_; }

private:
    static int WatchEvents(void* controller, SDL_Event* event);
    void showPicture(Clock::time_point now);
    void followLoopItems(Clock::time_point now);
    void followActivity();
    void showWhenAllowed();

    std::string path_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<VideoWindowSurface> surface_;
    std::unique_ptr<VideoPlayer> player_;
    std::unique_ptr<VideoPlayer> loopPlayer_;
    VideoPlayer* playerView_ = nullptr;
    float seekTime_ = -1.0f;
    bool seekComplete_ = false;
    bool loopPrerollComplete_ = false;
    bool playerStatusKVObserverSet_ = false;

    // Requests whose completion is waited for; 0 none.
    uint32_t pendingSeek_ = 0;
    bool pendingSeekPlays_ = false;
    uint32_t pendingPreroll_ = 0;
    bool pendingPrerollPlays_ = false;
    uint32_t pendingLoopPreroll_ = 0;
    bool pendingLoopPrerollPlays_ = false;
    bool playWhenReady_ = false;       // play was asked for while the active movie was being opened
    bool loopStatusObserved_ = false;  // the loop player's readiness is still to be acted on
    bool sizeKnown_ = false;

    std::deque<int32_t> loopItems_;
    Clock::time_point itemEnd_{};      // when the playing copy of the loop finishes
    Clock::time_point startHostTime_{};
    VideoPicture shown_;
    VideoPlayer* shownFrom_ = nullptr;  // the player whose picture shown_ is

    bool hiddenWhileInactive_ = false;
    std::atomic<bool> focused_{false};
    std::atomic<bool> closeRequested_{false};
    std::atomic<bool> redrawRequested_{false};
};

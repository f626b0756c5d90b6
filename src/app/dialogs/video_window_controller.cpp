// The video window's controller (see video_window_controller.h). Its window's events reach it through
// an SDL event watch (the main view's tick pumps every window's events and leaves other windows' to
// them); the controller acts on them on its next observation.
#include "app/dialogs/video_window_controller.h"

#include <cstdio>

#include "platform/startup_flags.h"
#include "audio_io/playback/transport_state.h"
#include "audio_io/playback/wave_playback.h"
#include "platform/mutex.h"
#include "platform/settings_store.h"
#include "platform/system_string.h"

namespace {

// Runs the video window as a state machine that is polled. Play, seek and loop requests only start
// work on a player and store its request number; observe, called on each tick, notices what has
// finished and takes the next step: a seek leads to a preroll, and a preroll either starts audio
// and picture together or marks the player as standing ready. playerView_ points, without owning,
// at whichever of the two players is shown. SDL events merely set atomic flags, which later ticks
// act on.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 360;

// The remembered frame, when the settings hold one: position and size.
bool ReadRememberedFrame(int* x, int* y, int* width, int* height) {
    const std::string text =
        WideToUtf8(ReadSettingString(nullptr, kVideoWindowAutosaveName, u"", kSettingCurrentUser));
    // Expects the four numbers windowWillClose writes, such as "100 80 640 360". On false the
    // outputs may be partly filled and must not be used.
    return std::sscanf(text.c_str(), "%d %d %d %d", x, y, width, height) == 4 && *width > 0 && *height > 0;
}

// Starts the output queue the transport primed and holds for the picture, when a playback exists.
void StartHeldAudio() {
    // The lock covers both the null check and the start, so code that replaces the playback under
    // this mutex cannot come in between.
    MutexGuard restart(&PlaybackRestartMutex);
    if (CurrentPlayback != nullptr) CurrentPlayback->StartQueue();
}

}  // namespace

int32_t LoopItemCount(float duration) {
    int32_t count = 0;
    double total = 0.0;
    // The body runs before the test, so a 12 s range still gives one copy. A duration of 0 would
    // never end the loop; loopWithStart turns such values away first.
    do {
        ++count;
        total += duration;
    } while (total < kLoopQueueSeconds);
    return count;
}

QDVideoWindowController::QDVideoWindowController(const char16_t* path) : path_(WideToUtf8(path)) {
    // Without SDL video window_ stays null. The players still work then, and the window calls
    // check for null.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        window_ = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kDefaultWidth, kDefaultHeight,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    }
    surface_ = std::make_unique<VideoWindowSurface>(window_);
    // SDL may run the watch on another thread, so it is added only once window_ is set, and the
    // flags it writes are atomic.
    SDL_AddEventWatch(WatchEvents, this);
    player_ = std::make_unique<VideoPlayer>(path_, 0.0, 0.0);
    windowDidLoad();
}

QDVideoWindowController::~QDVideoWindowController() {
    // The watch goes first, so no event reaches a controller that is being taken apart. The
    // surface must go before the window, since its destructor makes a GL context current on that
    // window.
    SDL_DelEventWatch(WatchEvents, this);
    playerView_ = nullptr;
    loopPlayer_.reset();
    player_.reset();
    surface_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

int QDVideoWindowController::WatchEvents(void* controller, SDL_Event* event) {
    auto* self = static_cast<QDVideoWindowController*>(controller);
    // A watch sees the events of all windows, so those of others are filtered out by window ID.
    // SDL ignores the return value of a watch.
    if (self->window_ == nullptr || event->type != SDL_WINDOWEVENT ||
        event->window.windowID != SDL_GetWindowID(self->window_)) {
        return 0;
    }
    switch (event->window.event) {
        case SDL_WINDOWEVENT_CLOSE: self->closeRequested_ = true; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: self->redrawRequested_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: self->focused_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: self->focused_ = false; break;
        default: break;
    }
    return 0;
}

void QDVideoWindowController::windowDidLoad() {
    if (window_ == nullptr) return;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (!ReadRememberedFrame(&x, &y, &width, &height)) return;
    SDL_SetWindowPosition(window_, x, y);
    SDL_SetWindowSize(window_, width, height);
}

void QDVideoWindowController::windowWillClose() {
    if (window_ == nullptr) return;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &width, &height);
    const std::string text = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                             std::to_string(height);
    WriteSettingString(nullptr, kVideoWindowAutosaveName, Utf8ToWide(text).c_str(), kSettingCurrentUser);
}

void QDVideoWindowController::close() {
    windowWillClose();
    // Without this, followActivity would bring the closed window back when the application next
    // becomes active. The controller and its players live on after a close, and orderFront can
    // show the window again.
    hiddenWhileInactive_ = false;
    if (window_ != nullptr) SDL_HideWindow(window_);
}

void QDVideoWindowController::setTitle(const char16_t* title) {
    if (window_ == nullptr) return;
    SDL_SetWindowTitle(window_, title != nullptr ? WideToUtf8(title).c_str() : "");
}

void QDVideoWindowController::orderOut() {
    hiddenWhileInactive_ = false;
    if (window_ != nullptr) SDL_HideWindow(window_);
}

void QDVideoWindowController::orderFront() {
    if (window_ == nullptr) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    redrawRequested_ = true;
}

bool QDVideoWindowController::isVisible() const {
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0 &&
           (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) == 0;
}

// ---- Modes, seeks, prerolls and starts ----

void QDVideoWindowController::selectPlaybackMode(int32_t mode) {
    // A loop mode without a loop player has nothing to show, and nothing to play.
    playerView_ = mode == 1 ? loopPlayer_.get() : player_.get();
    // A play still waiting for a movie to open is dropped, so the mode has to be chosen before
    // play() is called. The player shown until now is not paused here.
    playWhenReady_ = false;
    redrawRequested_ = true;
}

void QDVideoWindowController::seekToTime(float seconds) {
    // Two seeks to 2.0 in a row carry out only the first. Starting playback sets seekTime_ to -1,
    // so a seek to 2.0 after that is made again.
    if (seekTime_ == seconds) return;
    seekTime_ = seconds;
    seekComplete_ = false;
    seekAndPlay(false);
}

void QDVideoWindowController::seekAndPlay(bool play) {
    if (seekTime_ < 0.0f) return;
    // The new number replaces that of an earlier seek, whose completion is then no longer waited
    // for. The play wish travels with it: observe copies it to the preroll that follows the seek.
    pendingSeek_ = player_->seek(seekTime_);
    pendingSeekPlays_ = play;
}

void QDVideoWindowController::prerollLoopAndPlay(bool play) {
    if (!loopPlayer_) return;
    pendingLoopPreroll_ = loopPlayer_->preroll();
    pendingLoopPrerollPlays_ = play;
}

void QDVideoWindowController::loopWithStart(float start, float duration) {
    // An empty range cuts nothing from the movie.
    if (!(duration > 0.0f)) {
        // The view pointer is cleared before the player it points at is destroyed. The negated
        // comparison above also catches a NaN duration.
        if (playerView_ == loopPlayer_.get()) playerView_ = nullptr;
        loopPlayer_.reset();
        loopItems_.clear();
        return;
    }
    // Noted before the assignment below destroys the old player, so that the view can move on to
    // the new one.
    const bool wasShown = loopPlayer_ && playerView_ == loopPlayer_.get();
    // The number belonged to the old player and means nothing to its successor.
    pendingLoopPreroll_ = 0;
    loopPlayer_ = std::make_unique<VideoPlayer>(path_, start, duration);
    if (wasShown) playerView_ = loopPlayer_.get();
    loopItems_.clear();
    const int32_t count = LoopItemCount(duration);
    for (int32_t item = 0; item < count; ++item) loopItems_.push_back(item);
    // Armed once for each new loop player: observe prerolls it when it becomes ready.
    loopStatusObserved_ = true;
    loopPrerollComplete_ = false;
}

void QDVideoWindowController::play() {
    if (playerView_ == nullptr) return;
    // A movie that cannot be read has no picture to wait for: the held audio plays without it.
    if (playerView_->status() == VideoPlayerStatus::Failed) {
        playWhenReady_ = false;
        StartHeldAudio();
        return;
    }
    // A movie still being opened plays once it is ready.
    if (playerView_->status() == VideoPlayerStatus::Unknown) {
        playWhenReady_ = true;
        return;
    }
    playWhenReady_ = false;
    if (playerView_ == player_.get()) {
        if (!seekComplete_) {
            // Drops a preroll that would only have marked the seek complete. If play() comes while
            // a seek to 3.0 is unfinished, that seek is made again, this time with the wish to
            // play.
            pendingPreroll_ = 0;
            seekComplete_ = false;
            seekAndPlay(true);
            // No seek requested yet (or playback already started from it): preroll where it stands.
            if (seekTime_ < 0.0f) {
                // seekAndPlay does nothing for a negative seekTime_, so without this preroll
                // nothing would lead to a start.
                pendingPreroll_ = player_->preroll();
                pendingPrerollPlays_ = true;
            }
            return;
        }
    } else if (!loopPrerollComplete_) {
        pendingLoopPreroll_ = 0;
        loopPrerollComplete_ = false;
        prerollLoopAndPlay(true);
        return;
    }
    playAudioAndVideoNow();
}

void QDVideoWindowController::playAudioAndVideoNow() {
    if (playerView_ == nullptr) return;
    if (playerView_ == player_.get()) {
        // Playback leaves the sought position, so neither the time nor its completion may be
        // reused by a later seek or play.
        seekTime_ = -1.0f;
        seekComplete_ = false;
    }
    // One clock reading serves both sides: the picture is timed from the instant just before the
    // queue starts, not from whenever StartHeldAudio returns.
    const Clock::time_point now = Clock::now();
    StartHeldAudio();
    startHostTime_ = now;
    playerView_->playAt(now);
    if (playerView_ == loopPlayer_.get()) itemEnd_ = now + std::chrono::duration_cast<Clock::duration>(
                                                                std::chrono::duration<double>(loopPlayer_->loopDuration()));
}

void QDVideoWindowController::pause() {
    playWhenReady_ = false;
    if (playerView_ == nullptr) return;
    playerView_->pause();
    if (playerView_ == loopPlayer_.get()) {
        // Forgets a preroll in progress, which could otherwise start the loop after the pause.
        pendingLoopPreroll_ = 0;
        loopPlayer_->seek(0.0);
    }
}

// ---- Observation ----

void QDVideoWindowController::observe(Clock::time_point now) {
    // exchange reads and clears in one step, so a close request is acted on once even if the watch
    // sets the flag at that moment.
    if (closeRequested_.exchange(false)) close();
    int32_t width = 0;
    int32_t height = 0;
    if (!sizeKnown_ && player_->presentationSize(&width, &height)) {
        sizeKnown_ = true;
        if (window_ != nullptr) {
            int windowWidth = 0;
            int windowHeight = 0;
            SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
            // The width is kept and the height follows the movie: a 1440 x 1080 movie in a 640
            // wide window gives 640 * 1080 / 1440 = 480. This happens once, so later resizing by
            // the user stands.
            SDL_SetWindowSize(window_, windowWidth, std::max(1, windowWidth * height / width));
        }
        showWhenAllowed();
    }
    // A player that became ready before play() was asked for already has a preroll that plays: the
    // observation keeps it, since a preroll that only waits would leave the held audio waiting for good.
    if (playerStatusKVObserverSet_ && player_->status() == VideoPlayerStatus::ReadyToPlay) {
        playerStatusKVObserverSet_ = false;
        if (pendingPreroll_ == 0 || !pendingPrerollPlays_) {
            pendingPreroll_ = player_->preroll();
            pendingPrerollPlays_ = false;
        }
    }
    if (pendingSeek_ != 0 && player_->hasFinished(pendingSeek_)) {
        pendingSeek_ = 0;
        if (player_->status() != VideoPlayerStatus::ReadyToPlay && !playerStatusKVObserverSet_) {
            // The readiness check stands above this block, so the flag is acted on at the next
            // tick at the earliest.
            playerStatusKVObserverSet_ = true;
        } else if (player_->rate() == 0.0f) {
            // Only a stopped player is prerolled; one already running is left alone.
            pendingPreroll_ = player_->preroll();
            pendingPrerollPlays_ = pendingSeekPlays_;
        }
    }
    if (pendingPreroll_ != 0 && player_->hasFinished(pendingPreroll_)) {
        pendingPreroll_ = 0;
        if (pendingPrerollPlays_) {
            playAudioAndVideoNow();
        } else {
            // From here on play() can start at once, without another seek or preroll.
            seekComplete_ = true;
        }
    }
    if (loopStatusObserved_ && loopPlayer_ && loopPlayer_->status() == VideoPlayerStatus::ReadyToPlay) {
        loopStatusObserved_ = false;
        // A preroll that play() has already requested is kept, as a fresh one would lose the wish
        // to play.
        if (pendingLoopPreroll_ == 0 || !pendingLoopPrerollPlays_) {
            loopPrerollComplete_ = false;
            prerollLoopAndPlay(false);
        }
    }
    if (pendingLoopPreroll_ != 0 && loopPlayer_ && loopPlayer_->hasFinished(pendingLoopPreroll_)) {
        pendingLoopPreroll_ = 0;
        if (pendingLoopPrerollPlays_) {
            loopPrerollComplete_ = false;
            playAudioAndVideoNow();
        } else {
            loopPrerollComplete_ = true;
        }
    }
    // A failed movie passes this test too: play() then starts the held audio alone. It clears
    // playWhenReady_ in either case.
    if (playWhenReady_ && playerView_ != nullptr && playerView_->status() != VideoPlayerStatus::Unknown) play();
    followLoopItems(now);
    showPicture(now);
    followActivity();
}

void QDVideoWindowController::followLoopItems(Clock::time_point now) {
    if (!loopPlayer_ || loopPlayer_->rate() == 0.0f || loopItems_.empty()) return;
    const auto itemLength =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(loopPlayer_->loopDuration()));
    // Catches up after a late tick. With 4 s copies started at 0 and a tick at 9 s, the ends at 4
    // and 8 both pass, copies 0 1 2 become 2 0 1, and itemEnd_ is 12.
    while (!loopItems_.empty() && now >= itemEnd_) {
        const int32_t finished = loopItems_.front();
        loopItems_.pop_front();
        // While the loop is shown a finished copy goes back to the end, so the queue never runs dry.
        if (playerView_ == loopPlayer_.get()) loopItems_.push_back(finished);
        // Advances from the previous end rather than from now, so late ticks do not add up to a
        // drift.
        itemEnd_ += itemLength;
    }
    // Reached when another player is shown: finished copies are not queued again, and the loop
    // player stops after the last.
    if (loopItems_.empty()) loopPlayer_->pause();
}

void QDVideoWindowController::showPicture(Clock::time_point now) {
    if (playerView_ != nullptr && playerView_->takePicture(now, &shown_)) {
        shownFrom_ = playerView_;
        // Pictures are taken even while the window is hidden, so shown_ stays current although the
        // surface has not received it.
        if (isVisible()) surface_->show(shown_);
        redrawRequested_ = false;
        return;
    }
    // The flag is consumed even while the window is hidden; orderFront sets it again on showing.
    if (redrawRequested_.exchange(false) && isVisible()) {
        if (shownFrom_ == playerView_ && !shown_.rgba.empty()) {
            // shown_ may be newer than the texture, so it is uploaded again. After a switch of
            // player it belongs to the other one, and the surface only repeats what it has.
            surface_->show(shown_);
        } else {
            surface_->redraw();
        }
    }
}

void QDVideoWindowController::showWhenAllowed() {
    if (AppIsActive == 0 && !focused_) {
        hiddenWhileInactive_ = true;
        return;
    }
    orderFront();
}

void QDVideoWindowController::followActivity() {
    if (window_ == nullptr) return;
    // Focus on this window counts as activity even when AppIsActive is 0.
    const bool active = AppIsActive != 0 || focused_;
    if (!active && isVisible()) {
        SDL_HideWindow(window_);
        hiddenWhileInactive_ = true;
    } else if (active && hiddenWhileInactive_) {
        hiddenWhileInactive_ = false;
        orderFront();
    }
}

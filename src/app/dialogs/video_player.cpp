// The video window's players (see video_player.h). The task and the owner share one record through a
// shared pointer, so whichever lets go last frees it, semaphores included. The task owns the reader;
// pictures cross to the main thread through the record's cued picture and its queue of pictures
// decoded ahead, both under the record's mutex.
#include "app/dialogs/video_player.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

#include "platform/mutex.h"
#include "platform/task.h"

namespace {

// Pictures decoded ahead of the clock; enough to ride out a slow tick, few enough to seek cheaply.
constexpr size_t kPicturesAhead = 8;
// Two times closer than this are one time (well below a picture's duration at any frame rate).
constexpr double kSameTime = 1e-4;
// How long the idle task sleeps between looks at its requests when nobody wakes it.
constexpr int32_t kIdleWaitMs = 50;

}  // namespace

struct VideoPlayer::Shared {
    ~Shared() {
        DestroyMutex(&lock);
        DestroyTaskSemaphore(wake);
        DestroyTaskSemaphore(ended);
    }

    MutexHandle lock = nullptr;
    SemaphoreId wake = nullptr;   // signalled by the owner on every request and picture taken
    SemaphoreId ended = nullptr;  // signalled by the task when it has let the movie go
    TaskHandle task;
    std::string path;
    double loopStart = 0.0;
    double loopDuration = 0.0;

    // Written by the task.
    VideoPlayerStatus status = VideoPlayerStatus::Unknown;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t finishedRequest = 0;
    VideoPicture cued;            // the picture of the last finished cue, at the cue's time
    bool hasCued = false;
    uint64_t cuedSerial = 0;      // counts finished cues
    std::deque<VideoPicture> ahead;
    // Written by the owner.
    bool quit = false;
    uint64_t wantedGeneration = 0;  // counts cue requests; the task serves the latest only
    uint32_t wantedRequest = 0;
    double wantedSeconds = 0.0;
};

namespace {

using Shared = VideoPlayer::Shared;

// Where the task's reader stands on the timeline.
struct ReaderPlace {
    bool positioned = false;  // the reader goes on right after the last picture handed to the record
    bool ended = false;       // the regular movie has no more pictures
    double itemBase = 0.0;    // timeline time of the loop range's start for the current repeat
};

bool IsCurrent(Shared& s, uint64_t generation) {
    MutexGuard guard(&s.lock);
    return s.wantedGeneration == generation && !s.quit;
}

// Maps a decoded picture's movie time onto the timeline.
double TimelineOf(const Shared& s, const ReaderPlace& place, double movieSeconds) {
    return s.loopDuration > 0.0 ? place.itemBase + (movieSeconds - s.loopStart) : movieSeconds;
}

// Starts the next repeat of the loop range. False when the movie cannot seek.
bool WrapLoop(Shared& s, VideoFrameReader& reader, ReaderPlace* place) {
    place->itemBase += s.loopDuration;
    return reader.SeekBefore(s.loopStart);
}

// Decodes the next picture of the timeline into *picture. False at the end of a regular movie, or when
// the loop range yields no picture twice running.
bool NextPicture(Shared& s, VideoFrameReader& reader, ReaderPlace* place, VideoPicture* picture) {
    const bool loop = s.loopDuration > 0.0;
    int32_t emptyRepeats = 0;
    for (;;) {
        if (!reader.DecodeNext()) {
            if (!loop || ++emptyRepeats > 1 || !WrapLoop(s, reader, place)) return false;
            continue;
        }
        const double movieSeconds = reader.LatestSeconds();
        if (loop && movieSeconds >= s.loopStart + s.loopDuration - kSameTime) {
            if (++emptyRepeats > 1 || !WrapLoop(s, reader, place)) return false;
            continue;
        }
        // After a loop's seek the reader starts at the key picture before the range.
        if (loop && movieSeconds < s.loopStart - kSameTime) continue;
        if (!reader.ConvertLatest(picture)) return false;
        picture->seconds = TimelineOf(s, *place, movieSeconds);
        return true;
    }
}

// Serves a cue: decodes up to the picture showing at timeline time seconds and, unless a newer request
// came meanwhile, publishes it (at that time) with the picture after it and finishes the request.
void ServeCue(Shared& s, VideoFrameReader& reader, ReaderPlace* place, uint64_t generation, uint32_t request,
              double seconds) {
    place->positioned = false;
    place->ended = false;
    double movieSeconds = seconds;
    if (s.loopDuration > 0.0) {
        place->itemBase = std::floor(seconds / s.loopDuration) * s.loopDuration;
        movieSeconds = s.loopStart + (seconds - place->itemBase);
    }
    VideoPicture shown;
    VideoPicture next;
    bool hasShown = false;
    bool hasNext = false;
    if (reader.SeekBefore(movieSeconds)) {
        bool passed = false;
        while (reader.DecodeNext()) {
            if (!IsCurrent(s, generation)) return;
            if (reader.LatestSeconds() > movieSeconds + kSameTime) {
                passed = true;
                break;
            }
        }
        if (passed && reader.HasPrevious()) {
            hasShown = reader.ConvertPrevious(&shown);
            const bool inRange = s.loopDuration <= 0.0 ||
                                 reader.LatestSeconds() < s.loopStart + s.loopDuration - kSameTime;
            if (inRange && reader.ConvertLatest(&next)) {
                next.seconds = TimelineOf(s, *place, reader.LatestSeconds());
                hasNext = true;
            }
        } else {
            // The time lies before the first picture (it shows until then) or after the last one.
            hasShown = reader.ConvertLatest(&shown);
            place->ended = !passed && s.loopDuration <= 0.0;
        }
        shown.seconds = seconds;
        // A loop that passed its range's end with this cue starts its next repeat on the next picture.
        if (!hasNext && s.loopDuration > 0.0 && passed) place->ended = !WrapLoop(s, reader, place);
        place->positioned = hasShown;
    }
    MutexGuard guard(&s.lock);
    if (s.wantedGeneration != generation) return;
    s.ahead.clear();
    if (hasShown) {
        s.cued = std::move(shown);
        s.hasCued = true;
    }
    ++s.cuedSerial;
    if (hasNext) s.ahead.push_back(std::move(next));
    s.finishedRequest = request;
}

void RunDecoder(Shared& s) {
    VideoFrameReader reader;
    const bool opened = reader.Open(s.path);
    const double duration = opened ? reader.DurationSeconds() : 0.0;
    const bool rangeFits = s.loopDuration <= 0.0 ||
                           (s.loopStart >= 0.0 && (duration <= 0.0 || s.loopStart < duration));
    {
        MutexGuard guard(&s.lock);
        if (opened && rangeFits) {
            s.status = VideoPlayerStatus::ReadyToPlay;
            s.width = reader.PresentationWidth();
            s.height = reader.PresentationHeight();
        } else {
            s.status = VideoPlayerStatus::Failed;
        }
    }
    const bool usable = opened && rangeFits;
    ReaderPlace place;
    uint64_t served = 0;
    for (;;) {
        MutexGuard guard(&s.lock);
        if (s.quit) return;
        if (usable && s.wantedGeneration != served) {
            served = s.wantedGeneration;
            const uint32_t request = s.wantedRequest;
            const double seconds = s.wantedSeconds;
            guard.Release();
            ServeCue(s, reader, &place, served, request, seconds);
            continue;
        }
        const bool room = usable && place.positioned && !place.ended && s.ahead.size() < kPicturesAhead;
        guard.Release();
        if (!room) {
            WaitOnSemaphore(s.wake, kIdleWaitMs);
            continue;
        }
        VideoPicture picture;
        const bool decoded = NextPicture(s, reader, &place, &picture);
        MutexGuard publish(&s.lock);
        if (s.wantedGeneration != served) continue;
        if (decoded) {
            s.ahead.push_back(std::move(picture));
        } else {
            place.ended = true;
        }
    }
}

// The task: decodes until asked to end, then signals the owner. Nothing may leave a task by exception.
void DecoderTask(void* parameter) {
    std::unique_ptr<std::shared_ptr<Shared>> holder(static_cast<std::shared_ptr<Shared>*>(parameter));
    Shared& s = **holder;
    try {
        RunDecoder(s);
    } catch (...) {
        MutexGuard guard(&s.lock);
        s.status = VideoPlayerStatus::Failed;
    }
    SignalSemaphore(s.ended);
}

}  // namespace

VideoPlayer::VideoPlayer(const std::string& path, double loopStart, double loopDuration)
    : shared_(std::make_shared<Shared>()), loopStart_(loopStart), loopDuration_(loopDuration) {
    Shared& s = *shared_;
    CreateRecursiveMutex(&s.lock);
    s.wake = CreateTaskSemaphore(1, 0);
    s.ended = CreateTaskSemaphore(1, 0);
    s.path = path;
    s.loopStart = loopStart;
    s.loopDuration = loopDuration;
    auto* holder = new std::shared_ptr<Shared>(shared_);
    CreateTask(&s.task, DecoderTask, holder, nullptr, false, 100);
    if (s.task.taskId == 0) {
        delete holder;
        s.status = VideoPlayerStatus::Failed;
        SignalSemaphore(s.ended);
    }
}

VideoPlayer::~VideoPlayer() {
    {
        MutexGuard guard(&shared_->lock);
        shared_->quit = true;
    }
    SignalSemaphore(shared_->wake);
    WaitOnSemaphore(shared_->ended, kWaitForever);
}

VideoPlayerStatus VideoPlayer::status() const {
    MutexGuard guard(&shared_->lock);
    return shared_->status;
}

bool VideoPlayer::presentationSize(int32_t* width, int32_t* height) const {
    MutexGuard guard(&shared_->lock);
    if (shared_->width <= 0 || shared_->height <= 0) return false;
    *width = shared_->width;
    *height = shared_->height;
    return true;
}

uint32_t VideoPlayer::requestCue(double seconds) {
    const uint32_t request = ++nextRequest_;
    lastCue_ = request;
    cueIntact_ = true;
    {
        MutexGuard guard(&shared_->lock);
        ++shared_->wantedGeneration;
        shared_->wantedRequest = request;
        shared_->wantedSeconds = seconds;
        shared_->ahead.clear();
    }
    SignalSemaphore(shared_->wake);
    return request;
}

uint32_t VideoPlayer::seek(double seconds) {
    seconds = std::max(0.0, seconds);
    if (playing_) {
        hostStart_ = Clock::now();
        timelineStart_ = seconds;
    }
    pausedTime_ = seconds;
    return requestCue(seconds);
}

uint32_t VideoPlayer::preroll() {
    pause();
    const double now = currentTime(Clock::now());
    if (!playing_ && cueIntact_ && std::fabs(now - pausedTime_) < kSameTime) {
        MutexGuard guard(&shared_->lock);
        if (shared_->finishedRequest == lastCue_) {
            finishedAtOnce_ = ++nextRequest_;
            return finishedAtOnce_;
        }
    }
    pausedTime_ = now;
    return requestCue(now);
}

bool VideoPlayer::hasFinished(uint32_t request) const {
    if (request == 0) return false;
    if (request == finishedAtOnce_) return true;
    MutexGuard guard(&shared_->lock);
    return shared_->finishedRequest == request;
}

void VideoPlayer::playAt(Clock::time_point hostTime) {
    if (playing_) return;
    timelineStart_ = pausedTime_;
    hostStart_ = hostTime;
    playing_ = true;
    cueIntact_ = false;
}

void VideoPlayer::pause() {
    if (!playing_) return;
    pausedTime_ = currentTime(Clock::now());
    playing_ = false;
}

double VideoPlayer::currentTime(Clock::time_point now) const {
    if (!playing_) return pausedTime_;
    return timelineStart_ + std::chrono::duration<double>(now - hostStart_).count();
}

bool VideoPlayer::takePicture(Clock::time_point now, VideoPicture* picture) {
    bool taken = false;
    {
        MutexGuard guard(&shared_->lock);
        Shared& s = *shared_;
        const bool cueDone = s.finishedRequest == lastCue_;
        if (cueDone && s.hasCued && s.cuedSerial != handedSerial_) {
            *picture = s.cued;
            handedSerial_ = s.cuedSerial;
            taken = true;
        }
        if (playing_) {
            const double due = currentTime(now) + kSameTime;
            while (cueDone && !s.ahead.empty() && s.ahead.front().seconds <= due) {
                *picture = std::move(s.ahead.front());
                s.ahead.pop_front();
                taken = true;
            }
        }
    }
    if (taken) SignalSemaphore(shared_->wake);
    return taken;
}

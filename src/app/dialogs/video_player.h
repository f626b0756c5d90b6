// One player of the video window: a movie read on a platform task of its own, which opens the file,
// answers seeks and prerolls by decoding the picture showing at the wanted time, and then decodes a
// few pictures ahead. The regular player plays the whole movie; the loop player plays one range of it
// again and again on a timeline that runs on across the repeats. The main thread asks and polls: a
// request is finished once its picture is decoded (ready = that picture decoded), a newer request
// makes older ones never finish, and pictures fall due against one steady_clock instant set when the
// player starts. Its shared state is guarded by a local mutex (no rank: nothing is taken under it).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "media/video_frame_reader.h"

enum class VideoPlayerStatus {
    Unknown,      // the movie is still being opened
    ReadyToPlay,  // opened, with a video stream (and, for a loop, a range that lies in the movie)
    Failed,       // unreadable, no video, or a loop range outside the movie: never plays
};

class VideoPlayer {
public:
    using Clock = std::chrono::steady_clock;

    // Starts the task on the movie at path (UTF-8). loopDuration <= 0 makes the regular player; else the
    // loop player of [loopStart, loopStart + loopDuration) seconds of the movie, whose timeline time t
    // shows movie time loopStart + (t mod loopDuration). Main thread.
    VideoPlayer(const std::string& path, double loopStart, double loopDuration);
    // Asks the task to end and waits until it has let the movie go. Main thread.
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    VideoPlayerStatus status() const;
    // The movie's presentation size in pixels; false (nothing written) while it is not known.
    bool presentationSize(int32_t* width, int32_t* height) const;
    bool isLoop() const { return loopDuration_ > 0.0; }
    double loopStart() const { return loopStart_; }
    double loopDuration() const { return loopDuration_; }

    // Exact seek: the picture showing at seconds (timeline time, at least 0) becomes the current one.
    // While the player plays it goes on playing from there. Returns the request's number.
    uint32_t seek(double seconds);
    // Makes sure the picture at the current time is decoded and the next ones are on their way; at
    // once when a finished seek to this time has not been played from since. Returns the number.
    uint32_t preroll();
    // Whether the request of that number has finished (never, once a newer one was made).
    bool hasFinished(uint32_t request) const;

    // Rate 1 from the current time, counted from hostTime.
    void playAt(Clock::time_point hostTime);
    // Rate 0, staying at the time reached now.
    void pause();
    float rate() const { return playing_ ? 1.0f : 0.0f; }
    // Timeline seconds at now.
    double currentTime(Clock::time_point now) const;

    // Hands over the newest picture to show at now: while paused the picture of the last finished
    // request, while playing the last decoded picture whose time has come. False when there is none
    // newer than the one handed over before (*picture then unchanged).
    bool takePicture(Clock::time_point now, VideoPicture* picture);

    // The record the player shares with its task (video_player.cpp).
    struct Shared;

private:
    uint32_t requestCue(double seconds);

    std::shared_ptr<Shared> shared_;
    double loopStart_ = 0.0;
    double loopDuration_ = 0.0;
    uint32_t nextRequest_ = 0;
    uint32_t finishedAtOnce_ = 0;  // a preroll that needed no decoding
    uint32_t lastCue_ = 0;         // the request of the last cue sent to the task
    bool cueIntact_ = false;       // the last cue's picture is where the player stands
    bool playing_ = false;
    Clock::time_point hostStart_{};
    double timelineStart_ = 0.0;   // timeline seconds at hostStart_
    double pausedTime_ = 0.0;      // timeline seconds while paused
    uint64_t handedSerial_ = 0;    // the cue picture last handed over
};

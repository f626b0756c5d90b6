// The playback mode word: whether playback plays audio or an ordinary start stays silent (the setting
// "DL Playback Mode"), which the transport reads before it starts and the view animates when it
// changes. Main-thread state; the view's state routines (editor/editor_state_routines.h) change it.
#pragma once

#include <cstdint>

// Playback mode bits (the value of the setting "DL Playback Mode").
constexpr uint32_t kPlaybackModeSilent = 1;  // an ordinary start plays nothing unless forced
constexpr uint32_t kPlaybackModeAudio = 2;   // playback plays audio

// The playback mode word: kPlaybackModeAudio at start; while a change is animated it holds the old
// and the new bit, PlaybackModeTarget the new one and PlaybackModeChangeTime when the change began
// (hundredths of a second); the frame drawing finishes the transition.
extern uint32_t PlaybackModeSetting;
extern uint32_t PlaybackModeTarget;
extern uint32_t PlaybackModeChangeTime;

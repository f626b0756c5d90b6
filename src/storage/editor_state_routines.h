// Editor state routines shared by document loading, the undo restore and the editor's handlers: the
// playback mode word of the view and its setter. The mode word is main-thread state; the setter runs
// on the main thread.
#pragma once

#include <cstdint>

// Playback mode bits (the value of the setting "DL Playback Mode").
constexpr uint32_t kPlaybackModeSilent = 1;  // an ordinary start plays nothing unless forced
constexpr uint32_t kPlaybackModeAudio = 2;   // playback plays audio

// The playback mode word: kPlaybackModeAudio at start; while a change is animated it holds both
// bits.
extern uint32_t PlaybackModeSetting;

// Sets the playback mode word to mode. With bit 0 of suppress set, does nothing. Main thread.
// Interim: no main view exists yet, so the mode is taken at once, without the animated transition,
// the transport's mode-change handler, the redraw and the cursor refresh.
void SetViewStateWord(uint32_t mode, uint32_t suppress);

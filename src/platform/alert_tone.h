// The system alert sound: a short tone queued on an SDL audio output device of its own, opened for the
// tone and closed from the main-thread queue once the tone has been played; a BEL on the terminal when
// no device opens. Never waits for the sound. Owns that device. Main thread only.
#pragma once

// Starts the alert tone (about 0.1 s) and returns at once. When a tone still sounds it starts again.
// When no audio device opens, writes a BEL to standard error if that is a terminal.
void PlayAlertTone();

// True while the tone's device is open (the tone is queued or playing). Main thread.
bool AlertToneSounding();

// What effect recording reads of live input: the track being recorded into, the notes being recorded
// and their marks, the input devices' flags, the timed stop and the loop's wrapping of playback times.
// Installed beside the other effect services at start-up. Relies on render/effects/effect_service_hooks.h
// and audio_io/input_layers/ (live notes, devices, live recording). Main thread.
#pragma once

// Adds the live-input services to the installed effect services (the others kept).
void InstallLiveInputEffectServices();

// What the track-level effect edits read of live input: the track being recorded into, whether a
// recording pass runs, the playback start and whether playback loops. Installed beside the other effect
// services at start-up. Relies on render/effects/effect_service_hooks.h and audio_io/ (live recording,
// playback). Main thread.
#pragma once

// Adds the live-input service to the installed effect services (the others kept).
void InstallLiveInputEffectServices();

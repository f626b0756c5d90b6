// The services of higher subsystems that the effect edits, re-timing, the repairs and the pitch effects
// call: whether a sound preview or a Sound Palette drag is under way, the live recording state, the
// scale in force, a palette sound's source, loading a sound's source track, the analysis's series
// shaping and the kind of an input device. Effects declare them here and call them through
// EffectService* (InputDeviceKindOf); the program's composition root installs them
// (SetEffectServiceHooks, app/effect_services.cpp); a call while none is installed stops the program.
// Main thread, except the series shaping, called by rendering threads.
#pragma once

#include <cstdint>

struct EffectEntry;

// The installed services; the program's composition root installs every one.
struct EffectServiceHooks {
    // Whether a sound preview of the key sounds.
    bool (*soundPreviewing)(uint64_t key);
    // Whether a Sound Palette drag of an effect is under way.
    bool (*paletteDragActive)();
    // The live recording as effect recording sees it: *track the track being recorded into (-1 none),
    // *pass the recording pass (negative none), *startTime the playback start, *loop whether playback
    // loops.
    void (*liveRecording)(int32_t* track, int32_t* pass, float* startTime, bool* loop);
    // The 12-entry in-scale mask in force for the layer of the track (-1 = current) at time.
    int32_t (*scaleMaskAtTime)(uint8_t* mask, int32_t track, uint16_t layerId, float time);
    // Whether the sound of the palette key comes from a Sound Palette Fep (its source Fep's name is
    // bracketed).
    bool (*soundFromPaletteFep)(uint64_t key);
    // Makes sure the track a sound entry plays from is loaded (a combo: each of its sounds); true when it
    // is.
    bool (*resolveSoundSource)(const EffectEntry* entry);
    // The shaped harmonic series of the analysis: x (n levels, compressed scale, harmonic h at h - 1)
    // shaped into y with the series' fundamental f in Hz. Called by the repairs on rendering threads,
    // so the service must keep no state.
    void (*spectrumPickPeaks)(const float* x, float* y, int32_t n, float f);
    // The kind of the input device with that id: 0 MIDI, 1 audio input, 2 none.
    uint32_t (*inputDeviceKind)(uint32_t deviceId);
};

// What liveRecording answers.
struct LiveRecordingState {
    int32_t track;
    int32_t pass;
    float startTime;
    bool loop;
};

// Installs the services (every member set) and returns the ones they replace.
// Start-up, main thread.
EffectServiceHooks SetEffectServiceHooks(EffectServiceHooks hooks);

// Calls of the installed services, each stopping the program when none is installed.
bool EffectServiceSoundPreviewing(uint64_t key);
bool EffectServicePaletteDragActive();
LiveRecordingState EffectServiceLiveRecording();
void EffectServiceScaleMaskAtTime(uint8_t* mask, int32_t track, uint16_t layerId, float time);
bool EffectServiceSoundFromPaletteFep(uint64_t key);
bool EffectServiceResolveSoundSource(const EffectEntry* entry);
void EffectServiceSpectrumPickPeaks(const float* x, float* y, int32_t n, float f);
// The kind of the input device with that id (0 MIDI, 1 audio input, 2 none): which of a layer's two
// effect lists its effects live in.
uint32_t InputDeviceKindOf(uint32_t deviceId);

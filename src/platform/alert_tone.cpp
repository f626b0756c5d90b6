// The alert tone on its own SDL audio device (see alert_tone.h). The device is opened on the first
// beep, fed once through SDL_QueueAudio and closed by work on the main-thread queue that looks again at
// every drain until the queue is empty. Main thread only.
#include "platform/alert_tone.h"

#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/main_queue.h"

namespace {

constexpr int kToneRate = 44100;
constexpr int kToneSamples = kToneRate / 10;  // about 0.1 s
constexpr double kToneHz = 880.0;
constexpr double kToneLevel = 6000.0;         // well below full scale: an alert, not an alarm
constexpr int kFadeSamples = 441;             // 10 ms ramps at both ends, so the tone does not click

SDL_AudioDeviceID toneDevice = 0;
bool closePending = false;

// One tone of 16-bit mono samples, made once per beep (a beep is rare).
std::vector<int16_t> MakeTone() {
    std::vector<int16_t> samples(kToneSamples);
    for (int i = 0; i < kToneSamples; ++i) {
        const int edge = i < kToneSamples - i ? i : kToneSamples - i;
        const double ramp = edge < kFadeSamples ? static_cast<double>(edge) / kFadeSamples : 1.0;
        const double phase = 2.0 * M_PI * kToneHz * i / kToneRate;
        samples[i] = static_cast<int16_t>(kToneLevel * ramp * std::sin(phase));
    }
    return samples;
}

void CloseDevice() {
    SDL_CloseAudioDevice(toneDevice);
    toneDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void PostClose();

// Closes the device once everything queued has gone to the output; otherwise looks again at the next
// drain of the main queue.
void CloseWhenPlayed() {
    closePending = false;
    if (toneDevice == 0) return;
    if (SDL_GetQueuedAudioSize(toneDevice) > 0) {
        PostClose();
        return;
    }
    CloseDevice();
}

void PostClose() {
    if (closePending) return;
    closePending = true;
    PostToMainQueue(CloseWhenPlayed);
}

// Opens the tone's device; false when the audio subsystem or the device cannot be had.
bool OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted = {};
    wanted.freq = kToneRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    wanted.callback = nullptr;  // fed through SDL_QueueAudio
    toneDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (toneDevice == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void RingTerminalBell() {
    if (isatty(STDERR_FILENO) == 1) {
        const char bell = '\a';
        (void)!write(STDERR_FILENO, &bell, 1);
    }
}

}  // namespace

void PlayAlertTone() {
    if (toneDevice == 0 && !OpenDevice()) {
        RingTerminalBell();
        return;
    }
    const std::vector<int16_t> tone = MakeTone();
    SDL_ClearQueuedAudio(toneDevice);
    if (SDL_QueueAudio(toneDevice, tone.data(), static_cast<Uint32>(tone.size() * sizeof(int16_t))) != 0) {
        CloseDevice();
        RingTerminalBell();
        return;
    }
    SDL_PauseAudioDevice(toneDevice, 0);
    PostClose();
}

bool AlertToneSounding() { return toneDevice != 0; }

// The output playback object (see wave_playback.h): start, buffer sizing, the output callback, stop,
// dispose and the is-running listener. Relies on render/mixer.h (DLRenderMix), render/output_format.h
// (the playback rate and channels), the track table and durations, the transport's clean-up
// (playback_transport.h) and the settings' output device.
#include "audio_io/playback/wave_playback.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "render/playback_position.h"
#include "audio_io/playback/playback_transport.h"
#include "audio_io/playback/transport.h"
#include "audio_io/playback/transport_state.h"
#include "document/feps/fep_name_kinds.h"
#include "document/analysis/input_layer_recording.h"
#include "document/notes/note_set_track.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "media/pro_tools_running.h"
#include "platform/clocks.h"
#include "platform/editor_setting_values.h"
#include "platform/message_box.h"
#include "platform/system_info.h"
#include "platform/system_string.h"
#include "render/mixer.h"
#include "render/output_format.h"
#include "render/playback_state.h"

// Turns the mixer's floating-point output into 16-bit buffers for an output queue and tracks the
// playing time. A player goes through Start (times to blocks, queue and device), AllocateBuffers
// (first buffers filled by calling the callback directly) and Play, which starts the queue or
// leaves that to a later StartQueue. The queue then calls back for further buffers until the end
// block is queued, and its listener runs the transport's clean-up. PlaybackStateMutex guards the
// state from Play on; Play, StartQueue and CurrentTime take it nested on one thread, so it has to
// be re-entrant.
MutexHandle PlaybackStateMutex = nullptr;
// Held around the mix. The callback tries it without waiting, so holding it elsewhere silences a
// buffer instead of delaying the output.
MutexHandle PlaybackMixMutex = nullptr;
CWavePlayback* CurrentPlayback = nullptr;

namespace {

// Null selects DLRenderMix. Atomic because the callback loads it on the queue's task while
// SetPlaybackMixer may swap it.
std::atomic<PlaybackMixer> installedMixer{nullptr};

// Rounds to the nearest frame for times from 0 up: 0.01 s at 44100 Hz is 441.5 before the cast, so
// 441.
int64_t PlaybackFrames(double seconds) {
    return static_cast<int64_t>(static_cast<double>(OutputFormat.sampleRate) * seconds + 0.5);
}

// Marks the playback idle in the globals. Caller holds PlaybackStateMutex.
void PublishIdle() {
    PlaybackActive = false;
    PlaybackTimeCache = kNoPlaybackTime;
    PlaybackActiveSource = nullptr;
}

}  // namespace

int32_t PlaybackTimeToBlock(double seconds) {
    return static_cast<int32_t>(PlaybackFrames(seconds) / PlaybackBlockFrames);
}

// The frames that PlaybackTimeToBlock cuts off. If a block were 100 frames, frame 250 would be
// block 2 with offset 50.
int32_t PlaybackTimeToBlockOffset(double seconds) {
    const int64_t n = PlaybackFrames(seconds);
    return static_cast<int32_t>(n - (n / PlaybackBlockFrames) * PlaybackBlockFrames);
}

int32_t PlaybackFramesToBlocks(int64_t frames) { return static_cast<int32_t>(frames / PlaybackBlockFrames); }

// Returns the mixer installed before, so a caller can put it back; null goes back to DLRenderMix.
PlaybackMixer SetPlaybackMixer(PlaybackMixer mixer) { return installedMixer.exchange(mixer); }

// A lower nice value means a higher priority. The system may refuse it, and playback goes on
// regardless.
void RaiseProcessPriority() { (void)setpriority(PRIO_PROCESS, 0, -1); }

CWavePlayback::CWavePlayback() {
    PlaybackActive = false;
    PlaybackTimeCache = kNoPlaybackTime;
    PlaybackActiveSource = nullptr;
}

CWavePlayback::~CWavePlayback() { delete[] planar; }

// The source's own track wins over PlaybackTrack; -1 when the index lies outside the track table.
// The callback asks again for each buffer, since the table can change during playback.
int32_t CWavePlayback::ResolvedTrack() const {
    const int32_t track = source != nullptr ? DLTargetTrack(source) : PlaybackTrack;
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return -1;
    return track;
}

void CWavePlayback::SetFormat(const WaveFormat* format) {
    streamFormat.sampleRate = format->sampleRate;
    streamFormat.channels = format->channels;
    streamFormat.bytesPerFrame = 2u * format->channels;  // the stream is 16-bit whatever the track's depth
}

bool CWavePlayback::Start(const WaveFormat* format, const NoteSet* playSource, bool single, float start,
                          float end, float leadIn) {
    // A negative end means derive it, so only a given end is checked against the start.
    if (end >= 0.0f && end <= start) return false;
    source = playSource;
    singleTrack = single;
    const int32_t track = ResolvedTrack();
    if (track < 0) return false;
    if (start >= 0.0f) {
        // The lead-in moves the start back: start 2.0 with leadIn 0.5 begins at 1.5, and
        // CurrentTime counts from there.
        startTime = start - leadIn;
        startBlock = PlaybackTimeToBlock(start - leadIn);
    } else {
        startTime = 0.0f;
        startBlock = 0;
    }
    if (end >= 0.0f) {
        endBlock = PlaybackTimeToBlock(end);
    } else if (InputLayerRecordingActive(0, 0)) {
        // While an input layer records, the track's present duration must not end the playback, so
        // it runs without an end.
        endBlock = kPlaybackNoEndBlock;
    } else {
        endBlock = PlaybackTimeToBlock(DLTrackDuration(track));
    }
    startOffset = PlaybackTimeToBlockOffset(start - leadIn);
    loop = DLIsLoopPlayback();
    if (format != nullptr) SetFormat(format);
    priming = true;
    // The queue keeps this object as the callback's context, so the object must stay alive until
    // DisposeQueue has run.
    queue = OutputQueues().create(streamFormat, OutputCallback, this);
    if (queue == nullptr) return false;
    const std::string device = WideToUtf8(DLSettings.outputAudioDevice);
    if (OutputQueues().setDevice(queue, device.c_str())) {
        framePosition = 0;
        return true;
    }
    // Two likely causes get a message; any other refusal shows only in the return value. The queue
    // member stays set for DisposeQueue to release.
    if (ProToolsIsRunning()) {
        ShowMessage(0,
                    u"Device could not begin playback.\n\nPlease close Pro Tools and select an alternative playback "
                    u"device (not used by Pro Tools) from Korvo>Preferences... Then restart Pro Tools and try again.",
                    0);
    } else if (OriginTagFepLink(-1)) {
        ShowMessage(0,
                    u"Device could not begin playback.\n\nPlease check your DAW is set to release the audio device "
                    u"when in background, or try selecting an alternative playback device from Korvo>Preferences...",
                    0);
    }
    return false;
}

bool CWavePlayback::AllocateBuffers() {
    if (ResolvedTrack() < 0 || queue == nullptr) return false;
    // Must come before the direct callback calls below: OutputCallback returns at once, with
    // nothing queued, while this is false.
    running = true;
    const double r = streamFormat.sampleRate;
    const uint32_t frameBytes = streamFormat.bytesPerFrame;
    const double d = PhysicalCPUCount > 3 ? 12.0 : 6.0;
    uint32_t s = static_cast<uint32_t>(std::max(r / d, 1024.0));
    // Rounds down to whole blocks, at least one, because the callback counts its position in
    // blocks and a partial block would upset it. At 44100 Hz in 16-bit stereo with more than 3
    // processors, s is 3675 bytes, or 918 frames before the block rounding.
    s = std::max(((s / frameBytes) / PlaybackBlockFrames) * PlaybackBlockFrames * frameBytes,
                 static_cast<uint32_t>(PlaybackBlockFrames) * frameBytes);
    bufferSize = s;
    PlaybackBufferDuration = static_cast<float>(s) / static_cast<float>(r);
    // The planar buffer of the callback: one buffer's frames plus the 10 ms tail, per channel.
    const uint32_t tail = static_cast<uint32_t>(r * 0.01f + 0.5);
    planarChannels = std::max<uint32_t>(1, OutputFormat.channels);
    planarFrames = s / frameBytes + tail;
    delete[] planar;
    planar = new (std::nothrow) float[static_cast<size_t>(planarChannels) * planarFrames];
    if (planar == nullptr) return false;
    for (int i = 0; i < 3; ++i) {
        // A short range may be used up by the first buffer; the callback then clears running, and
        // the other buffers are not needed.
        if (i > 0 && !running) break;
        buffers[i] = OutputQueues().allocateBuffer(queue, s);
        if (buffers[i] == nullptr) return false;
        priming = false;
        OutputCallback(this, queue, buffers[i]);
    }
    OutputQueues().setListener(queue, IsRunningListener, this);
    return true;
}

bool CWavePlayback::Play(bool start, bool holdForVideo) {
    MutexGuard guard(&PlaybackStateMutex);
    RaiseProcessPriority();
    if (queue == nullptr) return false;
    if (!start) {
        guard.Release();
        return Stop();
    }
    if (state == 1) return true;
    if (!OutputQueues().prime(queue)) return false;
    // The queue is primed but state and PlaybackActive stay as they are until StartQueue is called
    // for the video.
    if (holdForVideo) return true;
    return StartQueue();
}

bool CWavePlayback::StartQueue() {
    MutexGuard guard(&PlaybackStateMutex);
    if (queue == nullptr || !OutputQueues().start(queue)) return false;
    // Has to precede CurrentTime, which answers kNoPlaybackTime in any state but 1.
    state = 1;
    PlaybackTimeCache = CurrentTime();
    PlaybackTimeCacheTick = GetTickCount();
    PlaybackActiveSource = source;
    PlaybackActive = true;
    return true;
}

bool CWavePlayback::Stop() {
    MutexGuard guard(&PlaybackStateMutex);
    if (state == 3) return true;
    // Cleared before the queue is told to stop, so a callback waiting for the lock held here gives
    // up instead of blocking the stop.
    running = false;
    state = 3;
    PublishIdle();
    return queue != nullptr && OutputQueues().stop(queue, true);
}

bool CWavePlayback::Pause() {
    MutexGuard guard(&PlaybackStateMutex);
    if (state == 2) return true;
    // A refused pause leaves the state and the published globals untouched.
    if (queue == nullptr || !OutputQueues().pause(queue)) return false;
    state = 2;
    running = false;
    PublishIdle();
    return true;
}

bool CWavePlayback::DisposeQueue() {
    MutexGuard guard(&PlaybackStateMutex);
    running = false;
    state = 3;
    source = nullptr;
    PublishIdle();
    // Taken out under the lock, so a second call finds null and the queue is disposed once.
    OutputQueue* q = queue;
    queue = nullptr;
    // The disposal waits for the queue's task to finish a callback or listener in progress, and those
    // may wait for this lock: let go of it first (the running flag is already clear).
    guard.Release();
    if (q != nullptr) OutputQueues().dispose(q);
    return true;
}

void CWavePlayback::SetEnd(float endTime) {
    MutexGuard guard(&PlaybackStateMutex);
    const int32_t track = ResolvedTrack();
    if (track < 0) return;
    const double end = endTime < 0.0f ? DLTrackDuration(track) : endTime;
    endBlock = PlaybackTimeToBlock(end);
    // Looping can be switched off here but not on: a playback started without it keeps its end.
    if (!DLIsLoopPlayback()) loop = false;
}

float CWavePlayback::CurrentTime() {
    MutexGuard guard(&PlaybackStateMutex);
    if (state != 1 || queue == nullptr || streamFormat.sampleRate <= 0.0) return kNoPlaybackTime;
    // Counts on from the start without folding back at a loop's end. With startTime 1.5, 44100
    // samples at 44100 Hz give 2.5.
    return startTime + static_cast<float>(OutputQueues().sampleTime(queue) / streamFormat.sampleRate);
}

int32_t CWavePlayback::PlayingTrackIndex() const {
    if (state != 1) return -1;
    return source != nullptr ? DLTargetTrack(source) : PlaybackTrack;
}

void CWavePlayback::OutputCallback(void* object, OutputQueue* q, OutputQueueBuffer* buffer) {
    CWavePlayback* self = static_cast<CWavePlayback*>(object);
    const uint32_t t0 = GetTickCount();
    bool held = false;
    while (self->running) {
        // Short timed waits let the callback notice that running was cleared. An endless wait
        // could hang against Stop, which holds this lock while it stops the queue.
        if (WaitForMutex(&PlaybackStateMutex, 10) == 0) {
            held = true;
            break;
        }
    }
    if (!held) return;
    if (!self->running) {
        ReleaseMutex(&PlaybackStateMutex);
        return;
    }
    if (self->ResolvedTrack() < 0) {
        ReleaseMutex(&PlaybackStateMutex);
        return;
    }
    const uint32_t channels = self->streamFormat.channels;
    const uint32_t samples = self->bufferSize / 2u;
    const uint32_t frames = channels > 0 ? samples / channels : 0;
    const int32_t b0 = self->startBlock + std::max(0, PlaybackFramesToBlocks(self->framePosition));
    int32_t b1 = self->startBlock + PlaybackFramesToBlocks(static_cast<int64_t>(self->framePosition) + frames);
    if (!self->loop) {
        // With b0 14, b1 18 and endBlock 16, b1 becomes 16 and the rest of the buffer is silence.
        // If SetEnd moved the end back to 12, b1 becomes 14, nothing is mixed and playback ends
        // below.
        b1 = std::max(b0, std::min(b1, self->endBlock));
        PlaybackChunkAtEnd = b1 == self->endBlock;
    } else {
        PlaybackChunkAtEnd = false;
    }
    PlaybackChunkAtStart = b0 == self->startBlock;
    const double r = self->streamFormat.sampleRate;
    const int32_t n = (b1 - b0) * PlaybackBlockFrames;
    const int32_t tail = static_cast<int32_t>(r * 0.01f + 0.5);
    uint32_t byteCount = 0;
    if (b1 > b0 && self->planar != nullptr) {
        // The planar buffer holds one buffer's frames and the tail; a loop's blocks never exceed them.
        const uint32_t stride = static_cast<uint32_t>(n + tail);
        const uint32_t c = self->planarChannels;
        // Channels lie one after another, stride frames apart. A range that would overrun the
        // allocation is not mixed; byteCount stays 0 and playback ends.
        if (stride <= self->planarFrames) {
            std::memset(self->planar, 0, sizeof(float) * stride * c);
            float* out[2] = {self->planar, self->planar + (c > 1 ? stride : 0)};
            // If the mix lock is taken, the cleared buffer goes out as silence and the position
            // still advances, so timing holds.
            if (WaitForMutex(&PlaybackMixMutex, 0) == 0) {
                const PlaybackMixer installed = installedMixer.load();
                const PlaybackMixer mix = installed != nullptr ? installed : DLRenderMix;
                // The same offset shifts both ends, so each buffer begins at the frame where the
                // one before it ended.
                mix(out, b0 * PlaybackBlockFrames + self->startOffset,
                            b1 * PlaybackBlockFrames + self->startOffset, channels, self->source, true,
                    self->singleTrack, -1, nullptr, self->priming ? 1 : 0, tail, t0);
                ReleaseMutex(&PlaybackMixMutex);
            }
            if (channels <= samples) {
                int16_t* dst = reinterpret_cast<int16_t*>(buffer->data);
                for (uint32_t ch = 0; ch < channels; ++ch) {
                    const float* src = out[std::min<uint32_t>(ch, c - 1)];
                    const bool present = ch < c;
                    for (uint32_t i = 0; i < frames; ++i) {
                        // Frames past n, the mixer's tail among them, are not copied, and an
                        // output channel without a planar row gets zeros.
                        const float x = present && static_cast<int32_t>(i) < n ? src[i] : 0.0f;
                        // Clamped before the cast, since an out-of-range float has no defined
                        // int16_t value: 40000 becomes 32767, and -1.7 becomes -1.
                        dst[i * channels + ch] = static_cast<int16_t>(std::trunc(std::min(32767.0f, std::max(-32768.0f, x))));
                    }
                }
                byteCount = 2u * channels * frames;
            }
        }
    }
    // During AllocateBuffers the state is not yet 1, so this stores kNoPlaybackTime until
    // StartQueue sets a real time.
    PlaybackTimeCache = self->CurrentTime();
    PlaybackTimeCacheTick = GetTickCount();
    if (byteCount > 0) {
        self->framePosition += frames;
        buffer->size = byteCount;
        // Only an accepted buffer that reaches endBlock without looping goes on to the end steps;
        // an empty one gets there directly.
        if (!OutputQueues().enqueue(q, buffer) || b1 < self->endBlock || self->loop) {
            ReleaseMutex(&PlaybackStateMutex);
            return;
        }
    }
    // Idle is published once the last buffer is queued; DLPlaybackFinished follows later, when the
    // listener finds the queue no longer running.
    self->state = 3;
    PublishIdle();
    if (OutputQueues().stop(q, false)) self->running = false;
    ReleaseMutex(&PlaybackStateMutex);
}

void CWavePlayback::IsRunningListener(void* object, OutputQueue* q) {
    (void)object;
    if (OutputQueues().isRunning(q)) return;
    // Saved because the clean-up can reset these globals. They are put back only for a pending
    // restart (time 0 or later), which would otherwise be lost.
    const float restart = PlaybackRestartTime;
    const bool keep = PlaybackKeepRestartTime;
    const bool whole = PlaybackWholeTrack;
    const bool exportSection = PlaybackExportSection;
    // While this is raised, EditMutexWaitRefused turns away waits for EditMutex off the main task.
    // A disposal waits for this listener, so blocking on a lock the disposing thread holds would
    // hang both.
    PlaybackListenerFlag = 1;
    DLPlaybackFinished();
    PlaybackListenerFlag = 0;
    if (restart >= 0.0f) {
        PlaybackRestartTime = restart;
        PlaybackKeepRestartTime = keep;
        PlaybackWholeTrack = whole;
        PlaybackExportSection = exportSection;
    }
}

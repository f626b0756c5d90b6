// Audio capture (see audio_capture.h). The device delivers the client format: the recording's bits and
// channels, except that one channel is asked for as two (the file keeps the first). The FIFO holds
// client frames; the drain turns them into file frames and writes whole analysis hops only, the rest
// waiting in the carry. Bytes the FIFO had to drop are reported once per recording on the error stream.
#include "audio_io/capture/audio_capture.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "audio_io/capture_control.h"
#include "audio_io/capture_counters.h"
#include "audio_io/input_device_layers.h"
#include "audio_io/input_layers/current_input.h"
#include "document/analysis/capture_work_state.h"
#include "document/analysis/input_activity.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_temp_files.h"
#include "document/wave/wave_header_guard.h"
#include "document/wave/wave_reader.h"
#include "engine/fepping/capture_format_check.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/wave_checks.h"
#include "media/capture_fifo.h"
#include "platform/editor_setting_values.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/main_queue.h"
#include "platform/message_box.h"
#include "platform/message_by_key.h"
#include "platform/system_string.h"
#include "platform/task.h"
#include "recognition/onset_curve.h"
#include "render/render_file.h"

MutexHandle CaptureFifoMutex = nullptr;
bool DeviceNeedsConversion[20] = {};
std::atomic<bool> CaptureUnitRunning{false};
std::atomic<bool> CaptureFirstInputSeen{false};
std::atomic<bool> CaptureFinishing{false};
std::atomic<bool> CaptureLevelMeterOn{true};
std::atomic<float> CaptureInputLevel{0.0f};
std::atomic<int64_t> CaptureTimedStopBytes{-1};
WaveFormat CaptureFormat{};

namespace {

constexpr uint64_t kDiskFloorBytes = 20971520;  // 20 MB
// The unit the FIFO's capacity multiplies: the engine's largest input block.
constexpr int32_t kCaptureFifoUnitBytes = 65536;
constexpr int32_t kCaptureFifoUnits = 32;
constexpr float kSineRms = 0.7071067812f;

SDL_AudioDeviceID captureDevice = 0;
std::unique_ptr<CaptureFifo> captureFifo;   // under CaptureFifoMutex
SemaphoreId captureSemaphore = nullptr;  // the thread's wake; signalled and destroyed under captureWakeLock
// Held while the capture semaphore is signalled from another thread and while the ending thread takes
// it away, so a signal never reaches a destroyed semaphore. A leaf lock: nothing else is taken under it.
std::mutex captureWakeLock;
TaskHandle captureTask;
std::atomic<bool> threadAlive{false};
uint32_t clientChannels = 2;               // channels the device delivers
uint32_t bytesPerFrame = 4;                // of the client format
uint32_t hopFrames = 1;                    // the recording track's analysis hop
int32_t captureTrack = -1;                 // the recording track
std::vector<uint8_t> carry;                // file bytes short of a whole hop
std::vector<uint8_t> partialFrame;         // client bytes short of a whole frame
bool droppedReported = false;

uint64_t SharedFolderFreeSpace() { return GetFreeDiskSpace(nullptr); }
FreeSpaceSource freeSpaceSource = SharedFolderFreeSpace;

// The recording device's SDL name (its UID), or empty when none is chosen.
std::string CurrentInputDeviceName() { return WideToUtf8(CurrentInputSource.audioDeviceUid.c_str()); }

// Ends the recording from the main thread with a message: a box asked for on this thread would be
// dropped, and the recording would stop without saying why.
void FinishFromMainThread(const char* messageKey, const char16_t* text) {
    PostToMainQueue([messageKey, text] {
        DLFinishRecording();
        if (messageKey != nullptr) ShowMessageByKey(0, messageKey);
        if (text != nullptr) ShowMessage(0, text, 0);
    });
}

// Client frames to file frames: one file channel takes the first of the two delivered.
std::vector<uint8_t> ToFileFrames(const uint8_t* bytes, size_t count) {
    const uint32_t sampleBytes = std::max<uint32_t>(1, CaptureFormat.bitsPerSample / 8);
    if (CaptureFormat.channels != 1 || clientChannels != 2) return std::vector<uint8_t>(bytes, bytes + count);
    std::vector<uint8_t> out;
    out.reserve(count / 2);
    for (size_t at = 0; at + bytesPerFrame <= count; at += bytesPerFrame) {
        out.insert(out.end(), bytes + at, bytes + at + sampleBytes);
    }
    return out;
}

float LevelOf(const uint8_t* bytes, size_t count) {
    const bool eightBit = CaptureFormat.bitsPerSample == 8;
    double sum = 0.0;
    size_t samples = 0;
    if (eightBit) {
        for (size_t k = 0; k < count; ++k, ++samples) {
            const double v = (static_cast<int32_t>(bytes[k]) - 128) * 256.0;
            sum += v * v;
        }
    } else {
        for (size_t k = 0; k + 1 < count; k += 2, ++samples) {
            const double v = static_cast<int16_t>(bytes[k] | (bytes[k + 1] << 8));
            sum += v * v;
        }
    }
    if (samples == 0) return 0.0f;
    return NoteLoudness(static_cast<float>(std::sqrt(sum / samples)) / kSineRms);
}

void PutLe32(std::FILE* file, long at, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    std::fseek(file, at, SEEK_SET);
    std::fwrite(bytes, 1, 4, file);
}

// Writes the hops at the write position (bytes written so far) of the track's temporary wave and
// rewrites its sizes. Caller holds RenderFileMutex. False when the file cannot be opened.
bool WriteHops(const uint8_t* bytes, size_t count, uint64_t written) {
    DLRenderFileMakePlain(0);
    const DLTrack* record = DLTrackRecord(captureTrack);
    if (record == nullptr || record->audioTrack == kNoAudioTrack) return false;
    char16_t path[kFolderPathCapacity];
    GetSharedFolderPath(path, DLTrackTempFileName(record->audioTrack, u"fw", 0).text);
    DLWaveReader reader{};
    if (DLWaveReaderOpen(&reader, path, 0) != 0) return false;
    const uint32_t dataOffset = reader.dataOffset;
    const uint32_t sizeField = reader.dataSizeFieldOffset;
    DLWaveReaderClose(&reader);
    if (sizeField == kWaveFieldAbsent) return false;
    std::FILE* file = std::fopen(WideToUtf8(path).c_str(), "r+b");
    if (file == nullptr) return false;
    std::fseek(file, static_cast<long>(dataOffset + written), SEEK_SET);
    const bool ok = std::fwrite(bytes, 1, count, file) == count;
    const uint32_t dataSize = static_cast<uint32_t>(written + count);
    PutLe32(file, static_cast<long>(sizeField), dataSize);
    PutLe32(file, 4, dataOffset + dataSize - 8);
    std::fclose(file);
    CaptureDataSize = dataSize;
    return ok;
}

}  // namespace

FreeSpaceSource SetCaptureFreeSpaceSource(FreeSpaceSource source) {
    const FreeSpaceSource old = freeSpaceSource;
    freeSpaceSource = source != nullptr ? source : SharedFolderFreeSpace;
    return old;
}

int32_t SetSampleRate(uint32_t /*rate*/, bool report) {
    if (!CurrentInputDeviceName().empty()) return 0;
    if (report) std::fprintf(stderr, "SetSampleRate - failed to get current input device. %i\n", 1);
    return 1;
}

int32_t ConfigureAU(const WaveFormat* format) {
    const std::string name = CurrentInputDeviceName();
    if (name.empty()) {
        std::fprintf(stderr, "ConfigureAU - failed to get current input device %i\n", 1);
        return 1;
    }
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return -1;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format->sampleRate);
    wanted.format = format->bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(format->channels == 1 ? 2 : format->channels);
    wanted.samples = 1024;
    wanted.callback = DLCaptureInputCallback;
    SDL_AudioSpec obtained{};
    if (captureDevice != 0) SDL_CloseAudioDevice(captureDevice);
    captureDevice = SDL_OpenAudioDevice(name.c_str(), 1, &wanted, &obtained, 0);
    if (captureDevice == 0) {
        std::fprintf(stderr, "ConfigureAU - Could not set current input device %i\n", -1);
        return -1;
    }
    clientChannels = obtained.channels;
    bytesPerFrame = std::max<uint32_t>(1, clientChannels * (format->bitsPerSample / 8));
    CaptureFirstInputSeen = false;
    return 0;
}

int32_t CreateCaptureBuffer(const WaveFormat* format) {
    if (format == nullptr) return 1;
    int32_t status = SetSampleRate(format->sampleRate, true);
    if (status != 0) {
        std::fprintf(stderr, "CreateCaptureBuffer - failed to set sample rate %i\n", status);
        return status;
    }
    CaptureFormat = *format;
    captureTrack = DLCurrentTrack;
    const DLTrack* record = DLTrackRecord(captureTrack);
    hopFrames = record != nullptr && record->frameSize > 0 ? record->frameSize : 1;
    carry.clear();
    carry.reserve((hopFrames * format->bitsPerSample / 4) & ~1u);
    partialFrame.clear();
    status = ConfigureAU(format);
    if (status != 0) {
        std::fprintf(stderr, "CreateCaptureBuffer - failed to initialise AudioUnit %i\n", status);
        return status;
    }
    if (CaptureFifoMutex == nullptr) SetMutexRank(&CaptureFifoMutex, kLockRankCaptureFifo);
    {
        MutexGuard guard(&CaptureFifoMutex);
        captureFifo = std::make_unique<CaptureFifo>(kCaptureFifoUnits * kCaptureFifoUnitBytes);
    }
    droppedReported = false;
    CaptureInputLevel = 0.0f;
    DLResetCaptureCounters();
    return 0;
}

int32_t DLStartCaptureUnit(bool start) {
    if (captureDevice == 0) {
        std::fprintf(stderr, start ? "AudioOutputUnitStart() failed with error %i\n"
                                   : "AudioOutputUnitStop() failed with error %i\n",
                     1);
        return 1;
    }
    // Running is raised before the device starts and lowered only once it stands (the pause returns with
    // no callback under way): the capture thread never takes a delivering device for a stopped one.
    if (start) CaptureUnitRunning = true;
    SDL_PauseAudioDevice(captureDevice, start ? 0 : 1);
    if (!start) CaptureUnitRunning = false;
    return 0;
}

void GetCurrentCaptureFormat(WaveFormat* format) {
    *format = WaveFormat{};
    if (CurrentInputDeviceName().empty()) {
        std::fprintf(stderr, "GetCurrentCaptureFormat - failed to get current input device %i\n", 1);
        ShowMessage(0, u"Could not get the current input device", 0);
        return;
    }
    if (captureDevice == 0) {
        std::fprintf(stderr, "GetCurrentCaptureFormat - failed to get hardware device format %i\n", 1);
        ShowMessage(0, u"Could not get the hardware device format", 0);
        return;
    }
    format->formatTag = kWaveFormatPcm;
    format->channels = static_cast<uint16_t>(clientChannels);
    format->bitsPerSample = CaptureFormat.bitsPerSample;
    format->sampleRate = CaptureFormat.sampleRate;
    format->extensionSize = 0;
    format->blockAlign = static_cast<uint16_t>(format->channels * format->bitsPerSample / 8);
    if (format->channels == 2) {
        format->channels = 1;
        format->blockAlign = static_cast<uint16_t>(format->bitsPerSample / 8);
    }
    format->avgBytesPerSecond = format->blockAlign * format->sampleRate;
}

int32_t DLSelectCaptureFormat(bool forRecording) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record != nullptr && record->frameCount > 0 && record->sourceFormat.sampleRate > 0) {
        CaptureFormat = WaveFormat{};
        CaptureFormat.formatTag = kWaveFormatPcm;
        CaptureFormat.sampleRate = record->sourceFormat.sampleRate;
        CaptureFormat.bitsPerSample = record->sourceFormat.bitsPerSample;
        CaptureFormat.channels = StereoCaptureSetting ? record->sourceFormat.channels : 1;
        CaptureFormat.blockAlign = static_cast<uint16_t>(CaptureFormat.channels * CaptureFormat.bitsPerSample / 8);
        CaptureFormat.avgBytesPerSecond = CaptureFormat.blockAlign * CaptureFormat.sampleRate;
    } else {
        int32_t code = 0;
        if (!forRecording) {
            code = std::clamp(DLSettings.inputWaveQuality, 0, 19);
        } else if (DeviceNeedsConversion[5]) {
            // A device that needs a converted format takes the first of the codes 5, 9 and 1 it needs.
            code = 5;
        } else if (DeviceNeedsConversion[9]) {
            code = 9;
        } else if (DeviceNeedsConversion[1]) {
            code = 1;
        } else {
            ShowMessageByKey(0, "ER_DLsampletypenotpresent");
            return 1;
        }
        CaptureFormat = WaveFormat{};
        DLWaveFormatFromCode(code, &CaptureFormat);
    }
    if (!DLCaptureFormatUsable()) {
        ShowMessageByKey(0, "ER_DLbadsampletype");
        return 1;
    }
    return 0;
}

void DLProbeInputDevices() {
    for (int32_t code = 0; code < 20; ++code) {
        WaveFormat format{};
        format.sampleRate = 48000;
        DLWaveFormatFromCode(code, &format);
        DeviceNeedsConversion[code] = format.channels < 2 && format.sampleRate != 48000;
    }
}

void DLCaptureInputCallback(void* /*userData*/, uint8_t* stream, int length) {
    if (stream == nullptr || length <= 0) return;
    CaptureFirstInputSeen = true;
    {
        MutexGuard guard(&CaptureFifoMutex);
        if (captureFifo != nullptr) captureFifo->Append(stream, length);
    }
    DLSignalCaptureThread();
}

bool DLStartCaptureThread() {
    if (threadAlive) return true;
    threadAlive = true;
    captureTask = TaskHandle{};
    {
        std::lock_guard<std::mutex> wake(captureWakeLock);
        // Suspended: the thread's first wake-up is the device's first input or a stop, not its own start.
        CreateTask(&captureTask, DLCaptureThreadMain, nullptr, &captureSemaphore, true, 100);
    }
    if (captureTask.taskId == 0) threadAlive = false;
    return threadAlive;
}

void DLCaptureThreadMain(void* /*parameter*/) {
    // Until the first wake-up the device may not have started yet, so a lowered running flag says
    // nothing before it.
    WaitOnSemaphore(captureSemaphore, kWaitForever);
    while (!CaptureFinishing) {
        int32_t fill = 0;
        {
            MutexGuard guard(&CaptureFifoMutex);
            fill = captureFifo != nullptr ? captureFifo->Fill() : 0;
        }
        if (fill > 0) {
            DLRecordCapturedDataThread();
            continue;
        }
        // The semaphore counts to one, so a stop's signal may have been spent on a wake-up for input:
        // the stop is looked for before every wait. The FIFO is empty here, so all the device
        // delivered before it stopped is in the file.
        if (!CaptureUnitRunning) break;
        WaitOnSemaphore(captureSemaphore, kWaitForever);
    }
    {
        MutexGuard guard(&CaptureFifoMutex);
        captureFifo.reset();
    }
    SemaphoreId semaphore = nullptr;
    {
        std::lock_guard<std::mutex> wake(captureWakeLock);
        semaphore = captureSemaphore;
        captureSemaphore = nullptr;
    }
    DestroyTaskSemaphore(semaphore);
    threadAlive = false;
    // An abort (finishing raised while the recording runs) is completed here, which ends the fepping
    // task too. After a stop everything recorded is in the file: the recording is finished on the main
    // thread unless it was finished (or a new one started) before then.
    if (CaptureFinishing && RecordingActive.load() != 0) {
        DLFinishRecording();
    } else if (RecordStopIndex.load() >= 0) {
        PostToMainQueue([] {
            if (RecordStopIndex.load() >= 0) DLFinishRecording();
        });
    }
}

int32_t DLRecordCapturedDataThread() {
    std::vector<uint8_t> block;
    int64_t dropped = 0;
    {
        MutexGuard guard(&CaptureFifoMutex);
        if (captureFifo == nullptr) return 1;
        block.resize(partialFrame.size() + static_cast<size_t>(captureFifo->Fill()));
        std::copy(partialFrame.begin(), partialFrame.end(), block.begin());
        captureFifo->Drain(block.data() + partialFrame.size());
        dropped = captureFifo->Dropped();
    }
    const size_t whole = block.size() / bytesPerFrame * bytesPerFrame;
    partialFrame.assign(block.begin() + static_cast<std::ptrdiff_t>(whole), block.end());
    block.resize(whole);
    if (dropped > 0 && !droppedReported) {
        std::fprintf(stderr, "DLRecordCapturedDataThread - %lld bytes of input were lost (capture FIFO full)\n",
                     static_cast<long long>(dropped));
        droppedReported = true;
    }
    if (std::atomic_ref<uint8_t>(CaptureRecordingFlags[0]).load() == 0) return 1;
    std::vector<uint8_t> frames = ToFileFrames(block.data(), block.size());
    if (const int64_t pending = CaptureTimedStopBytes.load(); pending >= 0) {
        CaptureTimedStopBytes = std::max<int64_t>(0, pending - static_cast<int64_t>(frames.size()));
    }
    carry.insert(carry.end(), frames.begin(), frames.end());
    const size_t hopBytes = static_cast<size_t>(hopFrames) * std::max<uint16_t>(1, CaptureFormat.blockAlign);
    const size_t pass = carry.size() / hopBytes * hopBytes;
    if (pass == 0) return 1;
    const bool armed = DLIsInputLayerArmed();
    if (CaptureLevelMeterOn) CaptureInputLevel = armed ? 0.0f : LevelOf(carry.data(), pass);
    if (freeSpaceSource() < std::max<uint64_t>(pass, kDiskFloorBytes)) {
        carry.erase(carry.begin(), carry.begin() + static_cast<std::ptrdiff_t>(pass));
        FinishFromMainThread("ER_DLdiscsplow", nullptr);
        return 1;
    }
    // Only this thread moves the write position, so it can be read before the file lock is taken
    // (WaveFileMutex ranks below RenderFileMutex).
    uint64_t position = 0;
    {
        MutexGuard guard(&WaveFileMutex);
        position = CapturedByteCount;
    }
    bool written = false;
    {
        MutexGuard guard(&RenderFileMutex);
        written = WriteHops(carry.data(), pass, position);
    }
    carry.erase(carry.begin(), carry.begin() + static_cast<std::ptrdiff_t>(pass));
    if (!written) {
        FinishFromMainThread(nullptr, u"Input Wave file could not be opened by DLRecordCapturedDataThread (1)");
        return 1;
    }
    {
        MutexGuard guard(&WaveFileMutex);
        CapturedByteCount += pass;
    }
    SignalFeppingTask();
    return 0;
}

void DLSignalCaptureThread() {
    std::lock_guard<std::mutex> wake(captureWakeLock);
    if (captureSemaphore != nullptr) SignalSemaphore(captureSemaphore);
}

bool DLCaptureThreadAlive() { return threadAlive; }

void DLCloseCaptureDevice() {
    if (captureDevice != 0) SDL_CloseAudioDevice(captureDevice);
    captureDevice = 0;
    CaptureUnitRunning = false;
}

float DLDecibelToGain(float dB) { return DecibelsToGain(dB); }

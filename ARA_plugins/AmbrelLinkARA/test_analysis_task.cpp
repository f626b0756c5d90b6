// The region export of one playback region on a thread of its own; see test_analysis_task.h. Samples are
// scaled by 32767 and rounded away from zero; values beyond full scale are held at +-32767. Relies on the
// controller's logs (document_controller.h) and the platform layer's files and workspace.
#include "test_analysis_task.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "document_controller.h"
#include "platform_files.h"
#include "platform_text.h"
#include "platform_workspace.h"

namespace {

// Frames asked of the host per read, and the size of each channel's buffer. The two must stay
// equal, or a read would run past the buffer.
constexpr int kBlockFrames = 64;

// Gives -32767 to 32767, never -32768, so both polarities have the same range.
int16_t ToPcm16(float sample) {
    float v = sample * 32767.0f;
    if (v > 32767.0f) {
        v = 32767.0f;
    } else if (v < -32767.0f) {
        v = -32767.0f;
    }
    // The cast below cuts toward zero, so half a step is added in the sample's own direction
    // first. A sample of 0.5 scales to 16383.5, becomes 16384.0 and is stored as 16384; -0.5 gives
    // -16384.
    v = v >= 0.0f ? v + 0.5f : v - 0.5f;
    int32_t value = static_cast<int32_t>(v);
    value = value > 32767 ? 32767 : (value < -32767 ? -32767 : value);
    return static_cast<int16_t>(value);
}

// Uses the strerror_r that returns a pointer. That pointer may refer to a static string and not to
// buffer, so the return value is what gets copied.
std::string ErrorText(int error) {
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace

// Members are initialised in the order the class declares them. total_ calls on rate_, so rate_
// must stay declared before it.
TestAnalysisTask::TestAnalysisTask(AmbrelLinkARAPlaybackRegion* region)
    : region_(region),
      reader_(std::make_unique<ARA::PlugIn::HostAudioReader>(region->getAudioSource())),
      path_(region->getWavePath()),
      channels_(region->getAudioSource()->getChannelCount()),
      rate_(region->getAudioSource()->getSampleRate()),
      position_(region->getStartInAudioModificationSamples()),
      total_(region->getEndInPlaybackSamples(rate_) - region->getStartInPlaybackSamples(rate_)) {
    // done_ must be set before the thread starts, so that wait() and isDone() have a valid future.
    // The promise moves into the thread's closure and so does not depend on the task's lifetime.
    // The lambda is mutable because set_value changes the captured promise.
    std::promise<void> finished;
    done_ = finished.get_future();
    std::thread([this, finished = std::move(finished)]() mutable {
        exportBody();
        // Must stay the last step: once it runs, a waiting destructor may return and the task's
        // memory may go.
        finished.set_value();
    }).detach();
}

TestAnalysisTask::~TestAnalysisTask() { wait(); }

// Does not use up the future, so it can be called again after a timeout or after success. True
// means that the thread has ended its work, not that a file was written.
bool TestAnalysisTask::isDone() {
    return done_.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

void TestAnalysisTask::wait() { done_.wait(); }

// Returning early when there is no file still lets the thread signal completion, so nobody waits
// forever; the region's hasFile is then left as it was.
void TestAnalysisTask::exportBody() {
    FILE* file = writeWaveHeader(channels_, rate_);
    if (file == nullptr) {
        return;
    }
    std::vector<std::vector<float>> blocks(static_cast<size_t>(channels_), std::vector<float>(kBlockFrames, 0.0f));
    std::vector<void*> buffers;
    for (std::vector<float>& block : blocks) {
        buffers.push_back(block.data());
    }
    AmbrelLinkARADocumentController* controller = region_->getController();
    // The last block may be short: 150 frames are read as 64, 64 and 22.
    for (int64_t done = 0; done < total_;) {
        const int64_t n = std::min<int64_t>(total_ - done, kBlockFrames);
        // A failed read is logged for that block and its n frames are still written, so the file
        // keeps total_ frames.
        if (!reader_->readAudioSamples(position_ + done, n, buffers.data())) {
            controller->appendLog("HostAudioReader::readAudioSamples failed");
        }
        for (int64_t frame = 0; frame < n; ++frame) {
            for (int channel = 0; channel < channels_; ++channel) {
                // Samples are interleaved by frame, low byte first. Going through uint16_t keeps
                // the shift free of sign bits: -2 is 0xFFFE and is written as FE, FF.
                const uint16_t bits = static_cast<uint16_t>(ToPcm16(blocks[static_cast<size_t>(channel)][frame]));
                std::fputc(bits & 0xFF, file);
                std::fputc(bits >> 8, file);
            }
        }
        done += n;
    }
    finishExport(file);
    // Set only after finishExport has closed the file.
    region_->hasFile = true;
}

FILE* TestAnalysisTask::writeWaveHeader(int channels, double rate) {
    AmbrelLinkARADocumentController* controller = region_->getController();
    if (channels != 1 && channels != 2) {
        char message[64];
        std::snprintf(message, sizeof message, "Requested analysis of %zd channels", static_cast<ssize_t>(channels));
        controller->appendLog(message);
        return nullptr;
    }
    FILE* file = OpenFileWide(path_.c_str(), L"wb");
    if (file == nullptr) {
        // Saved at once, since the log calls below open a file themselves and may change errno.
        const int error = errno;
        controller->appendLog("Error opening:");
        controller->appendLog(WideToUtf8(path_));
        controller->appendLog(ErrorText(error));
        return nullptr;
    }
    // The header holds a whole number, so the rate is rounded to the nearest: 44099.6 is stored as
    // 44100.
    const uint32_t sampleRate = static_cast<uint32_t>(rate + 0.5);
    std::fwrite("RIFF", 1, 4, file);
    // 36 is the 44-byte header less the 8 bytes of "RIFF" and this field; finishExport replaces
    // it.
    WriteLE32(36, file);
    std::fwrite("WAVEfmt ", 1, 8, file);
    WriteLE32(16, file);
    WriteLE16(1, file);
    WriteLE16(static_cast<uint16_t>(channels), file);
    WriteLE32(sampleRate, file);
    // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400, and the next field, bytes
    // per frame, is 4.
    WriteLE32(sampleRate * static_cast<uint32_t>(channels) * 2, file);
    WriteLE16(static_cast<uint16_t>(channels * 2), file);
    WriteLE16(16, file);
    std::fwrite("data", 1, 4, file);
    WriteLE32(0, file);
    std::fflush(file);  // a file opened before the export ends shows a whole header with no audio yet
    return file;
}

void TestAnalysisTask::finishExport(FILE* file) {
    AmbrelLinkARADocumentController* controller = region_->getController();
    // The file was written from start to end, so the position is its full length; it must be read
    // before the file is closed.
    const long length = std::ftell(file);
    std::fflush(file);
    std::fclose(file);
    // "r+b" keeps the audio already written, where "wb" would empty the file. If this fails the
    // header keeps its first sizes, and the steps after it still run.
    FILE* sizes = OpenFileWide(path_.c_str(), L"r+b");
    if (sizes == nullptr) {
        const int error = errno;
        controller->appendLog("Error opening:");
        controller->appendLog(WideToUtf8(path_));
        controller->appendLog(ErrorText(error));
    } else {
        std::fseek(sizes, 4, SEEK_SET);
        // Offsets 4 and 40 are the two size fields of the header. One second of 44100 Hz stereo
        // makes a 176444-byte file, so they get 176436 and 176400.
        WriteLE32(static_cast<uint32_t>(length - 8), sizes);
        std::fseek(sizes, 40, SEEK_SET);
        WriteLE32(static_cast<uint32_t>(length - 44), sizes);
        std::fflush(sizes);
        std::fclose(sizes);
    }
    controller->writeFepLinkLog();
    OpenInMainApplication(path_.c_str());
}

// One block of a region file's samples at the host's rate: read straight from the file when the rates
// match, else resampled per channel with libsoxr (very high quality, linear phase) after measuring its
// latency by feeding it zeros one at a time; and the render messages' process-wide limits. Render thread;
// relies on the controller's log and the platform layer's files. Region files are little-endian, as is
// the machine.
#include <soxr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <vector>

#include "document_controller.h"
#include "platform_files.h"
#include "render_message_counts.h"

static_assert(std::endian::native == std::endian::little, "region files are read as native 16-bit samples");

namespace {

std::atomic<int> renderMessageCounts[4];

// The resampler from sourceRate to hostRate for one channel of doubles; nullptr when it cannot be made.
soxr_t NewResampler(double sourceRate, double hostRate) {
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, SOXR_LINEAR_PHASE);
    soxr_t resampler = soxr_create(sourceRate, hostRate, 1, &error, &io, &quality, nullptr);
    return error == nullptr ? resampler : nullptr;
}

// The resampler's latency in input samples: zeros fed one at a time before its first output sample.
int64_t MeasureLatency(soxr_t resampler) {
    const double zero = 0.0;
    double out[64];
    for (int64_t fed = 1; fed <= (1 << 20); ++fed) {
        size_t used = 0;
        size_t made = 0;
        soxr_process(resampler, &zero, 1, &used, out, 64, &made);
        if (made > 0) {
            return fed;
        }
    }
    return 0;
}

// Runs input, then zeros, through the cleared resampler until want output samples exist in out.
void Resample(soxr_t resampler, const std::vector<double>& input, std::vector<double>& out, size_t want) {
    soxr_clear(resampler);
    out.assign(want, 0.0);
    size_t made = 0;
    size_t consumed = 0;
    const std::vector<double> zeros(4096, 0.0);
    for (int rounds = 0; made < want && rounds < 100000; ++rounds) {
        const bool fromInput = consumed < input.size();
        const double* in = fromInput ? input.data() + consumed : zeros.data();
        const size_t inLength = fromInput ? input.size() - consumed : zeros.size();
        size_t used = 0;
        size_t produced = 0;
        soxr_process(resampler, in, inLength, &used, out.data() + made, want - made, &produced);
        if (fromInput) {
            consumed += used;
        }
        made += produced;
    }
}

}  // namespace

bool TakeRenderMessage(RenderMessageKind kind) {
    std::atomic<int>& count = renderMessageCounts[static_cast<int>(kind)];
    int seen = count.load();
    while (seen < 10) {
        if (count.compare_exchange_weak(seen, seen + 1)) {
            return true;
        }
    }
    return false;
}

void AmbrelLinkARAPlaybackRegion::loadSamples(uint32_t hostRate, int64_t frames) {
    const size_t channels = fileChannels;
    std::fill_n(sampleBuffer.begin(), std::min(sampleBuffer.size(), static_cast<size_t>(frames) * channels), 0);
    FILE* file = OpenFileWide(getWavePath(), L"rb");
    if (file == nullptr || channels == 0 || hostRate == 0) {
        if (file != nullptr) {
            std::fclose(file);
        }
        return;  // the renderer has just opened it; losing it now leaves the block silent
    }
    AmbrelLinkARADocumentController* controller = getController();
    const uint32_t sourceRate = static_cast<uint32_t>(getAudioSource()->getSampleRate());
    if (sourceRate == hostRate) {
        if (std::fseek(file, static_cast<long>(readPosition), SEEK_SET) != 0 && std::ferror(file) &&
            TakeRenderMessage(RenderMessageKind::SameRateSeek)) {
            controller->appendLog("Error seeking to sample load position");
        }
        const size_t read = std::fread(sampleBuffer.data(), channels * 2, static_cast<size_t>(frames), file);
        if (read < static_cast<size_t>(frames) && std::ferror(file) && TakeRenderMessage(RenderMessageKind::SameRateRead)) {
            controller->appendLog("Error reading samples");
        }
        std::fclose(file);
        return;
    }

    int64_t inFrames = static_cast<int64_t>(static_cast<float>(frames) * sourceRate / hostRate + 0.5f);
    inFrames -= inFrames % static_cast<int64_t>(channels);
    soxr_t resampler = NewResampler(sourceRate, hostRate);
    if (resampler == nullptr) {
        std::fclose(file);
        return;
    }
    const int64_t latency = MeasureLatency(resampler);
    soxr_clear(resampler);
    const int64_t total = inFrames + 2 * latency;
    const uint64_t frameBytes = channels * bitsPerSample / 8;
    const int64_t startFrame =
        static_cast<int64_t>(static_cast<float>((readPosition - dataOffset) / frameBytes) * sourceRate / hostRate + 0.5f) -
        latency;
    std::vector<int16_t> work(static_cast<size_t>(total) * channels, 0);
    const int64_t skipped = startFrame < 0 ? -startFrame : 0;
    const uint64_t from = dataOffset + static_cast<uint64_t>(startFrame < 0 ? 0 : startFrame) * frameBytes;
    if (std::fseek(file, static_cast<long>(from), SEEK_SET) != 0 && std::ferror(file) &&
        TakeRenderMessage(RenderMessageKind::ResamplingSeek)) {
        controller->appendLog("Error seeking to sample load position");
    }
    size_t framesRead = 0;
    if (skipped < total) {
        framesRead = std::fread(work.data() + skipped * channels, channels * 2, static_cast<size_t>(total - skipped), file);
    }
    std::fclose(file);
    const size_t available = static_cast<size_t>(skipped) + framesRead;

    const int64_t outLength = static_cast<int64_t>(static_cast<float>(total) * hostRate / sourceRate + 0.5f);
    const int64_t skip = static_cast<int64_t>(static_cast<float>(hostRate) * latency / sourceRate + 0.5f);
    const int64_t count = skip + frames > outLength ? outLength - skip : frames;
    std::vector<double> input(available);
    std::vector<double> output;
    for (size_t c = 0; c < channels; ++c) {
        for (size_t f = 0; f < available; ++f) {
            input[f] = work[f * channels + c] / 32767.0;
        }
        Resample(resampler, input, output, static_cast<size_t>(std::max<int64_t>(outLength, 0)));
        for (int64_t k = 0; k < count; ++k) {
            double v = output[static_cast<size_t>(skip + k)] * 32767.0;
            v += v >= 0.0 ? 0.5 : -0.5;
            const int64_t value = std::clamp<int64_t>(static_cast<int64_t>(v), -32767, 32767);
            sampleBuffer[static_cast<size_t>(k) * channels + c] = static_cast<int16_t>(value);
        }
    }
    soxr_delete(resampler);
}

// FepLink's playback renderer: the region file's header, the placement of each region's samples in the
// host's block, and the render messages with their process-wide limits; see playback_renderer.h. Relies on
// the controller's render gate and log (document_controller.h) and the platform layer's files.
#include "playback_renderer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "ara_debug.h"
#include "document_controller.h"
#include "platform_files.h"
#include "platform_text.h"
#include "render_message_counts.h"

namespace {

constexpr uint32_t kDataChunk = 0x61746164;  // "data" read as a little-endian u32

std::string ErrorText(int error) {
    char buffer[256];
    // This relies on the GNU form of strerror_r, which returns a pointer to the text and may leave
    // buffer unused. The text is copied into the returned string before buffer goes away.
    return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace

void AmbrelLinkARAPlaybackRenderer::setRenderingActive(bool active) {
    // Headers are read before the flag is raised, so file parsing for the regions present happens
    // here rather than in the first block. A region already parsed is read again.
    if (active) {
        parseAllWaveHeaders();
    }
    isRendering = active;
}

void AmbrelLinkARAPlaybackRenderer::parseAllWaveHeaders() {
    for (ARA::PlugIn::PlaybackRegion* region : getPlaybackRegions()) {
        parseWaveHeader(static_cast<AmbrelLinkARAPlaybackRegion*>(region));
    }
}

void AmbrelLinkARAPlaybackRenderer::parseWaveHeader(AmbrelLinkARAPlaybackRegion* region) {
    ARA::DebugLog("Prerendering %s", WideToUtf8(region->getWavePath()).c_str());
    FILE* file = OpenFileWide(region->getWavePath(), L"rb");
    if (file == nullptr) {
        ARA::DebugLog("No file handle");
        return;
    }
    ReadLE32(file);  // "RIFF"
    ReadLE32(file);  // RIFF size
    ReadLE32(file);  // "WAVE"
    ReadLE32(file);  // "fmt ", taken as read
    const uint32_t formatSize = static_cast<uint32_t>(ReadLE32(file));
    ReadLE16(file);  // format tag
    const uint16_t channels = ReadLE16(file);
    ReadLE32(file);  // sample rate: a region file has its audio source's rate
    ReadLE32(file);  // byte rate
    ReadLE16(file);  // block alignment
    const uint16_t bits = ReadLE16(file);
    // Fewer than 8 bits would make bits / 8 zero, and with it the divisor of the frame count
    // below; zero channels would do the same.
    if (channels == 0 || bits < 8) {
        std::fclose(file);  // no frame size: the region plays silence
        return;
    }
    // The fields read since formatSize add up to 16 bytes (2+2+4+4+2+2), so a format chunk of 18
    // bytes has 2 left to skip before the next chunk's id.
    if (formatSize > 16) {
        std::fseek(file, static_cast<long>(formatSize - 16), SEEK_CUR);
    }
    uint32_t frames = 0;
    for (;;) {
        const uint32_t id = static_cast<uint32_t>(ReadLE32(file));
        const uint32_t size = static_cast<uint32_t>(ReadLE32(file));
        // The end of the file shows only after a read has run past it, so the test follows both
        // reads. Without a data chunk, frames stays 0.
        if (std::feof(file) || std::ferror(file)) {
            break;
        }
        if (id == kDataChunk) {
            // The chunk size in bytes over the bytes of one frame: 176400 bytes of 16-bit stereo
            // are 176400 / (2 * 2) = 44100 frames.
            frames = size / (bits / 8u * channels);
            break;
        }
        std::fseek(file, static_cast<long>(size), SEEK_CUR);
    }
    region->fileChannels = channels;
    region->bitsPerSample = bits;
    region->dataFrames = frames;
    // The data chunk's id and size have just been read, so the file stands at its first sample
    // byte.
    region->dataOffset = static_cast<uint64_t>(std::ftell(file));
    std::fclose(file);
    region->headerParsed = true;
}

void AmbrelLinkARAPlaybackRenderer::renderPlaybackRegions(float* const* outputs, int32_t channels, int64_t position,
                                                          int64_t frames, bool isPlaying, double hostRate) {
    // The buffers are cleared before the first return, so stopping early or skipping a region
    // leaves silence rather than old samples.
    for (int32_t c = 0; c < channels; ++c) {
        std::memset(outputs[c], 0, static_cast<size_t>(frames) * sizeof(float));
    }
    if (!isPlaying) {
        return;
    }
    auto* controller = static_cast<AmbrelLinkARADocumentController*>(getDocumentController());
    // Once the gate is entered, the loop leaves out a region with continue and not return, so that
    // leaveRenderGate at the end is reached.
    if (!controller->enterRenderGate()) {
        return;
    }
    const int64_t blockEnd = position + frames;
    for (ARA::PlugIn::PlaybackRegion* base : getPlaybackRegions()) {
        auto* region = static_cast<AmbrelLinkARAPlaybackRegion*>(base);
        const ARA::PlugIn::AudioSource* source = region->getAudioSource();
        if (!source->isSampleAccessEnabled()) {
            continue;
        }
        // A file that was missing at activation may have appeared since, so its header is tried
        // again in every block until it parses.
        if (!region->headerParsed) {
            parseWaveHeader(region);
        }
        FILE* file = OpenFileWide(region->getWavePath(), L"rb");
        if (file == nullptr) {
            // errno is saved at once, because the logging calls that follow may change it.
            const int error = errno;
            if (TakeRenderMessage(RenderMessageKind::OpenOrOutside)) {
                controller->appendLog("Error opening audio:");
                controller->appendLog(WideToUtf8(region->getWavePath()));
                controller->appendLog(ErrorText(error));
            }
            continue;
        }
        const int64_t start = region->getStartInPlaybackSamples(hostRate);
        const int64_t end = region->getEndInPlaybackSamples(hostRate);
        // Block and region are half-open ranges: a region that starts at blockEnd or ends at
        // position has no sample in this block.
        if (!region->headerParsed || start >= blockEnd || end <= position) {
            std::fclose(file);
            continue;
        }
        const double sourceRate = source->getSampleRate();
        // The block's start counted from the region's start; negative when the region begins
        // inside the block.
        const int64_t offset = position - start;
        // Turns a sample count at the source's rate into one at the host's, rounded to the
        // nearest: 44100 at 44100 Hz becomes 48000 at 48000 Hz.
        const auto scaled = [&](double value) {
            return static_cast<int64_t>(static_cast<float>(value * hostRate / sourceRate) + 0.5f);
        };
        const int64_t length = scaled(static_cast<double>(region->getEndInAudioModificationSamples())) -
                               scaled(static_cast<double>(region->getStartInAudioModificationSamples()));
        const int64_t firstInside = offset > 0 ? offset : 0;
        // Both limits count from the region's start. With a length of 1000 and an offset of 1024
        // the audio is already over, even if the region's playback range goes on.
        if (std::min(length, std::min(end, blockEnd) - start) <= firstInside) {
            std::fclose(file);
            continue;
        }
        // first and last are indexes into the output block. For position 1000, 512 frames and a
        // region from 1200 to 1400, offset is -200, first 200 and last 400.
        const int64_t first = offset < 0 ? -offset : 0;
        const int64_t last = std::min(end, blockEnd) - position;
        const int64_t fileFrames = static_cast<uint32_t>(scaled(static_cast<double>(region->dataFrames)));
        if (offset >= fileFrames) {
            for (int32_t c = 0; c < channels; ++c) {
                std::memset(outputs[c] + first, 0, static_cast<size_t>(last - first) * sizeof(float));
            }
            std::fclose(file);
            if (TakeRenderMessage(RenderMessageKind::OpenOrOutside)) {
                char message[256];
                std::snprintf(message, sizeof message,
                              "Samples requested outside file samplePosition: %lld, samplesToRender: %lld, "
                              "requestedWaveDataSizeSamples: %d",
                              static_cast<long long>(position), static_cast<long long>(frames),
                              static_cast<int>(fileFrames));
                controller->appendLog(message);
            }
            continue;
        }
        // loadSamples reads up to frames whole frames into this buffer, so it must hold that many
        // for all file channels. It only grows, which spares later blocks of the same size an
        // allocation.
        const size_t needed = static_cast<size_t>(frames) * region->fileChannels;
        if (region->sampleBuffer.size() < needed) {
            region->sampleBuffer.resize(needed);
        }
        // A byte position counted in host-rate frames: with dataOffset 44, firstInside 100 and
        // 16-bit stereo it is 44 + 100 * 2 * 2 = 444. loadSamples converts it to the source's rate
        // when the rates differ.
        region->readPosition = region->dataOffset + static_cast<uint64_t>(firstInside) * (region->bitsPerSample / 8) *
                                                        region->fileChannels;
        std::fclose(file);
        region->loadSamples(static_cast<uint32_t>(hostRate), frames);
        // The buffer holds 16-bit samples, so other widths are not played.
        if (region->bitsPerSample != 16) {
            continue;
        }
        // The buffer begins with the sample for output index first, not for index 0, so the
        // pointer starts at its beginning even when the region starts inside the block.
        const int16_t* sample = region->sampleBuffer.data();
        const bool sameLayout = region->fileChannels == channels;
        for (int64_t k = first; k < last; ++k) {
            for (int32_t c = 0; c < channels; ++c) {
                // With equal channel counts every output takes its own interleaved sample.
                // Otherwise only channel 0 takes one and the rest copy it, which spreads a mono
                // file over all outputs.
                outputs[c][k] = (c == 0 || sameLayout) ? static_cast<float>(*sample++) / 32767.0f : outputs[c - 1][k];
            }
        }
    }
    controller->leaveRenderGate();
}

void AmbrelLinkARAPlaybackRenderer::willAddPlaybackRegion(ARA::PlugIn::PlaybackRegion*) {
    // renderPlaybackRegions walks the list of assigned regions, so the list must not change while
    // rendering is active.
    ARA_VALIDATE(!isRendering, "!_isRendering");
}

void AmbrelLinkARAPlaybackRenderer::willRemovePlaybackRegion(ARA::PlugIn::PlaybackRegion*) {
    ARA_VALIDATE(!isRendering, "!_isRendering");
}

// Whole wave files in memory (see wave_samples.h): the reader finds the data and the format, the
// writer makes the header; the samples are read and appended through the file layer and the data,
// "fact" and RIFF sizes patched where the reader finds their fields. No state; the calling thread.
#include "media/wave_samples.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "document/wave/wave_reader.h"
#include "document/wave/wave_writer.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"

namespace {

// Loads whole wave files into memory, writes sample buffers as new files and extends existing
// ones. The wave reader and writer deal only with headers here; sample bytes go through the file
// layer. Each function joins its path, lets the reader locate the data and size fields, copies
// those values and closes the reader before opening the file itself. Writing and appending store
// the samples first and patch the sizes afterwards, with one flag that skips the remaining writes
// after a failure.
std::u16string JoinPath(const char16_t* folder, const char16_t* name) {
    std::u16string path;
    if (folder != nullptr) {
        path = folder;
        path += u'/';
    }
    if (name != nullptr) path += name;
    return path;
}

// Writes value as 4 little-endian bytes at offset of the open file.
bool PatchUInt32(FILE* file, uint32_t offset, uint32_t value) {
    uint8_t bytes[4];
    PutUInt32LE(bytes, value);
    // SeekFile and WriteBytes report success with null, whereas ReadBytes does so with 0.
    return SeekFile(file, offset) == nullptr && WriteBytes(file, bytes, 4) == nullptr;
}

// The 4 little-endian bytes as a value.
uint32_t ReadUInt32(const uint8_t* bytes) {
    // Each byte is widened before its shift, because a top byte of 0x80 or more would not fit a
    // signed int. The bytes 10 27 00 00 (hex) give 10000.
    return bytes[0] | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

}  // namespace

bool WaveReadSamples(const char16_t* folder, const char16_t* name, std::vector<uint8_t>* samples, uint32_t* count,
                     std::vector<uint8_t>* format) {
    const std::u16string path = JoinPath(folder, name);
    DLWaveReader reader{};
    if (DLWaveReaderOpen(&reader, path.c_str(), 0) != 0 || reader.format == nullptr) return false;
    // Copied because the record is still needed after the reader is closed.
    const WaveFormat record = *reader.format;
    const uint32_t offset = reader.dataOffset;
    const uint32_t bytes = reader.dataSize;
    const bool extended = record.formatTag != kWaveFormatPcm && record.formatTag != kWaveFormatIeeeFloat &&
                          record.formatTag != kWaveFormatExtensible;
    // Only tags outside these three carry their extension along: an extension size of 32 adds 32
    // bytes to the record.
    std::vector<uint8_t> formatBytes(sizeof(WaveFormat) + (extended ? record.extensionSize : 0u));
    std::memcpy(formatBytes.data(), reader.format, formatBytes.size());
    DLWaveReaderClose(&reader);

    FILE* file = OpenFile(path.c_str(), kFileModeRead, false, 0);
    if (file == nullptr) return false;
    std::vector<uint8_t> data(bytes);
    // The data goes into a local buffer, so the caller's outputs stay unchanged if the read fails.
    const bool read = SeekFile(file, offset) == nullptr && ReadBytes(file, data.data(), bytes) == 0;
    CloseFile(file);
    if (!read) return false;
    // Whole bytes per sample: 9600 bytes at 24 bits are 3200 samples. Widths under 8 bits give 0
    // here and so a count of 0.
    const uint32_t sampleBytes = record.bitsPerSample / 8u;
    *count = sampleBytes > 0 ? bytes / sampleBytes : 0;
    *samples = std::move(data);
    *format = std::move(formatBytes);
    return true;
}

std::u16string WaveWriteSamples(const void* samples, uint32_t count, const char16_t* folder, const char16_t* name,
                                const WaveFormat* format) {
    const std::u16string path = JoinPath(folder, name);
    {
        // Opened and closed without samples, the writer leaves just a header, which the reader
        // then parses to find the field offsets.
        DLWaveWriter writer;
        DLWaveWriterInit(&writer);
        if (DLWaveWriterOpen(&writer, path.c_str(), format, kWaveWriterModeHeader) != 0) return {};
        DLWaveWriterClose(&writer);
    }
    DLWaveReader reader{};
    if (DLWaveReaderOpen(&reader, path.c_str(), 0) != 0) return {};
    const uint32_t dataOffset = reader.dataOffset;
    const uint32_t dataSizeField = reader.dataSizeFieldOffset;
    const uint32_t factField = reader.factValueOffset;
    DLWaveReaderClose(&reader);

    // Multiplied in 64 bits, since at 32 bits a sample the product passes 32 bits from 134217728
    // samples on.
    const uint64_t bytes = static_cast<uint64_t>(count) * format->bitsPerSample / 8u;
    if (bytes + dataOffset > 0xFFFFFFFFull) return {};
    FILE* file = OpenFile(path.c_str(), kFileModeReadWrite, false, 0);
    if (file == nullptr) return {};
    // With a count of 0 nothing is written, so samples is not used.
    bool written = SeekFile(file, dataOffset) == nullptr && (bytes == 0 || WriteBytes(file, samples, bytes) == nullptr);
    const uint32_t frames = format->blockAlign > 0 ? static_cast<uint32_t>(bytes / format->blockAlign) : 0;
    written = written && dataSizeField != kWaveFieldAbsent &&
              PatchUInt32(file, dataSizeField, static_cast<uint32_t>(bytes));
    // The "fact" field is optional, unlike the data size field, whose absence fails the write.
    if (written && factField != kWaveFieldAbsent) written = PatchUInt32(file, factField, frames);
    // The RIFF size leaves out the first 8 bytes of the file: data at offset 58 with 1000 bytes
    // gives 1050.
    written = written && PatchUInt32(file, 4, static_cast<uint32_t>(dataOffset - 8 + bytes));
    if (CloseFile(file) != nullptr) written = false;
    return written ? path : std::u16string();
}

std::u16string WaveAppendSamples(const void* samples, uint32_t count, const char16_t* folder, const char16_t* name,
                                 const WaveFormat* format) {
    const std::u16string path = JoinPath(folder, name);
    // Bits and channels are divisors in the frame count below, so zero is refused before the file
    // is touched.
    if (format == nullptr || format->bitsPerSample == 0 || format->channels == 0) return {};
    DLWaveReader reader{};
    if (DLWaveReaderOpen(&reader, path.c_str(), 0) != 0 || reader.format == nullptr) return {};
    const WaveFormat stored = *reader.format;
    const uint32_t dataOffset = reader.dataOffset;
    const uint32_t dataSizeField = reader.dataSizeFieldOffset;
    const uint32_t factField = reader.factValueOffset;
    DLWaveReaderClose(&reader);
    // Samples of another width or channel count would make the data unreadable.
    if (stored.bitsPerSample != format->bitsPerSample || stored.channels != format->channels) return {};
    if (dataSizeField == kWaveFieldAbsent) return {};

    FILE* file = OpenFile(path.c_str(), kFileModeReadWrite, false, 0);
    if (file == nullptr) return {};
    uint8_t field[4] = {};
    // The old size is taken from the very field that is patched later, so the new total builds on
    // what the file states.
    bool written = SeekFile(file, dataSizeField) == nullptr && ReadBytes(file, field, 4) == 0;
    const uint32_t storedBytes = ReadUInt32(field);
    uint32_t storedFrames = 0;
    if (written && factField != kWaveFieldAbsent) {
        written = SeekFile(file, factField) == nullptr && ReadBytes(file, field, 4) == 0;
        storedFrames = ReadUInt32(field);
    }
    const uint64_t bytes = static_cast<uint64_t>(count) * format->bitsPerSample / 8u;
    const uint64_t total = bytes + storedBytes;
    // Checked before the first write, so an append that would outgrow the 32-bit sizes leaves the
    // file as it was.
    written = written && total + dataOffset <= 0xFFFFFFFFull;
    // New samples start right where the stored data ends and overwrite whatever chunks followed
    // it.
    written = written && SeekFile(file, dataOffset + storedBytes) == nullptr &&
              (bytes == 0 || WriteBytes(file, samples, bytes) == nullptr);
    // 4800 samples of 16-bit stereo are 9600 bytes: 76800 bits / 16 / 2 = 2400 frames.
    const uint32_t frames = static_cast<uint32_t>(bytes * 8u / format->bitsPerSample / format->channels);
    written = written && PatchUInt32(file, dataSizeField, static_cast<uint32_t>(total));
    if (written && factField != kWaveFieldAbsent) written = PatchUInt32(file, factField, storedFrames + frames);
    written = written && PatchUInt32(file, 4, static_cast<uint32_t>(dataOffset - 8 + total));
    if (CloseFile(file) != nullptr) written = false;
    if (!written) return {};
    std::error_code error;
    // Cuts off what remains of chunks behind the data once the file is closed. Data at 58 with
    // 1000 old and 400 new bytes ends at 1458, matching a RIFF size of 1450. If the cut fails the
    // result is empty, although the samples and sizes are already written.
    std::filesystem::resize_file(std::filesystem::path(path), dataOffset + total, error);
    return error ? std::u16string() : path;
}

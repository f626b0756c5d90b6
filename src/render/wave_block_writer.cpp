// Block writes into wave files (see wave_block_writer.h). The block is converted into one buffer and
// written in one piece; file tails move in one-second pieces. Holds RenderFileMutex throughout.
#include "render/wave_block_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_temp_files.h"
#include "document/wave/wave_header_guard.h"
#include "document/wave/wave_reader.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/mutex.h"
#include "render/render_file.h"

namespace {

constexpr char16_t kUpdateFailedText[] = u"The audio rendering file could not be updated.\n\nPlease try again.";

// The layout of the file being written, as the reader found it.
struct BlockTarget {
    uint32_t dataOffset;
    uint32_t dataSize;
    // File offset at which the data chunk's size is stored, not the size itself; PutU32At writes
    // there.
    uint32_t sizeField;
    // File offset of the fact chunk's value, or kWaveFieldAbsent when there is nothing to update.
    uint32_t factField;
    uint32_t channels;
    uint32_t bits;
    // Bytes in one frame over all channels; each frame position is turned into a byte offset with
    // it.
    uint32_t blockAlign;
    uint32_t rate;
};

bool PutU32At(FILE* file, uint32_t offset, uint32_t value) {
    // A field the file does not have counts as written, so a wave without a fact value can still
    // be updated.
    if (offset == kWaveFieldAbsent) return true;
    uint8_t bytes[4];
    PutUInt32LE(bytes, value);
    return SeekFile(file, offset) == nullptr && WriteBytes(file, bytes, 4) == nullptr;
}

// Copies count bytes from offset `from` of source into destination at its current position, in pieces
// of pieceBytes. False when a piece cannot be read or written whole.
bool CopyPieces(FILE* source, uint64_t from, uint64_t count, FILE* destination, size_t pieceBytes) {
    if (SeekFile(source, static_cast<int64_t>(from)) != nullptr) return false;
    // At least one byte, because an empty piece would make n 0 and the loop below would never
    // reduce count.
    std::vector<uint8_t> piece(std::max<size_t>(1, pieceBytes));
    while (count > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, piece.size()));
        if (ReadBytes(source, piece.data(), n) != 0) return false;  // the count left unread
        if (WriteBytes(destination, piece.data(), n) != nullptr) return false;
        count -= n;
    }
    return true;
}

// Moves the frames from `firstFrame` up to `lastFrame` of the file into the tail file. The count of
// bytes kept is stored in *tailBytes.
bool SaveTail(const char16_t* path, const char16_t* tailPath, const BlockTarget& target, uint64_t firstFrame,
              uint64_t lastFrame, uint64_t* tailBytes) {
    const uint64_t framesInFile = target.dataSize / target.blockAlign;
    // Held to the whole frames the data chunk has, so CopyPieces is not asked to read past them
    // when the track is longer than its file.
    lastFrame = std::min(lastFrame, framesInFile);
    *tailBytes = lastFrame > firstFrame ? (lastFrame - firstFrame) * target.blockAlign : 0;
    // The tail file is created even when no bytes are to be kept, because DLWriteRenderBlock opens
    // it again after each resized block and takes a missing file as a failure.
    FILE* tail = OpenFile(tailPath, kFileModeWrite, false, 0);
    if (tail == nullptr) return false;
    FILE* file = OpenFile(path, kFileModeRead, false, 0);
    bool copied = file != nullptr;
    if (copied && *tailBytes > 0) {
        copied = CopyPieces(file, target.dataOffset + firstFrame * target.blockAlign, *tailBytes, tail,
                            static_cast<size_t>(target.rate) * target.blockAlign);
    }
    if (file != nullptr) CloseFile(file);
    // The close comes first in the expression so that it runs even after a failed copy. Its result
    // counts because buffered bytes may reach the disk only then.
    return (CloseFile(tail) == nullptr) && copied;
}

}  // namespace

bool ConvertRenderSamples(const float* samples, size_t count, uint32_t bits, uint8_t* destination) {
    switch (bits) {
    case 8:
        for (size_t i = 0; i < count; ++i) {
            // Eight-bit wave samples are unsigned with silence at 128. The extra 0.5 makes the
            // truncating cast round: 0 gives 128, 256 gives 129, and 32767 gives 256.496, which
            // the clamp holds to 255.
            destination[i] = static_cast<uint8_t>(std::clamp(samples[i] * 0.00390625 + 128.5, 0.0, 255.0));
        }
        return true;
    case 16:
        for (size_t i = 0; i < count; ++i) {
            // The clamp has to come before the cast, since converting an out-of-range floating
            // value to int16_t is undefined. The cast drops the fraction toward zero: -1.7 becomes
            // -1.
            const auto value = static_cast<int16_t>(std::clamp<double>(samples[i], -32768.0, 32767.0));
            destination[2 * i] = static_cast<uint8_t>(value & 0xFF);
            destination[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
        }
        return true;
    case 24:
        for (size_t i = 0; i < count; ++i) {
            const double v = std::clamp(samples[i] / 32767.0, -1.0, 1.0);
            // The inner limits keep the added half from leaving the int32_t range at full scale. A
            // sample of 16383.5 gives v = 0.5 and d = 1073741824, which is 0x40000000 and is
            // stored as the bytes 00 00 40.
            const double d = v >= 0.0 ? std::min(v * 2147483647.0 + 0.5, 2147483647.0)
                                      : std::max(v * 2147483647.0 - 0.5, -2147483647.0);
            const auto value = static_cast<uint32_t>(static_cast<int32_t>(d));
            destination[3 * i] = static_cast<uint8_t>(value >> 8);
            destination[3 * i + 1] = static_cast<uint8_t>(value >> 16);
            destination[3 * i + 2] = static_cast<uint8_t>(value >> 24);
        }
        return true;
    case 32:
        for (size_t i = 0; i < count; ++i) {
            const float value = static_cast<float>(samples[i] / 32767.0);
            std::memcpy(destination + 4 * i, &value, 4);
        }
        return true;
    default:
        return false;
    }
}

int32_t DLWriteRenderBlock(const float* samples, int32_t start, int32_t end, int32_t oldCount, uint32_t flags,
                           const char16_t* path, int32_t track) {
    const int32_t n = end - start;
    if (samples == nullptr || start < 0 || n < 0 || oldCount < 0) return 0;
    const bool renderFile = (flags & kWriteToRenderFile) != 0;
    const bool resized = n != oldCount;
    const int32_t index = DLResolveTrack(track);
    // The resolved track supplies the duration that bounds the tail and the name of the temporary
    // wave. A render file that keeps its length needs neither, so a negative index passes there.
    if ((resized || !renderFile) && index < 0) return 0;

    MutexGuard lock(&RenderFileMutex);
    char16_t filePath[kFolderPathCapacity];
    if (renderFile) {
        GetSharedFolderPath(filePath, u"TEMP.fw");
    } else if (path != nullptr) {
        std::u16string given(path);
        // A length equal to the capacity is refused as well, because the copy below includes the
        // terminator.
        if (given.size() >= kFolderPathCapacity) return 0;
        std::copy(given.c_str(), given.c_str() + given.size() + 1, filePath);
    } else {
        GetSharedFolderPath(filePath, DLTrackTempFileName(static_cast<uint32_t>(index), u"fw", 0).text);
    }
    DLSetWaveHeaderScrambled(filePath, false);

    DLWaveReader reader;
    if (DLWaveReaderOpen(&reader, filePath, 0) != 0) {
        ShowMessage(0, kUpdateFailedText, 0);
        return 0;
    }
    // Copied out while the reader is open, because format is reached through a pointer. The reader
    // is then closed before the same file is opened for the tail copy and for writing.
    BlockTarget target{reader.dataOffset, reader.dataSize, reader.dataSizeFieldOffset, reader.factValueOffset,
                       reader.format->channels, reader.format->bitsPerSample, reader.format->blockAlign,
                       reader.format->sampleRate};
    DLWaveReaderClose(&reader);
    // The samples hold one or two channels; a file of another shape cannot take them.
    if (target.channels < 1 || target.channels > 2 || target.blockAlign != target.channels * target.bits / 8 ||
        target.blockAlign == 0) {
        // Nothing has been changed in the sample data yet. A blockAlign of 0 must not get further,
        // as SaveTail and the fact value divide by it.
        return 0;
    }

    char16_t tailPath[kFolderPathCapacity];
    GetSharedFolderPath(tailPath, u"DL.tw");
    uint64_t tailBytes = 0;
    // The tail has to be saved before the block is written, since a longer block overwrites its
    // first frames. With start 100, oldCount 50 and n 80, the tail is read from frame 150 and goes
    // back at frame 180.
    if (resized) {
        // The track's length in frames, rounded to the nearest; file frames beyond it are not
        // carried over.
        const auto trackFrames = static_cast<uint64_t>(DLTrackDuration(index) * target.rate + 0.5);
        if (!SaveTail(filePath, tailPath, target, static_cast<uint64_t>(start) + oldCount, trackFrames, &tailBytes)) {
            DeleteFileChecked(tailPath);
            return 0;
        }
    }

    // The block, interleaved and converted, in one piece.
    const size_t sampleCount = static_cast<size_t>(n) * target.channels;
    // The nothrow form turns a failed allocation into a null, so the tail file can be deleted and
    // 0 returned. n may be 0, which removes the old frames and puts nothing in their place.
    std::unique_ptr<float[]> interleaved(new (std::nothrow) float[std::max<size_t>(1, sampleCount)]);
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[std::max<size_t>(1, sampleCount * target.bits / 8)]);
    if (!interleaved || !bytes) {
        if (resized) DeleteFileChecked(tailPath);
        return 0;
    }
    for (int32_t i = 0; i < n; ++i) {
        for (uint32_t c = 0; c < target.channels; ++c) {
            // Planar to interleaved: with n = 4 and two channels, frame 2 of the second channel
            // moves from samples[6] to interleaved[5].
            interleaved[static_cast<size_t>(i) * target.channels + c] = samples[static_cast<size_t>(c) * n + i];
        }
    }
    // Converted before the file is opened for writing, so a width the converter refuses leaves the
    // samples in the file untouched.
    if (!ConvertRenderSamples(interleaved.get(), sampleCount, target.bits, bytes.get())) {
        if (resized) DeleteFileChecked(tailPath);
        return 0;
    }
    FILE* file = OpenFile(filePath, kFileModeReadWrite, false, 0);
    if (file == nullptr) {
        if (resized) DeleteFileChecked(tailPath);
        return 0;
    }
    // The 64-bit product keeps large frame positions from wrapping. After the write the file
    // position stands right behind the block, and the tail copy below depends on that because it
    // does not seek in file.
    bool written = SeekFile(file, target.dataOffset + static_cast<int64_t>(start) * target.blockAlign) == nullptr &&
                   WriteBytes(file, bytes.get(), sampleCount * target.bits / 8) == nullptr;

    uint32_t dataSize = target.dataSize;
    if (resized && written) {
        FILE* tail = OpenFile(tailPath, kFileModeRead, false, 0);
        written = tail != nullptr;
        if (written && tailBytes > 0) {
            written = CopyPieces(tail, 0, tailBytes, file, static_cast<size_t>(target.rate) * target.blockAlign);
        }
        if (tail != nullptr) CloseFile(tail);
        DeleteFileChecked(tailPath);
        // Signed 64-bit arithmetic, because the difference is negative when the block shrinks:
        // 1000 bytes with n 10, oldCount 30 and blockAlign 4 become 920.
        const int64_t grown = static_cast<int64_t>(target.dataSize) +
                              static_cast<int64_t>(n - oldCount) * static_cast<int64_t>(target.blockAlign);
        dataSize = static_cast<uint32_t>(std::max<int64_t>(0, grown));
    }
    // This replaces the size computed above: the render file ends at frame end even when the block
    // kept its length. An end of 500 with blockAlign 4 gives 2000 bytes.
    if (renderFile) dataSize = static_cast<uint32_t>(end) * target.blockAlign;
    // The RIFF size at offset 4 leaves out the first 8 bytes of the file: a dataOffset of 44 and
    // 2000 data bytes give 2036.
    if (written && (resized || renderFile)) {
        // The fact chunk counts sample frames.
        written = PutU32At(file, target.sizeField, dataSize) && PutU32At(file, target.factField, dataSize / target.blockAlign) &&
                  PutU32At(file, 4, target.dataOffset + dataSize - 8);
    }
    written = (CloseFile(file) == nullptr) && written;
    // Truncation goes by path, so it follows the close, which has flushed the last writes. It
    // removes old bytes behind the new end of the data, including any chunk stored after it.
    if (written && (resized || renderFile)) written = TruncateFile(filePath, target.dataOffset + dataSize) == 0;
    // Called after a failed write too, so the result is reported only once this step is done.
    DLRenderFileRestoreHeader(renderFile ? 1 : 0);
    return written ? 1 : 0;
}

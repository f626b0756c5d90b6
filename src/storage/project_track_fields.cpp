// Track-wide fields of project track bodies (see project_track_fields.h).
// The file belongs to the calling thread; the caller holds the edit lock for the track.
#include "storage/project_track_fields.h"

#include <cstring>

#include "document/tracks/layer_render_state.h"
#include "document/tracks/track_table.h"
#include "platform/byte_order_io.h"
#include "platform/file_string_io.h"
#include "storage/project_embedded_audio.h"
#include "storage/project_scale_list.h"
#include "platform/record_fields.h"

namespace {

// Writes and reads one fixed run of fields with no tags or lengths between them, so both functions
// must agree on order and width field by field. The writer produces a single layout; the reader
// uses the version thresholds to tell which fields a file has. Reading starts in ReadTimingFields,
// which fills the per-bar and bar-line tables, and goes on with the name, analysis values, format,
// flags and audio bytes. Values go straight into the track record, so a refusal partway leaves the
// earlier fields already replaced.
constexpr int32_t kVersionFirstReserved = 41;
// Works the other way round from most thresholds here: files below this version carry two extra
// list words at the end of the run.
constexpr int32_t kVersionListWords = 42;
constexpr int32_t kVersionSecondReserved = 44;
constexpr int32_t kVersionPerBarList = 64;
constexpr int32_t kVersionStartOffset = 89;
constexpr int32_t kVersionKeepsCutClear = 93;
// Text slots the writer stores; bytes of one stored per-bar entry and one stored bar line.
constexpr uint8_t kStoredTextSlots = 2;
// Four bytes for first, four for second and one for each of the two bytes: 4 + 4 + 1 + 1.
constexpr uint64_t kPerBarEntryBytes = 10;
// A 4-byte time and an 8-byte value.
constexpr uint64_t kBarLineBytes = 12;
constexpr uint64_t kReservedBlockBytes = 20;
// The audio bytes the writer stores: no audio track and no embedded blocks.
constexpr uint8_t kNoEmbeddedAudio = 255;

}  // namespace

// There is no early return: failures gather in out, and Result turns them into the return value at
// the end.
int32_t WriteProjectTrackFields(FILE* file, const DLTrack* track) {
    const DLTrackTables* tables = track->tables;
    FieldWriter out{file};
    // A track without tables is written with a count of 0, which also keeps the loop from touching
    // the null pointer.
    const uint16_t perBarCount = tables != nullptr ? track->perBarCount : 0;
    out.U16(perBarCount);
    for (uint16_t i = 0; i < perBarCount; ++i) {
        const TrackPerBarEntry& entry = tables->perBarList[i];
        out.I32(entry.first);
        out.F32(entry.second);
        // secondByte comes before firstByte in the file; the reader takes them in the same order.
        out.U8(entry.secondByte);
        out.U8(entry.firstByte);
    }
    out.U8(kStoredTextSlots);
    for (uint8_t i = 0; i < kStoredTextSlots; ++i) {
        // The slot count is already written, so a track without tables must still supply two empty
        // lines.
        out.Note(WriteWideLine(file, tables != nullptr ? tables->textSlots[i] : u""));
    }
    // The reader refuses a file whose first word is not 0; it drops the second.
    out.I32(0);
    out.I32(0);
    const uint32_t barCount = tables != nullptr ? track->barCount : 0;
    out.I32(static_cast<int32_t>(barCount));
    for (uint32_t k = 0; k < barCount; ++k) {
        // Time and value alternate for each bar line; the two arrays are not stored one after the
        // other.
        out.F32(tables->barLineTimes[k]);
        out.Note(WriteFloat64(file, tables->perBarValues[k]));
    }
    out.F32(track->startTime);
    // The scale list writes to the file itself and reports 0 on failure, so its result is carried
    // into out by hand.
    if (WriteProjectScaleList(file, track) == 0) out.failed = true;
    out.Bytes(track->name, sizeof track->name);
    out.U8(track->timeSigType);
    out.U16(track->timeSigNumerator);
    out.U16(track->timeSigDenominator);
    out.U8(track->timeSigExtra);
    // The cast keeps the low 16 bits and the reader casts back to signed: -3 is stored as 65533
    // and read as -3.
    out.U16(static_cast<uint16_t>(track->mixValues[5]));
    for (uint64_t i = 0; i < kReservedBlockBytes / 4; ++i) out.I32(0);
    out.F32(track->startOffset);
    out.Note(WriteFloat64(file, track->timeStep));
    out.I32(static_cast<int32_t>(track->frameSize));
    out.F32(0.0f);
    out.I32(static_cast<int32_t>(track->frameCount));
    out.F32(track->bandOrigin);
    out.F32(track->bandStep);
    out.F32(track->lowFrequency);
    out.F32(track->highFrequency);
    out.I32(static_cast<int32_t>(track->frameSizeCopy));
    out.I32(0);
    const WaveFormat& format = track->sourceFormat;
    // Written member by member, so struct padding cannot reach the file. The format takes 2 + 2 +
    // 4 + 4 + 2 + 2 + 2 = 18 bytes, and the two zero bytes after it are skipped on reading.
    out.U16(format.formatTag);
    out.U16(format.channels);
    out.U32(format.sampleRate);
    out.U32(format.avgBytesPerSecond);
    out.U16(format.blockAlign);
    out.U16(format.bitsPerSample);
    out.U16(format.extensionSize);
    out.U8(0);
    out.U8(0);
    out.U8(track->flags);
    // The record's own audioTrack is not stored, so a normal read of this file leaves the track
    // with kNoAudioTrack.
    out.U8(kNoEmbeddedAudio);
    out.U8(kNoEmbeddedAudio);
    out.I32(0);
    return out.Result();
}

namespace {

// Fields 3 to 8: per-bar list, text slots, reserved words, bar lines, start time, scale list.
int32_t ReadTimingFields(FILE* file, DLTrack* record, int32_t version) {
    if (version >= kVersionPerBarList) {
        const uint16_t count = ReadUInt16(file);
        // Checked before the tables are requested: a count of 300 needs 3000 more bytes in the
        // file.
        if (!StoredCountFits(file, count, kPerBarEntryBytes)) return 0;
        // Needed even for a count of 0, because the text slots live in the same tables.
        DLTrackTables* tables = DLTrackTablesOf(record);
        if (tables == nullptr) return 0;
        const uint16_t kept = count < kMaxPerBarEntries ? count : kMaxPerBarEntries;
        for (uint16_t i = 0; i < kept; ++i) {
            TrackPerBarEntry& entry = tables->perBarList[i];
            entry.first = ReadInt32(file);
            entry.second = ReadFloat32(file);
            entry.secondByte = static_cast<uint8_t>(ReadFieldByte(file));
            entry.firstByte = static_cast<uint8_t>(ReadFieldByte(file));
        }
        // Entries beyond the capacity must still be passed over, or the slot count would be read
        // from the middle of an entry. Three too many means 30 bytes skipped.
        SkipBytes(file, kPerBarEntryBytes * (count - kept));
        record->perBarCount = kept;
        const uint32_t slots = ReadFieldByte(file);
        char16_t dropped[kTrackTextSlotUnits];
        for (uint32_t i = 0; i < slots; ++i) {
            // Slots from the third on are read into a scratch buffer just to move the file
            // position along.
            ReadWideLine(file, i < 2 ? tables->textSlots[i] : dropped, kTrackTextSlotUnits);
        }
        // A file with fewer than two slots must not leave the track's earlier text in the others.
        for (uint32_t i = slots; i < 2; ++i) tables->textSlots[i][0] = 0;
    }
    // The version test comes first, so nothing is consumed from a file that lacks the word.
    if (version >= kVersionFirstReserved && ReadInt32(file) != 0) return 0;
    if (version >= kVersionSecondReserved) ReadInt32(file);
    const int32_t barCount = ReadInt32(file);
    // A negative count, or one the rest of the file cannot hold, is damage.
    if (barCount < 0 || !StoredCountFits(file, static_cast<uint64_t>(barCount), kBarLineBytes)) return 0;
    // Without bar lines no tables are requested and the pointer may be null; kept is then 0 and
    // the loop does not run.
    DLTrackTables* tables = barCount > 0 ? DLTrackTablesOf(record) : record->tables;
    if (barCount > 0 && tables == nullptr) return 0;
    const uint32_t kept = static_cast<uint32_t>(barCount) < kMaxBarLines ? barCount : kMaxBarLines;
    for (uint32_t k = 0; k < kept; ++k) {
        tables->barLineTimes[k] = ReadFloat32(file);
        tables->perBarValues[k] = ReadFloat64(file);
    }
    SkipBytes(file, kBarLineBytes * (static_cast<uint32_t>(barCount) - kept));
    record->barCount = kept;
    record->startTime = ReadFloat32(file);
    return ReadProjectScaleList(file, record, version);
}

}  // namespace

int32_t ReadProjectTrackFields(FILE* file, uint32_t track, const ProjectFieldsReadMode& mode) {
    DLTrack* record = DLTrackRecord(static_cast<int32_t>(track));
    if (record == nullptr) return 0;
    const int32_t version = mode.version;
    if (ReadTimingFields(file, record, version) == 0) return 0;
    ReadRawRow(file, record->name, kTrackNameUnits, kTrackNameUnits, sizeof(char16_t));
    // The stored row may fill all its units, so the terminator is forced.
    record->name[kTrackNameUnits - 1] = 0;
    record->timeSigType = static_cast<uint8_t>(ReadFieldByte(file));
    record->timeSigNumerator = ReadUInt16(file);
    record->timeSigDenominator = ReadUInt16(file);
    record->timeSigExtra = static_cast<uint8_t>(ReadFieldByte(file));
    record->mixValues[5] = static_cast<int16_t>(ReadUInt16(file));
    SkipBytes(file, kReservedBlockBytes);
    record->analysisPosition = 0;
    // Older files have these four bytes too, but they are skipped and startOffset keeps its
    // present value.
    if (version >= kVersionStartOffset) {
        record->startOffset = ReadFloat32(file);
    } else {
        SkipBytes(file, 4);
    }
    record->timeStep = ReadFloat64(file);
    record->frameSize = static_cast<uint32_t>(ReadInt32(file));
    ReadFloat32(file);
    record->frameCount = static_cast<uint32_t>(ReadInt32(file));
    record->bandOrigin = ReadFloat32(file);
    record->bandStep = ReadFloat32(file);
    record->lowFrequency = ReadFloat32(file);
    record->highFrequency = ReadFloat32(file);
    record->frameSizeCopy = static_cast<uint32_t>(ReadInt32(file));
    ReadInt32(file);
    WaveFormat& format = record->sourceFormat;
    format.formatTag = ReadUInt16(file);
    format.channels = ReadUInt16(file);
    format.sampleRate = static_cast<uint32_t>(ReadInt32(file));
    format.avgBytesPerSecond = static_cast<uint32_t>(ReadInt32(file));
    format.blockAlign = ReadUInt16(file);
    format.bitsPerSample = ReadUInt16(file);
    format.extensionSize = ReadUInt16(file);
    SkipBytes(file, 2);
    record->flags = static_cast<uint8_t>(ReadFieldByte(file));
    DLTrackResetFlags(track);
    // Taken before the version check at the end clears this bit, so in an older file the bit can
    // still decide about copying the embedded audio.
    const bool copyAllowed = (record->flags & kTrackFlagCutClear) == 0;
    const uint32_t audioByte = ReadFieldByte(file);
    // The file's byte 255 is no owner; in memory the owner is wider.
    if (!mode.restore) record->audioTrack = audioByte == 255 ? kNoAudioTrack : static_cast<uint16_t>(audioByte);
    // The block follows just in the owner's body: byte 3 read into track 3 brings audio, while
    // byte 3 read into track 5 merely names the owner.
    if (audioByte != kNoEmbeddedAudio && audioByte == track && mode.fullForm && !mode.restore) {
        if (ReadEmbeddedWaveBlock(file, track, copyAllowed) == 0) return 0;
    }
    const uint32_t marker = ReadFieldByte(file);
    if (marker != kNoEmbeddedAudio) {
        if (ReadEmbeddedSampleBlocks(file, track, mode.flagsWord, copyAllowed) == 0) return 0;
    }
    // This refusal also resets the track's layer render state, unlike the earlier ones, which
    // return at once.
    if (ReadInt32(file) != 0) {
        DLTrackResetLayerRenderState(static_cast<int32_t>(track));
        return 0;
    }
    if (version < kVersionListWords) {
        // The count byte, three unused bytes and both words are present whatever the count, so all
        // 12 bytes are consumed before the count decides which words apply.
        uint32_t lists = ReadFieldByte(file);
        if (lists > 2) lists = 2;
        SkipBytes(file, 3);
        const uint32_t word0 = static_cast<uint32_t>(ReadInt32(file));
        const uint32_t word1 = static_cast<uint32_t>(ReadInt32(file));
        // The count is raised but not lowered, which keeps lists the track already has.
        if (lists > record->listCount) record->listCount = static_cast<uint8_t>(lists);
        if (lists >= 1) record->noteLists[0].listWord = word0;
        if (lists >= 2) record->noteLists[1].listWord = word1;
    }
    if (version < kVersionKeepsCutClear) record->flags &= static_cast<uint8_t>(~kTrackFlagCutClear);
    return 1;
}

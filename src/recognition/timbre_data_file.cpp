// The timbre training data reader (see timbre_data_file.h). Every fixed field goes through one small
// reader that notices a short read, so a file cut anywhere ends the reading at the last whole record.
// Main thread.
#include "recognition/timbre_data_file.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "document/notes/note_data.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/file_string_io.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"
#include "recognition/instrument_types.h"
#include "recognition/timbre_store.h"
#include "document/notes/note_data_record.h"

namespace {

// The I/O buffer of the read: the whole training data of a full store fits in it.
constexpr uint32_t kTrainingReadBufferBytes = 32u * 1024u * 1024u;
// Type records of files before version 8, and from it.
constexpr uint32_t kOldTypeRecordCount = 512;
constexpr uint32_t kTypeRecordCount = 128;
// Units of the name lines: type names and group (document) names, terminators included.
constexpr uint32_t kTypeNameUnits = 512;

// Fixed-size little-endian fields of one open file; ok turns false at the first short read.
struct FieldReader {
    FILE* file;
    bool ok = true;

    void Bytes(void* destination, uint64_t count) {
        if (ok && ReadBytes(file, destination, count) != 0) ok = false;
    }
    uint8_t U8() {
        uint8_t value = 0;
        Bytes(&value, 1);
        return ok ? value : 0;
    }
    uint16_t U16() {
        uint8_t bytes[2] = {};
        Bytes(bytes, 2);
        return ok ? static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)) : 0;
    }
    uint32_t U32() {
        uint8_t bytes[4] = {};
        Bytes(bytes, 4);
        if (!ok) return 0;
        return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
    }
    float F32() {
        const uint32_t bits = U32();
        float value = 0.0f;
        static_assert(sizeof(value) == sizeof(bits), "f32 fields are 4 bytes");
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
};

// Reads and drops one type record of the file's version.
void SkipTypeRecord(FieldReader& in, uint32_t version) {
    if (in.U8() == 0 || !in.ok) return;
    char16_t name[kTypeNameUnits];
    ReadWideLine(in.file, name, kTypeNameUnits);
    in.U8();  // low note
    in.U8();  // high note
    const uint32_t floats = version <= 2 ? 7 : 9;
    for (uint32_t i = 0; i < floats; ++i) in.F32();
    if (version >= 2) in.U32();  // flags
}

// Older files told some types apart that are now one: F. Voice is Voice, E. Guitar is Guitar,
// Dbl Bass is Bass.
uint32_t MergedTypeId(uint16_t id) {
    switch (id) {
        case 2: return 1;
        case 5: return 4;
        case 8: return 7;
        default: return id;
    }
}

// Reads and drops the note body stored after a group in files before version 6. False when the body
// cannot be read.
bool SkipGroupBody(FieldReader& in, uint32_t dataVersion, uint32_t subVersion) {
    auto* body = new (std::nothrow) DLNoteData{};
    if (body == nullptr) return false;
    const int read = ReadNoteData(in.file, body, static_cast<int32_t>(dataVersion), static_cast<int32_t>(subVersion),
                                  0, -1);
    DLNoteDataDestroy(body);
    delete body;
    return read == 1;
}

// Reads the groups into the store; false when reading must stop.
bool ReadGroups(FieldReader& in, uint32_t version, uint32_t dataVersion, uint32_t subVersion) {
    const uint32_t count = in.U32();
    for (uint32_t i = 0; i < count && in.ok; ++i) {
        if (TimbreGroupTableCount >= kTimbreGroupCapacity) return false;
        TimbreGroup group{};
        group.note = in.U8();
        group.typeId = MergedTypeId(in.U16());
        group.level = in.U8();
        if (!in.ok) return false;
        ReadWideLine(in.file, group.name, kTimbreGroupNameUnits);
        group.startTime = in.F32();
        if (!in.ok) return false;
        if (version < 6 && !SkipGroupBody(in, dataVersion, subVersion)) return false;
        auto* stored = static_cast<TimbreGroup*>(std::malloc(sizeof(TimbreGroup)));
        if (stored == nullptr) return false;
        *stored = group;
        TimbreGroupTable[TimbreGroupTableCount++] = stored;
    }
    return in.ok;
}

// Reads the descriptions into the store.
void ReadDescriptions(FieldReader& in, uint32_t version) {
    const uint32_t count = in.U32();
    for (uint32_t i = 0; i < count && in.ok; ++i) {
        if (TimbreDescriptionCount >= kTimbreDescriptionCapacity) return;
        TimbreDescription description{};
        description.count = in.U8();
        // More harmonics than a description holds cannot be stored: the file is not ours to trust.
        if (!in.ok || description.count > kTimbreHarmonicLimit) return;
        for (uint32_t k = 0; k < description.count; ++k) {
            description.amplitude[k] = in.F32();
            description.phase[k] = version >= 4 ? in.F32() : 0.0f;
        }
        description.inharmonicityRatio = version >= 5 ? in.F32() : 0.0f;
        description.groupIndex = static_cast<int32_t>(in.U32());
        if (!in.ok) return;
        auto* stored = static_cast<TimbreDescription*>(std::malloc(sizeof(TimbreDescription)));
        if (stored == nullptr) return;
        *stored = description;
        TimbreDescriptionTable[TimbreDescriptionCount++] = stored;
    }
}

// The I/O buffer of a write.
constexpr uint32_t kTrainingWriteBufferBytes = 32u * 1024u * 1024u;
// Units of the ".tmp" path: the longest path the training files take, terminator included.
constexpr uint32_t kTrainingPathUnits = 1030;

// Fixed-size little-endian fields into one open file; ok turns false at the first failed write.
struct FieldWriter {
    FILE* file;
    bool ok = true;

    void Bytes(const void* source, uint64_t count) {
        if (ok && WriteBytes(file, source, count) != nullptr) ok = false;
    }
    void U8(uint8_t value) { Bytes(&value, 1); }
    void U16(uint16_t value) {
        const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
        Bytes(bytes, 2);
    }
    void U32(uint32_t value) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        Bytes(bytes, 4);
    }
    void F32(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        U32(bits);
    }
    // The text cut to units - 1 units, as a line.
    void Line(const char16_t* text, uint32_t units) {
        std::u16string line;
        for (uint32_t i = 0; text != nullptr && i + 1 < units && text[i] != 0; ++i) line.push_back(text[i]);
        if (ok && WriteWideLine(file, line.c_str()) != nullptr) ok = false;
    }
};

void WriteTypeRecord(FieldWriter& out, const InstrumentType* type) {
    if (type == nullptr) {
        out.U8(0);
        return;
    }
    out.U8(1);
    out.Line(type->name, kTypeNameUnits);
    out.U8(type->lowNote);
    out.U8(type->highNote);
    out.F32(type->maxAttackRatio);
    for (float reserved : type->reserved) out.F32(reserved);
    out.F32(type->maxVibrato);
    out.F32(type->maxPitchSpread);
    out.F32(type->maxTimbreVariability);
    out.F32(type->minDuration);
    out.F32(type->maxSpreadRate);
    out.U32(type->flags);
}

void WriteStore(FieldWriter& out, const TimbreStore& store, bool withBodies) {
    out.U32(kTimbreDataVersion);
    for (const InstrumentType* type : InstrumentTypeTable) WriteTypeRecord(out, type);
    out.U32(kTimbreNoteDataVersion);
    out.U32(kTimbreNoteDataSubVersion);
    out.U32(store.groupCount);
    for (uint32_t i = 0; i < store.groupCount; ++i) {
        const TimbreGroup& group = *store.groups[i];
        out.U8(group.note);
        out.U16(static_cast<uint16_t>(group.typeId));
        out.U8(group.level);
        out.Line(group.name, kTimbreGroupNameUnits);
        out.F32(group.startTime);
    }
    out.U32(store.descriptionCount);
    for (uint32_t i = 0; i < store.descriptionCount; ++i) {
        const TimbreDescription& description = *store.descriptions[i];
        out.U8(description.count);
        for (uint32_t k = 0; k < description.count; ++k) {
            out.F32(description.amplitude[k]);
            out.F32(description.phase[k]);
        }
        out.F32(description.inharmonicityRatio);
        out.U32(static_cast<uint32_t>(description.groupIndex));
    }
    if (!withBodies) return;
    for (uint32_t i = 0; i < store.groupCount && out.ok; ++i) {
        if (WriteNoteData(out.file, store.groups[i]->sourceNote, static_cast<int32_t>(kTimbreNoteDataSubVersion), 0) !=
            1) {
            out.ok = false;
        }
    }
}

}  // namespace

uint32_t ReadTimbreTrainingFile(const char16_t* path) {
    if (path == nullptr || path[0] == 0) return 0;
    FILE* file = OpenFile(path, kFileModeRead, false, kTrainingReadBufferBytes);
    if (file == nullptr) return 0;
    const uint32_t descriptionsBefore = TimbreDescriptionCount;
    FieldReader in{file};
    const uint32_t version = in.U32();
    if (in.ok && version <= kTimbreDataVersion) {
        const uint32_t typeRecords = version < 8 ? kOldTypeRecordCount : kTypeRecordCount;
        for (uint32_t i = 0; i < typeRecords && in.ok; ++i) SkipTypeRecord(in, version);
        const uint32_t dataVersion = in.U32();
        const uint32_t subVersion = in.U32();
        if (in.ok && ReadGroups(in, version, dataVersion, subVersion)) ReadDescriptions(in, version);
    }
    CloseFile(file);
    return TimbreDescriptionCount - descriptionsBefore;
}

bool WriteTimbreTrainingFile(const char16_t* path, bool withBodies, const TimbreStore* store) {
    if (path == nullptr || path[0] == 0) return false;
    const TimbreStore global = TimbreStoreOpen();
    if (store == nullptr) store = &global;
    char16_t temporary[kTrainingPathUnits];
    fb_swprintf(temporary, kTrainingPathUnits, u"%s.tmp", path);
    // A path too long for the suffix is refused rather than cut (the cut name could be the target's).
    if (WideLength(temporary) != WideLength(path) + 4) return false;
    if (FileExists(temporary) != 0) DeleteFileChecked(temporary);
    FILE* file = OpenFile(temporary, kFileModeWrite, true, kTrainingWriteBufferBytes);
    if (file == nullptr) return false;
    FieldWriter out{file};
    WriteStore(out, *store, withBodies);
    const bool closed = CloseFile(file) == nullptr;
    if (!out.ok || !closed || RenameFile(temporary, path) != nullptr) {
        DeleteFileChecked(temporary);
        return false;
    }
    return true;
}

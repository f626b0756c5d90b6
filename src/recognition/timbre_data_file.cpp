// The timbre training data reader (see timbre_data_file.h). Every fixed field goes through one small
// reader that notices a short read, so a file cut anywhere ends the reading at the last whole record.
// Main thread.
#include "recognition/timbre_data_file.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "document/note_data.h"
#include "platform/file_layer.h"
#include "platform/file_string_io.h"
#include "recognition/timbre_store.h"
#include "storage/note_data_record.h"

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
        if (TimbreGroupCount >= kTimbreGroupCapacity) return false;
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
        TimbreGroupTable[TimbreGroupCount++] = stored;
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

// The project file's preamble and track headers (see project_file_format.h).
// The file belongs to the calling thread.
#include "storage/project_file_format.h"

#include <cstring>

#include "platform/byte_order_io.h"
#include "platform/clocks.h"
#include "platform/file_string_io.h"
#include "platform/record_fields.h"

namespace {

// The first versions with each optional header field.
constexpr int32_t kVersionHeaders = 59;
constexpr int32_t kVersionCutAttribute = 63;
constexpr int32_t kVersionHeaderTempo = 80;
// Versions 80 to 84 store both tempo floats but their values are dropped: a version 82 header uses
// up those 8 bytes and leaves both fields 0.
constexpr int32_t kVersionHeaderTempoRead = 85;
constexpr int32_t kVersionSourceCopyName = 81;
constexpr int32_t kVersionFingerprint = 115;
// The cstr fields of the preamble are read up to 256 bytes.
constexpr uint32_t kPreambleTextBytes = 256;

}  // namespace

int32_t WriteProjectPreamble(FILE* file, bool backupMagic) {
    FieldWriter out{file};
    out.Note(WriteCStringA(file, backupMagic ? kSnapshotMagic : kProjectMagic));
    out.Note(WriteCStringA(file, kProjectMaker));
    out.U8(kProjectFileVersion);
    if (backupMagic) {
        out.U8(0);
        // With the zero byte before it, the loop must come to exactly kSnapshotFillerBytes,
        // because ReadProjectPreamble skips that many and the next block starts right after them.
        for (uint32_t k = 1; k < kSnapshotFillerBytes; ++k) out.U8(k * GetTime100ths());
    }
    return out.Result();
}

ProjectPreambleResult ReadProjectPreamble(FILE* file, bool snapshotOnly, ProjectPreamble* out) {
    char text[kPreambleTextBytes];
    ReadCStringA(file, text, sizeof text);
    const bool isBackup = std::strcmp(text, kSnapshotMagic) == 0;
    // The snapshot magic passes with either setting of snapshotOnly; a refusal here returns with
    // *out untouched.
    if (!isBackup && (snapshotOnly || std::strcmp(text, kProjectMagic) != 0)) return kPreambleBadMagic;
    ReadCStringA(file, text, sizeof text);  // the maker: not looked at
    const int32_t version = static_cast<int32_t>(ReadFieldByte(file));
    // The filler is skipped before the version is judged, so an accepted preamble leaves the file
    // at the palette block in both forms.
    if (isBackup) SkipBytes(file, kSnapshotFillerBytes);
    if (out != nullptr) {
        out->isBackup = isBackup;
        out->version = version;
    }
    if (version < kOldestProjectVersion) return kPreambleTooOld;
    if (version > kProjectFileVersion) return kPreambleTooNew;
    return kPreambleAccepted;
}

int32_t WriteProjectTrackHeader(FILE* file, const ProjectTrackHeader* header, uint32_t k) {
    FieldWriter out{file};
    out.F32(header->duration);
    out.U16(header->startKey[0]);
    out.U16(header->startKey[1]);
    out.U16(header->endKey[0]);
    out.U16(header->endKey[1]);
    out.U32(header->cutAttribute);
    out.F32(header->tempo);
    out.F32(header->tempoCopy);
    out.Note(WriteWideLine(file, header->sourceCopyName));
    // Header 0 is 8 bytes shorter than the others and nothing in the file marks this, so writer
    // and reader must be given the same k.
    if (k >= 1) out.I64(header->fingerprint);
    out.Note(WriteWideLine(file, header->name));
    return out.Result();
}

void ReadProjectTrackHeader(FILE* file, ProjectTrackHeader* header, int32_t version, uint32_t k) {
    // Clearing comes before the version test, so a caller may pass an uninitialised header and
    // still get zeros for every field its version lacks.
    std::memset(header, 0, sizeof *header);
    if (version < kVersionHeaders) return;
    header->duration = ReadFloat32(file);
    header->startKey[0] = ReadUInt16(file);
    header->startKey[1] = ReadUInt16(file);
    header->endKey[0] = ReadUInt16(file);
    header->endKey[1] = ReadUInt16(file);
    if (version >= kVersionCutAttribute) header->cutAttribute = static_cast<uint32_t>(ReadInt32(file));
    if (version >= kVersionHeaderTempo) {
        const float tempo = ReadFloat32(file);
        const float tempoCopy = ReadFloat32(file);
        if (version >= kVersionHeaderTempoRead) {
            header->tempo = tempo;
            header->tempoCopy = tempoCopy;
        }
    }
    // The tests follow the order of the fields in the file, and each must match what that version
    // stored or all later fields shift. A version 70 header has 4 + 8 + 4 bytes and then the name;
    // a version 100 header has 8 tempo bytes and the source copy name in between.
    if (version >= kVersionSourceCopyName) ReadWideLine(file, header->sourceCopyName, kSourceCopyNameUnits);
    if (version >= kVersionFingerprint && k >= 1) header->fingerprint = ReadInt64(file);
    ReadWideLine(file, header->name, kHeaderNameUnits);
}

// The view state and trailer of project files (see project_view_state.h).
// The file belongs to the calling thread; the globals are main-thread state.
#include "storage/project_view_state.h"

#include <cstring>

#include "document/tracks/track_tempo.h"
#include "platform/byte_order_io.h"
#include "platform/file_string_io.h"
#include "storage/project_file_format.h"
#include "platform/record_fields.h"
#include "storage/stored_view_state.h"

namespace {

// Turns the global view state and tempo into a fixed run of fields and back. The reader collects
// everything in locals first and touches the globals after the last field, when restore is set and
// the per-track words were all 0. A refused file, or one that is just read past, therefore leaves
// the globals as they were. Both directions need the same track count, since it sets how many of
// those words lie in the run.
constexpr int32_t kVersionTempoAsFloat = 85;
constexpr int32_t kVersionViewTexts = 45;
constexpr int32_t kVersionSkipLength = 49;
constexpr int32_t kVersionClosingBytes = 50;
constexpr int32_t kVersionTrailer = 116;
// Units the reader keeps of the three view texts (read and dropped).
constexpr uint32_t kViewTextUnits = 256;
// The reserved word written before the skip length.
constexpr int32_t kViewReservedWord = 32;

}  // namespace

int32_t WriteProjectViewState(FILE* file, uint32_t trackCount) {
    const StoredViewState& view = ProjectViewState;
    FieldWriter out{file};
    out.I32(view.viewFlag ? 1 : 0);
    // Announces the view record, whose fields follow after wordsB. The reader accepts exactly -1
    // as present.
    out.I32(view.record != nullptr ? -1 : 0);
    for (int32_t word : view.wordsA) out.I32(word);
    for (int i = 0; i < 3; ++i) out.I32(0);
    out.F32(view.value);
    for (int32_t word : view.wordsB) out.I32(word);
    if (view.record != nullptr) {
        const StoredViewRecord& record = *view.record;
        out.U16(record.first);
        out.U16(record.second);
        out.I32(record.third);
        out.I32(record.valueBits);
        out.U16(record.fourth);
        out.U16(record.fifth);
        out.U16(record.sixth);
    }
    out.F32(DefaultTempo);
    for (int i = 0; i < 3; ++i) out.Note(WriteWideLine(file, u""));
    out.I32(0);  // option flag: no option words follow
    // These three 4-byte zeros are the 12 bytes the reader skips after the option words.
    out.I32(0);
    out.I32(0);
    out.F32(0.0f);
    for (uint32_t k = 0; k < trackCount; ++k) out.I32(0);
    out.I32(0);
    out.F32(view.scale);
    out.I32(kViewReservedWord);
    out.I32(0);  // skip length: nothing to skip
    out.U8(1);
    out.U8(1);
    return out.Result();
}

int32_t ReadProjectViewState(FILE* file, int32_t version, uint32_t trackCount, bool restore) {
    StoredViewState read = {};
    read.viewFlag = ReadInt32(file) != 0;
    const bool hasRecord = ReadInt32(file) == -1;
    for (int32_t& word : read.wordsA) word = ReadInt32(file);
    SkipBytes(file, 12);
    read.value = ReadFloat32(file);
    for (int32_t& word : read.wordsB) word = ReadInt32(file);
    StoredViewRecord record = {};
    if (hasRecord) {
        record.first = ReadUInt16(file);
        record.second = ReadUInt16(file);
        record.third = ReadInt32(file);
        record.valueBits = ReadInt32(file);
        record.fourth = ReadUInt16(file);
        record.fifth = ReadUInt16(file);
        record.sixth = ReadUInt16(file);
    }
    // Both forms take four bytes; an older file's integer 120 becomes 120.0.
    const float tempo = version >= kVersionTempoAsFloat ? ReadFloat32(file) : static_cast<float>(ReadInt32(file));
    if (version >= kVersionViewTexts) {
        char16_t text[kViewTextUnits];
        for (int i = 0; i < 3; ++i) ReadWideLine(file, text, kViewTextUnits);
    }
    // A non-zero option flag means three more words follow, which are dropped.
    if (ReadInt32(file) != 0) SkipBytes(file, 12);
    SkipBytes(file, 12);  // two view values and one more, not used
    bool corrupt = false;
    for (uint32_t k = 0; k < trackCount; ++k) {
        // Reading goes on after a bad word, so the file position still ends up behind the view
        // state.
        if (ReadInt32(file) != 0) corrupt = true;
    }
    ReadInt32(file);
    const float scale = ReadFloat32(file);
    ReadInt32(file);
    if (version >= kVersionSkipLength) {
        const int32_t skip = ReadInt32(file);
        // A negative length counts as 0; cast to unsigned it would become an enormous skip.
        if (skip > 0) SkipBytes(file, static_cast<uint64_t>(skip));
    }
    if (version >= kVersionClosingBytes) SkipBytes(file, 2);
    if (corrupt) return 0;
    if (restore) {
        StoredViewState& view = ProjectViewState;
        view.viewFlag = read.viewFlag;
        std::memcpy(view.wordsA, read.wordsA, sizeof view.wordsA);
        view.value = read.value;
        std::memcpy(view.wordsB, read.wordsB, sizeof view.wordsB);
        // Null stands for a file without a record.
        SetStoredViewRecord(hasRecord ? &record : nullptr);
        view.scale = scale;
        // The blocks and the cleared word have no field in the file, so a restore empties them
        // instead of keeping values from the previous view.
        std::memset(view.blocks, 0, sizeof view.blocks);
        view.clearedWord = 0;
        DefaultTempo = tempo;
    }
    return 1;
}

int32_t WriteProjectTrailer(FILE* file) {
    const uint8_t zeros[kProjectTrailerBytes] = {};
    // WriteBytes returns null on success, hence the inverted result.
    return WriteBytes(file, zeros, sizeof zeros) == nullptr ? 1 : 0;
}

void SkipProjectTrailer(FILE* file, int32_t version) {
    if (version >= kVersionTrailer) SkipBytes(file, kProjectTrailerBytes);
}

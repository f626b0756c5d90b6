// The instrument list file (see instrument_list_file.h). Main thread.
#include "recognition/instrument_list_file.h"

#include <cstdlib>
#include <cstring>

#include "document/document_changes.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/file_string_io.h"
#include "platform/folders.h"
#include "platform/stored_data_reset.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"
#include "recognition/instrument_definitions.h"
#include "recognition/instrument_types.h"
#include "document/effects/effect_list_record.h"

namespace {

// Moves the instrument definition table to and from a binary file in two passes over the ids,
// first names and plain fields, then devices and recording lists. Ids are not stored, so a
// record's position is its id, and the reader and the writer must keep the same field order.
// Loading checks the layout version, reads what the file holds and then fills built-in ids that
// are still nameless. Saving goes through a temporary file that takes the old one's place only
// when complete.
char16_t* CopyName(const char16_t* name) {
    const size_t length = WideLength(name);
    auto* copy = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
    if (copy != nullptr) std::memcpy(copy, name, (length + 1) * sizeof(char16_t));
    return copy;
}

// Reads one recording list of kind 2; false when the record is refused (the list is then empty).
bool ReadRecordingList(FILE* file, EffectEntry** entries, uint16_t* count, uint16_t* capacity, int32_t version) {
    ReadEffectList(file, entries, nullptr, count, capacity, kEffectListOfLayer, version);
    // A null list with a count above zero marks a refused record; an empty list has a count of
    // zero and passes.
    if (*entries == nullptr && *count != 0) {
        *count = 0;
        *capacity = 0;
        return false;
    }
    return true;
}

// Reads both sections of an open file whose version has been checked.
void ReadDefinitions(FILE* file) {
    // The effect lists are decoded by the version stored in the file, not by the current constant,
    // so both sides of a version change stay readable as far as ReadEffectList supports it.
    const int32_t dataVersion = ReadUInt16(file);
    const uint32_t count = ReadUInt16(file);
    for (uint32_t scan = 0; scan < kInstrumentTypeCount; ++scan) {
        const auto id = static_cast<uint16_t>(scan);
        InstrumentDefinitionClear(id);
        // Goes on instead of stopping, so that the ids beyond the file's count are cleared as
        // well: with a count of 200, ids 200 to 1023 end up free.
        if (scan >= count) continue;
        InstrumentDefinition& definition = InstrumentDefinitionTable[id];
        char16_t name[kInstrumentListNameUnits];
        ReadWideLine(file, name, kInstrumentListNameUnits);
        // An empty line leaves the id free, but its remaining fields are still read, or every
        // later record would be misaligned.
        if (name[0] != 0) definition.name = CopyName(name);
        definition.colour = ReadRGBColor8(file);
        definition.playbackVisuals = ReadInt32(file);
        definition.height = ReadInt32(file);
        definition.flags = static_cast<uint32_t>(ReadInt32(file));
    }
    const uint32_t recordingRecords = count < kInstrumentTypeCount ? count : kInstrumentTypeCount;
    for (uint32_t id = 0; id < recordingRecords; ++id) {
        InstrumentDefinition& definition = InstrumentDefinitionTable[id];
        definition.inputDeviceId = static_cast<uint32_t>(ReadInt32(file));
        // After a refused list the rest of the section cannot be found again: it is left unread.
        if (!ReadRecordingList(file, &definition.recordingSounds, &definition.recordingSoundsCount,
                               &definition.recordingSoundsCapacity, dataVersion)) {
            // What section 1 gave stays in the table. The ids after this one keep the device 0 and
            // the empty lists they got when they were cleared.
            return;
        }
        if (!ReadRecordingList(file, &definition.recordingEffects, &definition.recordingEffectsCount,
                               &definition.recordingEffectsCapacity, dataVersion)) {
            return;
        }
    }
}

// Writes both sections; false when a field could not be written.
bool WriteDefinitions(FILE* file) {
    // These writers return null on success. The call stands before "&& ok" on each line, so it
    // runs even after a failure, while ok, once false, stays false.
    bool ok = WriteUInt16(file, kInstrumentListVersion) == nullptr;
    ok = WriteUInt16(file, kInstrumentListDataVersion) == nullptr && ok;
    ok = WriteUInt16(file, kInstrumentTypeCount) == nullptr && ok;
    for (const InstrumentDefinition& definition : InstrumentDefinitionTable) {
        // Free ids are written too, with an empty name, because the position alone tells the
        // reader which id a record belongs to.
        ok = WriteWideLine(file, definition.name != nullptr ? definition.name : u"") == nullptr && ok;
        ok = WriteRGBColor8(file, definition.colour) == nullptr && ok;
        ok = WriteInt32(file, definition.playbackVisuals) == nullptr && ok;
        ok = WriteInt32(file, definition.height) == nullptr && ok;
        ok = WriteInt32(file, static_cast<int32_t>(definition.flags)) == nullptr && ok;
    }
    for (const InstrumentDefinition& definition : InstrumentDefinitionTable) {
        ok = WriteInt32(file, static_cast<int32_t>(definition.inputDeviceId)) == nullptr && ok;
        // Here success is 1, not null as with the field writers above.
        ok = WriteEffectList(file, definition.recordingSounds, nullptr, &definition.recordingSoundsCount,
                             kEffectListOfLayer) == 1 && ok;
        ok = WriteEffectList(file, definition.recordingEffects, nullptr, &definition.recordingEffectsCount,
                             kEffectListOfLayer) == 1 && ok;
    }
    return ok;
}

}  // namespace

void InstrumentListPath(char16_t* dest) { GetSharedFolderPath(dest, u"Instruments.dat"); }

void LoadInstrumentList() {
    EnsureInstrumentTables();
    char16_t path[kFolderPathCapacity];
    InstrumentListPath(path);
    // Deleting before the open makes the load take the same path as a missing file.
    if (ResetStoredDataOnStart != 0 && FileExists(path) == 1) DeleteFileChecked(path);

    bool read = false;
    if (FILE* file = OpenFile(path, kFileModeRead, false, 0); file != nullptr) {
        // This consumes the version word, so ReadDefinitions starts at the data version. With
        // another version, read stays false and the table is rebuilt below.
        if (ReadUInt16(file) == kInstrumentListVersion) {
            ReadDefinitions(file);
            read = true;
        }
        CloseFile(file);
    }
    for (uint32_t id = 0; id < kInstrumentTypeCount; ++id) {
        // Without a readable file only the built-in definitions exist, made from their types.
        if (!read) InstrumentDefinitionClear(static_cast<uint16_t>(id));
        // Needed after a successful read too: a built-in id that the file left nameless or did not
        // reach gets its type's values, and any other free id is cleared.
        InstrumentDefinitionFillBuiltIn(static_cast<uint16_t>(id));
    }
    AnnounceDocumentChange({DocumentChange::SidePanelsRebuild});
}

bool SaveInstrumentList(bool release) {
    char16_t path[kFolderPathCapacity];
    char16_t temporary[kFolderPathCapacity];
    InstrumentListPath(path);
    fb_swprintf(temporary, kFolderPathCapacity, u"%s.tmp", path);

    FILE* file = OpenFile(temporary, kFileModeWrite, false, 0);
    if (file == nullptr) return false;
    const bool written = WriteDefinitions(file);
    // Closing counts towards success because buffered data may be written, and fail, only at that
    // point.
    const bool closed = CloseFile(file) == nullptr;
    if (release) {
        // Names are released even when writing failed, and set to null so that a later clear
        // cannot free them twice. The recording lists are left allocated, and every id then looks
        // free.
        for (InstrumentDefinition& definition : InstrumentDefinitionTable) {
            std::free(definition.name);
            definition.name = nullptr;
        }
    }
    // The rename replaces the old list in one step; a list that could not be written whole is dropped
    // and the old one stays.
    if (!written || !closed || RenameFile(temporary, path) != nullptr) {
        DeleteFileChecked(temporary);
        return false;
    }
    return true;
}

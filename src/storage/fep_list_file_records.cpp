// The FepList file records (see fep_list_file_records.h). Relies on storage/fep_list.h and
// document/feps/fep_cuts.h for the records and the platform's byte-order and string routines. Main thread.
#include "storage/fep_list_file_records.h"

#include "document/feps/fep_cuts.h"
#include "platform/byte_order_io.h"
#include "platform/file_string_io.h"
#include "platform/buffered_file.h"
#include "storage/fep_list.h"
#include "platform/record_fields.h"

namespace {

// The first version that carries each later field.
constexpr uint16_t kVersionCutAttributes = 2;
// Entries and cuts share the one version number of the file, so a version may add to only one of
// the two records: 2, 14, 15 and 19 gate fields of cuts alone, while 6, 7, 8, 10, 12 and 18 gate
// fields in both.
constexpr uint16_t kVersionRetiredFields = 3;
constexpr uint16_t kVersionSourcePath = 4;
constexpr uint16_t kVersionSourceFormat = 5;
constexpr uint16_t kVersionScroll = 6;
constexpr uint16_t kVersionViewScale = 7;
constexpr uint16_t kVersionSelection = 8;
constexpr uint16_t kVersionSourceCopy = 9;
constexpr uint16_t kVersionTempo = 10;
constexpr uint16_t kVersionUnedited = 11;
constexpr uint16_t kVersionSecondScroll = 12;
constexpr uint16_t kVersionJobBits = 13;
constexpr uint16_t kVersionFeppleNumber = 14;
constexpr uint16_t kVersionCutFlags = 15;
constexpr uint16_t kVersionStemBase = 16;
constexpr uint16_t kVersionDaw = 17;
constexpr uint16_t kVersionValueSlots = 18;
// The highest version the readers know. The load refuses 20 and newer, so a field added under a
// new number also needs that limit raised, or files carrying it could not be opened.
constexpr uint16_t kVersionFingerprint = 19;

// Entry flags that say how the FepList panel showed the entry; they do not survive a reload.
constexpr uint16_t kFlagsNotKept = kFepShowCuts | kFepMarked;

// The writer of one record: the shared field cursor, with the texts and value slots of this file.
struct RecordWriter : FieldWriter {
    explicit RecordWriter(FILE* file) : FieldWriter{file} {}
    void Text(const char16_t* text) { Note(WriteWideLine(file, text)); }
    void Slots(const FepValueSlot* slots) {
        // ReadSlots goes by this count to know how many slots follow, so it has to agree with the
        // number the loop writes; otherwise the fields stored after the slots would be read from
        // the wrong place.
        U16(kFepListWrittenValueSlots);
        for (int32_t i = 0; i < kFepValueSlotCount; ++i) {
            U8(slots[i].enabled);
            F32(slots[i].value);
        }
    }
    bool Written() const { return Result() == 1; }
};

// Bytes of one stored value slot: the enabled byte and the value.
constexpr uint64_t kValueSlotBytes = 5;

// Reads n value slots, keeping the first kFepValueSlotCount; any non-zero byte counts as enabled. A
// count the rest of the file cannot hold is damage: no slot is read and the record keeps its values.
void ReadSlots(FILE* file, FepValueSlot* slots) {
    const uint16_t count = ReadUInt16(file);
    // Three slots, for example, need 15 more bytes in the file.
    if (!StoredCountFits(file, count, kValueSlotBytes)) return;
    for (uint16_t i = 0; i < count; ++i) {
        const int32_t enabled = ReadFileByte(file);
        const float value = ReadFloat32(file);
        // The test comes after both reads on purpose: a surplus slot must still be consumed so
        // that the next field starts at the right byte, but it must not be stored past the end of
        // the array.
        if (i >= kFepValueSlotCount) continue;
        slots[i].enabled = enabled != 0 ? 1 : 0;
        slots[i].value = value;
    }
}

}  // namespace

// Writes every field unconditionally, in the layout ReadFepListEntryRecord expects from version 18
// on. The two functions must keep the same order and widths, since nothing in the record names its
// fields.
bool WriteFepListEntryRecord(FILE* file, const FepListEntry& entry) {
    RecordWriter out(file);
    out.Text(entry.name);
    out.F32(entry.viewStart);
    out.Text(entry.documentPath);
    out.U16(entry.flags);
    out.U8(entry.storedFlag);
    // The reader expects this many cut records right behind the entry, so an entry without a cut
    // array has to say 0 whatever its cutCount holds.
    out.U8(entry.cuts != nullptr ? entry.cutCount : 0);
    out.U8(entry.currentCut);
    out.F32(entry.duration);
    out.U16(entry.startKey[0]);
    out.U16(entry.startKey[1]);
    out.U16(entry.endKey[0]);
    out.U16(entry.endKey[1]);
    out.U8(entry.fepperState);
    // These two values only hold the place of fields that the reader consumes and discards from
    // version 3 on. Without them sourcePath and everything after it would be read from the wrong
    // position.
    out.Text(u"");
    out.I32(0);
    out.Text(entry.sourcePath);
    out.I32(entry.sourceSampleRate);
    out.U16(static_cast<uint16_t>(entry.sourceChannels));
    out.U16(static_cast<uint16_t>(entry.sourceBitsPerSample));
    out.I32(entry.scrollA[0]);
    out.I32(entry.scrollA[1]);
    out.F32(entry.viewScale);
    out.F32(entry.selStart);
    out.F32(entry.selEnd);
    out.Text(entry.sourceCopyName);
    out.F32(entry.tempo);
    out.F32(entry.tempoCopy);
    out.Text(entry.uneditedPath);
    out.I32(entry.scrollB[0]);
    out.I32(entry.scrollB[1]);
    // Only the low 16 bits are stored, so 0x12345 is written as 0x2345; the reader does not
    // restore them.
    out.U16(static_cast<uint16_t>(entry.fepperBits & 0xFFFF));
    out.Text(entry.stemBasePath);
    out.Text(entry.dawBundleId);
    out.Text(entry.dawName);
    out.Slots(entry.values);
    // No step above stops at a failed write, so the outcome is asked for once, here.
    return out.Written();
}

// Expects an entry already set up by FepListEntryInit, because a field newer than the file's
// version is left untouched. A version 9 file, for example, is read up to sourceCopyName, and
// tempo, uneditedPath and the later fields keep their initial values.
void ReadFepListEntryRecord(FILE* file, uint16_t version, FepListEntry* entry) {
    ReadWideLine(file, entry->name, kFepNameCapacity);
    entry->viewStart = ReadFloat32(file);
    ReadWideLine(file, entry->documentPath, kFepPathCapacity);
    // The mark is cleared here for every entry; ReadList sets it again on the one that was
    // current, after all entries have been read.
    entry->flags = static_cast<uint16_t>(ReadUInt16(file) & ~kFlagsNotKept);
    entry->storedFlag = static_cast<uint8_t>(ReadFileByte(file));
    // Just the number of cut records that follow. The array does not exist yet: ReadCuts takes
    // this number, resets it to 0 and counts up again as it keeps cuts.
    entry->cutCount = static_cast<uint8_t>(ReadFileByte(file));
    entry->currentCut = static_cast<uint8_t>(ReadFileByte(file));
    entry->duration = ReadFloat32(file);
    entry->startKey[0] = ReadUInt16(file);
    entry->startKey[1] = ReadUInt16(file);
    entry->endKey[0] = ReadUInt16(file);
    entry->endKey[1] = ReadUInt16(file);
    entry->fepperState = static_cast<uint8_t>(ReadFileByte(file));
    // Read only to move past them; nothing is kept.
    if (version >= kVersionRetiredFields) {
        char16_t retired[kFepPathCapacity];
        ReadWideLine(file, retired, kFepPathCapacity);
        ReadInt32(file);
    }
    if (version >= kVersionSourcePath) ReadWideLine(file, entry->sourcePath, kFepPathCapacity);
    if (version >= kVersionSourceFormat) {
        entry->sourceSampleRate = ReadInt32(file);
        // The cast undoes the writer's cast to unsigned, so a negative value survives the round
        // trip: -1 is stored as 65535 and comes back as -1.
        entry->sourceChannels = static_cast<int16_t>(ReadUInt16(file));
        entry->sourceBitsPerSample = static_cast<int16_t>(ReadUInt16(file));
    }
    if (version >= kVersionScroll) {
        entry->scrollA[0] = ReadInt32(file);
        entry->scrollA[1] = ReadInt32(file);
    }
    if (version >= kVersionViewScale) entry->viewScale = ReadFloat32(file);
    if (version >= kVersionSelection) {
        entry->selStart = ReadFloat32(file);
        entry->selEnd = ReadFloat32(file);
    }
    if (version >= kVersionSourceCopy) ReadWideLine(file, entry->sourceCopyName, kFepPathCapacity);
    if (version >= kVersionTempo) {
        entry->tempo = ReadFloat32(file);
        entry->tempoCopy = ReadFloat32(file);
    }
    if (version >= kVersionUnedited) ReadWideLine(file, entry->uneditedPath, kFepPathCapacity);
    if (version >= kVersionSecondScroll) {
        entry->scrollB[0] = ReadInt32(file);
        entry->scrollB[1] = ReadInt32(file);
    }
    // The stored job bits are skipped, and the entry starts with none whatever the version.
    if (version >= kVersionJobBits) ReadUInt16(file);
    entry->fepperBits = 0;
    if (version >= kVersionStemBase) ReadWideLine(file, entry->stemBasePath, kFepPathCapacity);
    if (version >= kVersionDaw) {
        ReadWideLine(file, entry->dawBundleId, kFepDawBundleIdCapacity);
        ReadWideLine(file, entry->dawName, kFepDawNameCapacity);
    }
    if (version >= kVersionValueSlots) ReadSlots(file, entry->values);
}

// Later fields stand in the order of the versions that added them, so the reader can stop at the
// file's version and be exactly at the end of the record. A new field therefore belongs at the
// end.
bool WriteFepCutRecord(FILE* file, const FepCutEntry& cut) {
    RecordWriter out(file);
    out.Text(cut.name);
    out.F32(cut.viewStart);
    out.F32(cut.duration);
    out.U16(cut.startKey[0]);
    out.U16(cut.startKey[1]);
    out.I32(static_cast<int32_t>(cut.tags));
    out.I32(cut.scrollA[0]);
    out.I32(cut.scrollA[1]);
    out.F32(cut.viewScale);
    out.F32(cut.selStart);
    out.F32(cut.selEnd);
    out.F32(cut.tempo);
    out.I32(cut.scrollB[0]);
    out.I32(cut.scrollB[1]);
    out.U16(cut.feppleNumber);
    // Stored with the kind bits, by which ReadCuts recognises a Fepple and drops it on loading.
    out.U16(cut.flags);
    out.Slots(cut.values);
    out.I64(cut.fingerprint);
    return out.Written();
}

// Needs a cut prepared by FepCutEntryInit, for the same reason as the entry reader. The record
// must be consumed to its end even when the cut is then dropped, because the next one starts
// directly behind it.
void ReadFepCutRecord(FILE* file, uint16_t version, FepCutEntry* cut) {
    ReadWideLine(file, cut->name, kFepCutNameCapacity);
    cut->viewStart = ReadFloat32(file);
    cut->duration = ReadFloat32(file);
    cut->startKey[0] = ReadUInt16(file);
    cut->startKey[1] = ReadUInt16(file);
    if (version >= kVersionCutAttributes) cut->tags = static_cast<uint32_t>(ReadInt32(file));
    if (version >= kVersionScroll) {
        cut->scrollA[0] = ReadInt32(file);
        cut->scrollA[1] = ReadInt32(file);
    }
    if (version >= kVersionViewScale) cut->viewScale = ReadFloat32(file);
    if (version >= kVersionSelection) {
        cut->selStart = ReadFloat32(file);
        cut->selEnd = ReadFloat32(file);
    }
    if (version >= kVersionTempo) cut->tempo = ReadFloat32(file);
    if (version >= kVersionSecondScroll) {
        cut->scrollB[0] = ReadInt32(file);
        cut->scrollB[1] = ReadInt32(file);
    }
    if (version >= kVersionFeppleNumber) cut->feppleNumber = ReadUInt16(file);
    // Before version 15 no kind is stored, so the cut keeps the flags it was initialised with.
    if (version >= kVersionCutFlags) cut->flags = ReadUInt16(file);
    if (version >= kVersionValueSlots) ReadSlots(file, cut->values);
    if (version >= kVersionFingerprint) cut->fingerprint = ReadInt64(file);
}

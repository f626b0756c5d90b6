// The note record of project files and undo snapshots (see project_note_record.h).
// Notation elements are stored field by field from the 64-byte NoteValue: code and dots, bar, link and
// the further word, the tuplet counts, position and unit (one byte), the byte block and sub-records the
// element carries (kept in its list's storage), and the last byte.
#include "storage/project_note_record.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "document/notes/note_value.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "document/notes/notation_sub_record.h"
#include "platform/buffered_file.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_string_io.h"
#include "platform/message_box.h"
#include "platform/message_by_key.h"
#include "document/effects/effect_list.h"
#include "document/effects/effect_list_record.h"
#include "document/notes/note_data_record.h"
#include "platform/record_fields.h"

namespace {

// Shown when the end-of-record check of ReadProjectNote finds text where an empty line belongs.
constexpr const char16_t* kLostPlaceMessage =
    u"The file may be corrupted.\n\nIt is recommended that you close the Fep and do NOT save. (1)";
// Units of the end-of-record check text.
constexpr uint32_t kEndCheckUnits = 128;
// Bytes of a notation sub-record in each layout.
constexpr uint64_t kSubRecordBytes = 28;
// Four 32-bit values. These sizes drive both the count check and the skipping of sub-records, so
// they must equal what the matching reader consumes.
constexpr uint64_t kSubRecordBytesV43 = 16;
// Four 16-bit values.
constexpr uint64_t kSubRecordBytesV40 = 8;

// The fields up to the padding after the tuplet unit take 28 bytes. The two counts and the last
// byte bring an element without extras to 37, the figure LeastNotationItemBytes relies on. The
// zero bytes are padding that ReadNotationItem skips, so both must change together.
void WriteNotationItem(FieldWriter& out, const NoteValue& entry) {
    out.U8(entry.code);
    out.U8(entry.dots);
    out.U8(0);
    out.U8(0);
    out.I32(static_cast<int32_t>(entry.bar));
    out.I32(static_cast<int32_t>(entry.link));
    out.I32(static_cast<int32_t>(entry.furtherWord));
    out.U8(entry.tupletNum);
    out.U8(entry.tupletDen);
    out.U8(0);
    out.U8(0);
    out.I32(static_cast<int32_t>(entry.tupletPos));
    out.U8(static_cast<uint8_t>(entry.tupletUnit));
    out.U8(0);
    out.U8(0);
    out.U8(0);
    // A null block is written with length 0, whatever blockLength says, so the stored length
    // matches the bytes that follow.
    const uint32_t blockLength = entry.block != nullptr ? entry.blockLength : 0;
    out.U32(blockLength);
    out.Bytes(entry.block, blockLength);
    const uint32_t subCount = entry.subRecords != nullptr ? entry.subRecordCount : 0;
    out.U32(subCount);
    for (uint32_t k = 0; k < subCount; ++k) {
        for (int32_t value : entry.subRecords[k].values) out.I32(value);
    }
    out.U8(entry.lastByte);
}

// Reads one stored notation element into entry `index` of the note's list, or past it with a null
// note. Its byte block and sub-records go into the list's storage. False when a stored length or count
// is more than the rest of the file can hold, or when memory fails (the element is then incomplete).
bool ReadNotationItem(FILE* file, DLNote* note, uint32_t list, uint32_t index, int32_t version) {
    // Takes the fields of an element that is only being skipped, so that reading and skipping
    // share one description of the layout.
    NoteValue dropped{};
    NoteValue* entry = note != nullptr ? &DLNoteNotationList(note, list)[index] : &dropped;
    entry->code = static_cast<uint8_t>(ReadFieldByte(file));
    entry->dots = static_cast<uint8_t>(ReadFieldByte(file));
    SkipFileBytes(file, 2);
    entry->bar = static_cast<uint32_t>(ReadInt32(file));
    entry->link = static_cast<uint32_t>(ReadInt32(file));
    entry->furtherWord = static_cast<uint32_t>(ReadInt32(file));
    entry->tupletNum = static_cast<uint8_t>(ReadFieldByte(file));
    entry->tupletDen = static_cast<uint8_t>(ReadFieldByte(file));
    SkipFileBytes(file, 2);
    entry->tupletPos = static_cast<uint32_t>(ReadInt32(file));
    entry->tupletUnit = ReadFieldByte(file);
    SkipFileBytes(file, 3);
    // Elements below version 41 end after the 28 fixed bytes and have no extras and no last byte.
    if (version < 41) return true;
    const int32_t blockLength = ReadInt32(file);
    std::vector<uint8_t> block;
    if (blockLength > 0) {
        // Checked before the buffer is sized, so a damaged length cannot ask for a huge
        // allocation. A negative length counts as empty and does not get here.
        if (!StoredCountFits(file, static_cast<uint64_t>(blockLength), 1)) return false;
        if (note == nullptr) {
            SkipFileBytes(file, static_cast<uint64_t>(blockLength));
        } else {
            block.resize(static_cast<size_t>(blockLength));
            const uint64_t missing = ReadBytes(file, block.data(), block.size());
            // ReadBytes reports how many bytes it could not supply, and the tail is zeroed to
            // match: with 10 wanted and 3 missing, bytes 7 to 9 are cleared.
            if (missing > 0) std::memset(block.data() + (block.size() - missing), 0, missing);
        }
    }
    const int32_t subCount = ReadInt32(file);
    std::vector<NotationSubRecord> subRecords;
    if (subCount > 0) {
        // The element size follows the file version: 5 sub-records take 140 bytes from version 51
        // on, 80 in versions 43 to 50 and 40 below that.
        const uint64_t size = version >= 51 ? kSubRecordBytes : version >= 43 ? kSubRecordBytesV43 : kSubRecordBytesV40;
        if (!StoredCountFits(file, static_cast<uint64_t>(subCount), size)) return false;
        if (note == nullptr) {
            SkipFileBytes(file, static_cast<uint64_t>(subCount) * size);
        } else {
            subRecords.resize(static_cast<size_t>(subCount));
            for (NotationSubRecord& record : subRecords) {
                if (version >= 51) {
                    ReadNotationSubRecord(file, &record);
                } else if (version >= 43) {
                    ReadNotationSubRecordV43(file, &record);
                } else {
                    ReadNotationSubRecordV40(file, &record);
                }
            }
        }
    }
    // Lies behind the variable-length parts, so those must be consumed exactly, even for a skipped
    // element.
    entry->lastByte = static_cast<uint8_t>(ReadFieldByte(file));
    // A skipped element has no list to store into, and an element without extras needs no storage.
    // Otherwise both parts are handed over in one call, after the whole element has been read.
    if (note == nullptr || (block.empty() && subRecords.empty())) return true;
    return DLNoteSetNotationExtras(note, list, index, block.data(), static_cast<uint32_t>(block.size()),
                                   subRecords.data(), static_cast<uint32_t>(subRecords.size())) != 0;
}

// Skips n stored notation elements of the version's layout; false as for ReadNotationItem.
bool SkipNotationItems(FILE* file, uint64_t n, int32_t version) {
    // Elements are walked one at a time because from version 41 on their lengths differ, so the
    // distance cannot be computed from n.
    for (uint64_t k = 0; k < n; ++k) {
        if (!ReadNotationItem(file, nullptr, 0, 0, version)) return false;
    }
    return true;
}

// Writes one notation list: its count (countForNone for the all-ones count) and its elements.
void WriteNotationList(FieldWriter& out, const NoteValue* entries, uint32_t count, uint32_t capacity,
                       int32_t countForNone) {
    // The two lists store the all-ones count differently: WriteProjectNote passes 0 for list A and
    // -1 for list B. List A therefore reads back as empty, while list B gets its all-ones count
    // back.
    if (count == kNotationNone) {
        out.I32(countForNone);
        return;
    }
    // The count is held to the capacity so that the loop below cannot read past the list's
    // entries.
    const uint32_t written = std::min(count, capacity);
    out.U32(written);
    // Stands in for each element when the list has a count but no entries, so the file still holds
    // as many elements as its count announces.
    const NoteValue empty{};
    for (uint32_t k = 0; k < written; ++k) WriteNotationItem(out, entries != nullptr ? entries[k] : empty);
}

// Bytes of the shortest stored notation element of the version's layout: the fixed fields, and from
// version 41 on the empty byte block, no sub-records and the last byte.
uint64_t LeastNotationItemBytes(int32_t version) { return version < 41 ? 28 : 37; }

// Reads one notation list; a count above the capacity keeps capacity elements and skips the others.
// False when the list cannot be made, or when its count is more than the rest of the file can hold
// (a damaged count; nothing is made or read then).
bool ReadNotationList(FILE* file, DLNote* note, uint32_t list, uint32_t capacity, int32_t version) {
    const int32_t stored = ReadInt32(file);
    // Refers to the note's own count, which therefore holds the raw stored value until it is
    // replaced further down.
    uint32_t& count = list == 0 ? note->notationCountA : note->notationCountB;
    count = static_cast<uint32_t>(stored);
    // Zero and negative counts stay as stored and make no list; -1 becomes the all-ones count that
    // means no notation.
    if (stored < 1) return true;
    // Uses the shortest possible element as a lower bound: a count of 1000 needs at least 37,000
    // bytes left from version 41 on, or 28,000 below it.
    if (!StoredCountFits(file, static_cast<uint64_t>(stored), LeastNotationItemBytes(version))) {
        count = 0;
        return false;
    }
    NoteValue* entries = DLNoteNotationList(note, list);
    // The count still holds the stored value at this point; Refuse, which ReadProjectNote calls on
    // false, sets it to 0.
    if (entries == nullptr) return false;
    // With 20 stored and a capacity of 16, the first 16 are kept and the last 4 are skipped below.
    const uint32_t kept = std::min(static_cast<uint32_t>(stored), capacity);
    count = kept;
    for (uint32_t k = 0; k < kept; ++k) {
        if (!ReadNotationItem(file, note, list, k, version)) return false;
    }
    // The surplus must be read past, or the next field would be taken from the middle of an
    // element.
    return SkipNotationItems(file, static_cast<uint64_t>(stored) - kept, version);
}

// Releases what the body owns before the record itself. The delete matches the new in
// ReadProjectNote, so it suits only bodies made that way.
void FreeBody(DLNoteData* body) {
    if (body == nullptr) return;
    DLNoteDataDestroy(body);
    delete body;
}

// Releases what a refused note had read and reports the refusal.
int Refuse(DLNote* note, DLNoteData* body, const char16_t* text) {
    // This body is the one just being read and not yet placed in the note; the note may also hold
    // one from an earlier pass. They must be two different records, or the same body would be
    // freed twice.
    FreeBody(body);
    if (note->part.body != nullptr) FreeBody(note->part.body);
    note->part.body = nullptr;
    // The counts are cleared after the lists are released, so the note does not announce elements
    // it no longer has.
    DLNoteFreeNotation(note);
    note->notationCountA = 0;
    note->notationCountB = 0;
    // The note keeps no capacity for its pending effects, so the count stands in for the one
    // EffectListFree expects.
    uint16_t capacity = note->undoEffectCount;
    EffectListFree(&note->undoEffects, nullptr, &note->undoEffectCount, &capacity);
    // A null text selects the general open error; the failed end check passes its own message.
    if (text != nullptr) {
        ShowMessage(0, text, 0);
    } else {
        ShowMessageByKey(0, "ER_DLODLOpenError");
    }
    // Always 0, so that ReadProjectNote can return the call directly.
    return 0;
}

}  // namespace

// A body of 300 frames placed from 2.0 to 5.0 gives 3.0 / 300 = 0.01 seconds per frame. Without
// usable frames the track's step is used, and 0 when there is no track record either.
float NoteDataStepFromNote(const DLNote* note, int32_t track) {
    const DLNoteData* body = note == nullptr ? nullptr : note->part.body;
    if (body != nullptr) {
        const int32_t frames = NoteDataFrameCount(body);
        if (frames >= 1) return (note->placementEnd - note->placementStart) / static_cast<float>(frames);
    }
    const DLTrack* record = DLTrackRecord(track);
    return record == nullptr ? 0.0f : static_cast<float>(record->timeStep);
}

int WriteProjectNote(FILE* file, const DLNote* note, uint32_t snapshot, int32_t flagsWord) {
    if (file == nullptr || note == nullptr) return 0;
    FieldWriter out{file};
    out.F32(note->sortedStart);
    out.F32(note->sortedEnd);
    out.F32(note->start);
    out.F32(note->end);
    out.F32(note->placementStart);
    out.F32(note->placementEnd);
    out.F32(note->sourceStart);
    out.F32(note->sourceEnd);

    // A note with a part count of 0 is written as having no body, even if the slot holds a
    // pointer.
    const DLNoteData* body = note->partCount > 0 ? note->part.body : nullptr;
    out.F32(note->part.frequency);
    out.F32(note->part.pitch);
    out.U32(note->part.volume);
    // In the snapshot form, -1 is what tells the reader that no effect list or layer id follows.
    out.I32(body != nullptr ? static_cast<int32_t>(body->id) : -1);
    // Called for a missing body too, because the full-form reader expects a note-data record in
    // every note.
    if (snapshot == 0 && WriteNoteData(file, body, flagsWord, 0) == 0) out.failed = true;
    // Written in both forms but only with a body. The reader decides the same thing from the first
    // frame in the full form and from the stored id in the snapshot form.
    if (body != nullptr) {
        if (WriteEffectList(file, body->effects, nullptr, &body->effectCount, kEffectListOfNoteBody) == 0) out.failed = true;
        if (WriteNoteLayerId(file, body->layerBlock) == 0) out.failed = true;
    }

    out.U32(note->groupId);
    WriteNotationList(out, note->notationA, note->notationCountA, kNotationEntriesA, 0);
    WriteNotationList(out, note->notationB, note->notationCountB, kNotationEntriesB, -1);
    out.F32(note->notationLink);
    for (uint8_t level : note->levels) out.U8(level);
    out.U8(note->levelFlags);
    out.U32(note->flags);
    out.U8(note->staff);
    out.U8(note->voice);
    // The empty line closes the record. ReadProjectNote expects to find nothing in it, which shows
    // that all fields before it were consumed exactly.
    out.Note(WriteWideLine(file, u""));
    return out.Result();
}

int ReadProjectNote(FILE* file, DLNote* note, int32_t version, uint32_t restore, int32_t flagsWord, int32_t track,
                    uint32_t keepIds) {
    if (file == nullptr || note == nullptr) return 0;
    // Initialised before the first read, so that Refuse meets defined fields at any later point.
    // The old contents are not released, which is why the note must own nothing on entry.
    DLNoteInit(note, 1);
    note->undoEffects = nullptr;
    note->undoEffectCount = 0;
    note->undoLayerId = 0;
    note->undoKey = 0;

    note->sortedStart = ReadFloat32(file);
    note->sortedEnd = ReadFloat32(file);
    note->start = ReadFloat32(file);
    note->end = ReadFloat32(file);
    if (version >= 109) {
        note->placementStart = ReadFloat32(file);
        note->placementEnd = ReadFloat32(file);
    } else {
        // Versions below 109 have no separate placement, so the note's own start and end serve.
        note->placementStart = note->start;
        note->placementEnd = note->end;
    }
    note->sourceStart = ReadFloat32(file);
    note->sourceEnd = ReadFloat32(file);

    // From version 90 on a note has exactly one body slot; older records state the number in a
    // byte between skipped fields.
    uint32_t bodies = 1;
    if (version < 90) {
        SkipFileBytes(file, 8);
        bodies = ReadFieldByte(file);
        SkipFileBytes(file, 3);
    }
    for (uint32_t b = 0; b < bodies; ++b) {
        // Each pass overwrites frequency, pitch and volume, so with several stored bodies the
        // summary comes from the last one, as the body does.
        note->part.frequency = ReadFloat32(file);
        if (version <= 66) {
            // Up to version 66 the pitch is a whole number in one byte followed by three filler
            // bytes, together as wide as the later float.
            note->part.pitch = static_cast<float>(ReadFieldByte(file));
            SkipFileBytes(file, 3);
        } else {
            note->part.pitch = ReadFloat32(file);
        }
        note->part.volume = static_cast<uint32_t>(ReadInt32(file));
        DLNoteData* body = nullptr;
        if (restore == 0) {
            const int32_t storedId = version >= 68 ? ReadInt32(file) : -1;
            body = new (std::nothrow) DLNoteData{};
            if (body == nullptr) return Refuse(note, nullptr, nullptr);
            // The unfinished body is passed along because the note does not own it yet; Refuse
            // could not reach it otherwise.
            if (ReadNoteData(file, body, version, flagsWord, 0, track) == 0) return Refuse(note, body, nullptr);
            // A first frame of -1 marks a record without a body. No id is taken from the counter
            // for it, and no effect list or layer id is read.
            if (body->firstFrame == -1) {
                FreeBody(body);
                body = nullptr;
            }
            if (body != nullptr) {
                // The stored id is kept only when asked for and present. Otherwise the body gets
                // the counter's value and the counter moves on by one.
                body->id = keepIds != 0 && storedId != -1 ? static_cast<uint32_t>(storedId) : NoteDataIdCounter++;
                if (version >= 101) {
                    ReadEffectList(file, &body->effects, nullptr, &body->effectCount, &body->effectCapacity,
                                   kEffectListOfNoteBody, version);
                    // A null list with a count means the list was refused. The count is cleared
                    // first, so that releasing the body does not act on entries that are not
                    // there.
                    if (body->effects == nullptr && body->effectCount != 0) {
                        body->effectCount = 0;
                        return Refuse(note, body, nullptr);
                    }
                    ReadNoteLayerAssignment(file, body, body->layerBlock, version);
                }
            }
        } else {
            // The snapshot form reads the id without a version test. It becomes the undo key, and
            // no body is attached to the note here.
            const int32_t storedId = ReadInt32(file);
            note->undoKey = static_cast<uint32_t>(storedId);
            if (storedId != -1 && version >= 101) {
                uint16_t capacity = note->undoEffectCount;
                // An earlier pass of the loop may have left a list here, which would be lost if
                // the next read replaced the pointer.
                EffectListFree(&note->undoEffects, nullptr, &note->undoEffectCount, &capacity);
                ReadEffectList(file, &note->undoEffects, nullptr, &note->undoEffectCount, &capacity,
                               kEffectListOfNoteBody, version);
                if (note->undoEffects == nullptr && note->undoEffectCount != 0) {
                    note->undoEffectCount = 0;
                    return Refuse(note, nullptr, nullptr);
                }
                note->undoLayerId = ReadUInt16(file);
            }
        }
        if (version < 90) SkipFileBytes(file, 64);
        // Old files may store several bodies: the last one read stays.
        FreeBody(note->part.body);
        // If the last stored body turns out to be empty, the earlier one has still been freed and
        // the note ends without a body.
        note->part.body = body;
    }
    // Counts the slot, not the body: it is 1 even when no note data was attached.
    note->partCount = bodies == 0 ? 0 : 1;
    // Needs the placement times and the attached body, so it can only run after both are in the
    // note. From version 108 on the step is not derived here.
    if (version < 108 && note->part.body != nullptr) note->part.body->timeStep = NoteDataStepFromNote(note, track);

    if (version <= 89) SkipFileBytes(file, 8);
    note->groupId = version >= 69 ? static_cast<uint32_t>(ReadInt32(file)) : 0;
    // These two pointers do not come from the record, so they start as null.
    note->groupNode = nullptr;
    note->scriptAttributes = nullptr;
    // List B is not read once list A has failed, because the file position is then unknown. Refuse
    // releases whatever either list had received.
    if (!ReadNotationList(file, note, 0, kNotationEntriesA, version) ||
        !ReadNotationList(file, note, 1, kNotationEntriesB, version)) {
        return Refuse(note, nullptr, nullptr);
    }
    if (version <= 89) SkipFileBytes(file, 12);
    note->notationLink = ReadFloat32(file);
    for (uint8_t& level : note->levels) level = static_cast<uint8_t>(ReadFieldByte(file));
    note->levelFlags = static_cast<uint8_t>(ReadFieldByte(file));
    if (version < 52) {
        // Old records have a single byte in place of the flags word; it is read to keep the
        // position and its value is dropped.
        ReadFieldByte(file);
        note->flags = 0;
    } else {
        note->flags = static_cast<uint32_t>(ReadInt32(file));
    }
    note->staff = static_cast<uint8_t>(ReadFieldByte(file));
    note->voice = static_cast<uint8_t>(ReadFieldByte(file));

    if (version <= 89) {
        // Below version 82 the record has no closing line, so the note is accepted unchecked.
        // Versions 82 to 89 have one extra byte before the line.
        if (version < 82) return 1;
        SkipFileBytes(file, 1);
    }
    char16_t check[kEndCheckUnits] = {};
    ReadWideLine(file, check, kEndCheckUnits);
    // Any text here means an earlier field was read at the wrong length or place, so the whole
    // note is given up rather than kept with shifted values.
    if (check[0] != 0) return Refuse(note, nullptr, kLostPlaceMessage);
    return 1;
}

// Writes all seven values, the form used from version 51 on; the two older layouts can only be
// read.
int WriteNotationSubRecord(FILE* file, const NotationSubRecord* record) {
    if (file == nullptr || record == nullptr) return 0;
    FieldWriter out{file};
    for (int32_t value : record->values) out.I32(value);
    return out.Result();
}

void ReadNotationSubRecord(FILE* file, NotationSubRecord* record) {
    for (int32_t& value : record->values) value = ReadInt32(file);
}

namespace {

// Fills the three values the old layouts lack. It must run after the first four are read, since it
// copies the first: 3, 1, 4, 2 becomes 3, 1, 4, 2, -1, 3, 0.
void CompleteOldSubRecord(NotationSubRecord* record) {
    record->values[4] = -1;
    record->values[5] = record->values[0];
    record->values[6] = 0;
}

}  // namespace

void ReadNotationSubRecordV43(FILE* file, NotationSubRecord* record) {
    for (int k = 0; k < 4; ++k) record->values[k] = ReadInt32(file);
    CompleteOldSubRecord(record);
}

void ReadNotationSubRecordV40(FILE* file, NotationSubRecord* record) {
    // The cast to a signed 16-bit value restores negative numbers: a stored 65535 becomes -1.
    for (int k = 0; k < 4; ++k) record->values[k] = static_cast<int16_t>(ReadUInt16(file));
    CompleteOldSubRecord(record);
}

int WriteBlobRecord(FILE* file, const BlobRecord* record) {
    if (file == nullptr || record == nullptr) return 0;
    FieldWriter out{file};
    // A null block is stored as length 0, so the length agrees with the bytes written.
    const uint32_t length = record->bytes != nullptr ? record->length : 0;
    out.U32(length);
    out.Bytes(record->bytes, length);
    out.I32(record->pair[0]);
    out.I32(record->pair[1]);
    // The quad goes out as elements 1, 0, 3, 2. ReadBlobRecord reads in the same order, so a
    // change here must be made there too.
    out.I32(record->quad[1]);
    out.I32(record->quad[0]);
    out.I32(record->quad[3]);
    out.I32(record->quad[2]);
    return out.Result();
}

int ReadBlobRecord(FILE* file, BlobRecord* record) {
    if (file == nullptr || record == nullptr) return 0;
    const int32_t length = ReadInt32(file);
    int result = 1;
    // The old pointer is overwritten without being freed, so a record that still owns a block must
    // be released before the call.
    record->bytes = nullptr;
    record->length = 0;
    if (length > 0) {
        record->bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
        if (record->bytes != nullptr) {
            ReadRawRow(file, record->bytes, static_cast<uint64_t>(length), static_cast<uint64_t>(length), 1);
            // Set only once the block exists, so a non-zero length comes with a non-null block.
            record->length = static_cast<uint32_t>(length);
        } else {
            // Stepping over the bytes keeps the position right, so the six values below are still
            // read correctly although the result is 0.
            SkipFileBytes(file, static_cast<uint64_t>(length));
            result = 0;
        }
    }
    record->pair[0] = ReadInt32(file);
    record->pair[1] = ReadInt32(file);
    record->quad[1] = ReadInt32(file);
    record->quad[0] = ReadInt32(file);
    record->quad[3] = ReadInt32(file);
    record->quad[2] = ReadInt32(file);
    return result;
}

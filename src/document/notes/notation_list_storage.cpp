// The storage of a note's two notation lists (see note_record.h): each list is one allocation, a small
// header followed by its NoteValue entries. The header holds the entry count and a chain of pieces that
// keep the byte blocks and sub-records the entries point at, so an entry copied or moved inside its
// list stays valid and everything is freed with the list. Copies to another note's list go through
// DLNoteCopyNotationList or DLNoteDuplicateNotation, which give the copy pieces of its own.
// Changed under the edit lock like the notes themselves.
#include <cstdlib>
#include <cstring>

#include "document/notes/note_record.h"
#include "document/notes/note_value.h"

namespace {

// One piece of a list's storage; its bytes follow the record.
struct StoragePiece {
    StoragePiece* next;
    uint64_t reserved;  // keeps the bytes 16-byte aligned
};

// The header in front of a list's entries.
struct ListHeader {
    StoragePiece* pieces;  // the byte blocks and sub-records of the entries; null when none
    uint32_t entries;      // kNotationEntriesA or kNotationEntriesB
    uint32_t reserved;
};
static_assert(sizeof(ListHeader) == 16 && sizeof(StoragePiece) == 16, "the entries and pieces stay aligned");

uint32_t NotationEntries(uint32_t list) { return list == 0 ? kNotationEntriesA : kNotationEntriesB; }

NoteValue*& NotationPointer(DLNote* note, uint32_t list) { return list == 0 ? note->notationA : note->notationB; }

ListHeader* HeaderOf(NoteValue* entries) {
    return reinterpret_cast<ListHeader*>(reinterpret_cast<unsigned char*>(entries) - sizeof(ListHeader));
}

NoteValue* NewList(uint32_t entries) {
    void* raw = std::calloc(1, sizeof(ListHeader) + static_cast<size_t>(entries) * sizeof(NoteValue));
    if (raw == nullptr) return nullptr;
    static_cast<ListHeader*>(raw)->entries = entries;
    return reinterpret_cast<NoteValue*>(static_cast<unsigned char*>(raw) + sizeof(ListHeader));
}

void FreePieces(ListHeader* header) {
    StoragePiece* piece = header->pieces;
    while (piece != nullptr) {
        StoragePiece* next = piece->next;
        std::free(piece);
        piece = next;
    }
    header->pieces = nullptr;
}

// A new piece of bytes in the list's storage, or null when memory fails.
void* AddPiece(ListHeader* header, size_t bytes) {
    auto* piece = static_cast<StoragePiece*>(std::malloc(sizeof(StoragePiece) + bytes));
    if (piece == nullptr) return nullptr;
    piece->next = header->pieces;
    header->pieces = piece;
    return reinterpret_cast<unsigned char*>(piece) + sizeof(StoragePiece);
}

// Stores copies of a block and of sub-records in the list's storage and points the entry at them;
// false (the entry unchanged) when memory fails.
bool StoreExtras(ListHeader* header, NoteValue* entry, const uint8_t* bytes, uint32_t length,
                 const NotationSubRecord* records, uint32_t count) {
    void* block = nullptr;
    void* subRecords = nullptr;
    if (length > 0 && bytes != nullptr) {
        block = AddPiece(header, length);
        if (block == nullptr) return false;
        std::memcpy(block, bytes, length);
    }
    if (count > 0 && records != nullptr) {
        subRecords = AddPiece(header, static_cast<size_t>(count) * sizeof(NotationSubRecord));
        if (subRecords == nullptr) return false;
        std::memcpy(subRecords, records, static_cast<size_t>(count) * sizeof(NotationSubRecord));
    }
    entry->block = static_cast<const uint8_t*>(block);
    entry->blockLength = block != nullptr ? length : 0;
    entry->subRecords = static_cast<const NotationSubRecord*>(subRecords);
    entry->subRecordCount = subRecords != nullptr ? count : 0;
    return true;
}

// After a byte copy of entries from another list: gives every entry that carries a block or
// sub-records copies in this list's storage. On failure the entries not yet copied lose theirs.
bool RehomeExtras(NoteValue* entries) {
    ListHeader* header = HeaderOf(entries);
    bool complete = true;
    for (uint32_t k = 0; k < header->entries; ++k) {
        NoteValue& entry = entries[k];
        if (entry.block == nullptr && entry.subRecords == nullptr) continue;
        if (!complete || !StoreExtras(header, &entry, entry.block, entry.blockLength, entry.subRecords,
                                      entry.subRecordCount)) {
            complete = false;
            entry.block = nullptr;
            entry.blockLength = 0;
            entry.subRecords = nullptr;
            entry.subRecordCount = 0;
        }
    }
    return complete;
}

}  // namespace

NoteValue* DLNoteNotationList(DLNote* note, uint32_t list) {
    if (note == nullptr || list > 1) return nullptr;
    NoteValue*& entries = NotationPointer(note, list);
    if (entries == nullptr) entries = NewList(NotationEntries(list));
    return entries;
}

void DLNotationListFree(NoteValue* entries) {
    if (entries == nullptr) return;
    ListHeader* header = HeaderOf(entries);
    FreePieces(header);
    std::free(header);
}

void DLNoteFreeNotation(DLNote* note) {
    if (note == nullptr) return;
    DLNotationListFree(note->notationA);
    note->notationA = nullptr;
    DLNotationListFree(note->notationB);
    note->notationB = nullptr;
}

int DLNoteDuplicateNotation(DLNote* copy) {
    if (copy == nullptr) return 0;
    int result = 1;
    for (uint32_t list = 0; list < 2; ++list) {
        NoteValue*& entries = NotationPointer(copy, list);
        if (entries == nullptr) continue;
        NoteValue* own = NewList(NotationEntries(list));
        if (own != nullptr) {
            std::memcpy(own, entries, NotationEntries(list) * sizeof(NoteValue));
            if (!RehomeExtras(own)) result = 0;
        } else {
            result = 0;
        }
        entries = own;
    }
    if (result == 0) {
        // Never free what the original still owns: only the copies made here are released.
        DLNoteFreeNotation(copy);
    }
    return result;
}

int DLNoteCopyNotationList(DLNote* target, const DLNote* source, uint32_t list) {
    if (target == nullptr || source == nullptr || list > 1) return 0;
    const NoteValue* from = list == 0 ? source->notationA : source->notationB;
    if (from == nullptr) return 0;
    NoteValue* to = DLNoteNotationList(target, list);
    if (to == nullptr) return 0;
    if (to == from) return 1;
    // Every entry is replaced, so nothing points into the target's old pieces any more.
    FreePieces(HeaderOf(to));
    std::memcpy(to, from, NotationEntries(list) * sizeof(NoteValue));
    return RehomeExtras(to) ? 1 : 0;
}

int DLNoteSetNotationExtras(DLNote* note, uint32_t list, uint32_t index, const uint8_t* bytes, uint32_t length,
                            const NotationSubRecord* records, uint32_t count) {
    if (list > 1 || index >= NotationEntries(list)) return 0;
    if ((length > 0 && bytes == nullptr) || (count > 0 && records == nullptr)) return 0;
    NoteValue* entries = DLNoteNotationList(note, list);
    if (entries == nullptr) return 0;
    return StoreExtras(HeaderOf(entries), &entries[index], bytes, length, records, count) ? 1 : 0;
}

// The note-group tree record of project files (see note_group_tree_record.h).
#include "storage/note_group_tree_record.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "platform/byte_order_io.h"
#include "platform/file_string_io.h"
#include "document/effects/effect_list_record.h"
#include "platform/record_fields.h"

namespace {

// Longest group name kept from a file; longer stored names are cut (the rest of the line is consumed).
constexpr uint32_t kStoredNameLimit = 4096;

// A null name counts as length 0, so a group without a name is stored as a bare 0 with no text
// line after it; "Abc" gives 3.
uint32_t NameLength(const char16_t* name) {
    uint32_t length = 0;
    while (name != nullptr && name[length] != 0) ++length;
    return length;
}

}  // namespace

// Fields go out in exactly the order ReadNoteGroupTree takes them in, so a field added here needs
// a matching read behind a version test there.
int WriteNoteGroupTree(FILE* file, const DLTrack* track) {
    if (file == nullptr || track == nullptr) return 0;
    FieldWriter out{file};
    for (const NoteGroupNode* node = track->groupHead; node != nullptr; node = node->next) {
        out.U32(node->id);
        out.U32(node->memberCount);
        if (node->memberCount > 0) out.Bytes(node->members, sizeof(uint32_t) * static_cast<uint64_t>(node->memberCount));
        out.U32(node->parentId);
        // A failed effect list is only noted in out.failed; the remaining fields and groups are
        // still written, and the result tells the caller at the end.
        if (WriteEffectList(file, node->effects, nullptr, &node->effectCount, kEffectListOfGroup) == 0) out.failed = true;
        out.U8(node->flags & 0xFF);
        const uint32_t length = NameLength(node->name);
        out.U32(length);
        if (length > 0) out.Note(WriteWideLine(file, node->name));
    }
    out.I32(0);
    return out.Result();
}

void ReadNoteGroupTree(FILE* file, DLTrack* track, int32_t noteOffset, int32_t version, uint32_t restoring) {
    if (file == nullptr || track == nullptr) return;
    if (noteOffset == -1) {
        // The head is cleared before the nodes are freed, so the track does not point at released
        // memory.
        NoteGroupNode* old = track->groupHead;
        track->groupHead = nullptr;
        NoteGroupsFreeDetached(old);
        // The notes keep their group ids; their cached nodes were the freed ones.
        for (DLNoteList& list : track->noteLists) {
            for (uint32_t i = 0; list.notes != nullptr && i < list.count; ++i) list.notes[i].groupNode = nullptr;
        }
    }
    // Finds the null link at the end of the list, which is groupHead itself for an empty or just
    // replaced tree, so replacing and appending share the loop below.
    NoteGroupNode** tail = &track->groupHead;
    while (*tail != nullptr) tail = &(*tail)->next;
    const uint16_t keptFlags = restoring != 0 ? kGroupCopiedFlags : static_cast<uint16_t>(kGroupBoxed | kGroupFolded);

    for (;;) {
        const uint32_t id = static_cast<uint32_t>(ReadInt32(file));
        if (id == 0) return;
        const uint32_t count = static_cast<uint32_t>(ReadInt32(file));
        // A member count the rest of the file cannot hold is damage, like one past the limit.
        if (count > kStoredGroupMemberLimit || !StoredCountFits(file, count, sizeof(uint32_t))) return;
        // Value-initialised, so fields that an older version does not store stay zero or null.
        auto* node = new (std::nothrow) NoteGroupNode{};
        if (node == nullptr) return;
        node->id = id;
        if (count > 0) {
            node->members = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * count));
            if (node->members == nullptr) {
                delete node;
                return;
            }
            ReadRawRow(file, node->members, count, count, sizeof(uint32_t));
            node->memberCount = count;
            // With offset 200, member 5 becomes 205. Entries with the group bit or the removed
            // mark are not note indices, so adding to them would corrupt them; offsets 0 and -1
            // change nothing.
            if (noteOffset > 0) {
                for (uint32_t k = 0; k < count; ++k) {
                    uint32_t& member = node->members[k];
                    if ((member & kGroupMemberIsGroup) == 0 && member != kGroupMemberRemoved) {
                        member += static_cast<uint32_t>(noteOffset);
                    }
                }
            }
        }
        node->parentId = static_cast<uint32_t>(ReadInt32(file));
        // Each field is read only from the versions that store it, or all later reads would be out
        // of step: version 100 has flags but neither effect list nor name.
        if (version >= 110) {
            ReadEffectList(file, &node->effects, nullptr, &node->effectCount, &node->effectCapacity, kEffectListOfGroup,
                           version);
            // Keeps the count in step with the array, so loops over the effects do not run on a
            // null pointer.
            if (node->effects == nullptr) node->effectCount = 0;
        }
        if (version > 90) node->flags = static_cast<uint16_t>(ReadFieldByte(file) & keptFlags);
        if (version >= 121) {
            const int32_t length = ReadInt32(file);
            if (length > 0) {
                // The stored length only sizes the buffer, terminator included: 10 gives 11 units,
                // 5000 gives 4097.
                const uint32_t units = std::min<uint32_t>(static_cast<uint32_t>(length), kStoredNameLimit) + 1;
                node->name = static_cast<char16_t*>(std::calloc(units, sizeof(char16_t)));
                if (node->name != nullptr) {
                    ReadWideLine(file, node->name, units);
                } else {
                    // Without memory for the name its line must still be consumed, or the next
                    // group's id would be read from the middle of the text.
                    char16_t dropped[2];
                    ReadWideLine(file, dropped, 2);
                }
            }
        }
        *tail = node;
        tail = &node->next;
    }
}

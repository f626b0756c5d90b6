// The note-group tree record: a tree written and read back (names, nesting, flags, effect lists), and a
// tree merged into a track that already holds notes and groups, and a member count past the end of the
// file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/selection/edit_lock.h"
#include "document/notes/note_group_tree.h"
#include "document/tracks/track_table.h"
#include "storage/note_group_tree_record.h"
#include "record_file_fixture.h"

namespace {

// Builds a group node by hand and links it at the tail, so a track's groups stand in the order of
// the calls. The node comes from new, its member list from malloc and its name from calloc. The
// tests free none of this themselves, because TearDown passes both tracks to NoteGroupsFreeAll.
NoteGroupNode* Append(DLTrack* track, uint32_t id, const std::vector<uint32_t>& members, uint32_t parent,
                      const char16_t* name, uint16_t flags) {
    auto* node = new NoteGroupNode{};
    node->id = id;
    node->parentId = parent;
    node->flags = flags;
    node->memberCount = static_cast<uint32_t>(members.size());
    // The one spare element keeps the request above zero bytes for a group without members, where
    // malloc may return null.
    node->members = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (members.size() + 1)));
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!members.empty()) std::memcpy(node->members, members.data(), sizeof(uint32_t) * members.size());
    if (name != nullptr) {
        const size_t length = std::u16string(name).size();
        // The copy below leaves the terminator out. The zeroed block supplies it: "Drums" fills 5
        // of 6 units and the last one stays 0.
        node->name = static_cast<char16_t*>(std::calloc(length + 1, sizeof(char16_t)));
        std::memcpy(node->name, name, length * sizeof(char16_t));
    }
    // Following the address of the link, not the node, lets an empty list take the same path as a
    // filled one.
    NoteGroupNode** link = &track->groupHead;
    while (*link != nullptr) link = &(*link)->next;
    *link = node;
    return node;
}

// A missing node gives an empty list, so a comparison fails with a message where a dereference
// would crash.
std::vector<uint32_t> Members(const NoteGroupNode* node) {
    return node == nullptr ? std::vector<uint32_t>{} : std::vector<uint32_t>(node->members, node->members + node->memberCount);
}

// The tree records are read and written with the edit lock held, as the project reader and writer
// hold it.
class NoteGroupTreeRecord : public ::testing::Test {
protected:
    void SetUp() override { EditLock(); }
    // Runs after a failed ASSERT too, so a test may stop halfway without leaking its trees. The
    // lock goes last because the trees are freed under it.
    void TearDown() override {
        NoteGroupsFreeAll(&source_);
        NoteGroupsFreeAll(&target_);
        EditUnlock();
    }
    DLTrack source_{};
    DLTrack target_{};
};

TEST_F(NoteGroupTreeRecord, ATreeReadsBackEqual) {
    // The nesting is stored from both sides: group 4 lists group 7 as a flagged member, and group
    // 7 names 4 as its parent. Both must survive the round trip.
    Append(&source_, 4, {0, 1, kGroupMemberIsGroup | 7}, 0, u"Drums", kGroupBoxed | kGroupSelected | kGroupChanged);
    Append(&source_, 7, {2, 3}, 4, nullptr, kGroupFolded);
    std::vector<uint8_t> bytes;
    for (const uint32_t buffer : kRecordBufferSizes) {
        SCOPED_TRACE(testing::Message() << "buffer " << buffer);
        bytes = WriteRecordFile("tree", buffer, [&](FILE* file) {
            EXPECT_EQ(WriteNoteGroupTree(file, &source_), 1) << "the tree was not written";
        });
        for (const uint32_t restoring : {0u, 1u}) {
            // The tree of the previous pass is still in the target. It goes first, so that group
            // 99 is the head the read has to replace.
            NoteGroupsFreeAll(&target_);
            Append(&target_, 99, {5}, 0, nullptr, 0);  // replaced by the read
            // The result is the number of bytes left unread, so 0 means the reader stopped exactly
            // at the end. The offset -1 asks for replacement, where the merge test passes 120.
            EXPECT_EQ(ReadRecordFile("tree_r", bytes, buffer,
                                     [&](FILE* file) { ReadNoteGroupTree(file, &target_, -1, 121, restoring); }),
                      0)
                << "the reader did not take exactly the tree";
            NoteGroupNode* first = target_.groupHead;
            ASSERT_NE(first, nullptr) << "the tree was not read";
            EXPECT_EQ(first->id, 4u) << "the old tree was not replaced";
            EXPECT_EQ(Members(first), (std::vector<uint32_t>{0, 1, kGroupMemberIsGroup | 7}));
            ASSERT_NE(first->name, nullptr);
            EXPECT_EQ(std::u16string(first->name), u"Drums") << "the group name was lost";
            // The changed bit was written on purpose and must be gone in both passes; the selected
            // bit survives when restoring is 1.
            EXPECT_EQ(first->flags, restoring != 0 ? kGroupBoxed | kGroupSelected : kGroupBoxed)
                << "only the boxed, folded and (restoring) selected bits should be kept";
            NoteGroupNode* second = first->next;
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(second->parentId, 4u);
            EXPECT_EQ(second->name, nullptr) << "an unnamed group came back named";
            EXPECT_EQ(second->flags, kGroupFolded);
            EXPECT_EQ(second->next, nullptr);
        }
    }
    // The name is stored as its length in characters and the text: after id 4, three members, parent 0,
    // the empty effect list and the flags byte.
    const size_t nameAt = 4 + 4 + 12 + 4 + 1 + 1;
    // The name length starts at byte 26. Its four bytes and five two-byte characters end at 40, so
    // this guards the two lookups below.
    ASSERT_GT(bytes.size(), nameAt + 4 + 10);
    EXPECT_EQ(bytes[nameAt], 5) << "a group named Drums should store the length 5";
    EXPECT_EQ(bytes[nameAt + 4], 'D') << "the name text should follow its length";
}

TEST_F(NoteGroupTreeRecord, MergingAddsTheNoteOffsetToNoteMembers) {
    // Note 2 and group 2 stand in one list on purpose. Under an offset of 120 the note becomes
    // 122, while the flagged reference must stay as it is.
    Append(&source_, 1, {0, 1, 2, 3, 4, kGroupMemberIsGroup | 2}, 0, nullptr, 0);
    Append(&source_, 2, {5, 6, 7, 8, 9}, 1, nullptr, 0);
    const std::vector<uint8_t> bytes = WriteRecordFile("merge", 0, [&](FILE* file) { WriteNoteGroupTree(file, &source_); });
    // Member 119 lies just below the offset, so a reader that shifted the existing groups as well
    // would be caught here.
    Append(&target_, 30, {119}, 0, nullptr, 0);
    ReadRecordFile("merge_r", bytes, 0, [&](FILE* file) { ReadNoteGroupTree(file, &target_, 120, 121, 0); });
    ASSERT_NE(target_.groupHead, nullptr);
    EXPECT_EQ(Members(target_.groupHead), (std::vector<uint32_t>{119})) << "the existing group changed";
    NoteGroupNode* first = target_.groupHead->next;
    ASSERT_NE(first, nullptr) << "the merged groups should follow the existing one";
    EXPECT_EQ(Members(first), (std::vector<uint32_t>{120, 121, 122, 123, 124, kGroupMemberIsGroup | 2}))
        << "note members should move by 120 and group references stay";
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(Members(first->next), (std::vector<uint32_t>{125, 126, 127, 128, 129}));
}

// Nine million members need 36,000,000 bytes and four are left, so the count has to be checked
// against the file before a node is linked.
TEST_F(NoteGroupTreeRecord, AMemberCountPastTheEndEndsTheReadBeforeAnythingIsMade) {
    // Group 3 claims nine million members (under the stored limit) and the file ends four bytes later.
    const std::vector<uint8_t> bytes = ByteBuilder().I32(3).I32(9000000).I32(1).bytes;
    for (const uint32_t buffer : kRecordBufferSizes) {
        SCOPED_TRACE(testing::Message() << "buffer " << buffer);
        NoteGroupsFreeAll(&target_);
        ReadRecordFile("damaged_tree", bytes, buffer,
                       [&](FILE* file) { ReadNoteGroupTree(file, &target_, -1, 121, 0); });
        EXPECT_EQ(target_.groupHead, nullptr) << "a group whose members are not in the file was made";
    }
}

}  // namespace

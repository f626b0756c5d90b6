// Heap blocks and pointer routines: exact sizes, the zero flag, resizing that keeps contents,
// copies that honour their count, and the byte shuffles of the pointer routines.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/memory_blocks.h"

namespace {

// Fills a block with the pattern 0, 1, 2, ... (mod 251).
void FillPattern(void* block, size_t size) {
    auto* bytes = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < size; ++i) {
        // The period 251 does not divide powers of two, so contents shifted by 256 bytes are
        // noticed: byte 256 holds 5, not 0.
        bytes[i] = static_cast<unsigned char>(i % 251);
    }
}

// Compares against the pattern counted from the start of the block, so contents that were kept but
// moved also fail. A size of 0 gives true.
bool HasPattern(const void* block, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != static_cast<unsigned char>(i % 251)) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST(HeapBlocks, SizeIsExactlyWhatWasAsked) {
    // Sizes such as 7, 17 and 4097 would expose a HeapSize that answers the allocator's rounded-up
    // size. Size 0 must still give a real block that can be freed.
    const size_t kSizes[] = {0, 1, 7, 17, 100, 4097, 1 << 20};
    for (size_t size : kSizes) {
        SCOPED_TRACE(size);
        void* block = HeapAlloc(GetProcessHeap(), 0, size);
        ASSERT_NE(block, nullptr) << "a small allocation failed";
        EXPECT_EQ(HeapSize(0, 0, block), size) << "HeapSize did not answer the size allocated";
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u) << "block is misaligned";
        FillPattern(block, size);
        EXPECT_EQ(HeapFree(0, 0, block), 1);
    }
    EXPECT_EQ(HeapSize(0, 0, nullptr), 0u);
}

TEST(HeapBlocks, OnlyFlagEightZeroes) {
    // Several rounds give the allocator more chances to hand the dirty block straight back.
    for (int round = 0; round < 4; ++round) {
        // Dirty a block of the same size first, so a reused block would show through.
        void* dirty = HeapAlloc(0, 9, 100);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xAB, 100);
        HeapFree(0, 0, dirty);
        auto* zeroed = static_cast<unsigned char*>(HeapAlloc(0, kHeapZeroMemory, 100));
        ASSERT_NE(zeroed, nullptr);
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(zeroed[i], 0) << "HeapAlloc with flag 8 left byte " << i << " unzeroed";
        }
        HeapFree(0, 0, zeroed);
    }
    // The process heap is the value 0, so the calls here that pass 0 as the heap name the same
    // heap as GetProcessHeap().
    EXPECT_EQ(GetProcessHeap(), 0u);
    EXPECT_EQ(HeapFree(0, 0, nullptr), 1) << "freeing null did not answer 1";
}

TEST(HeapBlocks, ReAllocKeepsContents) {
    void* block = HeapAlloc(0, 0, 300);
    ASSERT_NE(block, nullptr);
    FillPattern(block, 300);
    // Resizing may move the block, so the result replaces the old pointer, which must not be used
    // after a successful call.
    block = HeapReAlloc(0, kHeapZeroMemory, block, 100000);
    ASSERT_NE(block, nullptr) << "growing a block failed";
    EXPECT_EQ(HeapSize(0, 0, block), 100000u) << "a grown block reports the wrong size";
    EXPECT_TRUE(HasPattern(block, 300)) << "growing a block lost its old contents";
    block = HeapReAlloc(0, 0, block, 40);
    ASSERT_NE(block, nullptr) << "shrinking a block failed";
    EXPECT_EQ(HeapSize(0, 0, block), 40u) << "a shrunk block reports the wrong size";
    EXPECT_TRUE(HasPattern(block, 40)) << "shrinking a block lost its first bytes";

    // The result goes into a variable of its own because a failed resize leaves the old block
    // allocated. Storing the null in block would lose the only pointer to it.
    void* tooBig = HeapReAlloc(0, 0, block, SIZE_MAX - 8);
    EXPECT_EQ(tooBig, nullptr) << "an impossible resize reported success";
    EXPECT_EQ(HeapSize(0, 0, block), 40u) << "a failed resize changed the old block";
    EXPECT_TRUE(HasPattern(block, 40)) << "a failed resize damaged the old block";
    EXPECT_EQ(HeapAlloc(0, 0, SIZE_MAX), nullptr) << "an impossible allocation reported success";
    HeapFree(0, 0, block);
}

TEST(HeapBlocks, BlockMoveCopiesItsCountOnly) {
    // The offsets from and to count within one buffer, and count is signed so that a negative
    // value can be passed.
    struct Row { const char* name; int64_t count; size_t from; size_t to; };
    const Row kRows[] = {
        {"zero count", 0, 0, 8}, {"negative count", -4, 0, 8}, {"disjoint", 6, 0, 10},
        {"overlap forward", 10, 2, 5}, {"overlap backward", 10, 5, 2},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The furthest byte a row may write is 15, from 6 bytes copied to offset 10, so the
        // remaining bytes up to 23 show a copy that runs too far.
        unsigned char buffer[24];
        FillPattern(buffer, sizeof buffer);
        std::vector<unsigned char> expected(buffer, buffer + sizeof buffer);
        // Converted to size_t, -4 would become a huge length, so for counts of 0 or less the
        // expected bytes stay as they were.
        if (row.count > 0) {
            std::memmove(expected.data() + row.to, expected.data() + row.from, static_cast<size_t>(row.count));
        }
        // BlockMove takes the source first, the reverse of memmove. It must cope with overlap as
        // memmove does: moving 10 bytes from 2 to 5 has to put the old byte 5 at offset 8, where a
        // plain front-to-back copy would put 2.
        BlockMove(buffer + row.from, buffer + row.to, row.count);
        EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + sizeof buffer), expected)
            << "BlockMove touched the wrong bytes";
    }
}

TEST(PointerRoutines, InsertOpensAGapAtTheOffset) {
    char* block = nullptr;
    ASSERT_TRUE(NewPtrInto(&block, 6));
    std::memcpy(block, "abcdef", 6);
    // Three bytes inserted at offset 2 make 6 + 3 = 9 bytes: "ab" stays at 0 and "cdef" moves from
    // 2 to 5.
    ASSERT_TRUE(InsertPtrBytes(&block, 2, 3)) << "inserting bytes failed";
    ASSERT_EQ(HeapSize(0, 0, block), 9u);
    EXPECT_EQ(std::string(block, 2), "ab") << "bytes before the gap moved";
    EXPECT_EQ(std::string(block + 5, 4), "cdef") << "bytes after the gap were not moved up";

    // Offset 50 lies beyond the 9 bytes, so there is no tail to move and the size becomes 9 + 2 =
    // 11.
    ASSERT_TRUE(InsertPtrBytes(&block, 50, 2)) << "inserting past the end failed";
    EXPECT_EQ(HeapSize(0, 0, block), 11u) << "inserting past the end did not just grow the block";
    EXPECT_EQ(std::string(block + 5, 4), "cdef") << "inserting past the end moved bytes";
    // Here 0 means success, unlike the pointer routines that answer true.
    EXPECT_EQ(DisposePtrAndClear(&block), 0);
    EXPECT_EQ(block, nullptr) << "disposing did not clear the variable";

    char* empty = nullptr;
    ASSERT_TRUE(InsertPtrBytes(&empty, 0, 4)) << "a null variable did not count as an empty block";
    EXPECT_EQ(HeapSize(0, 0, empty), 4u);
    DisposePtrAndClear(&empty);
}

TEST(PointerRoutines, SizeChangesKeepBytesAndRefuseTheImpossible) {
    char* block = nullptr;
    ASSERT_TRUE(SetPtrSizeChecked(&block, 10)) << "sizing a null variable failed";
    std::memcpy(block, "0123456789", 10);
    EXPECT_TRUE(GrowPtr(&block, 5));
    EXPECT_EQ(HeapSize(0, 0, block), 15u);
    EXPECT_TRUE(GrowPtr(&block, -11));
    EXPECT_EQ(HeapSize(0, 0, block), 4u);
    EXPECT_EQ(std::string(block, 4), "0123") << "resizing lost the first bytes";
    // Kept to show that a refused change leaves the same block in place, and later that MovePtr
    // hands over this very pointer instead of a copy.
    char* before = block;
    EXPECT_FALSE(GrowPtr(&block, -5)) << "shrinking below zero bytes reported success";
    // INT64_MIN has no positive counterpart in 64 bits, so a size check that negates the change
    // would overflow.
    EXPECT_FALSE(GrowPtr(&block, INT64_MIN)) << "the most negative change reported success";
    EXPECT_EQ(block, before);
    EXPECT_EQ(HeapSize(0, 0, block), 4u) << "a refused change altered the block";

    char* destination = nullptr;
    // Ownership passes to the destination and the source becomes null, which leaves one variable
    // to dispose of the block.
    MovePtr(&block, &destination);
    EXPECT_EQ(block, nullptr) << "the source kept the moved block";
    EXPECT_EQ(destination, before) << "the destination did not take the block";
    MovePtr(&block, &destination);  // empty source: nothing happens
    EXPECT_EQ(destination, before) << "moving from an empty source cleared the destination";
    DisposePtrAndClear(&destination);
    // The call before left the variable null, so a second disposal has nothing to free and still
    // answers success.
    EXPECT_EQ(DisposePtrAndClear(&destination), 0) << "disposing an empty variable failed";
}

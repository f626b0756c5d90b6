// Memory blocks (see memory_blocks.h): malloc'd storage with a size header in front of each block.
// The header is a full max_align_t wide so the block the caller sees keeps malloc's alignment.
// realloc does the resize: it grows in place when it can and otherwise copies and frees, which is
// exactly the resize-in-place-else-move rule the heap calls promise. No locks of our own.
#include "platform/memory_blocks.h"

#include <cstdlib>
#include <cstring>

namespace {

// Allocates, resizes and frees blocks whose size sits in a header just before the address the
// caller holds. The allocation calls and pointer routines below funnel into AllocateBlock,
// ResizeBlock and FreeBlock, which step between block and header through HeaderOf and BlockOf. The
// pointer routines add a variable that is rewritten only once the new block exists. Any block
// passed in must have come from these functions, because its header is read without a check.
union BlockHeader {
    size_t size;
    std::max_align_t alignment;
};

constexpr size_t kHeaderBytes = sizeof(BlockHeader);

// Needs a non-null block: the header is found by plain subtraction, so callers test for null
// first.
BlockHeader* HeaderOf(const void* block) {
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) - kHeaderBytes);
}

void* BlockOf(BlockHeader* header) {
    return reinterpret_cast<char*>(header) + kHeaderBytes;
}

// Guards the sum handed to malloc or realloc against wrapping. With a 16-byte header, a size of
// SIZE_MAX - 15 would wrap to a request of 0 bytes.
bool SizeFits(size_t size) {
    return size <= SIZE_MAX - kHeaderBytes;
}

void* AllocateBlock(size_t size) {
    if (!SizeFits(size)) {
        return nullptr;
    }
    // The header makes the request nonzero even for size 0, so an empty block still gets an
    // address of its own.
    auto* header = static_cast<BlockHeader*>(std::malloc(kHeaderBytes + size));
    if (header == nullptr) {
        return nullptr;
    }
    header->size = size;
    return BlockOf(header);
}

void FreeBlock(void* block) {
    if (block != nullptr) {
        std::free(HeaderOf(block));
    }
}

// Resizes a block (null: allocates). Null on failure, the old block untouched.
void* ResizeBlock(void* block, size_t size) {
    if (block == nullptr) {
        return AllocateBlock(size);
    }
    if (!SizeFits(size)) {
        return nullptr;
    }
    // The header moves along with the contents, so it still holds the old size until it is
    // rewritten below.
    auto* header = static_cast<BlockHeader*>(std::realloc(HeaderOf(block), kHeaderBytes + size));
    if (header == nullptr) {
        return nullptr;
    }
    header->size = size;
    return BlockOf(header);
}

size_t BlockSize(const void* block) {
    return block == nullptr ? 0 : HeaderOf(block)->size;
}

}  // namespace

HeapHandle GetProcessHeap() {
    return 0;
}

void* HeapAlloc(HeapHandle, uint32_t flags, size_t size) {
    void* block = AllocateBlock(size);
    if (block != nullptr && flags == kHeapZeroMemory) {
        std::memset(block, 0, size);
    }
    return block;
}

int32_t HeapFree(HeapHandle, uint32_t, void* block) {
    FreeBlock(block);
    return 1;
}

size_t HeapSize(HeapHandle, uint32_t, const void* block) {
    return BlockSize(block);
}

void* HeapReAlloc(HeapHandle, uint32_t, void* block, size_t size) {
    return ResizeBlock(block, size);
}

void BlockMove(const void* source, void* destination, int64_t byteCount) {
    // The sign is tested before the cast, since a negative count would become a huge size_t.
    if (byteCount < 1 || source == nullptr || destination == nullptr) {
        return;
    }
    std::memmove(destination, source, static_cast<size_t>(byteCount));
}

bool NewPtrInto(char** variable, size_t size) {
    if (variable == nullptr) {
        return false;
    }
    void* block = AllocateBlock(size);
    if (block == nullptr) {
        return false;
    }
    *variable = static_cast<char*>(block);
    return true;
}

bool SetPtrSizeChecked(char** variable, size_t size) {
    if (variable == nullptr) {
        return false;
    }
    void* resized = ResizeBlock(*variable, size);
    if (resized == nullptr) {
        return false;
    }
    *variable = static_cast<char*>(resized);
    return true;
}

bool GrowPtr(char** variable, int64_t delta) {
    if (variable == nullptr) {
        return false;
    }
    size_t oldSize = BlockSize(*variable);
    // Negating in unsigned arithmetic also handles INT64_MIN, whose magnitude does not fit
    // int64_t.
    uint64_t magnitude = delta < 0 ? 0 - static_cast<uint64_t>(delta) : static_cast<uint64_t>(delta);
    // A shrink may not exceed the old size and a growth may not wrap. With 10 bytes, delta -3
    // gives 7, -10 gives 0 and -11 fails.
    if (delta < 0 ? magnitude > oldSize : magnitude > SIZE_MAX - oldSize) {
        return false;
    }
    size_t newSize = delta < 0 ? oldSize - static_cast<size_t>(magnitude) : oldSize + static_cast<size_t>(magnitude);
    return SetPtrSizeChecked(variable, newSize);
}

bool InsertPtrBytes(char** variable, size_t offset, size_t count) {
    if (variable == nullptr) {
        return false;
    }
    // Read before the resize, which overwrites the size in the header.
    size_t oldSize = BlockSize(*variable);
    if (count > SIZE_MAX - oldSize || !SetPtrSizeChecked(variable, oldSize + count)) {
        return false;
    }
    // This test also keeps oldSize - offset from wrapping. With 10 bytes, offset 4 and count 3,
    // the 6 bytes at 4 to 9 move to 7 to 12; the ranges overlap, hence memmove.
    if (offset < oldSize && count > 0) {
        std::memmove(*variable + offset + count, *variable + offset, oldSize - offset);
    }
    return true;
}

void MovePtr(char** source, char** destination) {
    if (source == nullptr || destination == nullptr || *source == nullptr) {
        return;
    }
    *destination = *source;
    *source = nullptr;
}

int32_t DisposePtrAndClear(char** variable) {
    if (variable == nullptr || *variable == nullptr) {
        return 0;
    }
    // The variable is cleared after the free, so a second call finds null and does nothing.
    FreeBlock(*variable);
    *variable = nullptr;
    return 0;
}

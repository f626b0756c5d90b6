// Heap calls (one process heap, handle 0) and pointer routines over the C allocator.
// Every block carries a small header in front of it with its exact size, so HeapSize answers the
// size that was asked for. Blocks from HeapAlloc and from the pointer routines are the same kind and
// may be mixed. Safe from any thread, as the C allocator is; a block itself is not locked.
#pragma once

#include <cstddef>
#include <cstdint>

using HeapHandle = uintptr_t;

// The flag value that makes HeapAlloc zero the block; only this exact value does.
constexpr uint32_t kHeapZeroMemory = 8;

// The process heap: always 0. Every heap call ignores its heap argument.
HeapHandle GetProcessHeap();

// A new block of size bytes, zero-filled when flags is exactly kHeapZeroMemory, uninitialised for
// any other flags. Null when memory runs out.
void* HeapAlloc(HeapHandle heap, uint32_t flags, size_t size);

// Frees a block (null is allowed). Returns 1 in every case.
int32_t HeapFree(HeapHandle heap, uint32_t flags, void* block);

// The block's size in bytes, as last allocated or resized; 0 for null.
size_t HeapSize(HeapHandle heap, uint32_t flags, const void* block);

// The block resized to size bytes, possibly moved: the first min(old, new) bytes are kept, bytes
// beyond the old size are not initialised, flags are ignored. Null when memory runs out, and the old
// block is then unchanged and still the caller's. A null block allocates a new one.
void* HeapReAlloc(HeapHandle heap, uint32_t flags, void* block, size_t size);

// Copies byteCount bytes from source to destination; the two may overlap. Nothing for a count below 1.
void BlockMove(const void* source, void* destination, int64_t byteCount);

// Pointer routines over a block variable (char*): a null variable counts as a block of size 0.
// Each returns whether the block now has the size asked for; on failure the block is as it was.

// Allocates a block of size bytes into *variable (its old value is overwritten, not freed).
bool NewPtrInto(char** variable, size_t size);
// Grows the block by count bytes and moves the bytes from offset to the old end up by count, so that
// count bytes (not initialised) open at offset. An offset at or past the end only grows the block.
bool InsertPtrBytes(char** variable, size_t offset, size_t count);
// Changes the block's size by delta bytes (negative shrinks); false when the size would go below 0.
bool GrowPtr(char** variable, int64_t delta);
// Sets the block's size, keeping the first min(old, new) bytes.
bool SetPtrSizeChecked(char** variable, size_t size);
// When *source holds a block, *destination takes it (its old value is overwritten, not freed) and
// *source becomes null.
void MovePtr(char** source, char** destination);
// Frees the block when there is one and sets the variable to null. Returns 0 (the allocator reports
// no failure on free).
int32_t DisposePtrAndClear(char** variable);

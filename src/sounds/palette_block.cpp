// The Sound Palette block of project files (see palette_block.h).
// The file belongs to the calling thread.
#include "sounds/palette_block.h"

#include "platform/byte_order_io.h"

namespace {
// The first layout version that carries the block.
constexpr int32_t kPaletteBlockVersion = 113;
}  // namespace

int32_t SoundPaletteWriteBlock(FILE* file, int32_t /*track*/) {
    return WriteUInt16(file, 0) == nullptr ? 1 : 0;
}

bool SoundPaletteReadBlock(FILE* file, int32_t version) {
    if (version < kPaletteBlockVersion) return true;
    return ReadUInt16(file) == 0;
}

// The unpitched strips (see unpitched_strips.h). Main thread.
#include "editor/notes/unpitched_strips.h"

#include <algorithm>

// Starts with no columns, so additions store nothing until ResetUnpitchedStrips has set a width.
UnpitchedStripSet UnpitchedStrips{};

namespace {

constexpr float kTopFrequency = 20000.0f;
constexpr int32_t kCellFloats = 4;

// Looks for an existing width before testing the limit, so known widths still work when all slots
// are taken. The negated comparison also refuses NaN. A width of 100 gets 201 bins.
UnpitchedStripSlot* SlotFor(float binWidth) {
    for (uint32_t i = 0; i < UnpitchedStrips.slotCount; ++i) {
        if (UnpitchedStrips.slots[i].binWidth == binWidth) return &UnpitchedStrips.slots[i];
    }
    if (UnpitchedStrips.slotCount >= kUnpitchedStripLimit || !(binWidth > 0.0f)) return nullptr;
    UnpitchedStripSlot* slot = &UnpitchedStrips.slots[UnpitchedStrips.slotCount++];
    slot->binWidth = binWidth;
    slot->binCount = static_cast<int32_t>(kTopFrequency / binWidth + 1.0f);
    // Sized by the current column count, so that count may change only where all slots are
    // released too, as ResetUnpitchedStrips does.
    slot->cells.assign(static_cast<size_t>(UnpitchedStrips.columnCount) * static_cast<size_t>(slot->binCount) *
                           kCellFloats,
                       0.0f);
    return slot;
}

}  // namespace

void UnpitchedStripAdd(int32_t x, int32_t firstBin, int32_t endBin, float binWidth, float weight, float red,
                       float green, float blue) {
    UnpitchedStripSlot* slot = SlotFor(binWidth);
    if (slot == nullptr) return;
    // Division rounds toward zero, so x = -1 still lands in column 0, while -2 is rejected below.
    const int32_t column = x / 2;
    if (column < 0 || column >= static_cast<int32_t>(UnpitchedStrips.columnCount)) return;
    const int32_t first = std::max(0, firstBin);
    const int32_t end = std::min(slot->binCount, endBin);
    // With 201 bins, column 3 and bin 5 give cell 608, which starts at float 2432.
    float* cell = slot->cells.data() + (static_cast<size_t>(column) * slot->binCount + first) * kCellFloats;
    for (int32_t b = first; b < end; ++b, cell += kCellFloats) {
        cell[0] += weight * red;
        cell[1] += weight * green;
        cell[2] += weight * blue;
        cell[3] += weight;
    }
}

void ResetUnpitchedStrips(int32_t areaWidth) {
    const uint32_t columns = areaWidth > 0 ? static_cast<uint32_t>(areaWidth / 2) : 0;
    // Keeping the memory and keys avoids allocating again each frame; widths no longer used go on
    // occupying slots until the column count changes.
    if (columns == UnpitchedStrips.columnCount) {
        for (uint32_t i = 0; i < UnpitchedStrips.slotCount; ++i) {
            std::fill(UnpitchedStrips.slots[i].cells.begin(), UnpitchedStrips.slots[i].cells.end(), 0.0f);
        }
        return;
    }
    for (UnpitchedStripSlot& slot : UnpitchedStrips.slots) {
        // Swapping with an empty vector gives the memory back, which clear() would not do.
        std::vector<float>().swap(slot.cells);
        slot.binWidth = 0.0f;
        slot.binCount = 0;
    }
    UnpitchedStrips.slotCount = 0;
    UnpitchedStrips.columnCount = columns;
}

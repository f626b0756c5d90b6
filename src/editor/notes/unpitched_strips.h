// The unpitched strips of the editing view: in edit mode 64 percussion notes are not drawn band by band;
// their weighted colours are summed per bin width into images two pixels wide per column of the note
// area, which DrawUnpitchedStrips (editor/notes/unpitched_strip_drawing.h) turns into runs of colour. At most
// 32 slots, made on first use of a width, zeroed at each frame of the mode and released when the area's
// width changes. Main thread; the notes pass resets them under NoteImageCacheMutex.
#pragma once

#include <cstdint>
#include <vector>

// Slots the strips hold at most.
constexpr uint32_t kUnpitchedStripLimit = 32;

// One bin width's accumulation image. Cell (c, b) is at c x binCount + b and holds four sums:
// red x weight, green x weight, blue x weight, weight (colours 0..255).
struct UnpitchedStripSlot {
    float binWidth;            // the key, Hz; exact equality
    int32_t binCount;          // trunc(20000 / binWidth + 1)
    std::vector<float> cells;  // [columnCount x binCount x 4]
};

struct UnpitchedStripSet {
    UnpitchedStripSlot slots[kUnpitchedStripLimit];
    uint32_t slotCount;    // slots in use, in order of first use
    uint32_t columnCount;  // half the note area's width, rounded toward zero
};
extern UnpitchedStripSet UnpitchedStrips;

// Adds (weight x red, weight x green, weight x blue, weight) to bins firstBin .. endBin - 1 of the strip
// column of pixel x (x / 2 rounded toward zero) in the slot of binWidth, making the slot when missing.
// Nothing is added with 32 slots of other widths in use, or for a column or bin outside the slot.
void UnpitchedStripAdd(int32_t x, int32_t firstBin, int32_t endBin, float binWidth, float weight, float red,
                       float green, float blue);

// The notes pass's reset at the start of its drawing call in edit mode 64: with c = areaWidth / 2 rounded
// toward zero, when c is the current column count every slot's cells are zeroed (slots and keys stay);
// otherwise every slot is released and the column count becomes c.
void ResetUnpitchedStrips(int32_t areaWidth);

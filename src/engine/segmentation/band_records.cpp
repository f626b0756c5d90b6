// The worker's band-record ring (see band_records.h): slot arithmetic and record look-ups over the
// ring kept in DLBlockState, and the channel columns of the current source. Worker thread only.
#include "engine/segmentation/band_records.h"

#include "document/notes/note_record.h"

// The block's first frame sits at slot DLHistoryFrames, so the frames before it, down to
// DLHistoryFrames back, take slots 0 upwards. The sum is done in 64 bits, so a far-off frame
// number cannot wrap round into a valid slot.
int32_t DLBandRingSlot(const DLBlockState* worker, int32_t frame) {
    if (worker == nullptr || worker->bandRecords == nullptr) return -1;
    const int64_t slot = static_cast<int64_t>(DLHistoryFrames) + frame - static_cast<int64_t>(worker->firstFrame);
    if (slot < 0 || slot >= static_cast<int64_t>(worker->bandRingSlots)) return -1;
    return static_cast<int32_t>(slot);
}

DLBandRecord* DLBandRingFrame(DLBlockState* worker, int32_t frame, uint32_t* count) {
    const int32_t slot = DLBandRingSlot(worker, frame);
    if (slot < 0) {
        *count = 0;
        return nullptr;
    }
    *count = worker->bandRecordCounts[slot];
    // Caps the count at one slot's room; a larger stored count would let callers' loops run on
    // into the next slot's records.
    if (*count > kMaxFrameBandRecords) *count = kMaxFrameBandRecords;
    return worker->bandRecords + static_cast<size_t>(slot) * kMaxFrameBandRecords;
}

DLBandRecord* DLBandRingRecord(DLBlockState* worker, int32_t frame, uint32_t k) {
    uint32_t count = 0;
    DLBandRecord* records = DLBandRingFrame(worker, frame, &count);
    if (records == nullptr || k >= count) return nullptr;
    return records + k;
}

uint32_t DLBandRingBandCount(const DLBlockState* worker) {
    // Slot DLHistoryFrames is the block's first frame, so the ring must reach past the look-back
    // slots before its count can be read.
    if (worker == nullptr || worker->bandRecordCounts == nullptr || DLHistoryFrames >= worker->bandRingSlots) return 0;
    const uint32_t count = worker->bandRecordCounts[DLHistoryFrames];
    return count > kMaxFrameBandRecords ? kMaxFrameBandRecords : count;
}

float DLBandRingFrequency(const DLBlockState* worker, uint32_t k) {
    // A missing worker gives a band count of 0, so this test also covers null.
    if (k >= DLBandRingBandCount(worker)) return 0.0f;
    return worker->bandRecords[static_cast<size_t>(DLHistoryFrames) * kMaxFrameBandRecords + k].frequency;
}

uint32_t DLBandChannelColumns(uint32_t columns[2]) {
    columns[0] = kBandColumnLeft;
    // columns[1] stays unwritten here, so callers must go by the returned count.
    if (AnalysisChannelSlots < 3) return 1;
    columns[1] = kBandColumnRight;
    return 2;
}

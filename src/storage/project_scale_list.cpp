// The scale list of project track bodies (see project_scale_list.h).
// The file belongs to the calling thread; the caller holds the edit lock for the track.
#include "storage/project_scale_list.h"

#include <cstdlib>

#include "document/tracks/track_table.h"
#include "platform/byte_order_io.h"
#include "platform/record_fields.h"

namespace {

// Stores a track's scale segments and restores them from several layouts without losing the place
// in the file. Reading first releases the segments the track holds, then takes the count and fills
// the entries in order; ReadSegment handles the six-value layouts, and the shorter ones are read
// in the loop itself. Writing produces the newest layout alone, so its field order must stay equal
// to the order in which ReadSegment reads. A track without tables is written as a list of 0
// segments.
constexpr int32_t kVersionScaleList = 79;
constexpr int32_t kVersionSixValues = 96;
constexpr int32_t kVersionValueList = 99;
// Bytes of one stored segment of versions 79 to 95.
constexpr uint64_t kOldSegmentBytes = 5;

// Works only on entries below scaleSegmentCount, so the count must still describe the old list
// when this runs. The pointers are cleared along with the counts so that no entry keeps a freed
// array.
void FreeSegments(DLTrack* track) {
    if (track->tables != nullptr) {
        for (uint32_t i = 0; i < track->scaleSegmentCount; ++i) {
            ScaleSegment& segment = track->tables->scaleSegments[i];
            std::free(segment.layers);
            segment.layers = nullptr;
            segment.layerCount = 0;
        }
    }
    track->scaleSegmentCount = 0;
}

// Reads one segment of the newest layouts into *segment (null: read and drop).
bool ReadSegment(FILE* file, ScaleSegment* segment, int32_t version) {
    ScaleSegment read = {};
    read.startBarLine = static_cast<int16_t>(ReadUInt16(file));
    read.scale = ReadUInt16(file);
    read.key = static_cast<uint8_t>(ReadFieldByte(file));
    read.keptScale = ReadUInt16(file);
    read.keptKey = static_cast<uint8_t>(ReadFieldByte(file));
    read.flags = static_cast<uint8_t>(ReadFieldByte(file));
    bool allocated = true;
    if (version >= kVersionValueList) {
        const uint16_t count = ReadUInt16(file);
        const uint16_t kept = count < kMaxScaleSegmentLayers ? count : kMaxScaleSegmentLayers;
        if (segment != nullptr && kept > 0) {
            // The pointer stays null for a dropped segment, an empty list or a failed allocation.
            // The ids are then skipped as a block, and only the failed allocation is reported.
            read.layers = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * kept));
            allocated = read.layers != nullptr;
        }
        if (read.layers != nullptr) {
            for (uint16_t i = 0; i < kept; ++i) read.layers[i] = ReadUInt16(file);
            read.layerCount = kept;
            // With 600 ids stored and 512 kept, 88 remain, so 176 bytes are passed over and the
            // next segment starts in its place.
            SkipBytes(file, 2ULL * (count - kept));
        } else {
            SkipBytes(file, 2ULL * count);
        }
    }
    // The segment takes over the array here. After a failed allocation it is still stored, with a
    // layer count of 0.
    if (segment != nullptr) *segment = read;
    return allocated;
}

}  // namespace

int32_t WriteProjectScaleList(FILE* file, const DLTrack* track) {
    FieldWriter out{file};
    const uint16_t count = track->tables != nullptr ? track->scaleSegmentCount : 0;
    out.U16(count);
    for (uint16_t i = 0; i < count; ++i) {
        const ScaleSegment& segment = track->tables->scaleSegments[i];
        out.U16(static_cast<uint16_t>(segment.startBarLine));
        out.U16(static_cast<uint16_t>(segment.scale));
        out.U8(static_cast<uint8_t>(segment.key));
        out.U16(static_cast<uint16_t>(segment.keptScale));
        out.U8(static_cast<uint8_t>(segment.keptKey));
        out.U8(segment.flags);
        const uint16_t values = segment.layers != nullptr ? segment.layerCount : 0;
        out.U16(values);
        for (uint16_t v = 0; v < values; ++v) out.U16(segment.layers[v]);
    }
    return out.Result();
}

int32_t ReadProjectScaleList(FILE* file, DLTrack* track, int32_t version) {
    FreeSegments(track);
    if (version < kVersionScaleList) return 1;
    const uint16_t count = ReadUInt16(file);
    DLTrackTables* tables = count > 0 ? DLTrackTablesOf(track) : track->tables;
    if (count > 0 && tables == nullptr) return 0;
    const uint32_t kept = count < kMaxScaleSegments ? count : kMaxScaleSegments;
    bool allocated = true;
    for (uint32_t i = 0; i < count; ++i) {
        ScaleSegment* segment = i < kept ? &tables->scaleSegments[i] : nullptr;
        if (version >= kVersionSixValues) {
            // A failed allocation does not end the loop: the remaining segments are still
            // consumed, and the failure shows in the result.
            if (!ReadSegment(file, segment, version)) allocated = false;
        } else if (segment != nullptr) {
            *segment = {};
            segment->startBarLine = static_cast<int16_t>(ReadUInt16(file));
            segment->scale = ReadUInt16(file);
            segment->key = static_cast<uint8_t>(ReadFieldByte(file));
            // This layout stores no kept pair, so the pair takes the segment's own scale and key.
            segment->keptScale = segment->scale;
            segment->keptKey = segment->key;
        } else {
            SkipBytes(file, kOldSegmentBytes);
        }
        // The count grows one filled entry at a time, so FreeSegments never meets an entry this
        // read has not set.
        if (segment != nullptr) track->scaleSegmentCount = static_cast<uint16_t>(i + 1);
    }
    return allocated ? 1 : 0;
}

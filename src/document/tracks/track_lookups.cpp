// Finding tracks by marks, flags and tags (see track_lookups.h).
#include "document/tracks/track_lookups.h"

#include "document/tracks/track_table.h"

namespace {

// The tag that also stands for "no tag" (0).
constexpr uint16_t kAnyEmptyTag = 65535;

}  // namespace

int32_t DLFirstMarkedTrack() {
    for (uint32_t t = 0; t < DLNumTracks; ++t) {
        if (DLTrackMarks[t] != 0) return static_cast<int32_t>(t);
    }
    return -1;
}

int32_t DLFirstTrackWithFlagClear() {
    for (uint32_t t = 0; t < DLNumTracks; ++t) {
        if ((DLTracks[t].flags & kTrackFlagLoop) == 0) return static_cast<int32_t>(t);
    }
    return -1;
}

int32_t DLTrackIndexByTag(uint16_t tag) {
    for (uint32_t t = 0; t < DLNumTracks; ++t) {
        const uint16_t own = DLTracks[t].tag;
        const bool matches = tag == kAnyEmptyTag ? (own == 0 || own == kAnyEmptyTag) : own == tag;
        if (matches) return static_cast<int32_t>(t);
    }
    return -1;
}

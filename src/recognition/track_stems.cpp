// The default stems of a track (see track_stems.h).
// Main thread.
#include "recognition/track_stems.h"

#include "document/track_table.h"
#include "platform/wide_string.h"

namespace {

struct DefaultStem {
    const char16_t* name;
    RGBColor colour;
};

constexpr DefaultStem kDefaultStems[kTrackStemCount] = {
    {u"Vocals", {0xE000, 0x5000, 0x5000}},
    {u"Bass", {0x5000, 0x9000, 0xE000}},
    {u"Other", {0x9000, 0xC000, 0x5000}},
    {u"Drums", {0xE000, 0xB000, 0x4000}},
};

}  // namespace

void DLTrackDefaultStems(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    DLTrackTables* tables = DLTrackTablesOf(record);
    if (tables == nullptr) return;
    for (uint32_t i = 0; i < kTrackStemCount; ++i) {
        TrackStem& stem = tables->stems[i];
        WideCopy(stem.name, kTrackNameUnits, kDefaultStems[i].name);
        stem.colour = kDefaultStems[i].colour;
    }
}

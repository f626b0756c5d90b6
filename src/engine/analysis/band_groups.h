// Band groups of a frame: the frame's band records that the segmentation tagged as one sound (a kind
// and a region id per channel) collected, band by band, into groups of the frame's group list, so that
// harmonic grouping follows noise bands like notes. Reads the band table and the voices and voice mode
// of the run record it is given;
// changes the records' region ids (taken ones become -1). Worker thread, on its own frame data.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"
#include "engine/analysis/block_state.h"

struct DLRunSettings;

// A region id that a band group has taken.
constexpr uint32_t kBandIdTaken = 0xFFFFFFFFu;
// A band record counts as voiced for a channel from this measure on.
constexpr float kVoicedMeasure = 0.5f;

// The voiced measure of a band record for channel c (0..7): the mean of the third and fourth values of
// its layer c, the third alone with one analysed channel.
float DLBandVoicing(const DLBandRecord* entry, uint32_t channel);

// Rebuilds the frame's group list (groups, *groupCount from 0) from its entryCount band records for
// channel c. For each band of DLBandTable and each kind tried for the channel (c 0: 126, 2 and, with no
// voices sought, 18; c 1: 16, 17; c 2..7: 64 in voice mode, else 17, 18 with no voices, else 17, 64),
// the records of the band carrying that kind for c are taken one region id at a time (ids become
// kBandIdTaken); a region with a voiced record among its first 48 becomes a group (level the sum of
// their levels, frequency the band's slot 1, entries filled by band slot), and the first region
// without one ends that kind. At most kMaxFrameGroups groups; nothing when the band table is empty.
void DLCollectBandGroups(const DLRunSettings& run, DLBandRecord* entries, uint32_t entryCount, DLHarmonicGroup* groups,
                         uint16_t* groupCount, uint32_t channel);

// The records of a frame that each band of DLBandTable takes in (those whose frequency lies in the
// band), in record order, found once for all the channels of the frame. Band b's records are
// index[first[b]] .. index[first[b + 1] - 1]; without `complete` (more band places than index holds)
// the collection scans every record as before.
struct DLBandMembers {
    uint16_t first[kMaxBandTableEntries + 1];
    uint16_t index[2 * kMaxFrameBandRecords];
    bool complete;
};
void DLFindBandMembers(const DLBandRecord* entries, uint32_t entryCount, DLBandMembers* members);
// DLCollectBandGroups reading each band's records from members (found for these entries, whose
// frequencies it does not change).
void DLCollectBandGroups(const DLRunSettings& run, DLBandRecord* entries, uint32_t entryCount, DLHarmonicGroup* groups,
                         uint16_t* groupCount, uint32_t channel, const DLBandMembers& members);

// Band groups (see band_groups.h). A band record's level is its third value (layer 0's second), and
// its six values for channel c are layer c; a group entry keeps the six values in its band values.
#include "engine/analysis/band_groups.h"

#include "document/notes/note_record.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/block_state.h"

namespace {

constexpr uint32_t kMaxCollected = 48;

// Band records sit one bin width apart, and the measurement at each band centre also takes in what
// lies half a bin and more either side, so a steady tone or noise left to band notes is counted about
// twice over the bands: rendered at the measured amplitudes, band notes came back 3 dB above what they
// were measured from. A band note's amplitude columns are therefore scaled by 1/sqrt(2) on the
// expanded scale, which on the compressed scale they are stored in is (1/sqrt(2))^0.60206 (the
// exponent of DLCompressAmplitude). Notes already stored keep their amplitudes.
constexpr float kBandOverlapGain = 0.811673f;

float RecordLevel(const DLBandRecord& entry) { return entry.layers[0][1]; }

// The kinds tried for a channel, in order; returns how many.
uint32_t KindsFor(const DLRunSettings& run, uint32_t channel, uint8_t kinds[3]) {
    if (channel == 0) {
        kinds[0] = 126;
        kinds[1] = 2;
        kinds[2] = 18;
        return run.voices == 0 ? 3 : 2;
    }
    if (channel == 1) {
        kinds[0] = 16;
        kinds[1] = 17;
        return 2;
    }
    if (run.modeVoice != 0) {
        kinds[0] = 64;
        return 1;
    }
    kinds[0] = 17;
    kinds[1] = run.voices == 0 ? 18 : 64;
    return 2;
}

// Writes the group of one region: the collected records of a band.
void WriteGroup(DLHarmonicGroup& g, const DLBandTableEntry& band, uint8_t kind, uint32_t id, DLBandRecord* const* taken,
                uint32_t takenCount, float level, uint32_t channel) {
    g = DLHarmonicGroup{};
    g.level = level;
    g.frequency = DLUnpitchedBandFrequency(band.kind, 1);
    g.pan = taken[0]->pan;
    g.kind = kind;
    g.id = id;
    const uint32_t slots = band.binCount > 0.0f ? static_cast<uint32_t>(band.binCount) : 0;
    for (uint32_t u = 1; u <= slots && u <= kRecordHarmonics; ++u) {
        const float f = DLUnpitchedBandFrequency(band.kind, u);
        g.harmonics[u - 1].frequency = f;
        g.harmonics[u - 1].bandValues[4] = f;
    }
    for (uint32_t i = 0; i < takenCount; ++i) {
        const DLBandRecord& entry = *taken[i];
        const uint32_t h = DLUnpitchedBandIndex(band.kind, entry.frequency);
        if (h < 1 || h > kRecordHarmonics) continue;
        DLSpectralPeak& out = g.harmonics[h - 1];
        out.level = RecordLevel(entry);
        out.flags = 0;
        out.frequency = entry.frequency;
        for (uint32_t v = 0; v < 6; ++v) out.bandValues[v] = entry.layers[0][v];
        out.bandValues[kBandColumnLeft] *= kBandOverlapGain;
        out.bandValues[kBandColumnRight] *= kBandOverlapGain;
        out.bandValues[2] = entry.layers[channel][2];
        out.bandValues[3] = entry.layers[channel][3];
        out.pan = entry.pan;
    }
}

}  // namespace

float DLBandVoicing(const DLBandRecord* entry, uint32_t channel) {
    const float* set = entry->layers[channel];
    if (AnalysisChannelSlots < 3) return set[2];
    return (set[2] + set[3]) * 0.5f;
}

namespace {

bool InBand(const DLBandTableEntry& band, float frequency) {
    return band.low - 0.001f <= frequency && frequency < band.high - 0.001f;
}

}  // namespace

void DLFindBandMembers(const DLBandRecord* entries, uint32_t entryCount, DLBandMembers* members) {
    uint32_t n = 0;
    members->complete = true;
    uint32_t b = 0;
    for (; b < kMaxBandTableEntries && DLBandTable.entries[b].kind != 0; ++b) {
        members->first[b] = static_cast<uint16_t>(n);
        const DLBandTableEntry& band = DLBandTable.entries[b];
        for (uint32_t i = 0; i < entryCount; ++i) {
            if (!InBand(band, entries[i].frequency)) continue;
            if (n >= 2 * kMaxFrameBandRecords) {
                members->complete = false;
                return;
            }
            members->index[n++] = static_cast<uint16_t>(i);
        }
    }
    members->first[b] = static_cast<uint16_t>(n);
}

void DLCollectBandGroups(const DLRunSettings& run, DLBandRecord* entries, uint32_t entryCount, DLHarmonicGroup* groups,
                         uint16_t* groupCount, uint32_t channel) {
    DLBandMembers members;
    DLFindBandMembers(entries, entryCount, &members);
    DLCollectBandGroups(run, entries, entryCount, groups, groupCount, channel, members);
}

void DLCollectBandGroups(const DLRunSettings& run, DLBandRecord* entries, uint32_t entryCount, DLHarmonicGroup* groups,
                         uint16_t* groupCount, uint32_t channel, const DLBandMembers& members) {
    *groupCount = 0;
    if (DLBandTable.entries[0].kind == 0 || channel >= kBandRecordLayers) return;
    uint8_t kinds[3] = {};
    const uint32_t kindCount = KindsFor(run, channel, kinds);
    for (uint32_t b = 0; b < kMaxBandTableEntries && DLBandTable.entries[b].kind != 0; ++b) {
        const DLBandTableEntry& band = DLBandTable.entries[b];
        // The band's records: its members, or every record that lies in it.
        const uint32_t from = members.complete ? members.first[b] : 0;
        const uint32_t to = members.complete ? members.first[b + 1] : entryCount;
        for (uint32_t k = 0; k < kindCount; ++k) {
            const uint8_t kind = kinds[k];
            for (;;) {
                DLBandRecord* taken[kMaxCollected];
                uint32_t takenCount = 0;
                bool found = false;
                uint32_t id = 0;
                float level = 0.0f;
                uint32_t voiced = 0;
                for (uint32_t m = from; m < to; ++m) {
                    DLBandRecord& entry = entries[members.complete ? members.index[m] : m];
                    if (!members.complete && !InBand(band, entry.frequency)) continue;
                    if (entry.tag[channel] != kind || entry.regionId[channel] == kBandIdTaken) continue;
                    if (!found) {
                        found = true;
                        id = entry.regionId[channel];
                    } else if (entry.regionId[channel] != id) {
                        continue;
                    }
                    entry.regionId[channel] = kBandIdTaken;
                    if (takenCount >= kMaxCollected) continue;
                    taken[takenCount++] = &entry;
                    level += RecordLevel(entry);
                    if (DLBandVoicing(&entry, channel) >= kVoicedMeasure) ++voiced;
                }
                if (!found || voiced == 0) break;
                if (*groupCount < kMaxFrameGroups) {
                    WriteGroup(groups[*groupCount], band, kind, id, taken, takenCount, level, channel);
                    *groupCount += 1;
                }
                if (*groupCount >= kMaxFrameGroups) return;
            }
        }
    }
}

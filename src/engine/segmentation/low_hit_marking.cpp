// Low-frequency hit marking (see low_hit_marking.h): a hit search per band up to 500 Hz, a contrast
// test against the band's surroundings, fills down and up the spectrum, a short extension in time,
// the split at 125 Hz and the move of the hit energy into layer 1. Amplitudes are on the expanded
// scale. Worker thread only; keeps nothing between calls.
#include "engine/segmentation/low_hit_marking.h"

#include <algorithm>
#include <vector>

#include "document/notes/note_record.h"
#include "engine/segmentation/band_records.h"
#include "engine/segmentation/segment_frame_ranges.h"
#include "engine/segmentation/segmentation_internal.h"

namespace {

// Hits are looked for up to this frequency; the split between tags 16 and 17 lies at 125 Hz.
constexpr float kLowHitTopHz = 500.0f;
constexpr float kLowHitSplitHz = 125.0f;

// Amplitude factors, built once per DLMarkLowHits call and shared by the band searches, so the
// frame loops compare levels by multiplying and need no logarithms.
struct HitGains {
    float up5 = DLDecibelsToGainF(5);
    float down1 = DLDecibelsToGainF(-1);
    float down5 = DLDecibelsToGainF(-5);
    float down10 = DLDecibelsToGainF(-10);
    float down15 = DLDecibelsToGainF(-15);
};

// Looks the record up anew on each call. Where a missing frame must be told apart from a silent
// one, the caller tests DLBandRingRecord first, as SearchBandHits does.
float LayerAmplitude(DLBlockState* worker, int32_t frame, uint32_t k, uint32_t layer) {
    return DLBandRecordAmplitude(DLBandRingRecord(worker, frame, k), layer);
}

// A missing record counts as untagged, so a gap in the ring ends a run. Code that walks a run
// found this way can therefore use its records without a null test.
bool TaggedLowHit(DLBlockState* worker, int32_t frame, uint32_t k) {
    const DLBandRecord* record = DLBandRingRecord(worker, frame, k);
    return record != nullptr && record->tag[1] == kTagLowHit;
}

// True when some record up to 500 Hz of the frame carries layer-1 tag 16.
bool FrameHasLowHit(DLBlockState* worker, int32_t frame) {
    // Stopping at the first record above 500 Hz relies on the records lying in ascending frequency
    // order. A band at exactly 500 Hz still counts here, while HighestLowHitRecord leaves it out.
    uint32_t count = 0;
    const DLBandRecord* records = DLBandRingFrame(worker, frame, &count);
    for (uint32_t k = 0; k < count && records[k].frequency <= kLowHitTopHz; ++k) {
        if (records[k].tag[1] == kTagLowHit) return true;
    }
    return false;
}

// The highest record below 500 Hz of a frame whose layer-1 tag is 16, or -1.
int32_t HighestLowHitRecord(const DLBandRecord* records, uint32_t count) {
    int32_t highest = -1;
    for (uint32_t k = 0; k < count && records[k].frequency < kLowHitTopHz; ++k) {
        if (records[k].tag[1] == kTagLowHit) highest = static_cast<int32_t>(k);
    }
    return highest;
}

// Step 1 for one band: onsets above the threshold, followed while the level stays within 10 dB of the
// peak, extended backwards over the loud frames before the peak; short enough runs get layer-1 tag 16.
void SearchBandHits(DLBlockState* worker, uint32_t k, int32_t from, int32_t to, const HitGains& g) {
    const float frequency = DLBandRingFrequency(worker, k);
    // The caller passes bands up to 500 Hz inclusive, so the first choice here and in the next
    // line applies just to a band at exactly 500 Hz.
    const float threshold = frequency >= kLowHitTopHz ? DLExpandLevelFraction(0.2f) : DLExpandLevelFraction(0.075f);
    const int32_t longest = frequency >= kLowHitTopHz ? SegFramesFor(0.15) : SegFramesFor(0.2);
    // Levels of the last two present frames before f. Missing frames are skipped without shifting
    // them.
    float p1 = 0.0f;
    float p2 = 0.0f;
    int32_t f = from;
    while (f <= to) {
        if (DLBandRingRecord(worker, f, k) == nullptr) {
            ++f;
            continue;
        }
        const float a = LayerAmplitude(worker, f, k, 0);
        // Either one frame jumps by 5 dB, or two rising frames do so together. The 48 margin
        // rejects large ratios between faint levels: 20 to 60 triples but rises by just 40. With
        // levels 40, 85, 130 each step adds 45 and fails, yet 130 against 40 passes if it is above
        // the threshold. The frame conditions keep the initial zeros of p1 and p2 from passing as
        // real silence at the start of the range.
        const bool onset = f > from && a > threshold &&
                           ((a > p1 * g.up5 && a > p1 + 48.0f) ||
                            (f >= from + 2 && a > p1 && a > p2 * g.up5 && a > p2 + 48.0f));
        if (!onset) {
            p2 = p1;
            p1 = a;
            ++f;
            continue;
        }
        const int32_t start = f;
        float peak = a;
        float current = a;
        float previous = p1;
        bool rising = true;
        bool dipped = false;
        int32_t mark = start;
        int32_t end = start;
        bool stopped = false;
        for (int32_t next = start + 1; next <= to; ++next) {
            if (DLBandRingRecord(worker, next, k) == nullptr) continue;
            const float b = LayerAmplitude(worker, next, k, 0);
            if (rising) {
                // During the rise a frame may lie up to 5 dB under the peak so far and still
                // belong to it; the stop tests below do not apply yet. The first frame below that
                // ends the rise for good and fixes the peak.
                if (b >= peak * g.down5) {
                    peak = std::max(peak, b);
                    previous = current;
                    current = b;
                    end = next;
                    continue;
                }
                mark = next - 1;
            }
            // A frame that meets a stop test is not part of the run: end stays at the last
            // accepted frame, and the outer loop looks at the stopping frame again as a possible
            // onset.
            if (b < peak * g.down10) stopped = true;
            // After a drop of more than 5 dB from one frame to the next, the decay has to keep
            // falling by more than 1 dB a frame; a level that settles or rises ends the hit.
            if (!stopped && dipped && (b >= current * g.down1 || b >= current + 16.0f)) stopped = true;
            if (!stopped && b > current * g.up5 && b > current + 48.0f && b > previous * g.up5 &&
                b > previous + 48.0f) {
                stopped = true;  // a new hit begins here
            }
            if (!stopped && b < threshold) stopped = true;
            if (stopped) break;
            rising = false;
            if (b < current * g.down5) dipped = true;
            previous = current;
            current = b;
            end = next;
        }
        // The range ran out before the hit did, so the run is counted up to the last frame of the
        // range.
        if (!stopped) end = to;

        // Backward over the frames before the mark, never before the onset.
        float q = peak;
        // The peak may have grown during the rise, which can leave the first frames far below it.
        // Frames within 10 dB of the peak are taken; at most two between 10 and 15 dB below are
        // added, and only while the level keeps falling on the way back. The weaker foot of the
        // rise stays outside the run.
        int32_t weakTaken = 0;
        const int32_t lowest = std::max(from, start);
        for (int32_t h = mark - 1; h >= lowest; --h) {
            if (DLBandRingRecord(worker, h, k) == nullptr) continue;
            const float v = LayerAmplitude(worker, h, k, 0);
            if (v < peak * g.down15 || v < threshold) break;
            if (v < peak * g.down10) {
                if (!(v < q * g.down1 && v < q + 16.0f && weakTaken < 2)) break;
                ++weakTaken;
            }
            mark = h;
            q = v;
        }

        // Both ends count: mark 10 and end 12 give 3 frames. A run that is too long stays untagged
        // but is still stepped over as a whole, so a sustained sound is not searched again from
        // its middle.
        const int32_t length = end + 1 - mark;
        if (length >= 1 && length <= longest) {
            for (int32_t h = mark; h <= end; ++h) {
                DLBandRecord* record = DLBandRingRecord(worker, h, k);
                if (record == nullptr) continue;
                record->tag[1] = kTagLowHit;
                record->regionId[1] = 0;
                // The peak is a provisional value for TestBandContrast. For runs that survive, the
                // energy move at the end of DLMarkLowHits replaces it with the layer-0 level.
                record->layers[1][kBandColumnLeft] = peak;
                if (worker->run.channelGroups != 1) record->layers[1][kBandColumnRight] = peak;
            }
        }
        // The history continues with the last two levels of the run, so the next onset is measured
        // against the decay of this hit.
        p2 = previous;
        p1 = current;
        f = end + 1;
    }
}

// Step 2 for one band: runs that stand less than H above their surroundings are cleared unless a
// neighbouring band's layer 1 reaches H over the run.
void TestBandContrast(DLBlockState* worker, uint32_t k, uint32_t bandCount, int32_t from, int32_t to) {
    const float frequency = DLBandRingFrequency(worker, k);
    float contrast = DLExpandLevelFraction(0.2f) * DLDecibelsToGainF(5);
    if (frequency < 100.0f) {
        contrast = DLExpandLevelFraction(0.075f) * DLDecibelsToGainF(10);
    } else if (frequency <= 150.0f) {
        contrast = DLExpandLevelFraction(0.2f) * DLDecibelsToGainF(7);
    }
    int32_t f = from;
    while (f <= to) {
        if (!TaggedLowHit(worker, f, k)) {
            ++f;
            continue;
        }
        const int32_t first = f;
        int32_t last = f;
        while (last + 1 <= to && TaggedLowHit(worker, last + 1, k)) ++last;
        // Hits tagged back to back form one run here and are judged together by the larger of
        // their stored peaks.
        float peak = 0.0f;
        for (int32_t h = first; h <= last; ++h) peak = std::max(peak, LayerAmplitude(worker, h, k, 1));
        double sum = 0.0;
        int32_t taken = 0;
        // Up to two frames on each side form the background, ending early at a missing frame or
        // another hit. Levels 20 and 30 before and 40 after give 30; with no usable frame the
        // background is 0 and the peak alone has to reach the contrast.
        for (int32_t h = first - 1, n = 0; h >= from && n < 2; --h, ++n) {
            const DLBandRecord* record = DLBandRingRecord(worker, h, k);
            if (record == nullptr || record->tag[1] == kTagLowHit) break;
            sum += DLBandRecordAmplitude(record, 0);
            ++taken;
        }
        for (int32_t h = last + 1, n = 0; h <= to && n < 2; ++h, ++n) {
            const DLBandRecord* record = DLBandRingRecord(worker, h, k);
            if (record == nullptr || record->tag[1] == kTagLowHit) break;
            sum += DLBandRecordAmplitude(record, 0);
            ++taken;
        }
        const float background = taken == 0 ? 0.0f : static_cast<float>(sum / taken);
        bool keep = peak - background >= contrast;
        if (!keep) {
            float neighbour = 0.0f;
            for (int32_t h = first; h <= last; ++h) {
                // Bands are tested in ascending order, so the band below has already lost its
                // rejected runs, while the band above still holds the peaks from the search.
                if (k > 0) neighbour = std::max(neighbour, LayerAmplitude(worker, h, k - 1, 1));
                if (k + 1 < bandCount) neighbour = std::max(neighbour, LayerAmplitude(worker, h, k + 1, 1));
            }
            keep = neighbour != 0.0f && neighbour >= contrast;
        }
        if (!keep) {
            for (int32_t h = first; h <= last; ++h) {
                DLBandRecord* record = DLBandRingRecord(worker, h, k);
                record->layers[1][kBandColumnLeft] = 0.0f;
                record->layers[1][kBandColumnRight] = 0.0f;
                record->tag[1] = 0;
            }
        }
        f = last + 1;
    }
}

// Step 4 for one band: a tagged run may take one quieter frame before it and the falling frames after
// it, as long as the neighbouring frame beyond holds no other hit.
void ExtendBandHits(DLBlockState* worker, uint32_t k, int32_t from, int32_t to) {
    int32_t f = from;
    while (f <= to) {
        if (!TaggedLowHit(worker, f, k)) {
            ++f;
            continue;
        }
        if (f > from) {
            DLBandRecord* before = DLBandRingRecord(worker, f - 1, k);
            const float a = LayerAmplitude(worker, f, k, 0);
            if (before != nullptr && before->tag[1] != kTagLowHit) {
                const float b = DLBandRecordAmplitude(before, 0);
                // Only the tag is set; the level follows in the energy move. A low hit in any band
                // two frames back blocks the step, which keeps separate hits from being joined.
                if (b < a && b >= 16.0f && (f - 1 <= from || !FrameHasLowHit(worker, f - 2))) before->tag[1] = kTagLowHit;
            }
        }
        int32_t last = f;
        while (last + 1 <= to && TaggedLowHit(worker, last + 1, k)) ++last;
        // Each frame must be quieter than the one before it and at least 16: after a run ending at
        // 80, levels 60, 40, 45 add two frames. A low hit in any band of the following frame stops
        // the extension, and tags just added in lower bands count as well.
        for (int32_t g = last + 1; g <= to; ++g) {
            DLBandRecord* record = DLBandRingRecord(worker, g, k);
            if (record == nullptr || record->tag[1] == kTagLowHit) break;
            const float a = DLBandRecordAmplitude(record, 0);
            if (!(a < LayerAmplitude(worker, g - 1, k, 0) && a >= 16.0f)) break;
            if (g < to && FrameHasLowHit(worker, g + 1)) break;
            record->tag[1] = kTagLowHit;
            last = g;
        }
        f = last + 1;
    }
}

// Step 5: runs of frames holding low hits whose energy-weighted mean frequency is 125 Hz or more
// become tag 17.
void SplitHitKinds(DLBlockState* worker, int32_t from, int32_t to) {
    std::vector<double> weight(static_cast<size_t>(std::max(0, to - from + 1)), 0.0);
    std::vector<double> moment(weight.size(), 0.0);
    for (int32_t f = from; f <= to; ++f) {
        uint32_t count = 0;
        const DLBandRecord* records = DLBandRingFrame(worker, f, &count);
        for (uint32_t k = 0; k < count && records[k].frequency < kLowHitTopHz; ++k) {
            if (records[k].tag[1] != kTagLowHit) continue;
            const float a = DLBandRecordAmplitude(&records[k], 0);
            weight[f - from] += a;
            moment[f - from] += static_cast<double>(records[k].frequency) * a;
        }
    }
    int32_t f = from;
    while (f <= to) {
        // A zero weight means no low hit, or one without layer-0 energy. Such frames separate the
        // runs, and starting on a nonzero weight keeps the division below defined.
        if (weight[f - from] == 0.0) {
            ++f;
            continue;
        }
        int32_t last = f;
        double totalWeight = 0.0;
        double totalMoment = 0.0;
        while (last <= to && weight[last - from] != 0.0) {
            totalWeight += weight[last - from];
            totalMoment += moment[last - from];
            ++last;
        }
        // The whole run gets one kind, so a hit does not change tag halfway. Level 100 at 60 Hz
        // with level 50 at 250 Hz gives 18500 / 150 = 123.3 and stays 16; with level 60 at 250 Hz
        // it is 21000 / 160 = 131.25 and becomes 17.
        if (totalMoment / totalWeight >= kLowHitSplitHz) {
            for (int32_t h = f; h < last; ++h) {
                uint32_t count = 0;
                DLBandRecord* records = DLBandRingFrame(worker, h, &count);
                for (uint32_t k = 0; k < count && records[k].frequency < kLowHitTopHz; ++k) {
                    if (records[k].tag[1] == kTagLowHit) records[k].tag[1] = kTagLowHitHigh;
                }
            }
        }
        f = last;
    }
}

}  // namespace

// The order of the steps matters: the contrast test reads the peaks stored by the search, while
// the extension and the split read layer 0, which the closing energy move empties.
void DLMarkLowHits(DLBlockState* worker, int32_t from, int32_t to) {
    if (worker == nullptr || worker->bandRecords == nullptr || to < from) return;
    const uint32_t bandCount = DLBandRingBandCount(worker);
    const HitGains gains;
    uint32_t lowBands = 0;
    while (lowBands < bandCount && DLBandRingFrequency(worker, lowBands) <= kLowHitTopHz) ++lowBands;

    for (uint32_t k = 0; k < lowBands; ++k) SearchBandHits(worker, k, from, to, gains);
    // This needs its own loop: the test of band k looks at band k + 1, which must have been
    // searched by then.
    for (uint32_t k = 0; k < lowBands; ++k) TestBandContrast(worker, k, bandCount, from, to);

    for (int32_t f = from; f <= to; ++f) {  // downward fill
        uint32_t count = 0;
        DLBandRecord* records = DLBandRingFrame(worker, f, &count);
        const int32_t highest = HighestLowHitRecord(records, count);
        // With no hit in the frame, highest is -1 and nothing is filled. The filled bands get just
        // the tag, and they take part in the extension that follows.
        for (int32_t k = 0; k < highest; ++k) records[k].tag[1] = kTagLowHit;
    }

    for (uint32_t k = 0; k < lowBands; ++k) ExtendBandHits(worker, k, from, to);

    const int32_t blockFirst = static_cast<int32_t>(worker->firstFrame);
    if (blockFirst <= to) SplitHitKinds(worker, std::max(from, blockFirst), to);

    for (int32_t f = from; f <= to; ++f) {  // upward fill: a low hit sounds across the spectrum
        uint32_t count = 0;
        DLBandRecord* records = DLBandRingFrame(worker, f, &count);
        // Runs after the split, so frames turned to tag 17 give -1 here and are not filled.
        const int32_t highest = HighestLowHitRecord(records, count);
        if (highest < 0) continue;
        // This also covers bands up to 500 Hz above the highest hit, whose energy then moves
        // below. Records beyond lowBands get the tag and a cleared id but keep their layers.
        for (uint32_t k = static_cast<uint32_t>(highest) + 1; k < count; ++k) {
            records[k].tag[1] = kTagLowHit;
            records[k].regionId[1] = 0;
        }
    }

    uint32_t columns[2];
    const uint32_t columnCount = DLBandChannelColumns(columns);
    for (int32_t f = from; f <= to; ++f) {  // energy move into layer 1
        for (uint32_t k = 0; k < lowBands; ++k) {
            DLBandRecord* record = DLBandRingRecord(worker, f, k);
            if (record == nullptr || (record->tag[1] != kTagLowHit && record->tag[1] != kTagLowHitHigh)) continue;
            for (uint32_t i = 0; i < columnCount; ++i) {
                // The level is assigned, not added, so the provisional peak does not count towards
                // the moved energy.
                record->layers[1][columns[i]] = record->layers[0][columns[i]];
                record->layers[0][columns[i]] = 0.0f;
            }
        }
    }
}

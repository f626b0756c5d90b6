// Records that the analysis stages pass between each other: spectrum bins, spectral peaks, harmonic
// groups, partial tracks with their points, fundamental candidates, band records of the segmentation
// and the partial measurement record. Plain structs; each worker keeps its own arrays of them in its
// block state, so no lock guards them. Relies on nothing else.
#pragma once

#include <cstdint>

// Harmonics a candidate, a peak or a note can hold (as many as a note body); arrays are indexed
// from 0 for harmonic 1.
constexpr uint32_t kRecordHarmonics = 48;
// Spectral peaks one frame can hold.
constexpr uint32_t kMaxFramePeaks = 512;
// Fundamental candidates one frame can hold.
constexpr uint32_t kMaxFrameCandidates = 3072;
// Band records one frame can hold.
constexpr uint32_t kMaxFrameBandRecords = 464;
// Amplitude layers of one band record.
constexpr uint32_t kBandRecordLayers = 8;
// Harmonic groups one frame can hold.
constexpr uint32_t kMaxFrameGroups = 96;
// Partial tracks one block state can hold.
constexpr uint32_t kMaxBlockTracks = 15360;

// One spectrum bin of a frame, in the block state's bin arrays (channel 0 the mono or mixed signal,
// 1 left, 2 right): the strongest spectral maximum that fell into the bin and its weighted frequency.
// The peak extraction moves, merges and consumes bins; only the worker that owns them touches them.
struct DLSpectrumBin {
    float amplitude;      // linear spectral magnitude; 0 = empty
    float frequency;      // Hz; 0 = empty
    int16_t pan;          // -32767 (left) .. 32767 (right), 0 centre
    float amplitudeCopy;  // the amplitude before the frame's peaks were taken from the bins
};

// One spectral peak of a frame: the peak extraction fills the block state's lists of 512 a frame; the
// candidate search keeps its per-slot levels and use counters here; a harmonic entry of an accepted
// group is the same record with its source peaks (and, for a band group, the band values).
struct DLSpectralPeak {
    float frequency;                  // Hz; 0 only while the record is being built
    float pitch;                      // fractional pitch at the 440 Hz reference
    float score;                      // a picked peak: Hz of the spectrum bin it came from (the
                                      // refinement hands the bin frequency on in its score); 1 for a
                                      // peak from a track, 0 for a bridging peak; the refinement's
                                      // score once DLRefinePeakTrack rewrites the peak
    float slotLevels[kRecordHarmonics];  // per harmonic slot, set by the candidate search
    float level;                      // compressed amplitude, 0..32767
    int32_t sourcePeaks[8];           // merged peaks of a harmonic entry, -1 empty
    int16_t pan;                      // -32767 (left) .. 32767 (right)
    uint8_t sourceCount;              // valid entries of sourcePeaks
    uint8_t flags;                    // bit 0 refined, bit 2 used by the accepted candidate
    uint8_t slotUseCounts[kRecordHarmonics];  // per harmonic slot; 255 = slot closed
    float bandValues[6];              // zero in spectral peaks
};

// One layer of a partial point: left and right values (with one analysed channel only the left ones
// carry values, both amplitudes holding the same value).
struct DLPartialLayer {
    float phase[2];      // radians; -999999 = none yet
    float amplitude[2];  // compressed scale
    float frequency[2];  // Hz
};

// Point flags that keep a point from counting towards a track's length.
constexpr uint8_t kPointInterpolated = 0x02;
constexpr uint8_t kPointLowContinuity = 0x80;

// One frame of a partial track. Points live in runs of the block state's two point pools.
struct DLPartialPoint {
    DLPartialLayer layers[3];  // layer 0, a second source (1), energy moved in (2)
    uint8_t flags;             // bit 0 layer 0 re-estimated (the onset split's own mark), bit 1
                               // interpolated, bit 2 re-attack, bit 3 below the background, bit 4
                               // consumed, bit 6 final, bit 7 low continuity
    uint8_t layer1Flags;       // bit 0 layer 1 re-estimated
    uint8_t layer2Flags;       // bit 0 layer 2 re-estimated
    uint8_t activeLayers;      // layers holding energy
    int16_t pan;
    float fundamental;         // the track's fundamental at this frame, Hz
    float strength;            // sort key of the re-estimation; scratch
    float scratch;
};

// Track flag: the record is free or excluded (a closed track).
constexpr uint8_t kTrackClosed = 0x01;

// A partial track of a block: one point per frame from its start frame. The block state holds at most
// kMaxBlockTracks of them; a record with kTrackClosed is free.
struct DLPartialTrack {
    DLPartialPoint* points;  // pointCount points, frame startFrame first; a run of a point pool
    uint16_t pointCount;
    int16_t startFrame;
    uint8_t flags;           // kTrackClosed; bit 1 judged in the current grouping pass
    int32_t groupId;         // the note in progress the track belongs to
    int32_t bandId;          // id of the band group a band track was built from; 0 harmonic tracks
    float groupFundamental;  // Hz: the group's fundamental
    float inharmonicitySum;  // numerator collected by grouping; -1 once shared
    float inharmonicity;     // the group's common B (the denominator sum before sharing)
    uint8_t kind;            // 1 harmonic; 16, 17, 18, 64 and more for other sounds
    uint8_t harmonicNumber;  // 1..48
};

// One harmonic slot of a fundamental candidate.
struct DLCandidateSlot {
    int32_t peak;                // index of the matched peak of the frame, -1 none
    int32_t secondPeak;
    float amplitude;             // shaped
    float pitch;                 // slot 0 holds the candidate's pitch
    float rawAmplitude;          // as matched
    float expandedAmplitude;
    float envelopeAmplitude;
    float claimedShare;
};

// One fundamental candidate of a frame; frequency 0 marks a removed (free) record. The candidate
// search fills a slot's peak (matched), secondPeak (the seed peak of harmonics 1..8), amplitude (the
// model amplitude), pitch and rawAmplitude (match score x peak level); the ranking and clean-up use
// the rest.
struct DLFundamentalCandidate {
    float frequency;      // fundamental, Hz
    float inharmonicity;  // B of the harmonic series
    float amplitudeSum;   // the ranking key (the score)
    DLCandidateSlot slots[kRecordHarmonics];
    float claimedAmounts[kRecordHarmonics];
    float recentHarmonicFrequencies[8][kRecordHarmonics];
    float historyMaxima[kRecordHarmonics];  // per-harmonic values an accepted group copies
    uint8_t historyLength;  // frames of recent history the candidate continues; 255 = not yet computed
    int16_t pan;
    uint8_t harmonicCount;  // highest harmonic that found a peak, at most 48
    uint8_t flags;          // kCandidateNew | kCandidateDistinct
};
// Candidate flags: built or rebuilt in the current selection pass (history wanted); unchanged since it
// survived the last removal of near-duplicates (none of the survivors lies near it).
constexpr uint8_t kCandidateNew = 1;
constexpr uint8_t kCandidateDistinct = 2;

// One harmonic group of a frame: a fundamental accepted by the selection (kind 1), or a band of noise
// collected from the band records (its band kind). The frame's group list holds at most
// kMaxFrameGroups; harmonic grouping reads and extends them. The notes already taken in a frame,
// against which the candidate choice judges the next candidate, are the frame's groups.
struct DLHarmonicGroup {
    float frequency;        // fundamental, Hz (slot 1 of the band for a band group)
    float inharmonicity;    // B
    float level;            // compressed sum of the harmonic entries' levels
    uint8_t kind;           // 1 harmonic group; a band group holds its band kind
    int16_t pan;            // the candidate's pan
    uint32_t id;            // 0 for a harmonic group; the band entries' region id for a band group
    uint8_t continuityCount;  // the candidate's history length
    uint8_t origin;         // 2 for a group accepted as new
    float harmonicValues[kRecordHarmonics];  // the candidate's per-harmonic values
    DLSpectralPeak harmonics[kRecordHarmonics];  // entry n - 1 for harmonic n
};

// One band of one frame, as the segmentation sees it: the band's amplitude split between up to eight
// layers, each tagged with the kind of event it belongs to and that event's region id. Records of a
// frame are one bin width apart in rising frequency, record k of every frame at the same frequency.
// Kept in the worker's band-record ring (DLBlockState); only that worker touches them, so no lock.
// Amplitude columns hold the expanded scale while a block is segmented and the compressed scale after.
// The analysis core keeps no fields of its own between the layers and the origin byte.
struct DLBandRecord {
    float frequency;                        // centre frequency, Hz
    // Per layer: four values of the analysis core (layer 0: packed phase pair, accumulated amplitude,
    // the phases of the two columns; layer 1's first value holds the band frequency on records built
    // from the unpitched band table), then amplitude column 0 (mono or left) and column 1 (right).
    float layers[kBandRecordLayers][6];
    uint8_t origin;                         // 1 on records built from the unpitched band table
    uint8_t spare;
    int16_t pan;                            // -32767 (left) .. 32767 (right)
    // Event kind per layer: 0 none, 16 low hit below 125 Hz, 17 low hit at or above 125 Hz or a
    // region spread into a free layer, 18 broadband event or high burst, 64 short broadband event
    // above 1500 Hz (voice mode), 126 background (layer 0 belonging to no event).
    uint8_t tag[kBandRecordLayers];
    uint32_t regionId[kBandRecordLayers];   // region id per layer, 0 none
};
// Positions of the two amplitude columns within a layer.
constexpr uint32_t kBandColumnLeft = 4;
constexpr uint32_t kBandColumnRight = 5;

// Band selector of a measurement that asks for the band to be chosen from the frequency.
constexpr int32_t kChooseBandSelector = -999999;
// Frequency changes a measurement record carries (one per frame of its window).
constexpr uint32_t kPartialChangeFrames = 32;

// A partial as the measurement sees it: where to measure and what the measurement found.
struct DLPartialRecord {
    float frequency;  // Hz
    float phase;      // radians, at the first sample of the measured frame
    double score;     // energy the partial explains
    float amplitude;  // 0..32767
    uint16_t tag;
    double frequencyChanges[kPartialChangeFrames];  // radians per sample per sample, per frame
    uint32_t windowStart;       // full-rate samples of the measurement window
    uint32_t windowEnd;
    uint32_t savedWindowStart;  // the copy a re-measurement can reuse
    uint32_t savedWindowEnd;
    int32_t bandSelector;       // -1 input, 0..3 band, 4 input copy, kChooseBandSelector
    uint32_t panSide;           // channel group: 0 mix or mono, 1 left, 2 right
};

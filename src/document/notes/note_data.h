// Note bodies: the analysed content of one note, frame by frame (DLNoteData), and its harmonic
// blocks (DLHarmonicData); their allocation, their copy with options and their release.
// A body owns its pitch, formant and step arrays, its harmonic block array and four sample stores
// out of which every harmonic's arrays are carved; no harmonic owns an allocation of its own.
// Relies on render/render_bodies.h, render/mixer_voice_links.h and render/effects/ for what the mixer
// and the effect engine hang on a body. Bodies are changed under the edit lock (document/selection/edit_lock.h);
// the id counter is not atomic: bodies are made on the main thread or under the edit lock.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNote;
struct FeppleItem;
struct MixerVoiceLink;

// Most harmonics a body holds, and most layers one harmonic holds.
constexpr uint32_t kMaxHarmonics = 48;
constexpr uint32_t kMaxHarmonicLayers = 254;
// The value the layer operations answer when they cannot give a layer index.
constexpr uint32_t kLayerFailure = 255;
// Entries of a body's layer assignment block.
constexpr uint32_t kNoteLayerEntryCount = 8;
// A frames argument meaning "the body's own frame count" (end - first).
constexpr uint32_t kFramesOfBody = 0xFFFFFFFF;

// Bits of DLNoteData::flags (an i16; the percussion bit makes the value negative).
constexpr int16_t kNoteDataPercussion = static_cast<int16_t>(0x8000);  // one pitch frame for the note
constexpr int16_t kNoteDataRefreshRender = 0x10;      // rendered data must be refreshed
constexpr int16_t kNoteDataNewFromAnalysis = 0x20;    // awaiting the post-processing passes
constexpr int16_t kNoteDataPercussionKind2 = 0x40;    // percussion of the second kind analysis reports
constexpr int16_t kNoteDataShiftFrequencies = 0x80;   // pitch changes shift, not scale, the harmonics
constexpr int16_t kNoteDataNoJoin = 0x800;            // left out of joining, upsampling, post-processing

// One entry of a body's layer assignment block. Entry 0's layerId is the note's layer (65535 stands
// for layer 0); instrument recognition writes the block.
struct NoteLayerEntry {
    uint16_t layerId;  // instrument definition index; 65535 = layer 0
    uint16_t value;    // recognition's second word
    uint32_t score;    // recognition's 32-bit value
};

// One harmonic of a body, in the body's harmonic block array. The four arrays point into the body's
// stores, layer after layer: sample (layer l, frame position t) is element l * F + t, and for
// frequencies l * PF + t (F = end - first; PF = F when pitched, min(1, F) for percussion).
struct DLHarmonicData {
    uint16_t* amplitude;     // [layers x F] linear, 0..65535; 32767 is 0 dB
    uint32_t* phase;         // [layers x F] phase pairs (DLPackPhasePair): left low, right high 16 bits
    float* frequency;        // [layers x PF] Hz
    int16_t* pan;            // [layers x F] -32767 (left) .. 32767 (right)
    uint8_t harmonicNumber;  // multiple of the fundamental, 1-based; 0 on percussion bodies
};

// The analysed body of one note, owned by its note (the note holds the only lasting pointer).
// Records are made with new (std::nothrow) and, after DLNoteDataDestroy, released with delete; every
// array below is a malloc-family allocation owned by the body. Changed under the edit lock; the
// render cache and the mixer link are also guarded by the render-cache lock.
struct DLNoteData {
    int32_t firstFrame;  // first frame on the note's own grid (0 for a new body)
    int32_t endFrame;    // one past the last frame; F = end - first frames
    float* pitch;        // [PF] fundamental in Hz per pitch frame
    float* formant;      // [PF] formant frequency in Hz per pitch frame; may be none after a rebuild
    float* stepArray;    // [F] seconds per frame, or none: then every frame lasts timeStep
    NoteLayerEntry layerBlock[kNoteLayerEntryCount];  // layer assignment; zeroed by recognition's reset
    uint8_t harmonicCount;                            // 0..48
    uint8_t layerCounts[kMaxHarmonics];  // layers of harmonic k, 0..254; entries at and beyond the
                                         // harmonic count keep their last value for regrowth
    DLHarmonicData* harmonics[kMaxHarmonics];  // harmonic k's block, valid below the harmonic count
    float inharmonicity;  // B of f(n) = n f0 (1 + B (n^2 - 1)); B <= 0 means harmonic
    int16_t flags;        // kNoteData* bits; negative = percussion
    uint32_t linkId;      // analysis chain the body was built from
    uint32_t originId;    // id of the note this body was first made for; 0xFFFFFFFF = none
    uint32_t id;          // unique body id from NoteDataIdCounter
    uint32_t analysisValue;  // second identifier carried over from the analysis group
    uint32_t sequenceNumber; // order in which new-note finishing settled the body; 0 until then
    DLHarmonicData* harmonicBlocks;  // one zeroed block per allocated harmonic (at least one)
    uint32_t harmonicBlockCount;     // blocks in harmonicBlocks
    uint32_t storeLayerCount;        // T: layers the four stores hold (at least 1 once made)
    float* frequencyStore;           // [T x PF]
    uint16_t* amplitudeStore;        // [T x F]
    uint32_t* phaseStore;            // [T x F]
    int16_t* panStore;               // [T x F]
    EffectEntry* effects;            // the note's effect entries
    uint16_t effectCount;
    uint16_t effectCapacity;
    float timeStep;                  // seconds per frame of this body
    DLNoteData** renderCache;        // rendered copies the mixer keeps of this body
    uint16_t renderCacheCount;
    uint16_t renderCacheCapacity;
    DLNoteData* preEffectCopy;       // the effect engine's copy taken before its first in-place change
    MixerVoiceLink* mixerLink;       // set while a playing voice refers to this body
    // What a render body (a copy made for one voice of a note, render/render_bodies.h) keeps between
    // renders; plain bodies leave these at 0 and null.
    float renderTimeOffset;          // seconds this voice sounds later than its note
    int32_t renderedFrames;          // frames from the note's start already rendered into this body
    uint32_t groupId;                // note group the voice plays for (the note's), 0 = none
    FeppleItem* feppleItem;          // on a note body: the Fepple item holding one of its render bodies
};

// Process-wide body id counter: starts at 1 and only grows. Main thread or under the edit lock.
extern uint32_t NoteDataIdCounter;

// True for a percussion body (flags negative). body must not be null.
inline bool NoteDataIsPercussion(const DLNoteData* body) { return body->flags < 0; }

// Sets the re-render bit of the note's body (the body's refresh flag); nothing without a body.
void NoteLayerMarkDirty(DLNote* note);

// F = end - first, or 0 when the range is empty. body must not be null.
int32_t NoteDataFrameCount(const DLNoteData* body);

// PF: F for a pitched body, min(1, F) for a percussion body. body must not be null.
int32_t NoteDataPitchFrameCount(const DLNoteData* body);

// Allocates the arrays of a body whose first/end frames and flags are set and which owns no arrays
// yet. frames: the frame count F of the stores (kFramesOfBody = end - first). harmonics: blocks to
// make (0 = 48). layerCounts: 48 counts copied into the body, or null for all 1. Makes pitch and
// formant arrays of PF entries, no step array, then NoteDataAllocHarmonics. Does not set the
// harmonic count. The new arrays are zeroed; the creator writes every element it uses.
// Returns 1, or 0 when memory fails (the body is then emptied with DLNoteDataFree).
int NoteDataAllocate(DLNoteData* body, uint32_t frames, uint32_t harmonics, const uint8_t* layerCounts);

// Makes the zeroed harmonic block array of max(1, harmonics) blocks and the four stores for
// T = max(1, sum of the layer counts of those blocks) layers, and points block k's arrays into them
// in harmonic order (harmonics[k] = block k). harmonics: 1..48 blocks; frames F and pitchFrames PF.
// Does not set the harmonic count. Returns 1, or 0 when a store cannot be obtained (the body is then
// emptied with DLNoteDataFree).
int NoteDataAllocHarmonics(DLNoteData* body, uint32_t harmonics, uint32_t frames, uint32_t pitchFrames);

// Makes a new body from source and stores its pointer in *out.
// expandTo48: on a pitched source, give the copy 48 harmonics with layer counts grown from the
// source's (the mixer's room for re-pitching). newId: give the copy the next id. copyEffects: copy
// the source's effect entries over the window (effectFrom, effectTo; -1, -1 = all). layerCounts:
// when given, the copy gets harmonicCount harmonics (at most 48) with these 48 counts. noSynthesis:
// leave layers the source lacks silent with phase, frequency and pan 0 instead of synthesising them.
// copyStepArray: give the copy its own copy of the source's step array.
// Returns 1; 0 when source is null (*out untouched) or memory fails (*out is then set to null and
// nothing the copy made is left behind; the source is never changed).
int NoteDataCopy(const DLNoteData* source, DLNoteData** out, bool expandTo48, bool newId, bool copyEffects,
                 uint32_t harmonicCount, const uint8_t* layerCounts, bool noSynthesis, float effectFrom,
                 float effectTo, bool copyStepArray);

// Fills layers firstLayer .. (copy's layer count of harmonic k) - 1 of copy's harmonic k with the
// model frequency of multiple k + 1 from the source's fundamental and inharmonicity, the source's
// amplitude-weighted pan and a phase integrated from 0 at frame 0 with the given step (seconds).
// Amplitudes are not touched. Both bodies pitched with the same frame count.
void NoteDataSynthesiseLayers(float step, const DLNoteData* source, DLNoteData* copy, uint32_t k,
                              uint32_t firstLayer);

// Releases everything the body owns but the record itself: pitch, formant and step arrays, the
// render cache, the pre-effect copy, the mixer link, the effect entries and the harmonic arrays.
// The harmonic count is kept. Null is allowed. Expects the edit lock held for the body of a track's
// note; a body no track holds (a render body, a copy, one whose allocation failed) needs no lock.
void DLNoteDataFree(DLNoteData* body);

// Removes every harmonic slot, then DLNoteDataFree: afterwards the harmonic count is 0 and every
// array pointer is null. Calling it again is harmless; null is allowed. The caller deletes the record.
void DLNoteDataDestroy(DLNoteData* body);

// Releases the harmonic block array and the four stores (when the block array exists) and clears
// every harmonic pointer. The harmonic count does not change. Null is allowed.
void DLNoteDataFreeHarmonicArrays(DLNoteData* body);

// Moves harmonic pointers k + 1 .. count - 1 down by one and lowers the harmonic count by one;
// layer counts and stores are not touched. Nothing for a null body or k not below the count.
void DLNoteDataRemoveHarmonicSlot(DLNoteData* body, uint32_t k);

// Whether the body keeps its layout rules: at most 48 harmonics, each harmonic below the count a
// block whose arrays lie inside the stores, pitch and stores present when harmonics are. For assert()
// around layout changes and for tests. Null counts as valid.
bool NoteDataLayoutIsValid(const DLNoteData* body);

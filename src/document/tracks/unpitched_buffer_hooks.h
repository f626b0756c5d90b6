// The analysis engine's services that the unpitched buffer calls: preparing the engine for the current track,
// adding one frame of a sinusoid into a channel buffer, the measurement window length of a frequency,
// and measuring a band or a partial in the buffers. The document declares them here; the shell
// installs the real services at start-up (SetUnpitchedBufferHooks); a call while none is installed stops the
// program. Main thread, inside the unpitched buffer's edit bracket.
#pragma once

#include <cstdint>

struct UndoChangeSet;

struct UnpitchedBufferHooks {
    // Sets the current track's analysis frequency range and prepares the analysis engine's run
    // constants. False, with nothing changed, while a fep's analysis runs: its workers read the run
    // constants, tables and frequency range the preparation would rewrite.
    bool (*prepareAnalysis)();
    // Adds amp x sin(phase + 2 pi f (n - pos) / rate) over [pos, pos + len) of buf (bufLen samples),
    // faded at the frame edges.
    void (*addSinusoid)(float* buf, int32_t pos, int32_t bufLen, int32_t len, int32_t rate, float amp, float f,
                        float phase);
    // The analysis window length in samples for a frequency at the current track's rate.
    uint32_t (*analysisWindowLength)(float f);
    // The engine's lowest analysed frequency, Hz.
    float (*lowestFrequency)();
    // Entry `index` of the engine's percussion class table: its class id and band count; false past the
    // table's end.
    bool (*percussionClass)(uint32_t index, uint32_t* id, uint32_t* bands);
    // The frequency of band k (from 1) of a percussion class, 0 past its top.
    float (*percussionBandFrequency)(uint32_t id, uint32_t k);
    // Measures frequency f over the window of buffer frame `frame` (buffers starting at `firstFrame`) in
    // the channel buffers (3 slots, `length` samples each): per slot a compressed amplitude and a phase.
    void (*measureBand)(float* const channels[3], uint32_t length, uint32_t frame, uint32_t firstFrame, float f,
                        float amplitudes[3], float phases[3]);
    // Measures the partial that `track` (trackFrames values in Hz, the first for buffer frame trackFirst)
    // gives at buffer frame `frame` in the channel buffers (3 slots, `length` samples each), listening on
    // channel side `side` (0 both, 1 left, 2 right): returns the refined frequency and gives per slot a
    // compressed amplitude and a phase.
    float (*measurePartial)(float* const channels[3], uint32_t length, uint32_t frame, const float* track,
                            uint32_t trackFirst, uint32_t trackFrames, uint8_t side, float amplitudes[3],
                            float phases[3]);
    // Stores one undo step of the change set (null: one made from the selection) plus notes first .. last
    // of the current track (none when first > last).
    void (*storeUndoStep)(UndoChangeSet* changes, uint32_t first, uint32_t last);
};

// Installs the services (every member set) and returns the ones they replace.
UnpitchedBufferHooks SetUnpitchedBufferHooks(UnpitchedBufferHooks hooks);

// Calls of the installed services, each stopping the program when none is installed.
bool UnpitchedPrepareAnalysis();
void UnpitchedAddSinusoid(float* buf, int32_t pos, int32_t bufLen, int32_t len, int32_t rate, float amp, float f,
                          float phase);
uint32_t UnpitchedAnalysisWindowLength(float f);
float UnpitchedLowestFrequency();
bool UnpitchedPercussionClass(uint32_t index, uint32_t* id, uint32_t* bands);
float UnpitchedPercussionBandFrequency(uint32_t id, uint32_t k);
void UnpitchedMeasureBand(float* const channels[3], uint32_t length, uint32_t frame, uint32_t firstFrame, float f,
                          float amplitudes[3], float phases[3]);
float UnpitchedMeasurePartial(float* const channels[3], uint32_t length, uint32_t frame, const float* track,
                              uint32_t trackFirst, uint32_t trackFrames, uint8_t side, float amplitudes[3],
                              float phases[3]);
void UnpitchedStoreUndoStep(UndoChangeSet* changes, uint32_t first, uint32_t last);

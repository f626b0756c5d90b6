// The stretched analysis window's weights over a measurement range, kept for the windowed-energy passes
// that come back to a range of the same shape, and the pass that reads them. The stretch follows from the
// range's length, where the frame's middle lies in it and the window table alone (not from the signal nor
// from where the range lies in the block), so a range of the same shape around another frame, in any
// slot, reads the same weights in the same order. Each worker thread keeps its own windows; no lock.
// The passes asked to keep their weights (the re-estimation's, a few shapes a band) keep them apart from
// the rest (the peaks stage's and the segmentation's, many window lengths), so that neither pushes the
// other's windows out.
#pragma once

#include <cstdint>
#include <vector>

// A worker thread's kept windows, the least recently used given up for a new one.
class DLKeptWindowWeights {
public:
    struct Window {
        uint32_t samples = 0;  // the range's length
        int64_t offset = 0;    // the frame's middle less the range's first sample
        double sum = 0.0;      // the weights summed one after the other from the first
        std::vector<float> values;  // by sample from the range's first
        uint64_t used = 0;
        bool filled = false;
    };

    // A store of `windows` windows (at least one).
    explicit DLKeptWindowWeights(uint32_t windows = 16) : windows_(windows < 1 ? 1 : windows) {}

    // The window kept for a range of `samples` samples whose frame middle lies `offset` samples after its
    // first, over the current window table; null when none is.
    const Window* Find(uint32_t samples, int64_t offset);

    // A window for the caller to fill (values sized to `samples`, sum to set), keyed to the range; it is
    // found from then on.
    Window& Fresh(uint32_t samples, int64_t offset);

    // The worker thread's sixteen windows of the passes asked to keep their weights.
    static DLKeptWindowWeights& OfThread();
    // The worker thread's windows of the other windowed passes: sixty-four, since the peaks stage's
    // refinements measure each peak over a length of its own (at most 150 ms, so at most about 1.7 MB
    // at 44.1 kHz).
    static DLKeptWindowWeights& OfThreadUnasked();

private:
    // Drops every window when the window table is not the one they were kept over.
    void FollowTable();

    std::vector<Window> windows_;
    const float* table_ = nullptr;
    uint32_t tableLength_ = 0;
    uint64_t clock_ = 0;
};

// The windowed-energy pass over samples [from, to) of N signals x with each sample's window weight from
// weights[i - from]: copy[k][i] = w x[k][i] (single precision) and energy[k] += x^2 w summed one sample
// after the other, as a pass that steps through the window table works them out, bit for bit. N is 1, 2
// or 3.
template <uint32_t N>
void DLKeptWeightsPass(const float* const* x, float* const* copy, uint32_t from, uint32_t to, const float* weights,
                       double* energy);

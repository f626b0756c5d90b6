// The onsets of a recording heard from its audio: a spectral flux curve (the rise of the log loudness
// of quarter-semitone-wide bands against a frame about a quarter window before, each band compared with
// the loudest of its neighbours there so that vibrato does not count) and the curve's peaks that stand
// out of their surroundings. Fed with mono samples in order, on one thread; owns its buffers. Relies
// on the analysis FFT only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct DLFftPlan;

class DLOnsetDetector {
public:
    // rate: samples a second of what will be fed (at least 8000 is meaningful; below it nothing is found).
    explicit DLOnsetDetector(uint32_t rate);
    ~DLOnsetDetector();
    DLOnsetDetector(const DLOnsetDetector&) = delete;
    DLOnsetDetector& operator=(const DLOnsetDetector&) = delete;

    // Appends count samples (16-bit units: full scale is 32768).
    void Feed(const float* samples, size_t count);
    // Ends the feed and gives the onset times, seconds from the first sample fed, ascending, at least
    // kMinGap apart. The detector is spent afterwards (a further call gives the same list).
    std::vector<float> Finish();

    // Two onsets closer than this are one.
    static constexpr float kMinGap = 0.03f;

private:
    void MeasureFrame();
    std::vector<float> PickPeaks() const;

    uint32_t rate_;
    uint32_t size_;   // transform length, samples
    uint32_t hop_;    // samples between frames
    uint32_t lag_;    // frames between the two frames a flux value compares
    uint32_t bands_;  // bands in use
    std::vector<int32_t> bandOfBin_;    // -1 for bins outside the bands
    std::vector<double> window_;        // Hann
    std::vector<float> pending_;        // samples of the frames still to measure
    size_t fed_ = 0;                    // samples fed so far
    std::vector<double> frameIn_;
    std::vector<double> frameOut_;
    std::vector<float> levels_;         // (lag + 1) rows of band levels, a ring
    std::vector<float> flux_;           // one value a frame
    uint64_t frames_ = 0;
    bool finished_ = false;
    std::vector<float> onsets_;
    DLFftPlan* plan_ = nullptr;
};

// The onset detector (see onset_detection.h). Frames of about 46 ms every 5 ms, centred on their hop
// (the first on the first sample); the bands are quarter semitones from 30 Hz to 16 kHz, each the sum
// of the magnitudes of its bins, so the low bands that no bin reaches are left out.
#include "engine/analysis/onset_detection.h"

#include <algorithm>
#include <cmath>

#include "engine/analysis/analysis_fft.h"

namespace {

constexpr double kFrameSeconds = 0.046;
constexpr double kHopSeconds = 0.005;
constexpr double kLowestHz = 30.0;
constexpr double kHighestHz = 16000.0;
constexpr double kBandsPerOctave = 24.0;
constexpr double kFullScale = 32768.0;
// Peak picking: a peak is the largest value within kPeakBefore .. kPeakAfter seconds of it and lies
// kThreshold above the mean over kMeanBefore .. kMeanAfter seconds.
constexpr double kPeakBefore = 0.03;
constexpr double kPeakAfter = 0.03;
constexpr double kMeanBefore = 0.1;
constexpr double kMeanAfter = 0.07;
constexpr float kThreshold = 1.0f;

uint32_t Frames(double seconds, double hopSeconds) {
    return static_cast<uint32_t>(std::lround(seconds / hopSeconds));
}

}  // namespace

DLOnsetDetector::DLOnsetDetector(uint32_t rate) : rate_(rate) {
    size_ = 256;
    while (size_ < rate * kFrameSeconds && size_ < 65536) size_ *= 2;
    hop_ = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(rate * kHopSeconds)));
    lag_ = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(size_ / 4.0 / hop_)));
    const uint32_t bins = size_ / 2 + 1;
    bandOfBin_.assign(bins, -1);
    // Bands numbered from the lowest; those no bin falls in are left out and the rest renumbered.
    std::vector<int32_t> raw(bins, -1);
    int32_t highest = -1;
    for (uint32_t k = 1; k < bins; ++k) {
        const double hz = static_cast<double>(k) * rate / size_;
        if (hz < kLowestHz || hz > kHighestHz) continue;
        raw[k] = static_cast<int32_t>(std::floor(kBandsPerOctave * std::log2(hz / kLowestHz)));
        highest = std::max(highest, raw[k]);
    }
    std::vector<int32_t> renumber(static_cast<size_t>(highest + 1), -1);
    bands_ = 0;
    for (uint32_t k = 0; k < bins; ++k) {
        if (raw[k] < 0) continue;
        if (renumber[raw[k]] < 0) renumber[raw[k]] = static_cast<int32_t>(bands_++);
        bandOfBin_[k] = renumber[raw[k]];
    }
    window_.resize(size_);
    for (uint32_t i = 0; i < size_; ++i) window_[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / size_);
    frameIn_.assign(size_, 0.0);
    frameOut_.assign(size_ + 2, 0.0);
    levels_.assign(static_cast<size_t>(lag_ + 1) * bands_, 0.0f);
    // The first frame is centred on the first sample.
    pending_.assign(size_ / 2, 0.0f);
    plan_ = rate >= 8000 && bands_ > 0 ? DLNewFftPlan(size_) : nullptr;
}

DLOnsetDetector::~DLOnsetDetector() { DLFreeFftPlan(plan_); }

void DLOnsetDetector::Feed(const float* samples, size_t count) {
    if (finished_ || plan_ == nullptr) return;
    fed_ += count;
    size_t at = 0;
    while (at < count) {
        const size_t take = std::min(count - at, static_cast<size_t>(size_) - pending_.size());
        pending_.insert(pending_.end(), samples + at, samples + at + take);
        at += take;
        if (pending_.size() == size_) MeasureFrame();
    }
}

void DLOnsetDetector::MeasureFrame() {
    for (uint32_t i = 0; i < size_; ++i) frameIn_[i] = pending_[i] / kFullScale * window_[i];
    pending_.erase(pending_.begin(), pending_.begin() + hop_);
    const uint32_t bins = size_ / 2 + 1;
    DLFftForwardMagnitudes(frameOut_.data(), frameIn_.data(), size_, bins, plan_);
    float* row = levels_.data() + static_cast<size_t>(frames_ % (lag_ + 1)) * bands_;
    std::fill(row, row + bands_, 0.0f);
    for (uint32_t k = 0; k < bins; ++k) {
        if (bandOfBin_[k] >= 0) row[bandOfBin_[k]] += static_cast<float>(frameOut_[k]);
    }
    for (uint32_t b = 0; b < bands_; ++b) row[b] = std::log10(1.0f + row[b]);
    float flux = 0.0f;
    if (frames_ >= lag_) {
        const float* before = levels_.data() + static_cast<size_t>((frames_ - lag_) % (lag_ + 1)) * bands_;
        for (uint32_t b = 0; b < bands_; ++b) {
            float reference = before[b];
            if (b > 0) reference = std::max(reference, before[b - 1]);
            if (b + 1 < bands_) reference = std::max(reference, before[b + 1]);
            flux += std::max(0.0f, row[b] - reference);
        }
    }
    flux_.push_back(flux);
    ++frames_;
}

std::vector<float> DLOnsetDetector::Finish() {
    if (finished_) return onsets_;
    finished_ = true;
    if (plan_ == nullptr) return onsets_;
    // Frames centred on every hop that holds a sample fed, the last ones reaching past the end.
    const uint64_t wanted = (fed_ + hop_ - 1) / hop_;
    while (frames_ < wanted) {
        pending_.resize(size_, 0.0f);
        MeasureFrame();
    }
    onsets_ = PickPeaks();
    return onsets_;
}

std::vector<float> DLOnsetDetector::PickPeaks() const {
    const double hopSeconds = static_cast<double>(hop_) / rate_;
    const int64_t peakBefore = Frames(kPeakBefore, hopSeconds);
    const int64_t peakAfter = Frames(kPeakAfter, hopSeconds);
    const int64_t meanBefore = Frames(kMeanBefore, hopSeconds);
    const int64_t meanAfter = Frames(kMeanAfter, hopSeconds);
    const int64_t n = static_cast<int64_t>(flux_.size());
    // Running sums for the means.
    std::vector<double> sums(static_cast<size_t>(n) + 1, 0.0);
    for (int64_t t = 0; t < n; ++t) sums[t + 1] = sums[t] + flux_[t];
    std::vector<float> onsets;
    double last = -1.0e9;
    for (int64_t t = 0; t < n; ++t) {
        const float value = flux_[t];
        if (!(value > 0.0f)) continue;
        const int64_t a = std::max<int64_t>(0, t - peakBefore);
        const int64_t b = std::min<int64_t>(n, t + peakAfter + 1);
        if (value < *std::max_element(flux_.begin() + a, flux_.begin() + b)) continue;
        const int64_t ma = std::max<int64_t>(0, t - meanBefore);
        const int64_t mb = std::min<int64_t>(n, t + meanAfter + 1);
        const double mean = (sums[mb] - sums[ma]) / static_cast<double>(mb - ma);
        if (value < mean + kThreshold) continue;
        const double time = t * hopSeconds;
        if (time - last < kMinGap) continue;
        onsets.push_back(static_cast<float>(time));
        last = time;
    }
    return onsets;
}

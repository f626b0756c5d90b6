// The analysis filter bank: band edges, decimations and measured passbands by sample rate, the
// cached set-up, the band split (each band carries its part of the input with the input's amplitude,
// phase and sign), the transform primitives and the window and FIR generators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "analysis_run_fixture.h"
#include "engine/analysis/analysis_fft.h"
#include "engine/analysis/fir_design.h"
#include "engine/analysis/window_functions.h"

namespace {

// Checks the filter bank from its set-up values down to the numeric routines. An AnalysisRun for
// each case prepares the bank, whose bands are compared with a table of rows, with pure sines and
// with a full-length convolution. The transform tests use a directly summed, full or unpadded
// transform as their reference, and the last test holds windows and FIR kernels against known
// values. Bands are numbered from the highest down, and spectra are interleaved pairs, the real
// part of bin i at 2 * i and the imaginary part after it.
struct BandRow {
    uint32_t rate;
    float low[4];
    float high[4];
    uint32_t decimation[4];
    bool hasPassbands;
    float passLow[4];
    float passHigh[4];
};

// Each high edge is the Nyquist frequency after decimation, rate / (2 * decimation) with the
// fraction dropped: 44100 / 8 gives 5512 for band 2. Each low edge lies below the high edge of the
// next band down, so these nominal bands overlap. The measured passbands are whole bins of a
// 512-point transform: at 48000 Hz a bin is 93.75 Hz, and bins 25, 57, 121 and 255 give 2343.75,
// 5343.75, 11343.75 and 23906.25.
const BandRow kBandRows[] = {
    {44100, {9923, 4410, 1654, 0}, {22050, 11025, 5512, 2756}, {1, 2, 4, 8}, true,
     {10422.07f, 4909.57f, 2153.32f, 0.0f}, {21963.87f, 10422.07f, 4909.57f, 2153.32f}},
    {48000, {10800, 4800, 1800, 0}, {24000, 12000, 6000, 3000}, {1, 2, 4, 8}, true,
     {11343.75f, 5343.75f, 2343.75f, 0.0f}, {23906.25f, 11343.75f, 5343.75f, 2343.75f}},
    {96000, {9600, 3600, 600, 0}, {24000, 12000, 6000, 3000}, {2, 4, 8, 16}, false, {}, {}},
};

}  // namespace

TEST(BandFilterBank, EdgesDecimationsAndPassbandsFollowTheRate) {
    for (const BandRow& row : kBandRows) {
        SCOPED_TRACE(row.rate);
        AnalysisRun run(row.rate);
        ASSERT_EQ(DLBandCount, 4u) << "the bank does not hold four bands";
        for (uint32_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(DLBandEdges[k].low, row.low[k]) << "band low edge wrong";
            EXPECT_EQ(DLBandEdges[k].high, row.high[k]) << "band high edge wrong";
            EXPECT_EQ(DLBandEdges[k].decimation, row.decimation[k]) << "band decimation wrong";
            EXPECT_EQ(DLBandFilters[k].designLow, row.low[k]) << "design edge is not the table edge";
            // A band's frame shrinks by the band's own decimation, so one frame covers the same
            // stretch of time in all four bands.
            EXPECT_EQ(DLBandFilters[k].bandFrameSize, run.frameSize() / row.decimation[k])
                << "band frame size is not the frame size over the decimation";
            // A row without measured values still has its edges, decimations and frame sizes
            // checked above.
            if (!row.hasPassbands) continue;
            EXPECT_NEAR(DLBandFilters[k].passLow, row.passLow[k], 0.01) << "measured pass low wrong";
            EXPECT_NEAR(DLBandFilters[k].passHigh, row.passHigh[k], 0.01) << "measured pass high wrong";
        }
        if (row.hasPassbands) {
            // Unlike the nominal edges, the measured ones have to meet: the low end of band k must
            // be the very same float as the high end of band k + 1. Band 3 has no band below it,
            // so the loop ends at band 2.
            for (uint32_t k = 0; k + 1 < 4; ++k) {
                EXPECT_EQ(DLBandFilters[k].passLow, DLBandFilters[k + 1].passHigh)
                    << "measured bands leave a gap or overlap between band " << k << " and " << k + 1;
            }
        }
    }
}

TEST(BandFilterBank, RepeatedSetUpKeepsTheBuiltBank) {
    AnalysisRun run(44100);
    double* spectrum = DLBandFilters[2].spectrum;
    ASSERT_NE(spectrum, nullptr);
    spectrum[10] = 12345.0;  // a mark that a rebuild would overwrite
    DLSetupBandFilters();
    // The pointer shows that the kernel was not reallocated, the mark that it was not recomputed
    // in place.
    EXPECT_EQ(DLBandFilters[2].spectrum, spectrum) << "a second set-up with the same values rebuilt the bank";
    EXPECT_EQ(spectrum[10], 12345.0) << "a second set-up with the same values redesigned a kernel";

    // The block length is one of the values the bank depends on. The kernel is read through
    // DLBandFilters again below, since a rebuild may have replaced the buffer that the old pointer
    // names.
    DLBlockFrames = 64;
    DLSetupBandFilters();
    EXPECT_NE(DLBandFilters[2].spectrum[10], 12345.0) << "a new block length did not rebuild the bank";
}

TEST(BandFilterBank, EachBandCarriesItsSineAtInputAmplitudeAndPhase) {
    struct SineRow {
        uint32_t rate;
        double frequency[4];
    };
    // Each frequency lies well inside its band's measured passband, away from the seams where a
    // neighbour could take part of the sine: at 44100 Hz, 7500 falls in band 1, which runs from
    // 4909.57 to 10422.07.
    const SineRow rows[] = {{44100, {16000.0, 7500.0, 3500.0, 1000.0}}, {48000, {17000.0, 8000.0, 3800.0, 1200.0}}};
    for (const SineRow& row : rows) {
        for (uint32_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(testing::Message() << row.rate << " Hz, band " << k);
            AnalysisRun run(row.rate);
            const float amplitude = 1000.0f;
            // A phase other than a multiple of a quarter turn gives the sine no symmetry about
            // sample 0. A flipped sign would bring the error to about 2000, against a bound of 10.
            const double phase = 0.7;
            run.FillSine(0, amplitude, row.frequency[k], phase);
            DLSplitIntoBands(run.state());
            // Slot 0 holds the input, so band k is found in slot k + 1.
            const float* band = run.state()->bandSignals[0].slots[k + 1];
            const uint32_t d = DLBandFilters[k].decimation;
            double worst = 0.0;
            // The block itself (first to end frame) is always inside the filtered range.
            const uint32_t from = run.state()->firstFrame * run.frameSize() / d;
            const uint32_t to = static_cast<uint32_t>(run.state()->endFrame) * run.frameSize() / d;
            for (uint32_t i = from; i < to; ++i) {
                // Band sample i stands for input sample i * d, with no allowance for a filter
                // delay: at d = 8, band sample 100 is compared with the sine at input sample 800.
                const double expected = amplitude * std::sin(2.0 * M_PI * row.frequency[k] * i * d / row.rate + phase);
                worst = std::max(worst, std::fabs(band[i] - expected));
            }
            EXPECT_LT(worst, 0.01 * amplitude) << "band signal differs from the input sine by up to " << worst;
            const float* copy = run.state()->bandSignals[0].slots[kInputCopySlot];
            EXPECT_EQ(copy[1234], run.state()->bandSignals[0].slots[0][1234]) << "the input copy differs";
        }
    }
}

// Multiplying the chunk's spectrum by the band's and inverting gives a circular convolution, and
// the shorter path must produce its values at samples 0, d, 2d and so on. The two rates together
// bring in the decimations 1, 2, 4, 8 and 16.
TEST(BandFilterBank, AChunkThroughABandGivesEveryDecimationthSampleOfItsConvolution) {
    // The reference: the whole 512-point inverse of the product, read at every d-th sample.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-20000.0f, 20000.0f);
    for (const uint32_t rate : {44100u, 96000u}) {
        AnalysisRun run(rate);
        float chunk[kBandChunkSamples];
        for (float& v : chunk) v = sample(random);
        std::vector<double> spectrum(2 * kBandFftLength);
        std::vector<double> scratch(kBandFftLength);
        DLChunkSpectrum(chunk, spectrum.data(), scratch.data(), nullptr);
        for (uint32_t k = 0; k < DLBandCount; ++k) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, band " << k);
            const DLBandFilter& band = DLBandFilters[k];
            const uint32_t d = band.decimation;
            std::vector<double> product(2 * kBandFftLength);
            for (uint32_t i = 0; i < kBandFftLength; ++i) {
                const std::complex<double> a(spectrum[2 * i], spectrum[2 * i + 1]);
                const std::complex<double> b(band.spectrum[2 * i], band.spectrum[2 * i + 1]);
                product[2 * i] = (a * b).real();
                product[2 * i + 1] = (a * b).imag();
            }
            std::vector<double> full(kBandFftLength);
            DLFftInverse(full.data(), product.data(), kBandFftLength, nullptr);
            double largest = 0.0;
            for (const double v : full) largest = std::max(largest, std::fabs(v));
            // The error bound below is relative to this value, so it must not come from a band of
            // near silence. The check also stands before the plan is made, so that its early
            // return leaves no plan unfreed.
            ASSERT_GT(largest, 1.0) << "the band passes nothing of a noise chunk";

            // Keeping every d-th sample of an inverse is the same as folding its spectrum into 1/d
            // of the bins and inverting that, which is why the plan is shorter: 512 / 8 gives 64
            // points for d = 8. The null entry in the loop runs the same chunk without a plan.
            DLFftPlan* plan = DLNewInverseFftPlan(kBandFftLength / d);
            for (DLFftPlan* inverse : {plan, static_cast<DLFftPlan*>(nullptr)}) {
                // The filler makes any compared sample that the filter leaves unwritten break the
                // bound.
                std::vector<double> out(kBandFftLength, -1e300);
                std::vector<double> work(2 * kBandFftLength);
                DLFilterChunk(spectrum.data(), &band, out.data(), work.data(), inverse);
                double worst = 0.0;
                for (uint32_t j = 0; j < kBandFftLength / d; ++j) {
                    worst = std::max(worst, std::fabs(out[j] - full[j * d]));
                }
                EXPECT_LT(worst, 1e-12 * largest) << "the decimated samples differ from the convolution's";
            }
            DLFreeFftPlan(plan);
        }
    }
}

TEST(AnalysisTransforms, ForwardMatchesDirectTransformAndMirrorsItsUpperHalf) {
    const uint32_t n = 512;
    // The fixed seed repeats the same input on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> input(n);
    for (double& x : input) x = value(random);
    std::vector<double> spectrum(2 * n);
    DLFftForward(spectrum.data(), input.data(), n, nullptr);
    // The bins cover 0 Hz, the middle bin 256 with its lower neighbour, ordinary bins in both
    // halves, and 511, the mirror of bin 1.
    for (uint32_t k : {0u, 1u, 37u, 255u, 256u, 300u, 511u}) {
        std::complex<double> direct = 0.0;
        for (uint32_t m = 0; m < n; ++m) direct += input[m] * std::polar(1.0, -2.0 * M_PI * k * m / n);
        EXPECT_NEAR(spectrum[2 * k], direct.real(), 1e-9) << "bin " << k << " real part wrong";
        EXPECT_NEAR(spectrum[2 * k + 1], direct.imag(), 1e-9) << "bin " << k << " imaginary part wrong";
    }
    // For real input, bin n - k is the conjugate of bin k. The pairs run from 257 and 255 at j = 0
    // to 511 and 1 at j = 254; bins 0 and 256 are their own mirrors and are left out. The
    // comparison is exact, so a separately rounded upper half would fail.
    for (uint32_t j = 0; j + 2 <= n / 2; ++j) {
        const uint32_t up = n / 2 + 1 + j;
        const uint32_t down = n / 2 - 1 - j;
        ASSERT_EQ(spectrum[2 * up], spectrum[2 * down]) << "upper half is not the mirror at bin " << up;
        ASSERT_EQ(spectrum[2 * up + 1], -spectrum[2 * down + 1]) << "upper half is not conjugated at bin " << up;
    }
    DLFftPlan* plan = DLNewInverseFftPlan(n);
    std::vector<double> back(n);
    // The round trip holds only if the forward and inverse transforms together divide by n exactly
    // once.
    DLFftInverse(back.data(), spectrum.data(), n, plan);
    DLFreeFftPlan(plan);
    for (uint32_t m = 0; m < n; ++m) {
        ASSERT_NEAR(back[m], input[m], 1e-12) << "round trip changed sample " << m;
    }
    // DLToPolar overwrites the pairs in place, so the parts of bin 1 are kept first. The
    // conversion also has to follow the inverse, which needs real and imaginary parts.
    const double re = spectrum[2];
    const double im = spectrum[3];
    DLToPolar(spectrum.data(), 2);
    // Bin 0 is the plain sum of the input, which may be negative, while a magnitude has no sign;
    // hence the absolute value.
    EXPECT_NEAR(spectrum[0], std::fabs(std::accumulate(input.begin(), input.end(), 0.0)), 1e-9)
        << "polar magnitude of bin 0 wrong";
    EXPECT_NEAR(spectrum[2], std::hypot(re, im), 1e-12) << "polar magnitude of bin 1 wrong";
    EXPECT_NEAR(spectrum[3], std::atan2(im, re), 1e-12) << "polar phase of bin 1 wrong";
}

// The peak picking reads the packed magnitudes in place of the full transform's, so they must be the
// same doubles, with or without a plan of the length.
TEST(AnalysisTransforms, PackedMagnitudesAreTheForwardTransformsOwn) {
    const uint32_t n = 1024;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-30000.0, 30000.0);
    std::vector<double> input(n);
    for (double& x : input) x = value(random);
    std::vector<double> spectrum(2 * n);
    DLFftForward(spectrum.data(), input.data(), n, nullptr);
    DLFftPlan* plan = DLNewFftPlan(n);
    for (DLFftPlan* used : {plan, static_cast<DLFftPlan*>(nullptr)}) {
        // Packed means one double for each bin instead of a pair. No magnitude is negative, so a
        // bin left at -1 fails the comparison.
        std::vector<double> packed(n + 2, -1.0);
        DLFftForwardMagnitudes(packed.data(), input.data(), n, n / 2, used);
        for (uint32_t k = 0; k < n / 2; ++k) {
            const double re = spectrum[2 * k];
            const double im = spectrum[2 * k + 1];
            // The square root is written out because std::hypot may round differently in the last
            // bit, and the comparison is exact.
            ASSERT_EQ(packed[k], std::sqrt(re * re + im * im)) << "magnitude of bin " << k << " differs";
        }
    }
    DLFreeFftPlan(plan);
}

// The frame spectra transform windows padded with as many zeros and read only the low bins of the
// finer mode: the padded transform must give the full transform's doubles for every bin it keeps,
// whatever the bins kept (one, across the middle, all), the values filled (none, part, all), a stage of
// twos at the end, or a length whose stages are not all fours and twos. The tail beyond the filled
// values holds rubbish, which must not be read.
TEST(AnalysisTransforms, PaddedMagnitudesAreTheZeroPaddedTransformsOwn) {
    // n is the transform length, filled the number of leading input values that count, and count
    // the number of bins asked for.
    struct Case {
        uint32_t n;
        uint32_t filled;
        uint32_t count;
    };
    // A real transform of n points has n / 2 + 1 distinct bins, so 4097 of 8192, 2049 of 4096 and
    // 13 of 24 ask for all of them. 24 is the length that is not a power of two, and the row with
    // filled 0 must give the spectrum of silence.
    const Case cases[] = {
        {8192, 4096, 43},   {8192, 4096, 1},    {8192, 4096, 2},   {8192, 4096, 2049}, {8192, 4096, 4097},
        {4096, 2048, 1860}, {4096, 2048, 2049}, {4096, 4096, 700}, {4096, 0, 43},      {4096, 1000, 300},
        {1024, 512, 257},   {1024, 512, 256},   {512, 256, 5},     {24, 12, 13},       {24, 12, 4},
    };
    std::mt19937 random(29);
    std::uniform_real_distribution<double> value(-30000.0, 30000.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << ", filled " << c.filled << ", bins " << c.count);
        std::vector<double> padded(c.n, 0.0);
        for (uint32_t i = 0; i < c.filled; ++i) padded[i] = value(random);
        std::vector<double> expected(c.n + 2);
        DLFftForwardMagnitudes(expected.data(), padded.data(), c.n, c.count, nullptr);
        std::vector<double> dirty = padded;
        // Reading even one of these values would swamp the sums, since the real input stays within
        // 30000.
        for (uint32_t i = c.filled; i < c.n; ++i) dirty[i] = 1.0e300;
        DLFftPlan* plan = DLNewFftPlan(c.n);
        for (int pass = 0; pass < 2; ++pass) {  // the second pass reuses the plan's tables
            for (DLFftPlan* used : {plan, static_cast<DLFftPlan*>(nullptr)}) {
                std::vector<double> out(c.n + 2, -1.0);
                DLFftForwardMagnitudesPadded(out.data(), dirty.data(), c.filled, c.n, c.count, used);
                // The bound keeps the comparison within the distinct bins should a row ask for
                // more than there are; no row here does.
                for (uint32_t k = 0; k < std::min(c.count, c.n / 2 + 1); ++k) {
                    // Comparing bytes is stricter than ==, which would accept -0.0 for 0.0.
                    ASSERT_EQ(std::memcmp(&out[k], &expected[k], sizeof(double)), 0)
                        << "bin " << k << ": " << out[k] << " against " << expected[k];
                }
            }
        }
        DLFreeFftPlan(plan);
    }
}

TEST(AnalysisWindows, GeneratorsAndFirDesignGiveTheirReferenceValues) {
    EXPECT_EQ(DLBesselI0(0.0), 1.0) << "I0(0) is not 1";
    EXPECT_NEAR(DLBesselI0(3.0), 4.880792585865024, 1e-12) << "I0(3) wrong";
    double one = 0.0;
    // The usual window formula divides by n - 1, which is 0 here, so a single point is an edge
    // case of its own.
    DLKaiserWindow(&one, 1, 5.0);
    EXPECT_EQ(one, 1.0) << "a one-point Kaiser window is not 1";
    std::vector<double> kaiser(8);
    DLKaiserWindow(kaiser.data(), 8, 6.0);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(kaiser[i], kaiser[7 - i]) << "Kaiser window not symmetric";
    std::vector<double> harris(5);
    DLBlackmanHarrisWindow(harris.data(), 5);
    // The four cosine terms alternate in sign at the ends, 0.35875 - 0.48829 + 0.14128 - 0.01168 =
    // 0.00006, and all add up to 1 in the middle, which is index 2 of 5.
    EXPECT_NEAR(harris[0], 0.00006, 1e-9) << "Blackman-Harris end point wrong";
    EXPECT_NEAR(harris[2], 1.0, 1e-9) << "Blackman-Harris middle wrong";

    // The band-pass form (high edge first) is LP(low) - LP(high): inverted, so its taps sum to 0 and
    // its middle tap is negative.
    std::vector<double> h1(257);
    std::vector<double> h2(257);
    // Order 256 gives 257 taps, with the middle one at index 128. An ideal low-pass has a middle
    // tap of 2 * edge / rate, so this kernel's is near 0.091 - 0.227 = -0.136.
    DLDesignFir(256, 1, h1.data(), h2.data(), 44100.0, 5000.0, 2000.0);
    double sum = 0.0;
    for (double h : h1) sum += h;
    // The sum of the taps is the gain at 0 Hz; two low-passes of unit gain cancel there.
    EXPECT_NEAR(sum, 0.0, 1e-12) << "band-pass kernel passes 0 Hz";
    EXPECT_LT(h1[128], 0.0) << "band-pass kernel is not inverted";
    // With a low edge of 0 the same call has to give a plain, uninverted low-pass, so its taps add
    // up to 1 instead of 0.
    DLDesignFir(256, 1, h1.data(), h2.data(), 44100.0, 3000.0, 0.0);
    sum = 0.0;
    for (double h : h1) sum += h;
    EXPECT_NEAR(sum, 1.0, 1e-12) << "low-pass kernel does not have unit gain at 0 Hz";
}

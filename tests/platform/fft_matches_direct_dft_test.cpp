// FFT: every plan and the ComplexFFT wrapper checked against a direct DFT computed in long double, for
// powers of two and other sizes, in both directions, plus round trips and the sizes a plan refuses.
// Test signals are seeded pseudo-random values in [-1, 1], the same on every run.
#include "platform/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using ComplexLong = std::complex<long double>;

// Besides powers of two there are primes up to 97 and mixed products such as 210 = 2 * 3 * 5 * 7,
// so a plan that handled just one kind of size would fail. Size 1 is the smallest valid one, where
// the transform returns its input.
const uint32_t kComplexSizes[] = {1, 2, 3, 4, 5, 7, 8, 12, 16, 30, 64, 97, 100, 128, 210};
// Even sizes alone, because a real plan refuses odd ones.
const uint32_t kRealSizes[] = {2, 4, 6, 10, 12, 16, 30, 64, 100, 128, 210};

// n interleaved complex values (or 2n real samples) in [-1, 1], the same on every run.
std::vector<double> TestSignal(uint32_t count, uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> values(count);
    for (double& value : values) {
        value = uniform(generator);
    }
    return values;
}

// The direct DFT sum_m x[m] e^(direction 2 pi i k m / n) of n complex values.
std::vector<ComplexLong> DirectDFT(const std::vector<ComplexLong>& x, int direction) {
    // Takes n * n steps, which is fine for the small sizes here and keeps the reference simple
    // enough to check by eye.
    const size_t n = x.size();
    std::vector<ComplexLong> result(n);
    for (size_t k = 0; k < n; ++k) {
        ComplexLong sum = 0;
        for (size_t m = 0; m < n; ++m) {
            // The product is reduced modulo n because whole turns do not change the value, and
            // small angles keep the sine and cosine accurate. For n = 210 and k = m = 209, 43681 %
            // 210 leaves 1, so the angle is 1/210 of a turn instead of about 208 turns.
            const long double angle =
                direction * 2.0L * std::numbers::pi_v<long double> * static_cast<long double>((k * m) % n) / n;
            sum += x[m] * ComplexLong(std::cos(angle), std::sin(angle));
        }
        result[k] = sum;
    }
    return result;
}

// Pairs up neighbours as real and imaginary part: {1, 2, 3, 4} becomes 1+2i and 3+4i. The results
// are long double, so float and double output are measured against the same reference.
template <typename Number>
std::vector<ComplexLong> AsComplexValues(const std::vector<Number>& interleaved) {
    std::vector<ComplexLong> values(interleaved.size() / 2);
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = ComplexLong(interleaved[2 * i], interleaved[2 * i + 1]);
    }
    return values;
}

// Each sample becomes a complex value with imaginary part zero, so DirectDFT can serve as the
// reference for real transforms too.
template <typename Number>
std::vector<ComplexLong> AsRealValues(const std::vector<Number>& samples) {
    return std::vector<ComplexLong>(samples.begin(), samples.end());
}

// The largest distance between the first count values of got (interleaved) and expected.
template <typename Number>
double LargestError(const std::vector<Number>& got, const std::vector<ComplexLong>& expected, size_t count) {
    long double largest = 0;
    for (size_t i = 0; i < count; ++i) {
        // The absolute value of the complex difference covers both parts at once. Expected may
        // hold more than count values, as it does for real transforms, where the reference has n
        // bins and the output n / 2 + 1.
        largest = std::max(largest, std::abs(ComplexLong(got[2 * i], got[2 * i + 1]) - expected[i]));
    }
    return static_cast<double>(largest);
}

// Single precision carries about 7 digits; a transform of n points sums n terms of size up to 1.
double FloatTolerance(uint32_t n) { return 2e-6 * n + 1e-6; }
// Grows with the size because rounding errors add up over the terms: 128 points are allowed about
// 1.28e-11.
double DoubleTolerance(uint32_t n) { return 1e-13 * n + 1e-14; }

// Neither direction is scaled. The inverse is compared with the plain sum of the opposite sign, so
// a plan that divided by n would fail for sizes above 1.
TEST(FFTPlans, ComplexDoubleMatchesDirectDFT) {
    for (const uint32_t n : kComplexSizes) {
        SCOPED_TRACE("size " + std::to_string(n));
        ComplexFFTPlan plan;
        ASSERT_TRUE(plan.Create(n)) << "no plan for a valid size";
        EXPECT_EQ(plan.Size(), n) << "the plan reports the wrong size";
        // The size doubles as the seed, so each size gets its own signal and a failure can be
        // repeated exactly.
        const std::vector<double> x = TestSignal(2 * n, n);
        std::vector<double> forward(2 * n);
        std::vector<double> inverse(2 * n);
        plan.Forward(x.data(), forward.data());
        plan.Inverse(x.data(), inverse.data());
        const double forwardError = LargestError(forward, DirectDFT(AsComplexValues(x), -1), n);
        const double inverseError = LargestError(inverse, DirectDFT(AsComplexValues(x), +1), n);
        EXPECT_LT(forwardError, DoubleTolerance(n)) << "forward transform differs from the DFT by " << forwardError;
        EXPECT_LT(inverseError, DoubleTolerance(n)) << "inverse transform differs from the DFT by " << inverseError;
    }
}

TEST(FFTPlans, ComplexFloatMatchesDirectDFT) {
    for (const uint32_t n : kComplexSizes) {
        SCOPED_TRACE("size " + std::to_string(n));
        ComplexFFTPlanF plan;
        ASSERT_TRUE(plan.Create(n)) << "no plan for a valid size";
        const std::vector<double> xDouble = TestSignal(2 * n, n);
        // The reference below is computed from these rounded floats and not from the doubles, so
        // the rounding of the input is not counted as an error of the transform.
        const std::vector<float> x(xDouble.begin(), xDouble.end());
        std::vector<float> forward(2 * n);
        std::vector<float> inverse(2 * n);
        plan.Forward(x.data(), forward.data());
        plan.Inverse(x.data(), inverse.data());
        const double forwardError = LargestError(forward, DirectDFT(AsComplexValues(x), -1), n);
        const double inverseError = LargestError(inverse, DirectDFT(AsComplexValues(x), +1), n);
        EXPECT_LT(forwardError, FloatTolerance(n)) << "forward transform differs from the DFT by " << forwardError;
        EXPECT_LT(inverseError, FloatTolerance(n)) << "inverse transform differs from the DFT by " << inverseError;
    }
}

TEST(FFTPlans, RealDoubleMatchesDirectDFTAndRoundTrips) {
    for (const uint32_t n : kRealSizes) {
        SCOPED_TRACE("size " + std::to_string(n));
        RealFFTPlan plan;
        ASSERT_TRUE(plan.Create(n)) << "no plan for a valid even size";
        // The spectrum of real samples is conjugate-symmetric, so the bins from 0 to n / 2 hold
        // all of it: 10 samples give 6 bins, stored as 12 doubles.
        const uint32_t bins = n / 2 + 1;
        const std::vector<double> samples = TestSignal(n, n + 1000);
        // Two more values than the bins need, all preset to 99, so a write just past the last bin
        // can be seen.
        std::vector<double> spectrum(2 * bins + 2, 99.0);
        plan.Forward(samples.data(), spectrum.data());
        const std::vector<ComplexLong> expected = DirectDFT(AsRealValues(samples), -1);
        const double forwardError = LargestError(spectrum, expected, bins);
        EXPECT_LT(forwardError, DoubleTolerance(n)) << "real forward transform differs from the DFT by " << forwardError;
        EXPECT_EQ(spectrum[2 * bins], 99.0) << "the real forward transform wrote past its last bin";

        // The inverse from the exact bins must give n times the samples.
        std::vector<double> exactBins(2 * bins);
        // The bins come from the direct DFT and not from the plan's own output, so an error in the
        // forward transform cannot hide one in the inverse.
        for (uint32_t k = 0; k < bins; ++k) {
            exactBins[2 * k] = static_cast<double>(expected[k].real());
            exactBins[2 * k + 1] = static_cast<double>(expected[k].imag());
        }
        // One extra element at index n serves as the guard for the inverse.
        std::vector<double> back(n + 1, 99.0);
        plan.Inverse(exactBins.data(), back.data());
        double largest = 0;
        for (uint32_t i = 0; i < n; ++i) {
            // The factor n is there because forward and inverse together do not divide by it.
            largest = std::max(largest, std::fabs(back[i] - n * samples[i]));
        }
        EXPECT_LT(largest, DoubleTolerance(n)) << "real inverse is not n times the samples; off by " << largest;
        EXPECT_EQ(back[n], 99.0) << "the real inverse wrote past its last sample";
    }
}

TEST(FFTPlans, RealFloatMatchesDirectDFTAndRoundTrips) {
    for (const uint32_t n : kRealSizes) {
        SCOPED_TRACE("size " + std::to_string(n));
        RealFFTPlanF plan;
        ASSERT_TRUE(plan.Create(n)) << "no plan for a valid even size";
        const uint32_t bins = n / 2 + 1;
        const std::vector<double> samplesDouble = TestSignal(n, n + 1000);
        const std::vector<float> samples(samplesDouble.begin(), samplesDouble.end());
        std::vector<float> spectrum(2 * bins);
        plan.Forward(samples.data(), spectrum.data());
        const double forwardError = LargestError(spectrum, DirectDFT(AsRealValues(samples), -1), bins);
        EXPECT_LT(forwardError, FloatTolerance(n)) << "real forward transform differs from the DFT by " << forwardError;

        std::vector<float> back(n);
        // Unlike the double test, this feeds the plan's own spectrum back in, so the errors of
        // both passes add up; the wider bound of four times the tolerance below allows for that.
        plan.Inverse(spectrum.data(), back.data());
        double largest = 0;
        for (uint32_t i = 0; i < n; ++i) {
            largest = std::max(largest, std::fabs(static_cast<double>(back[i]) - n * samples[i]));
        }
        EXPECT_LT(largest, FloatTolerance(n) * 4) << "real round trip is not n times the samples; off by " << largest;
    }
}

TEST(FFTPlans, RefuseSizesTheyCannotTransform) {
    ComplexFFTPlan complexPlan;
    ComplexFFTPlanF complexPlanF;
    RealFFTPlan realPlan;
    RealFFTPlanF realPlanF;
    EXPECT_FALSE(complexPlan.Create(0)) << "a double complex plan of 0 points was made";
    EXPECT_FALSE(complexPlanF.Create(0)) << "a float complex plan of 0 points was made";
    // 0x80000000 is 2^31, one more than a signed 32-bit integer can hold.
    EXPECT_FALSE(complexPlanF.Create(0x80000000u)) << "a float plan beyond the library's range was made";
    // 0 is empty and 1 and 7 are odd, while 0x80000000 is even and must be refused for its range
    // alone.
    for (const uint32_t n : {0u, 1u, 7u, 0x80000000u}) {
        SCOPED_TRACE("real size " + std::to_string(n));
        EXPECT_FALSE(realPlan.Create(n)) << "a double real plan of an odd or empty size was made";
        EXPECT_FALSE(realPlanF.Create(n)) << "a float real plan of an odd or empty size was made";
    }
    EXPECT_EQ(realPlan.Size(), 0u) << "a refused plan still reports a size";

    // A refused plan holds nothing and its transforms leave the output alone.
    double in[2] = {1.0, 2.0};
    double out[2] = {5.0, 6.0};
    // Calling a transform on a refused plan has to be harmless. The output was preset, so an
    // untouched 5.0 shows that nothing was written.
    complexPlan.Forward(in, out);
    EXPECT_EQ(out[0], 5.0) << "a plan without a size wrote output";

    // Re-creating replaces the old size.
    ASSERT_TRUE(complexPlan.Create(8));
    // Create is called on a plan that already has a size, without any clearing step between, and
    // the new size must take over.
    ASSERT_TRUE(complexPlan.Create(3));
    EXPECT_EQ(complexPlan.Size(), 3u) << "re-creating a plan kept the old size";
    // A failed Create does not fall back to the earlier plan: the size goes from 3 to 0.
    EXPECT_FALSE(complexPlan.Create(0));
    EXPECT_EQ(complexPlan.Size(), 0u) << "a failed re-creation left the old plan in place";
}

TEST(FFTPlans, MovedPlanKeepsWorking) {
    ComplexFFTPlanF first;
    ASSERT_TRUE(first.Create(4));
    // From here on just the second object is used; the transform below shows that the working
    // state moved along with the size.
    ComplexFFTPlanF second = std::move(first);
    EXPECT_EQ(second.Size(), 4u) << "a moved plan lost its size";
    // A single 1 at index 0 is multiplied by e^0 = 1 in each bin, so the real part of all four
    // outputs must be 1.
    const float in[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    float out[8] = {};
    second.Forward(in, out);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(out[2 * k], 1.0f) << "the transform of an impulse is not flat at bin " << k;
    }
}

// The wrapper's sign: 0 is the plain forward transform; either non-zero sign gives the conjugate of the
// forward transform, so running it twice returns n times the input.
TEST(ComplexFFTWrapper, EachSignMatchesDirectDFT) {
    for (const uint32_t n : kComplexSizes) {
        SCOPED_TRACE("size " + std::to_string(n));
        const std::vector<double> x = TestSignal(2 * n, 77 + n);
        const std::vector<ComplexLong> forward = DirectDFT(AsComplexValues(x), -1);
        std::vector<ComplexLong> conjugated(forward.size());
        for (size_t k = 0; k < forward.size(); ++k) {
            // The conjugate of the forward result is not the inverse transform when the input is
            // complex. For n = 1 and x = i, forward and inverse both give i, but the conjugated
            // forward gives -i.
            conjugated[k] = std::conj(forward[k]);
        }
        struct SignRow {
            int32_t sign;
            const std::vector<ComplexLong>* expected;
        };
        // 1, -1 and -5 share one expected result, so neither the direction nor the size of a
        // non-zero sign may matter. The rows point at the two vectors above instead of copying
        // them.
        const SignRow kSigns[] = {{0, &forward}, {1, &conjugated}, {-1, &conjugated}, {-5, &conjugated}};
        for (const SignRow& row : kSigns) {
            SCOPED_TRACE("sign " + std::to_string(row.sign));
            // A fresh copy for each sign, so a call that changed its input would be caught by the
            // comparison with x below and could not spoil the next row.
            std::vector<double> input = x;
            std::vector<double> out(2 * n);
            ComplexFFT(out.data(), input.data(), n, row.sign);
            const double error = LargestError(out, *row.expected, n);
            EXPECT_LT(error, DoubleTolerance(n)) << "the transform differs from the DFT by " << error;
            EXPECT_EQ(input, x) << "the transform changed its input";
        }
    }
}

TEST(ComplexFFTWrapper, RoundTripReturnsNTimesTheInput) {
    for (const uint32_t n : kComplexSizes) {
        SCOPED_TRACE("size " + std::to_string(n));
        const std::vector<double> x = TestSignal(2 * n, 300 + n);
        std::vector<double> spectrum(2 * n);
        std::vector<double> back(2 * n);
        // The signs 1 and -1 mean the same to the wrapper, so this pair is the conjugated
        // transform run twice, which gives n times the input without any division.
        ComplexFFT(spectrum.data(), x.data(), n, 1);
        ComplexFFT(back.data(), spectrum.data(), n, -1);
        double largest = 0;
        for (uint32_t i = 0; i < 2 * n; ++i) {
            largest = std::max(largest, std::fabs(back[i] - n * x[i]));
        }
        // Twice the usual tolerance, since two transforms contribute their errors.
        EXPECT_LT(largest, DoubleTolerance(n) * 2) << "the round trip is off by " << largest;

        // In place: out may be the input array.
        std::vector<double> inPlace = x;
        ComplexFFT(inPlace.data(), inPlace.data(), n, 0);
        // The spectrum buffer is reused, now with the plain forward result. The comparison is
        // exact and without a tolerance, so the in-place call must produce the same bits as the
        // one with separate arrays.
        ComplexFFT(spectrum.data(), x.data(), n, 0);
        EXPECT_EQ(inPlace, spectrum) << "transforming in place gives a different result";
    }
}

TEST(ComplexFFTWrapper, ZeroPointsDoesNothing) {
    double out[2] = {5.0, 6.0};
    const double in[2] = {1.0, 2.0};
    // A non-zero sign is used so that the conjugating step has to cope with zero points as well.
    ComplexFFT(out, in, 0, 1);
    EXPECT_EQ(out[0], 5.0) << "a transform of no points wrote output";
    EXPECT_EQ(out[1], 6.0) << "a transform of no points wrote output";
}

}  // namespace

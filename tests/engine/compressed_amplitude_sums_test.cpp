// Sums and differences of compressed amplitudes: an empty side leaves the other as it is, a sum agrees
// with expanding, adding and compressing again, a difference gives back what was added, and a
// difference whose second amplitude is the larger comes out negative by how much larger it was.
#include <gtest/gtest.h>

#include <cmath>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "engine/analysis/amplitude_sums.h"

namespace {

struct SumRow {
    const char* name;
    float a;
    float b;
    float sum;         // expected DLAddAmplitude(a, b)
    float difference;  // expected DLSubtractAmplitude(a, b)
};

// The expanded-scale reference of a sum or difference, back on the compressed scale with its sign.
float Reference(float a, float b, int sign) {
    const double e = static_cast<double>(DLExpandAmplitude(a)) + sign * static_cast<double>(DLExpandAmplitude(b));
    return e < 0.0 ? -DLCompressAmplitude(static_cast<float>(-e)) : DLCompressAmplitude(static_cast<float>(e));
}

TEST(CompressedAmplitudeSums, AddAndSubtractFollowTheExpandedScale) {
    const SumRow rows[] = {
        {"second empty", 1000.0f, 0.0f, 1000.0f, 1000.0f},
        {"first empty", 0.0f, 700.0f, 700.0f, -700.0f},
        {"second negative counts as empty", 500.0f, -20.0f, 500.0f, 500.0f},
        {"equal amplitudes", 900.0f, 900.0f, Reference(900.0f, 900.0f, 1), -0.0f},
        {"first larger", 4000.0f, 1000.0f, Reference(4000.0f, 1000.0f, 1), Reference(4000.0f, 1000.0f, -1)},
        {"second larger", 1000.0f, 4000.0f, Reference(1000.0f, 4000.0f, 1), Reference(1000.0f, 4000.0f, -1)},
        {"full scale", 32767.0f, 32767.0f, Reference(32767.0f, 32767.0f, 1), -0.0f},
    };
    for (const SumRow& row : rows) {
        SCOPED_TRACE(row.name);
        const float sum = DLAddAmplitude(row.a, row.b);
        const float difference = DLSubtractAmplitude(row.a, row.b);
        EXPECT_NEAR(sum, row.sum, std::fabs(row.sum) * 2e-5f + 1e-3f) << "sum off by " << sum - row.sum;
        EXPECT_NEAR(difference, row.difference, std::fabs(row.difference) * 2e-5f + 1e-3f)
            << "difference off by " << difference - row.difference;
    }
}

TEST(CompressedAmplitudeSums, TakingBackWhatWasAddedRestoresTheAmplitude) {
    const float pairs[][2] = {{62.0f, 62.0f}, {250.0f, 3000.0f}, {12000.0f, 80.0f}, {5000.0f, 5000.0f}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << p[0] << " and " << p[1]);
        const float sum = DLAddAmplitude(p[0], p[1]);
        EXPECT_GT(sum, std::max(p[0], p[1])) << "a sum is not louder than its louder part";
        EXPECT_NEAR(DLSubtractAmplitude(sum, p[1]), p[0], p[0] * 1e-4f) << "taking b back out did not give a";
        EXPECT_NEAR(DLSubtractAmplitude(p[1], sum), -p[0], p[0] * 1e-4f) << "the negative difference lost its size";
    }
}

}  // namespace

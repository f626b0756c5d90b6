// The repair appliers on a hand-filled repair buffer (harmonic-major levels) of small render bodies:
// Fundamental Level lowering or raising the fundamental against the next two harmonics, and the bodies
// and buffers the repairs refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "applier_fixture.h"
#include "render/effects/repair_appliers.h"

namespace {

using RepairApplier = ApplierFixture;

TEST_F(RepairApplier, FundamentalLevelLowersOrRaisesTheFundamentalOnly) {
    struct Row {
        const char* name;
        uint32_t harmonics;
        float percent;
        float fundamental;  // before: 100, the overtones 60 and 70
    };
    const Row rows[] = {
        {"-100 % silences it", 3, -100.0f, 0.0f},
        {"-25 % takes a quarter off", 3, -25.0f, 75.0f},
        {"+50 % of 130 is under its own level", 3, 50.0f, 100.0f},
        {"+100 % raises it to 130", 3, 100.0f, 130.0f},
        {"+100 % with one overtone counts only that one", 2, 100.0f, 100.0f},
        {"+100 % without overtones keeps it", 1, 100.0f, 100.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = MakeBody(2, std::vector<uint8_t>(row.harmonics, 1));
        body->flags |= kNoteDataRefreshRender;
        const float levels[3] = {100.0f, 60.0f, 70.0f};
        std::vector<float> buffer;
        for (uint32_t h = 0; h < row.harmonics; ++h) buffer.insert(buffer.end(), 2, levels[h]);
        EXPECT_TRUE(FundamentalLevelApply(body.get(), &Entry(53, {row.percent}), buffer.data(), nullptr, 1, 0.0f))
            << "the repair did not run";
        for (int32_t f = 0; f < 2; ++f) {
            EXPECT_FLOAT_EQ(buffer[f], row.fundamental) << "frame " << f << "'s fundamental is wrong";
            for (uint32_t h = 1; h < row.harmonics; ++h) {
                EXPECT_FLOAT_EQ(buffer[h * 2 + f], levels[h]) << "overtone " << h << " moved";
            }
        }
    }
}

TEST_F(RepairApplier, RepairsRefuseOtherBodiesAndMissingBuffers) {
    BodyPtr body = MakeBody(2, {1, 1});
    std::vector<float> buffer = {100.0f, 100.0f, 50.0f, 50.0f};
    EXPECT_FALSE(FundamentalLevelApply(body.get(), &Entry(53, {-100.0f}), buffer.data(), nullptr, 1, 0.0f))
        << "a body that is not a render body was repaired";
    EXPECT_EQ(buffer[0], 100.0f) << "the buffer changed for a body that is not a render body";
    body->flags |= kNoteDataRefreshRender;
    EXPECT_FALSE(FundamentalLevelApply(body.get(), &Entry(53, {-100.0f}), nullptr, nullptr, 1, 0.0f))
        << "a repair ran without a buffer";
}

}  // namespace

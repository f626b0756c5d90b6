// The particle effect on its table with a seeded rand() and a frame clock the tests set: spawning near a
// live origin, a full table recycling only particles past half their life, the random ranges of size,
// speed and life, falling under gravity, culling by the view and the sprite's shrinking and fading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "editor/view/pitch_axis_layout.h"
#include "editor/view/view_pointer_state.h"
#include "gui/frame_drawing.h"
#include "editor/view/particle_effect.h"

namespace {

// Drives the particle table through spawning, advancing and drawing sizes, with time taken from
// FrameTimeMs, which moves only when a test changes it. SpawnParticles fills free slots of
// ParticleTable, UpdateParticles moves the particles and frees those that are too old or out of
// view, and ParticleSprite works out edge and opacity for a given time. ViewZoomX and ViewScrollX
// turn points into view units, so a test sets them before it spawns. The fixture saves these
// globals and puts them back.
constexpr uint32_t kColour = 0xC8FF8000;  // alpha 200
// The order is top, left, bottom, right: the view is 800 points wide and 600 high.
constexpr Rect32 kView{0, 0, 600, 800};

class ParticleEffect : public ::testing::Test {
protected:
    void SetUp() override {
        savedZoom = ViewZoomX;
        savedScroll = ViewScrollX;
        savedMargin = ViewBottomMargin;
        savedClock = FrameTimeMs;
        ViewZoomX = 1.0f;
        ViewScrollX = 0.0f;
        ViewBottomMargin = 40;
        FrameTimeMs = 100000;
        // A fixed seed gives the same sizes, speeds and lives on every run with the same C
        // library.
        std::srand(7);
        ASSERT_TRUE(InitParticles()) << "the particle table could not be made";
    }
    // Runs even when the assertion in SetUp fails, which is why the globals are saved before the
    // table is made.
    void TearDown() override {
        FreeParticles();
        ViewZoomX = savedZoom;
        ViewScrollX = savedScroll;
        ViewBottomMargin = savedMargin;
        FrameTimeMs = savedClock;
    }

    // A spawnTime of -1 marks a free slot; a particle past its life still counts until
    // UpdateParticles frees it.
    static int32_t LiveCount() {
        int32_t live = 0;
        for (int32_t slot = 0; slot < kParticleSlotCount; ++slot) live += ParticleTable[slot].spawnTime != -1 ? 1 : 0;
        return live;
    }
    // The first live particle.
    static Particle* FirstLive() {
        for (int32_t slot = 0; slot < kParticleSlotCount; ++slot) {
            if (ParticleTable[slot].spawnTime != -1) return &ParticleTable[slot];
        }
        // Callers assert that a spawn succeeded before they use the result, so they don't meet
        // this null.
        return nullptr;
    }

    float savedZoom = 0.0f;
    float savedScroll = 0.0f;
    int32_t savedMargin = 0;
    uint32_t savedClock = 0;
};

TEST_F(ParticleEffect, ASecondBurstNearALiveOriginIsRefused) {
    struct Row {
        const char* name;
        float dx, dy;  // the second burst's offset from the first
        bool placed;
    };
    // The refused offset (1, -1) is about 1.41 points away and the nearest accepted one is 2, so
    // the limit lies between the two.
    const Row rows[] = {
        {"the same point", 0.0f, 0.0f, false},
        {"one point to the right", 1.0f, 0.0f, false},
        {"a point up and across", 1.0f, -1.0f, false},
        {"two points to the right", 2.0f, 0.0f, true},
        {"two points up", 0.0f, 2.0f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Empties the table, since the previous row's particles at the same origin would make this
        // row's first burst fail.
        InitParticles();
        ASSERT_TRUE(SpawnParticles(kColour, 0, 3, 100.0f, 50.0f, 8.0f, 40.0f, 1.0f)) << "the first burst failed";
        EXPECT_EQ(SpawnParticles(kColour, 0, 3, 100.0f + row.dx, 50.0f + row.dy, 8.0f, 40.0f, 1.0f), row.placed)
            << "the second burst was judged wrongly";
        EXPECT_EQ(LiveCount(), row.placed ? 6 : 3) << "the wrong number of particles lives";
    }
}

TEST_F(ParticleEffect, AFullTableReusesOnlyParticlesPastHalfTheirLife) {
    int32_t placed = 0;
    // Origins 4 points apart are too far from each other to be refused, so only a lack of slots
    // can stop a spawn. The 600 tries must outnumber the slots for the count to prove anything.
    for (int32_t i = 0; i < 600; ++i) placed += SpawnParticles(kColour, 0, 1, 4.0f * i, 50.0f, 8.0f, 0.0f, 1.0f) ? 1 : 0;
    EXPECT_EQ(placed, kParticleSlotCount) << "a full table took more particles, or free slots were missed";
    // The shortest life is 250 ms, so at 100 ms no particle has reached even the earliest half,
    // 125 ms.
    FrameTimeMs += 100;
    EXPECT_FALSE(SpawnParticles(kColour, 0, 1, 5000.0f, 50.0f, 8.0f, 0.0f, 1.0f))
        << "a particle younger than half its life was wiped out";
    // All particles are now 600 ms old. UpdateParticles has not run, so even those past their
    // whole life still hold their slots and the spawn has to recycle.
    FrameTimeMs += 500;  // past half of the longest life (1 s)
    EXPECT_TRUE(SpawnParticles(kColour, 0, 2, 5000.0f, 50.0f, 8.0f, 0.0f, 1.0f))
        << "old particles were not reused";
    EXPECT_EQ(LiveCount(), kParticleSlotCount) << "reusing a slot changed the number of particles";
}

TEST_F(ParticleEffect, SizeSpeedAndLifeTakeAQuarterToAllOfTheirValue) {
    ViewZoomX = 2.0f;
    ViewScrollX = 50.0f;
    ASSERT_TRUE(SpawnParticles(kColour, 0, 300, 100.0f, 20.0f, 8.0f, 40.0f, 1.0f)) << "the burst failed";
    // Relies on a fresh table being filled from slot 0 upwards without gaps.
    for (int32_t slot = 0; slot < 300; ++slot) {
        const Particle& p = ParticleTable[slot];
        ASSERT_NE(p.spawnTime, -1) << "particle " << slot << " was not placed";
        // (100 + scroll 50) / zoom 2 = 75.
        EXPECT_FLOAT_EQ(p.position.x, 75.0f) << "the burst does not start at the point in view units";
        EXPECT_FLOAT_EQ(p.position.y, 20.0f) << "the burst does not start at the point's height";
        EXPECT_TRUE(p.size >= 2.0f && p.size <= 8.0f) << "size " << p.size << " is out of range";
        EXPECT_TRUE(p.lifetime >= 250 && p.lifetime <= 1000) << "life " << p.lifetime << " ms is out of range";
        // The x velocity is in view units: back in points it makes the particle's speed.
        const double speed = std::hypot(p.velocity.x * 2.0, p.velocity.y, p.velocity.z);
        EXPECT_TRUE(speed >= 10.0 - 1e-3 && speed <= 40.0 + 1e-3) << "speed " << speed << " is out of range";
        EXPECT_EQ(p.colour, kColour) << "the colour was not kept";
    }
}

TEST_F(ParticleEffect, ParticlesFallUnderGravityAndShrinkAndFadeWithAge) {
    ASSERT_TRUE(SpawnParticles(kColour, 0, 1, 300.0f, 200.0f, 8.0f, 0.0f, 1.0f)) << "the particle was not placed";
    Particle* p = FirstLive();
    // Life and size are random at spawning, so fixed values replace them to make the rows below
    // exact.
    p->lifetime = 1000;
    p->size = 8.0f;
    const int32_t born = p->spawnTime;
    FrameTimeMs += 100;
    UpdateParticles(kView);
    // The spawn speed was 0, so this is gravity alone: 98 points per second squared over 0.1 s.
    EXPECT_NEAR(p->velocity.y, -9.8f, 1e-4) << "gravity did not act for 0.1 s";
    // The velocity changes before the position: -9.8 over 0.1 s gives -0.98, while the old
    // velocity of 0 would have left the particle at 200.
    EXPECT_NEAR(p->position.y, 200.0f - 0.98f, 1e-4) << "the particle did not move with its new velocity";
    EXPECT_EQ(p->lastUpdate, static_cast<int32_t>(FrameTimeMs)) << "the advance was not recorded";

    struct Row {
        const char* name;
        int32_t age;  // ms
        float edge;
        uint8_t alpha;
    };
    // Edge and alpha shrink with the share of life left: at 950 of 1000 ms, 5 percent of alpha 200
    // is 10, and 5 percent of 8 points is 0.4, which is raised to 1.
    const Row rows[] = {
        {"at birth", 0, 8.0f, 200},
        {"at half its life", 500, 4.0f, 100},
        {"near its end it stays a point wide", 950, 1.0f, 10},
        {"at its end", 1000, 1.0f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        float edge = 0.0f;
        uint8_t alpha = 255;
        ParticleSprite(*p, born + row.age, &edge, &alpha);
        EXPECT_FLOAT_EQ(edge, row.edge) << "the sprite has the wrong size";
        EXPECT_EQ(alpha, row.alpha) << "the sprite has the wrong opacity";
    }
    // A particle is freed once its age equals its lifetime, not only after passing it.
    FrameTimeMs = static_cast<uint32_t>(born + 1000);
    UpdateParticles(kView);
    EXPECT_EQ(LiveCount(), 0) << "a particle outlived its life";
}

TEST_F(ParticleEffect, ParticlesMoveWithTheViewAndLeaveItsRectangle) {
    struct Row {
        const char* name;
        float scroll, zoom;
        bool kept;
    };
    // The particle sits at 300 in view units, so on screen it lies at 300 * zoom - scroll: 100 is
    // inside, -100 is left of the view and 900 is past the right edge at 800.
    const Row rows[] = {
        {"unmoved", 0.0f, 1.0f, true},
        {"scrolled a little", 200.0f, 1.0f, true},
        {"scrolled past it", 400.0f, 1.0f, false},
        {"zoomed so it lies beyond the right edge", 0.0f, 3.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InitParticles();
        // The view goes back to its start before spawning, so that each row's particle is stored
        // at 300 whatever the last row set.
        ViewScrollX = 0.0f;
        ViewZoomX = 1.0f;
        ASSERT_TRUE(SpawnParticles(kColour, 0, 1, 300.0f, 200.0f, 8.0f, 0.0f, 1.0f)) << "the particle was not placed";
        ViewScrollX = row.scroll;
        ViewZoomX = row.zoom;
        // Far less than the shortest life of 250 ms, so a particle that disappears was culled by
        // the view and not by age.
        FrameTimeMs += 10;
        UpdateParticles(kView);
        EXPECT_EQ(LiveCount(), row.kept ? 1 : 0) << "the view's edge was judged wrongly";
        FrameTimeMs += 10;
    }
}

}  // namespace

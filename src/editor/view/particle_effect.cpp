// The particle effect (see particle_effect.h). Main thread only.
#include "editor/view/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/view/pitch_axis_layout.h"
#include "editor/view/smooth_view_motion.h"
#include "editor/view/view_pointer_state.h"
#include "gui/toolkit/frame_state.h"

// Keeps a fixed table of short-lived sprites and moves each as a point under gravity. A slot
// counts as live while its spawnTime is not -1, and spawning, advancing and the spacing test share
// that one mark, so freeing a particle is a single store. SpawnParticles turns pixels into
// zoom-independent view units and fills slots, UpdateParticles advances them from the frame clock,
// and ParticleSprite turns remaining life into size and alpha. InitParticles has to run first:
// spawning and updating do nothing without a table, and the slot helpers index it without a test
// of their own.
std::unique_ptr<Particle[]> ParticleTable;

namespace {

// A second particle is not started this close to a live particle's origin, in either coordinate.
constexpr float kSpawnSpacing = 1.001f;
constexpr float kRandomScale = 1.0f / 2147483648.0f;
constexpr float kPi = 3.14159265358979f;

int32_t Now() { return static_cast<int32_t>(FrameTimeMs); }

// The slot for a new particle: the first free one, or the oldest live one once it is past half its life;
// null when even that one is younger.
Particle* TakeSlot() {
    Particle* oldest = nullptr;
    for (int32_t slot = 0; slot < kParticleSlotCount; ++slot) {
        Particle& particle = ParticleTable[slot];
        if (particle.spawnTime == -1) return &particle;
        if (oldest == nullptr || particle.spawnTime < oldest->spawnTime) oldest = &particle;
    }
    // Reached only with all slots live, so oldest is set. With a lifetime of 1000 ms and Now() at
    // 5000, a particle spawned at 4499 is given up, while one spawned at 4500 or later is kept.
    if (oldest->spawnTime >= Now() - oldest->lifetime / 2) return nullptr;
    oldest->spawnTime = -1;
    return oldest;
}

// Compares against origin, not position, so a burst that has flown away still blocks its starting
// point until its particles are freed. x is in view units, so the blocked width in pixels grows
// with the zoom.
bool SpawnedNear(float x, float y) {
    for (int32_t slot = 0; slot < kParticleSlotCount; ++slot) {
        const Particle& particle = ParticleTable[slot];
        if (particle.spawnTime == -1) continue;
        if (std::fabs(particle.origin.x - x) < kSpawnSpacing && std::fabs(particle.origin.y - y) < kSpawnSpacing) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool InitParticles() {
    if (!ParticleTable) ParticleTable = std::make_unique<Particle[]>(kParticleSlotCount);
    // A fresh table is zero-filled, and a spawnTime of 0 would count as live. On a repeated call
    // this loop drops whatever was still flying.
    for (int32_t slot = 0; slot < kParticleSlotCount; ++slot) ParticleTable[slot].spawnTime = -1;
    return true;
}

void FreeParticles() {
    ParticleTable.reset();
}

// A rand() result of 2^30 gives the midpoint: RandomFloat(0.25, 1) is then 0.625.
float RandomFloat(float a, float b) {
    return a + (b - a) * static_cast<float>(std::rand()) * kRandomScale;
}

Vec3 RandomUnitVector() {
    const float z = RandomFloat(-1.0f, 1.0f);
    // Radius of the sphere's circle at height z, 0.8 for z = 0.6. Equal steps of z cut equal areas
    // from a sphere, which makes the directions even. The max keeps rounding near z = 1 from
    // giving sqrt a negative number.
    const float radius = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const float angle = RandomFloat(-kPi, kPi);
    return Vec3{radius * std::cos(angle), radius * std::sin(angle), z};
}

bool SpawnParticles(uint32_t colour, uint32_t kind, int32_t count, float x, float y, float size, float speed,
                    float lifetime) {
    if (!ParticleTable) return false;
    // With a scroll of 100, x = 60 and a zoom of 80 the particle sits at 2.0 view units, and it
    // stays on that spot of the music when the view scrolls or zooms.
    const float viewX = (ViewScrollX + x) / ViewZoomX;
    for (int32_t i = 0; i < count; ++i) {
        // Tested for the first particle only: the whole burst shares one origin, so the second
        // would find the first and stop the burst.
        if (i == 0 && SpawnedNear(viewX, y)) return false;
        Particle* particle = TakeSlot();
        // Particles already placed by this call stay live although the result is false.
        if (particle == nullptr) return false;
        const float sizeFactor = RandomFloat(0.25f, 1.0f);
        const float speedFactor = RandomFloat(0.25f, 1.0f);
        const float lifeFactor = RandomFloat(0.25f, 1.0f);
        particle->position = Vec3{viewX, y, 0.0f};
        particle->origin = particle->position;
        particle->size = size * sizeFactor;
        particle->velocity = RandomUnitVector() * (speed * speedFactor);
        // The speed was given in points, but x is kept in view units. Dividing by the zoom makes
        // the burst look round at any zoom: 100 points a second at a zoom of 50 becomes 2 units.
        particle->velocity.x /= ViewZoomX;
        particle->spawnTime = Now();
        particle->lastUpdate = Now();
        particle->lifetime = static_cast<int32_t>(lifetime * lifeFactor * 1000.0f);
        particle->colour = colour;
        particle->kind = kind;
    }
    return true;
}

void UpdateParticles(const Rect32& view) {
    if (!ParticleTable) return;
    const int32_t now = Now();
    const float height = static_cast<float>(view.bottom - view.top - ViewBottomMargin);
    const Vec3 gravity{0.0f, kParticleGravityY, 0.0f};
    for (int32_t slot = 0; slot < kParticleSlotCount; ++slot) {
        Particle& particle = ParticleTable[slot];
        if (particle.spawnTime == -1) continue;
        if (now - particle.spawnTime >= particle.lifetime) {
            particle.spawnTime = -1;
            continue;
        }
        const float dt = static_cast<float>(now - particle.lastUpdate) / 1000.0f;
        // Velocity is advanced before position, so the new speed already acts in this step. After
        // 16 ms gravity has added about -1.57 points a second to y.
        particle.velocity += gravity * dt;
        particle.position += particle.velocity * dt;
        particle.lastUpdate = now;
        // While a smooth zoom runs only a particle above the view's top goes: the zoom may bring the
        // others back into view.
        const float screenX = particle.position.x * ViewZoomX - ViewScrollX;
        // Flips the axis: with a view 800 high and a margin of 40, a particle at y = 100 lies on
        // screen row 660.
        const float screenY = height - particle.position.y;
        if (SmoothZoomActive()) {
            if (screenY < 0.0f) particle.spawnTime = -1;
            continue;
        }
        const bool inside = screenX >= static_cast<float>(view.left) && screenX < static_cast<float>(view.right) &&
                            screenY >= static_cast<float>(view.top) && screenY < static_cast<float>(view.bottom);
        if (!inside) particle.spawnTime = -1;
    }
}

void ParticleSprite(const Particle& particle, int32_t now, float* edge, uint8_t* alpha) {
    float left = 0.0f;
    // A lifetime cut to 0 ms would divide by zero; such a particle gets edge 1 and alpha 0.
    if (particle.lifetime > 0) {
        const int32_t remaining = particle.spawnTime + particle.lifetime - now;
        // With 250 of 1000 ms left the fraction is 0.25, so a size of 20 gives an edge of 5 and an
        // alpha of 200 gives 50. The clamp covers a now outside the particle's life.
        left = std::clamp(static_cast<float>(remaining) / static_cast<float>(particle.lifetime), 0.0f, 1.0f);
    }
    *edge = std::max(1.0f, left * particle.size);
    *alpha = static_cast<uint8_t>(left * static_cast<float>(particle.colour >> 24) + 0.5f);
}

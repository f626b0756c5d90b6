// The particle effect: 512 slots of star-burst sprites that spring from notes and fall away under
// gravity while they fade. Owns the table (made at GUI start-up, freed with the GUI's GL resources);
// spawning and advancing run on the frame clock (FrameTimeMs, gui/toolkit/frame_state.h) and the view's
// zoom, scroll and bottom margin (editor/view/); the frame draws the live ones (DrawParticles, gui/textured_quad.h). Random numbers
// come from the C library's rand(). Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/toolkit/vec3.h"
#include "platform/rectangles.h"

// One particle; a slot whose spawnTime is -1 is free.
struct Particle {
    Vec3 position;       // x in view units (screen x = x * zoom - scroll), y in points up from the editing
                         // area's bottom line, z 0
    Vec3 origin;         // position at spawn
    Vec3 velocity;       // x in view units a second, y in points a second
    float size;          // sprite edge in points at full life
    int32_t spawnTime;   // frame time in ms at spawn; -1 free
    int32_t lastUpdate;  // frame time in ms of the last advance
    int32_t lifetime;    // ms
    uint32_t colour;     // ARGB
    uint32_t kind;       // 0 falls under gravity
};

constexpr int32_t kParticleSlotCount = 512;
// Gravity in points a second squared (y points up).
constexpr float kParticleGravityY = -98.0f;

// The table, null before InitParticles.
extern std::unique_ptr<Particle[]> ParticleTable;

// Makes the table when there is none and marks every slot free. Always true.
bool InitParticles();
// Frees the table.
void FreeParticles();

// Starts count particles at view point (x, y): x in view pixels, y in points up from the editing area's
// bottom line. size: sprite edge in points; speed: points a second; lifetime: seconds; each particle
// takes 0.25 to 1 times each of the three at random, and flies off in a random direction. Refused
// (false, nothing placed) when a live particle was spawned within 1.001 of the point in both coordinates;
// with every slot live the oldest particle is reused once it is past half its life, else spawning stops
// there (false). True when all count were placed (also for 0). False without a table.
bool SpawnParticles(uint32_t colour, uint32_t kind, int32_t count, float x, float y, float size, float speed,
                    float lifetime);

// Advances every live particle to FrameTimeMs under gravity, freeing those whose life is over and those
// whose screen point has left view (the view rectangle, top-left at 0, 0; the editing area's bottom line
// lies ViewBottomMargin above its bottom).
void UpdateParticles(const Rect32& view);

// A particle's sprite at frame time now: *edge = max(1, f x size) points and *alpha = f x the colour's
// alpha, rounded, with f = the part of its life still ahead, in [0, 1].
void ParticleSprite(const Particle& particle, int32_t now, float* edge, uint8_t* alpha);

// a + (b - a) x rand() x 2^-31.
float RandomFloat(float a, float b);
// A direction spread evenly over the unit sphere: z from RandomFloat(-1, 1), then the angle about z
// from RandomFloat(-pi, pi).
Vec3 RandomUnitVector();

// The particle effect's table: 512 slots of star-burst sprites that spring from notes and fall away while
// they fade. Made at GUI start-up and freed with the GUI's GL resources; the frame draws the live ones
// (DrawParticles, gui/textured_quad.h). Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/vec3.h"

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

// The table, null before InitParticles.
extern std::unique_ptr<Particle[]> ParticleTable;

// Makes the table when there is none and marks every slot free. Always true.
// Interim: spawning and advancing particles are not built; the table stays empty unless filled directly.
bool InitParticles();
// Frees the table.
void FreeParticles();

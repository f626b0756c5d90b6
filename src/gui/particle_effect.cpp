// The particle effect's table (see particle_effect.h). Main thread only.
#include "gui/particle_effect.h"

std::unique_ptr<Particle[]> ParticleTable;

bool InitParticles() {
    if (!ParticleTable) ParticleTable = std::make_unique<Particle[]>(kParticleSlotCount);
    for (int32_t slot = 0; slot < kParticleSlotCount; ++slot) ParticleTable[slot].spawnTime = -1;
    return true;
}

void FreeParticles() {
    ParticleTable.reset();
}

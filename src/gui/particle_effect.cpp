// The particle effect's table (see particle_effect.h). Main thread only.
#include "gui/particle_effect.h"

Particle* ParticleTable = nullptr;

bool InitParticles() {
    if (ParticleTable == nullptr) ParticleTable = new Particle[kParticleSlotCount]();
    for (int32_t slot = 0; slot < kParticleSlotCount; ++slot) ParticleTable[slot].spawnTime = -1;
    return true;
}

void FreeParticles() {
    delete[] ParticleTable;
    ParticleTable = nullptr;
}

// The process-wide sine table read by the analysis engine and the mixer: 32768 floats, entry
// i = sin(2 pi (i + 0.5) / 32768), indexed by phase x 32768 / (2 pi) (5215.189175235227 per radian),
// followed by its first quarter turn again, so that a cosine reads entry i + 8192 without wrapping.
// Made once at engine start-up, when the edit mutexes are created, and released at shut-down;
// read-only in between, so any thread may read it then.
#pragma once

#include <cstdint>

constexpr uint32_t kSineTableSize = 32768;
// The entries held: the table and the quarter turn repeated after it.
constexpr uint32_t kSineTableHeld = kSineTableSize + kSineTableSize / 4;
// Table entries per radian: 32768 / (2 pi).
constexpr double kSineTableStepsPerRadian = 5215.189175235227;

// The table, or null before SineTableInit and after SineTableFree.
extern float* SineTable;
// The same table under the name the engine's synthesis code uses: one table, two names.
extern float*& DLSineTable;

// Makes and fills the table (once: a second call keeps the table). Returns 1, or 0 when memory fails.
int SineTableInit();

// Releases the table; harmless when there is none.
void SineTableFree();

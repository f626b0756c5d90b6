// The process-wide sine table (see sine_table.h).
#include "document/harmonics/sine_table.h"

#include <cmath>
#include <cstdlib>

float* SineTable = nullptr;
float*& DLSineTable = SineTable;

int SineTableInit() {
    if (SineTable != nullptr) return 1;
    auto* table = static_cast<float*>(std::malloc(kSineTableHeld * sizeof(float)));
    if (table == nullptr) return 0;
    // Entries sit at the middle of each step, so the table is symmetric and never holds an exact 0.
    for (uint32_t i = 0; i < kSineTableSize; ++i) {
        table[i] = static_cast<float>(std::sin((static_cast<double>(i) + 0.5) / kSineTableStepsPerRadian));
    }
    for (uint32_t i = kSineTableSize; i < kSineTableHeld; ++i) table[i] = table[i - kSineTableSize];
    SineTable = table;
    return 1;
}

void SineTableFree() {
    std::free(SineTable);
    SineTable = nullptr;
}

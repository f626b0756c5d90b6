// Note records and note access: shared numeric operations (see note_record.h).
#include "document/note_record.h"

#include <cmath>

namespace {

// One wrapped phase as its 16-bit packed value; out-of-range or NaN input (only possible from
// garbage phases) is held inside 0..65535 so the conversion stays defined.
uint32_t PackedPhase(double phase) {
    double scaled = WrapPhase(phase) * 10000.0 + 0.5001;
    if (!(scaled >= 0.0)) scaled = 0.0;
    if (scaled > 65535.0) scaled = 65535.0;
    return static_cast<uint32_t>(scaled);
}

}  // namespace

double WrapPhase(double angle) {
    if (angle > kTwoPi) return angle - std::trunc(angle / kTwoPi) * kTwoPi;
    if (angle < 0.0) return angle + (std::trunc(angle / -kTwoPi) + 1.0) * kTwoPi;
    return angle;
}

void DLPackPhasePair(uint32_t* out, double a, double b) {
    if (out == nullptr) return;
    *out = (PackedPhase(a) & 0xFFFFu) | ((PackedPhase(b) & 0xFFFFu) << 16);
}

void DLUnpackPhasePair(uint32_t packed, double* a, double* b) {
    if (a != nullptr) *a = static_cast<double>(packed & 0xFFFFu) / 10000.0;
    if (b != nullptr) *b = static_cast<double>(packed >> 16) / 10000.0;
}

float DLHarmonicFrequency(uint32_t kind, float n, float inharmonicity, float f0) {
    if (kind == kPartialHarmonic) {
        if (inharmonicity > 0.0f) return n * f0 * (1.0f + inharmonicity * (n * n - 1.0f));
        return n * f0;
    }
    if (kind > 191) return f0;
    return 0.0f;
}

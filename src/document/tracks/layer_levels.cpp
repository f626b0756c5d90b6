// Layer levels (see layer_levels.h). The tables are made while the program starts, before any thread
// can ask for them, and are only read afterwards.
#include "document/tracks/layer_levels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kLevelTableEntries = 801;

struct LevelTables {
    std::array<float, kLevelTableEntries> gain;
    std::array<float, kLevelTableEntries> loudness;
};

LevelTables MakeLevelTables() {
    LevelTables tables{};
    for (int i = 0; i < kLevelTableEntries - 1; ++i) {
        const double decibels = (i - 400) * 0.25;
        tables.gain[i] = static_cast<float>(std::pow(10.0, decibels / 20.0));
        tables.loudness[i] = static_cast<float>(std::pow(2.0, decibels / 10.0));
    }
    // The top entries are fixed ceilings rather than the curve's +100 dB values.
    tables.gain[kLevelTableEntries - 1] = 100000.0f;
    tables.loudness[kLevelTableEntries - 1] = 1024.0f;
    return tables;
}

const LevelTables kLevelTables = MakeLevelTables();

int TableIndex(int32_t level) {
    const double decibels = std::clamp(level / 128.0, -100.0, 100.0);
    return static_cast<int>((decibels + 100.0) * 4.0 + 0.5);
}

}  // namespace

float LayerLevelToGain(int32_t level) {
    if (level == 0) return 1.0f;
    if (level <= kSilentLayerLevel) return 0.0f;
    return kLevelTables.gain[TableIndex(level)];
}

float LayerLevelToLoudness(int32_t level) {
    if (level == 0) return 1.0f;
    if (level <= kSilentLayerLevel) return 0.0f;
    return kLevelTables.loudness[TableIndex(level)];
}

// The grey-ramp colour table and the base colour it fades from (see rgb_color.h); the colour record
// and its packing are constexpr in the header so colour constants need no start-up code.
// The base colour is a plain global: written and read on the main thread only.
#include "platform/rgb_color.h"

RGBColor gGreyRampBaseColor = MakeRGBColor(255, 255, 255);

namespace {

constexpr int kLightGreyEntry = 31;
constexpr int kFirstRampEntry = 32;
constexpr int kLastRampEntry = 239;
constexpr uint16_t kLightGreyChannel = 0xC0C0;

// channel x (287 - index) / 255, rounded down: the full channel at the first ramp entry, 48/255 at the last.
uint16_t RampChannel(uint16_t channel, int index) {
    const uint32_t scale = static_cast<uint32_t>(287 - index);
    return static_cast<uint16_t>(channel * scale / 255u);
}

}  // namespace

void MakeGreyRampColorTable(ColorTableEntry* table) {
    if (table == nullptr) {
        return;
    }
    for (int index = 0; index < kColorTableEntryCount; ++index) {
        table[index].value = static_cast<uint16_t>(index);
    }
    table[kLightGreyEntry].rgb = RGBColor{kLightGreyChannel, kLightGreyChannel, kLightGreyChannel};
    const RGBColor base = gGreyRampBaseColor;
    for (int index = kFirstRampEntry; index <= kLastRampEntry; ++index) {
        table[index].rgb = RGBColor{RampChannel(base.red, index), RampChannel(base.green, index),
                                    RampChannel(base.blue, index)};
    }
}

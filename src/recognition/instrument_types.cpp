// Instrument types (see instrument_types.h). Relies on the C library's rand() for layer colours.
// Main thread: the name table is not guarded.
#include "recognition/instrument_types.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Names of the user ids 128..1023; an empty name is a free id.
std::u16string userTypeNames[kInstrumentTypeCount - kFirstUserInstrumentType];

uint32_t RandomComponent() {
    return static_cast<uint32_t>(std::lround(static_cast<double>(std::rand()) / 2147483648.0 * 255.0));
}

}  // namespace

uint16_t DLRegisterInstrumentType(const char16_t* name, RGBColor colour, int32_t height, int32_t playbackVisuals,
                                  int32_t track, uint16_t reusableId, uint32_t extraFlags) {
    // Interim: names only; the definition's display values and the reuse rules come with the type table.
    (void)colour;
    (void)height;
    (void)playbackVisuals;
    (void)track;
    (void)reusableId;
    (void)extraFlags;
    if (name == nullptr || name[0] == 0) return kNoInstrumentType;
    const std::u16string wanted(name);
    int32_t freeSlot = -1;
    for (int32_t slot = 0; slot < static_cast<int32_t>(std::size(userTypeNames)); ++slot) {
        if (userTypeNames[slot] == wanted) return static_cast<uint16_t>(kFirstUserInstrumentType + slot);
        if (freeSlot < 0 && userTypeNames[slot].empty()) freeSlot = slot;
    }
    if (freeSlot < 0) return kNoInstrumentType;
    userTypeNames[freeSlot] = wanted;
    return static_cast<uint16_t>(kFirstUserInstrumentType + freeSlot);
}

const char16_t* InstrumentTypeName(uint16_t id) {
    if (id < kFirstUserInstrumentType || id >= kInstrumentTypeCount) return nullptr;
    const std::u16string& name = userTypeNames[id - kFirstUserInstrumentType];
    return name.empty() ? nullptr : name.c_str();
}

RGBColor RandomLayerColour() {
    for (;;) {
        const uint32_t red = RandomComponent();
        const uint32_t green = RandomComponent();
        const uint32_t blue = RandomComponent();
        if (red + green + blue >= 256) return MakeRGBColor(red, green, blue);
    }
}

// The key overlay while MIDI learn is on (see key_assignment_overlay.h).
#include "audio_io/input_layers/key_assignment_overlay.h"

#include <vector>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/layer_record.h"
#include "document/track_table.h"
#include "gui/fades_and_colours.h"
#include "platform/rgb_color.h"

namespace {

// While learn mode is on, adds colour to the sums of the keys that have an assignment in one of
// the chosen sources. Sources gathers pairs of entry and colour once per call, from the selected
// layers first and from the selected devices only when no layer is selected;
// DrawKeyAssignmentColours then runs the 128 keys over that list and Add accumulates. The entries
// are pointers to device assignments, so the list is not kept beyond the call.
constexpr RGBColor kMasterColour = MakeRGBColor(255, 255, 255);
constexpr RGBColor kSelectionColour = MakeRGBColor(255, 255, 255);

struct Source {
    const InputAssignment* entry;
    RGBColor colour;
};

std::vector<Source> Sources() {
    std::vector<Source> sources;
    const DLTrack* record = DLTrackRecord(-1);
    const DLLayer* layers = record != nullptr && record->tables != nullptr ? record->tables->layers : nullptr;
    const uint16_t count = layers != nullptr ? record->layerCount : 0;
    for (uint16_t k = 0; k < count; ++k) {
        if ((layers[k].flags & kLayerSelected) == 0) continue;
        InputDevice* device = InputDeviceById(layers[k].settingWord);
        if (const InputAssignment* entry = InputDeviceLayerEntry(device, layers[k].id, false)) {
            sources.push_back({entry, layers[k].colour});
        }
        // Pushed for a selected layer even when it has no entry, so the list is not empty and the
        // device fallback below stays off. Readers must skip the null entry.
        sources.push_back({nullptr, {}});  // marks that a layer is selected
    }
    if (!sources.empty()) return sources;
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        InputDevice& device = InputDeviceTable[k];
        if ((device.flags & kInputDeviceSelected) == 0) continue;
        if (const InputAssignment* entry = InputDeviceLayerEntry(&device, 0, false)) sources.push_back({entry, kMasterColour});
    }
    return sources;
}

void Add(PitchColourEntry* sum, RGBColor colour, float weight) {
    sum->redSum += static_cast<float>(RGBColorRed8(colour)) * weight;
    sum->greenSum += static_cast<float>(RGBColorGreen8(colour)) * weight;
    sum->blueSum += static_cast<float>(RGBColorBlue8(colour)) * weight;
    // Counts one whatever the weight, so a weight dims the colour instead of cancelling out: red
    // 200 at 0.5 adds 100 with count 1, and sum over count gives 100.
    sum->count += 1.0f;
}

}  // namespace

void DrawKeyAssignmentColours(PitchColourEntry* sums) {
    if (MidiLearnMode == 0 || sums == nullptr) return;
    const std::vector<Source> sources = Sources();
    for (int32_t key = 0; key < 128; ++key) {
        const bool learnKey = key == MidiLearnPitch;
        for (const Source& source : sources) {
            if (source.entry == nullptr || source.entry->keys[key].empty()) continue;
            Add(&sums[key], source.colour, learnKey ? 1.0f : 0.5f);
        }
        if (learnKey) Add(&sums[key], kSelectionColour, 1.0f);
    }
}

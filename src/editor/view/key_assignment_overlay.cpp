// The key overlay while MIDI learn is on (see key_assignment_overlay.h).
#include "editor/view/key_assignment_overlay.h"

#include <string>
#include <vector>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/midi_learn.h"
#include "audio_io/text_with_halo.h"
#include "document/analysis/midi_learn_state.h"
#include "gui/toolkit/gl_draw_text.h"
#include "document/tracks/layer_record.h"
#include "document/tracks/track_table.h"
#include "editor/view/pitch_axis_layout.h"
#include "gui/toolkit/fades_and_colours.h"
#include "gui/toolkit/gui_fonts.h"
#include "platform/rgb_color.h"
#include "document/effects/effect_entry.h"
#include "editor/effects/palette_combos.h"

namespace {

// Gathers the key assignments of the selected layers or inputs and turns them into key colours and
// label texts. Sources builds the list anew for DrawKeyAssignmentColours and for
// KeyAssignmentLabels, and its order is the order of the names in a label. DrawKeyAssignmentLabels
// then places those labels on the pitch axis.
constexpr RGBColor kMasterColour = MakeRGBColor(255, 255, 255);
constexpr RGBColor kSelectionColour = MakeRGBColor(255, 255, 255);
// The label colours: channel colour 0 for ordinary keys, channel colour 2 for tall ones.
constexpr uint32_t kChannelColour0 = 0x8AC2F2;
constexpr uint32_t kChannelColour2 = 0xFFFFFF;
constexpr int32_t kTallKeyPoints = 40;
// Units of a label before it is cut with an ellipsis.
constexpr size_t kLabelUnits = 126;

// One set of assignments and the colour it lights keys in. The entry is borrowed and may be null,
// so loops over the sources must test it.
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
        // Added for each selected layer, with or without an entry. It keeps the list from being
        // empty, so a selected layer that has no assignments shows nothing instead of falling back
        // to the master entries.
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

// The weight scales the colour but not the count: red 200 at weight 0.5 adds 100 to redSum and a
// full 1 to count.
void Add(PitchColourEntry* sum, RGBColor colour, float weight) {
    sum->redSum += static_cast<float>(RGBColorRed8(colour)) * weight;
    sum->greenSum += static_cast<float>(RGBColorGreen8(colour)) * weight;
    sum->blueSum += static_cast<float>(RGBColorBlue8(colour)) * weight;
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
        // Added outside the source loop, so the learn key lights up even when no source places
        // anything on it.
        if (learnKey) Add(&sums[key], kSelectionColour, 1.0f);
    }
}

std::vector<KeyAssignmentLabel> KeyAssignmentLabels() {
    std::vector<KeyAssignmentLabel> labels;
    if (MidiLearnMode == 0) return labels;
    const std::vector<Source> sources = Sources();
    for (int32_t key = 0; key < 128; ++key) {
        std::u16string text;
        bool cut = false;
        for (const Source& source : sources) {
            if (source.entry == nullptr) continue;
            for (const EffectEntry& placed : source.entry->keys[key]) {
                const std::u16string name = PaletteEntryName(placed.key);
                // Once the label is cut, later names are skipped too, even ones short enough to
                // fit.
                if (name.empty() || cut) continue;
                // Counts the separator as well: 120 units and a name of 5 make 127, over the
                // limit, so the ellipsis is added and the label ends at 121.
                const size_t joined = text.size() + (text.empty() ? 0 : 2) + name.size();
                if (joined > kLabelUnits) {
                    // A text of exactly 126 units gets no ellipsis, so a label never exceeds the
                    // limit. A first name that is too long by itself leaves only the ellipsis.
                    if (text.size() < kLabelUnits) text += u"\u2026";
                    cut = true;
                    continue;
                }
                if (!text.empty()) text += u", ";
                text += name;
            }
        }
        if (!text.empty()) labels.push_back({key, std::move(text), key == MidiLearnPitch});
    }
    return labels;
}

void DrawKeyAssignmentLabels(const PitchAxis& axis, const Rect32& area) {
    if (MidiLearnMode == 0 || FontText13 == nullptr) return;
    for (const KeyAssignmentLabel& label : KeyAssignmentLabels()) {
        const uint32_t key = static_cast<uint32_t>(label.key);
        const int32_t y = MidiNoteToY(key, axis);
        // The height is the distance to the row of the key below. Key 0 has none, so it measures
        // to key 1 instead, which also keeps key - 1 from wrapping round as an unsigned value.
        const int32_t keyHeight = key > 0 ? MidiNoteToY(key - 1, axis) - y : y - MidiNoteToY(key + 1, axis);
        const Rect32 rect{y - 6, area.left, y + 9, area.right};
        // Labels are dropped whole rather than clipped: in an area from 100 to 600, y must lie
        // between 106 and 591.
        if (rect.top < area.top || rect.bottom > area.bottom || rect.left >= rect.right) continue;
        const uint32_t alpha = label.learnKey ? 0xFFu : 0x80u;
        const uint32_t colour = keyHeight > kTallKeyPoints ? kChannelColour2 : kChannelColour0;
        // Alpha goes in the top byte, so an ordinary key that is not the learn key gets
        // 0x808AC2F2.
        DrawTextWithHalo(FontText13, label.text.c_str(), &rect, kTextCentreVertically, (alpha << 24) | colour, 0);
    }
}

// The Input panel's rows (see input_panel_rows.h).
#include "audio_io/input_layers/input_panel_rows.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_panel.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "audio_io/input_layers/learn_slider_entries.h"
#include "gui/toolkit/panel_refresh_request.h"
#include "platform/clocks.h"
#include "platform/gui_activity.h"
#include "platform/mutex.h"

namespace {

// Turns the device rows from BuildInputPanel into the items of the Input panel, and sends presses
// and drags on them back to the input device functions. InputPanelFill rebuilds the items only
// when a rebuild was requested, and the control ids it gives the entries are what InputPanelPress
// later uses to tell the expander from the rest of the row. Which rows are open, when each flashed
// and the running slider drag are kept outside the panel, so they outlast a rebuild. Handled
// presses and applied drags end in Refresh, so the panel can follow the changed device state.
constexpr uint32_t kControlToggle = 40;
constexpr uint32_t kControlDevice = 41;
constexpr uint32_t kControlSubEntry = 42;
// The mark's control: past the side panels' expander ids (37..42), so a click on it reaches the row.
constexpr uint32_t kControlMark = 43;
constexpr int16_t kRowHeight = 23;
constexpr uint32_t kDisplayMode = 48;
constexpr PanelRgb kBlack{0, 0, 0};
// The mark of a device not yet selected while learning: a dot of the icon face, 14 points wide.
constexpr const char16_t* kMarkGlyph = u"\uF111";
constexpr int16_t kMarkWidth = 14;
// The skin icons of the input kinds in the theme icon table ("RecordMIDI.png", "RecordAudio.png"): a
// device row's icon shows its kind while the row is not hovered (the expander shows while it is).
constexpr uint32_t kMidiInputIcon = 25;
constexpr uint32_t kAudioInputIcon = 26;
// Controllers a slider chooses for learning on a device in MPE mode: pitch bend, aftertouch, timbre.
constexpr uint32_t kSliderControllers[3] = {124, 123, 74};

// Device table indexes of the expanded rows. A device not in the set is drawn collapsed, so rows
// start closed.
std::set<uint64_t> openRows;
// When each device's row last flashed (milliseconds), kept across rebuilds.
std::map<uint64_t, uint32_t> flashTimes;

// The key-setting slider being dragged.
struct SliderDrag {
    // The slider's geometry is taken at the press and reused for each move, so the drag needs no
    // lookup in panel items that a rebuild may have replaced.
    bool active = false;
    uint32_t deviceIndex = 0;
    uint32_t subEntry = 0;
    int32_t left = 0;
    int32_t width = 0;
    int32_t knobWidth = 0;
};
SliderDrag sliderDrag;

// Keeps the high byte of each 16-bit channel: 0x8000 becomes 0x80, which is 128.
PanelRgb PanelColourOf(RGBColor colour) {
    return PanelRgb{static_cast<uint16_t>(colour.red >> 8), static_cast<uint16_t>(colour.green >> 8),
                    static_cast<uint16_t>(colour.blue >> 8)};
}

// Builds one button or slider under a device. The index becomes the child's id, which
// InputPanelPress gets back as childId, so it must stay the position in subEntries. Returns false
// as soon as an entry cannot be made.
bool FillSubEntry(PanelItem* child, const InputPanelSubEntry& sub, uint64_t rowId, uint32_t index, PanelRgb colour,
                  uint64_t serial) {
    child->type = kInputPanelRowType;
    child->id = index;
    child->colour = kBlack;
    child->selectedColour = colour;
    if (sub.highlighted) child->flags |= kRowSelected;
    if (!SetPanelEntryCount(child->entries, 1)) return false;
    PanelEntry* entry = &child->entries[0];
    if (!sub.slider) {
        if (!InitButtonEntry(entry, kControlSubEntry, sub.label.c_str(), kEntryWidthRest, child, 0, kPanelWhite, 0)) {
            return false;
        }
    } else {
        // In learn mode the slider shows its MIDI assignments in place of its value.
        const std::u16string text =
            MidiLearnMode != 0
                ? DLDescribeMidiAssignments(0, serial, rowId, index, PanelLearnOption(kInputPanelId, kControlSubEntry), 1)
                : sub.valueText;
        const uint32_t sliderColour[3] = {colour.r, colour.g, colour.b};
        if (!InitSliderEntry(entry, kControlSubEntry, kEntryWidthRest, sub.label.c_str(), 0, kPanelWhite, 0, 0,
                             text.c_str(), kDisplayMode, sliderColour, static_cast<uint8_t>(index), child, false, u"",
                             0.0f, sub.position)) {
            return false;
        }
    }
    SetPanelEntryLabel(entry, sub.helpKey.c_str());
    return true;
}

bool FillRow(PanelItem* item, const InputPanelRow& row, uint64_t serial) {
    const PanelRgb colour = row.ownColour ? PanelColourOf(row.colour) : kPanelWhite;
    item->type = kInputPanelRowType;
    item->id = row.entryId;
    item->colour = kBlack;
    item->selectedColour = colour;
    // Reapplied on each rebuild from openRows, since the item itself does not carry the state
    // over.
    if (openRows.count(row.entryId) == 0) item->flags |= kRowCollapsed;
    if (row.selected) item->flags |= kRowSelected;
    // The third entry exists only for marked rows; entries[2] below relies on the same condition.
    if (!SetPanelEntryCount(item->entries, row.marked ? 3 : 2)) return false;
    const auto flashed = flashTimes.find(row.entryId);
    // 0 stands for a device that has not flashed.
    const uint32_t flashTime = flashed != flashTimes.end() ? flashed->second : 0;
    const InputDevice* device = InputDeviceAt(row.entryId);
    // A missing device gets no kind and therefore icon 0.
    const uint32_t kind = device != nullptr ? device->source.kind : kInputKindNone;
    const uint32_t icon = kind == kInputKindMidi ? kMidiInputIcon : kind == kInputKindAudio ? kAudioInputIcon : 0;
    if (!InitHeaderEntry(&item->entries[0], kControlToggle, item, u"\uF3F1", icon, kRowHeight, flashTime) ||
        !InitButtonEntry(&item->entries[1], kControlDevice, row.label.c_str(), kEntryWidthRest, item, 0, kPanelWhite,
                         0)) {
        return false;
    }
    SetPanelEntryLabel(&item->entries[0], row.helpKey.c_str());
    SetPanelEntryLabel(&item->entries[1], row.helpKey.c_str());
    // A device not yet selected while learning carries a dot at the row's end; a click on it is a click
    // on the device.
    if (row.marked) {
        if (!InitHeaderEntry(&item->entries[2], kControlMark, item, kMarkGlyph, 0, kMarkWidth, 0)) return false;
        SetPanelEntryLabel(&item->entries[2], row.helpKey.c_str());
    }
    if (!SetPanelChildCount(item, static_cast<uint32_t>(row.subEntries.size()))) return false;
    for (uint32_t k = 0; k < row.subEntries.size(); ++k) {
        if (!FillSubEntry(&item->children[k], row.subEntries[k], row.entryId, k, colour, serial)) return false;
    }
    return true;
}

void Refresh() {
    DLInvalidateInputLayerPanel();
    AskPanelsRefresh();
}

}  // namespace

// Stamps the time twice: in flashTimes for later rebuilds, and in the existing row's icon so the
// flash needs no rebuild.
void InputPanelFlashRow(uint32_t deviceIndex) {
    const uint32_t now = GetTickCount();
    flashTimes[deviceIndex] = now;
    // Taking the lock out of order could deadlock, so the live row is skipped then; the time
    // stored above still reaches it at the next FillRow.
    if (!MutexOrderAllows(&SidePanelsMutex)) return;
    SidePanelsLock();
    if (GuiPanel* panel = GetPanelById(kInputPanelId)) {
        for (PanelItem& row : panel->rows) {
            if (row.id != deviceIndex || row.entries.empty()) continue;
            // The first entry is the header made in FillRow; get_if gives null if its payload
            // holds another alternative.
            if (auto* icon = std::get_if<PanelTextPayload>(&row.entries[0].payload)) icon->timeStamp = now;
        }
    }
    ReleaseMutex(&SidePanelsMutex);
    RecordGuiActivity(0);
}

// The kept state is keyed by table index, so after the table changes an old entry would apply to
// whichever device now has that index.
void InputPanelForgetRows() {
    openRows.clear();
    flashTimes.clear();
    sliderDrag = SliderDrag{};
}

bool InputPanelFill(GuiPanel* panel) {
    // The exchange reads and clears the request in one step, so a request made during the rebuild
    // stays set for the next call. A null panel is tested first and leaves the request pending.
    // True also means there was nothing to do.
    if (panel == nullptr || PanelRebuild.inputs.exchange(0) == 0) return true;
    std::vector<InputPanelRow> rows;
    if (!BuildInputPanel(&rows) || !SetPanelItemCount(panel, static_cast<uint32_t>(rows.size()))) return false;
    for (size_t k = 0; k < rows.size(); ++k) {
        if (!FillRow(&panel->rows[k], rows[k], panel->serial)) return false;
    }
    return true;
}

// Routes a press by its ids: childId UINT64_MAX means the device row itself, any other value a
// sub-entry. A row id beyond the current device table is ignored.
void InputPanelPress(bool doubleClick, uint64_t rowId, uint64_t childId, uint32_t controlId) {
    if (rowId >= InputDeviceCount) return;
    const uint32_t deviceIndex = static_cast<uint32_t>(rowId);
    InputDevice* device = InputDeviceAt(deviceIndex);
    const bool isRow = childId == UINT64_MAX;
    if (isRow && controlId == kControlToggle) {
        // erase returns 0 when the row was not open, so one press opens it and the next closes it.
        if (openRows.erase(rowId) == 0) openRows.insert(rowId);
    } else if (isRow) {
        InputPanelRowClicked(deviceIndex);
    } else {
        const bool mpe = (device->flags & kInputDeviceMpe) != 0;
        // Child 0 is left out, so it still works as a button while learning. Children 1 to 3 map
        // to array places 0 to 2: child 3 chooses controller 74.
        if (MidiLearnMode != 0 && mpe && device->source.kind == kInputKindMidi && childId >= 1 && childId <= 3) {
            DLLearnController(device, kSliderControllers[childId - 1], true);
        } else {
            // The double click is passed as the toggle, which sends a slider to 0 or full scale.
            InputPanelSubEntryClicked(deviceIndex, static_cast<uint32_t>(childId), doubleClick);
        }
    }
    Refresh();
}

void InputPanelSliderPress(uint64_t rowId, uint64_t childId, int32_t left, int32_t width, int32_t knobWidth) {
    // Cleared before the checks, so a rejected press cannot leave an earlier drag active.
    sliderDrag = SliderDrag{};
    if (rowId >= InputDeviceCount || childId < 1 || childId > 3) return;
    sliderDrag = SliderDrag{true, static_cast<uint32_t>(rowId), static_cast<uint32_t>(childId), left, width, knobWidth};
}

// With left 100, width 210 and knob width 10, x = 155 gives (155 - 5 - 100) / 200 = 0.25 of full
// scale. A move that leaves x unchanged returns false and causes no refresh.
void InputPanelSliderDrag(int32_t x) {
    if (!sliderDrag.active) return;
    if (InputPanelSliderDragged(sliderDrag.deviceIndex, sliderDrag.subEntry, x, sliderDrag.left, sliderDrag.width,
                                sliderDrag.knobWidth)) {
        Refresh();
    }
}

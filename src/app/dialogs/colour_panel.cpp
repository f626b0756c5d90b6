// The colour panel (see colour_panel.h). tk_chooseColor answers "#" and three hexadecimal components
// of equal length (usually two digits each) or an empty text when cancelled. Main thread only.
#include "app/dialogs/colour_panel.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell/main_window_controller.h"
#include "platform/main_queue.h"
#include "platform/required_hook.h"
#include "scripting/host/tk_dialogs.h"

// Unpacks a layer's 16-bit colour into fractions, lets the installed picker ask from a main-queue
// item and passes a chosen colour to the main window controller. The target and the active flag
// are set before the item is queued, so they already describe this panel when the answer arrives.
// TkPickColour is one such picker: it sends the colour out as hexadecimal text and scales the
// answer back to fractions.
uint16_t ColourPanelTarget = 0;
uint8_t ColourPanelActive = 0;

namespace {

ColourPickerHook picker = nullptr;

}  // namespace

bool TkPickColour(const double shown[3], double chosen[3]) {
    char initial[8];
    // Adding 0.5 rounds to the nearest step: 0.5 gives 128, written as 80. Components must lie in
    // 0..1, since the buffer holds exactly "#", six digits and the terminator.
    std::snprintf(initial, sizeof initial, "#%02x%02x%02x", static_cast<unsigned>(shown[0] * 255.0 + 0.5),
                  static_cast<unsigned>(shown[1] * 255.0 + 0.5), static_cast<unsigned>(shown[2] * 255.0 + 0.5));
    std::string answer;
    if (!TkEvaluate({"tk_chooseColor", "-initialcolor", initial, "-title", "Colours"}, &answer)) return false;
    if (answer.size() < 4 || answer[0] != '#' || (answer.size() - 1) % 3 != 0) return false;
    const size_t digits = (answer.size() - 1) / 3;
    if (digits > 4) return false;
    // The largest value of that many digits, so full intensity is 1.0 at each width: 255 for two
    // digits, 65535 for four.
    const double full = static_cast<double>((1u << (4 * digits)) - 1);
    for (size_t c = 0; c < 3; ++c) {
        const std::string part = answer.substr(1 + c * digits, digits);
        char* end = nullptr;
        const unsigned long value = std::strtoul(part.c_str(), &end, 16);
        if (end == nullptr || *end != '\0') return false;
        chosen[c] = static_cast<double>(value) / full;
    }
    return true;
}

ColourPickerHook SetColourPickerHook(ColourPickerHook hook) {
    const ColourPickerHook previous = picker;
    picker = hook;
    return previous;
}

void ShowColourPanel(uint32_t target, uint64_t colour) {
    ColourPanelTarget = static_cast<uint16_t>(target);
    ColourPanelActive = 1;
    const double shown[3] = {static_cast<double>(colour & 0xFFFF) / 65535.0,
                             static_cast<double>((colour >> 16) & 0xFFFF) / 65535.0,
                             static_cast<double>((colour >> 32) & 0xFFFF) / 65535.0};
    // The components are captured by value because the item may run after this function has
    // returned.
    PostToMainQueue([red = shown[0], green = shown[1], blue = shown[2]] {
        const double initial[3] = {red, green, blue};
        double chosen[3] = {0.0, 0.0, 0.0};
        const bool picked = RequiredHook(picker, "ColourPickerHook")(initial, chosen);
        if (!picked) return;
        if (QDWindowController* controller = MainWindowController()) {
            controller->colorUpdate(chosen[0], chosen[1], chosen[2]);
        }
    });
}

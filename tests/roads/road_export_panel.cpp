// The export panel driven from the keyboard (see road_export_panel.h).
#include "roads/road_export_panel.h"

#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// Tk's save panel, as the program titles it.
constexpr const char* kPanelTitle = "Save";

// The strip at the bottom of the panel that holds the file name field and the "Files of type" button.
int ChoicePixelsChanged(const RoadPicture& before, const RoadPicture& now) {
    return before.DifferingPixels(now, 0, before.height * 2 / 3, before.width, before.height);
}

}  // namespace

bool ExportThroughPanel(const KorvoSession& korvo, ExportType type, const fs::path& stem) {
    const RoadWindow panel = korvo.OpenPanelWithKey("e", kRoadCtrl, kPanelTitle);
    if (panel == 0) return false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (!RoadWindowFrame(panel, &x, &y, &width, &height)) return false;
    RoadPointTo(panel, width / 2, height / 2);
    if (!WaitUntil(10.0, [&] { return RoadHasKeyboard(panel); })) return false;
    // The panel draws its last widgets after it is shown: wait until it stands still before the
    // picture the choice is measured against.
    RoadPicture before = GrabRoadWindow(panel);
    if (!WaitUntil(10.0, [&] {
            const RoadPicture now = GrabRoadWindow(panel);
            const bool still = now.DifferingPixels(before, 0, 0, now.width, now.height) == 0;
            before = now;
            return still;
        })) {
        return false;
    }
    const int steps = static_cast<int>(type);
    if (steps > 0) {
        // Alt+T puts the keyboard on the type button, Space opens its menu with no entry active, and
        // each Down moves one entry on: the first Down reaches the first type.
        RoadKey("t", kRoadAlt);
        RoadKey("space");
        for (int i = 0; i <= steps; ++i) RoadKey("Down");
        RoadKey("Return");
        if (!WaitUntil(10.0, [&] { return ChoicePixelsChanged(before, GrabRoadWindow(panel)) > 0; })) return false;
        // Alt+N gives the keyboard back to the file name field.
        RoadKey("n", kRoadAlt);
    }
    return korvo.ChooseInFilePanel(kPanelTitle, stem);
}

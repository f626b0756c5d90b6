// The export panel driven from the keyboard or the mouse (see road_export_panel.h).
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

// Where the panel's controls lie, from its bottom-left or bottom-right corner (Tk's save panel lays
// them out at fixed offsets from there): the "Files of type" button, the file name field, Save.
constexpr int kTypeButtonX = 220;
constexpr int kTypeButtonFromBottom = 22;
constexpr int kNameFieldX = 250;
constexpr int kNameFieldFromBottom = 58;
constexpr int kSaveFromRight = 65;
// The strip of screen under the type button where its list opens.
constexpr int kListLeft = 110;
constexpr int kListWidth = 220;
constexpr int kListHeight = 80;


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
    const RoadPicture before = PictureWhenStill(panel, 10.0);
    if (before.width == 0) return false;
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

bool ExportLeavingTheTypeList(const KorvoSession& korvo, TypeListLeaving leaving, const fs::path& file,
                              bool* listRepainted) {
    *listRepainted = false;
    const RoadWindow panel = korvo.OpenPanelWithKey("e", kRoadCtrl, kPanelTitle);
    if (panel == 0) return false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (!RoadWindowFrame(panel, &x, &y, &width, &height)) return false;
    RoadPointTo(panel, width / 2, height / 2);
    if (!WaitUntil(10.0, [&] { return RoadHasKeyboard(panel); }) || PictureWhenStill(panel, 10.0).width == 0) return false;
    const auto underList = [&] { return GrabRoadScreenArea(x + kListLeft, y + height + 4, kListWidth, kListHeight); };
    const RoadPicture closed = underList();
    const int area = kListWidth * kListHeight;
    RoadClick(panel, kTypeButtonX, height - kTypeButtonFromBottom);
    RoadPicture open;
    if (!WaitUntil(10.0, [&] {
            open = underList();
            return open.DifferingPixels(closed, 0, 0, open.width, open.height) > area / 4;
        })) {
        return false;
    }
    if (leaving == TypeListLeaving::Escape) {
        RoadKey("Escape");
    } else {
        RoadClick(panel, 8, 8);
    }
    // Once the list has gone, what lay under it is drawn again.
    *listRepainted = WaitUntil(10.0, [&] {
        const RoadPicture now = underList();
        return now.DifferingPixels(open, 0, 0, now.width, now.height) > area / 4;
    });
    RoadClick(panel, kNameFieldX, height - kNameFieldFromBottom);
    if (!WaitUntil(10.0, [&] { return RoadHasKeyboard(panel); })) return false;
    // Control-slash selects what the field holds, so the path typed replaces it.
    RoadKey("slash", kRoadCtrl);
    RoadType(file.string());
    if (PictureWhenStill(panel, 10.0).width == 0) return false;
    RoadClick(panel, width - kSaveFromRight, height - kNameFieldFromBottom);
    return WaitUntil(30.0, [&] { return FindRoadWindow(kPanelTitle, korvo.Pid()) != panel; });
}

// The main menu and message boxes as a hand and eye meet them (see road_main_menu.h).
#include "roads/road_main_menu.h"

#include <algorithm>

#include "support/wait_until.h"

// A window titled "Korvo" other than the main window.
RoadWindow MessageBoxOf(const KorvoSession& korvo) {
    const RoadWindow found = FindRoadWindow("Korvo", korvo.Pid());
    return found != korvo.MainWindow() ? found : 0;
}

namespace {

bool IsMenuLight(uint32_t pixel) {
    return (pixel >> 16 & 0xFF) > 0xC0 && (pixel >> 8 & 0xFF) > 0xC0 && (pixel & 0xFF) > 0xC0;
}

// The end of the light run down a menu's column from row on (a few darker rows, a separator, do not
// end it); the first row that is not light when the run is empty.
int MenuRunEnd(const RoadPicture& picture, int column, int row) {
    int end = row;
    for (int y = row, dark = 0; y < picture.height && dark < 6; ++y) {
        if (IsMenuLight(picture.At(column, y))) {
            end = y + 1;
            dark = 0;
        } else {
            ++dark;
        }
    }
    return end;
}

}  // namespace

bool ChooseFromMainMenu(const KorvoSession& korvo, RoadMenu menu, int item) {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (!RoadWindowFrame(korvo.MainWindow(), &x, &y, &width, &height)) return false;
    // What an earlier menu left on the screen is drawn over first.
    if (!WaitUntil(10.0, [&] { return !IsMenuLight(GrabRoadScreen().At(x + 3, y + 3)); })) return false;
    if (!korvo.KeyInMain("F10")) return false;
    int right = x;
    int bottom = y;
    const bool posted = WaitUntil(10.0, [&] {
        const RoadPicture now = GrabRoadScreen();
        bottom = MenuRunEnd(now, x + 3, y + 1);
        for (right = x + 1; right < now.width && IsMenuLight(now.At(right, y + 3)); ++right) {
        }
        return bottom > y + 60 && right > x + 20;
    });
    if (!posted) return false;
    // Six entries of equal height; a menu opens with its top at its entry's.
    const int entry = (bottom - y) / 6;
    const int entryTop = y + entry * static_cast<int>(menu);
    RoadPointTo(korvo.MainWindow(), (right - x) / 3, entryTop - y + entry / 2);
    const int column = right + 6;
    int top = -1;
    int end = -1;
    const bool opened = WaitUntil(10.0, [&] {
        const RoadPicture now = GrabRoadScreen();
        for (top = entryTop - 4; top < now.height && !IsMenuLight(now.At(column, top)); ++top) {
        }
        end = MenuRunEnd(now, column, top);
        return end > top + 3 * entry;
    });
    if (!opened) return false;
    const int at = item >= 0 ? top + entry * item + entry / 2 + 2 : end + entry * (item + 1) - entry / 2 - 2;
    RoadClick(korvo.MainWindow(), column + 30 - x, at - y);
    // The menus close once the item runs (a message box it shows stops the view drawing over them).
    return WaitUntil(10.0, [&] { return !IsMenuLight(GrabRoadScreen().At(x + 3, y + 3)) || MessageBoxOf(korvo) != 0; });
}


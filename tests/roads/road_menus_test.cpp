// Road 8: every item of every menu, run once on the mix's Fep opened from the command line, as a user runs
// it: F10 posts the menu tree at the main window's top left, a click on a menu's title opens it, and a
// click chooses the item once it lights up under the pointer. Whether an item is enabled is read from
// its label's colour. A window the item opens is closed with Escape (or its close button when Escape
// does not close it); it must show over the main window, not at the screen's corner. After each item
// the program must draw its main window over the menus again and answer F10; Close and Quit come last,
// and Quit (answered No to saving) must end the program cleanly. Items that stay disabled even with all
// notes selected are listed, not run. A small road of its own checks that Preferences opens over the
// main window and that Escape closes it.
// Where the entries lie is asked of a copy of the menus built in Tk by the system's Python (same Tk,
// same fonts): the road clicks where a user sees the entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/menu_selectors.h"
#include "roads/road_fep_steps.h"
#include "roads/road_fepped_mix.h"
#include "roads/road_fixture_mix.h"
#include "roads/road_korvo.h"
#include "support/test_files.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// Tk's menu colours on X11: the background and an active (highlighted) entry's background.
constexpr uint32_t kMenuBackground = 0xD9D9D9;
constexpr uint32_t kMenuActiveBackground = 0xECECEC;

// One entry's place in its menu: its top and height in pixels from the menu's top.
struct EntryPlace {
    int top = 0;
    int height = 0;
};

// Where the menus lie relative to the top menu: each menu's offset from the top menu's corner when
// posted as a cascade of it, and its entries (separators included, in the order shown).
struct MenuGeometry {
    EntryPlace titles[kMainMenuCount];  // the menus' own entries in the top menu
    int cascadeX[kMainMenuCount] = {};
    int cascadeY[kMainMenuCount] = {};
    std::vector<EntryPlace> entries[kMainMenuCount];
};

// Builds the menus the way the program does (app/shell/main_menu.cpp: a checkbutton for each item with
// its key text, a separator above an item that asks for one unless it is first) and reads back where
// Tk puts their entries and cascades.
constexpr const char* kGeometryScript = R"py(
import sys, tkinter
root = tkinter.Tk()
root.withdraw()
top = tkinter.Menu(root, tearoff=0)
menus = []
for line in sys.stdin.read().splitlines():
    words = line.split("\t")
    if words[0] == "menu":
        menus.append(tkinter.Menu(top, tearoff=0))
        top.add_cascade(label=words[1], menu=menus[-1])
    elif words[0] == "separator":
        menus[-1].add_separator()
    else:
        menus[-1].add_checkbutton(label=words[1], accelerator=words[2])
top.post(0, 0)
root.update()
print(" ".join("%d:%d" % (top.yposition(i), (top.yposition(i + 1) if i < len(menus) - 1 else top.winfo_reqheight() - 1) - top.yposition(i)) for i in range(len(menus))))
for index, menu in enumerate(menus):
    top.activate(index)
    top.tk.call(top._w, "postcascade", index)
    root.update()
    last = menu.index("end")
    places = [menu.yposition(i) for i in range(last + 1)] + [menu.winfo_reqheight() - 1]
    print(menu.winfo_rootx() - top.winfo_rootx(), menu.winfo_rooty() - top.winfo_rooty(),
          " ".join("%d:%d" % (places[i], places[i + 1] - places[i]) for i in range(last + 1)))
top.unpost()
)py";

// Each item's entry index in its menu, as the program builds the menus.
std::map<const MenuSelector*, int> EntryIndexes() {
    std::map<const MenuSelector*, int> indexes;
    int counts[kMainMenuCount] = {};
    for (const MenuSelector& row : MainMenuSelectors()) {
        int& count = counts[static_cast<int>(row.menu)];
        if (row.separatorBefore && count > 0) ++count;
        indexes[&row] = count++;
    }
    return indexes;
}

bool MeasureMenus(MenuGeometry* geometry, std::string* why) {
    const fs::path folder = FreshTestFolder("road_menus_geometry");
    std::ofstream(folder / "measure.py") << kGeometryScript;
    {
        std::ofstream input(folder / "menus.txt");
        int shownMenu = -1;
        int count = 0;
        for (const MenuSelector& row : MainMenuSelectors()) {
            if (static_cast<int>(row.menu) != shownMenu) {
                shownMenu = static_cast<int>(row.menu);
                input << "menu\t" << MainMenuTitle(row.menu) << "\n";
                count = 0;
            }
            if (row.separatorBefore && count > 0) input << "separator\n";
            input << "item\t" << row.label << "\t" << KeyEquivalentText(row.keyEquivalent) << "\n";
            ++count;
        }
    }
    const std::string command = "/usr/bin/python3 '" + (folder / "measure.py").string() + "' < '" +
                                (folder / "menus.txt").string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
    std::istringstream lines(output);
    std::string line;
    std::getline(lines, line);
    std::istringstream titles(line);
    for (EntryPlace& title : geometry->titles) {
        std::string place;
        titles >> place;
        if (std::sscanf(place.c_str(), "%d:%d", &title.top, &title.height) != 2) {
            *why = "Tk's menu geometry could not be measured: " + output;
            return false;
        }
    }
    for (int menu = 0; menu < kMainMenuCount; ++menu) {
        if (!std::getline(lines, line)) break;
        std::istringstream words(line);
        words >> geometry->cascadeX[menu] >> geometry->cascadeY[menu];
        std::string place;
        while (words >> place) {
            EntryPlace entry;
            if (std::sscanf(place.c_str(), "%d:%d", &entry.top, &entry.height) == 2) {
                geometry->entries[menu].push_back(entry);
            }
        }
    }
    for (const auto& entries : geometry->entries) {
        if (entries.empty()) {
            *why = "Tk's menu geometry could not be measured: " + output;
            return false;
        }
    }
    return true;
}

// The main window's client corner on the screen, where F10 posts the menu tree.
bool MainCorner(const KorvoSession& korvo, int* x, int* y) {
    int width = 0;
    int height = 0;
    return RoadWindowFrame(korvo.MainWindow(), x, y, &width, &height);
}

// Pixels of colour on the screen row y between x0 and x1.
int PixelsOnRow(const RoadPicture& screen, int y, int x0, int x1, uint32_t colour) {
    int count = 0;
    if (y < 0 || y >= screen.height) return 0;
    for (int x = std::max(0, x0); x < std::min(screen.width, x1); ++x) count += screen.At(x, y) == colour;
    return count;
}

// Whether the menu tree's top menu is shown at the corner (its background fills a row of it).
bool TopMenuShown(int cornerX, int cornerY) {
    const RoadPicture row = GrabRoadScreenArea(cornerX + 2, cornerY + 4, 38, 1);
    return PixelsOnRow(row, 0, 0, row.width, kMenuBackground) > 20;
}

// Whether the menu tree is shown and takes the keys: Tk may draw the menu before it grabs the pointer
// and keyboard, and keys typed in between would still go to the main window. The grab is seen from the
// pointer's side (see RoadPointerGrabbed): a keyboard probe at the instant Tk grabs made the post fail
// and left a menu up that took no keys.
bool MenuTreeTakesKeys(int cornerX, int cornerY) { return TopMenuShown(cornerX, cornerY) && RoadPointerGrabbed(); }

// What the road saw of the windows the items opened: those shown at the screen's top left corner
// instead of over the main window, and those Escape did not close.
struct WindowNotes {
    std::vector<std::string> atCorner;
    std::vector<std::string> escapeIgnored;
};

void NoteOnce(std::vector<std::string>* list, const std::string& title) {
    if (std::find(list->begin(), list->end(), title) == list->end()) list->push_back(title);
}

// Closes every window the item opened: Escape first, as a user leaves a dialog, then the window's close
// button. False when one stays. Notes (may be null) get where each window showed and whether Escape
// closed it.
bool CloseNewWindows(const KorvoSession& korvo, const std::vector<std::string>& before, std::string* left,
                     WindowNotes* notes = nullptr) {
    for (int round = 0; round < 6; ++round) {
        std::vector<std::string> added;
        for (const std::string& title : RoadShownWindowTitles(korvo.Pid())) {
            bool known = false;
            for (const std::string& old : before) known = known || old == title;
            if (!known) added.push_back(title);
        }
        if (added.empty()) return true;
        const RoadWindow window = FindRoadWindow(added.front(), korvo.Pid());
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        if (window == 0 || !RoadWindowFrame(window, &x, &y, &width, &height)) continue;
        *left = added.front();
        if (notes != nullptr && x == 0 && y == 0) NoteOnce(&notes->atCorner, added.front());
        RoadPointTo(window, width / 2, height / 2);
        if (round % 2 == 0) {
            WaitUntil(5.0, [&] { return RoadHasKeyboard(window); });
            RoadKey("Escape");
        } else {
            RoadCloseWindow(window);
        }
        const bool gone = WaitUntil(5.0, [&] { return FindRoadWindow(added.front(), korvo.Pid()) != window; });
        if (notes != nullptr && round % 2 == 0 && !gone) NoteOnce(&notes->escapeIgnored, added.front());
    }
    return false;
}

// How running one item went.
enum class ItemRun { Ran, Disabled, NoMenu, WindowStays, NoAnswer };

// Opens the menu tree with F10. A window the item before opened late (a dialog the program shows once
// its command has run) is closed first: the F10 waits behind it. A menu that shows without taking the
// keys is closed and F10 pressed again, as a user tries again. False when the menu never came.
bool CloseMenuTree(const KorvoSession& korvo, int cornerX, int cornerY);
bool PostMenuTree(const KorvoSession& korvo, const std::vector<std::string>& shownAtStart, int cornerX, int cornerY,
                  std::string* left) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!CloseNewWindows(korvo, shownAtStart, left)) return false;
        if (!korvo.KeyInMain("F10")) return false;
        bool dialog = false;
        const bool answered = WaitUntil(10.0, [&] {
            dialog = RoadShownWindowTitles(korvo.Pid()).size() > shownAtStart.size();
            return dialog || MenuTreeTakesKeys(cornerX, cornerY);
        });
        if (answered && !dialog) return true;
        // The F10 typed meanwhile may post the menu once the dialog is gone.
        if (dialog && !CloseNewWindows(korvo, shownAtStart, left)) return false;
        if (WaitUntil(2.0, [&] { return MenuTreeTakesKeys(cornerX, cornerY); })) return true;
        if (TopMenuShown(cornerX, cornerY) && !CloseMenuTree(korvo, cornerX, cornerY)) return false;
    }
    return false;
}

// Takes every menu of the tree off the screen as a user does: Escape twice, then a click on the empty
// screen beside the windows. False when a menu is still shown.
bool CloseMenuTree(const KorvoSession& korvo, int cornerX, int cornerY) {
    RoadKey("Escape");
    RoadKey("Escape");
    if (WaitUntil(3.0, [&] { return !TopMenuShown(cornerX, cornerY); })) return true;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (!RoadWindowFrame(korvo.MainWindow(), &x, &y, &width, &height)) return false;
    RoadClick(korvo.MainWindow(), width + 20, height + 20);
    return WaitUntil(5.0, [&] { return !TopMenuShown(cornerX, cornerY); });
}

// Where the road reads the entries' labels, from a menu's left edge, and the height below which an
// entry is a separator line.
constexpr int kLabelLeft = 16;
constexpr int kLabelWidth = 90;
constexpr int kLabelEntryHeight = 14;

// Whether a menu's background fills most rows of the place a menu of that height opens at.
bool MenuShownAt(int left, int top, int height) {
    const RoadPicture area = GrabRoadScreenArea(left + 4, top, 56, height);
    int menuRows = 0;
    for (int y = 0; y < area.height; ++y) {
        menuRows += PixelsOnRow(area, y, 0, area.width, kMenuBackground) +
                        PixelsOnRow(area, y, 0, area.width, kMenuActiveBackground) >
                    30;
    }
    return menuRows > height / 2;
}

// Whether an entry's label is drawn: its row holds pixels in neither of the menu's background colours.
bool EntryHasLabel(const RoadPicture& labels, const EntryPlace& place) {
    for (int y = place.top + 2; y < place.top + place.height - 2 && y < labels.height; ++y) {
        for (int x = 0; x < labels.width; ++x) {
            const uint32_t pixel = labels.At(x, y);
            if (pixel != kMenuBackground && pixel != kMenuActiveBackground) return true;
        }
    }
    return false;
}

// Whether an entry's label is drawn in the enabled colour: Tk draws an enabled entry's label in black
// and a disabled one's in grey, so a few dark pixels along the row's middle tell them apart.
bool EntryLooksEnabled(const RoadPicture& menu, const EntryPlace& place) {
    int dark = 0;
    for (int y = place.top + 2; y < place.top + place.height - 2 && y < menu.height; ++y) {
        for (int x = 0; x < menu.width; ++x) {
            const uint32_t pixel = menu.At(x, y);
            dark += (pixel >> 16 & 0xFF) < 0x50 && (pixel >> 8 & 0xFF) < 0x50 && (pixel & 0xFF) < 0x50;
        }
    }
    return dark > 8;
}

// Posts the menu tree with F10, opens the item's menu with a click on its title and, once the menu is
// drawn and stands still, reads from its picture whether the item is enabled; an enabled item is
// pointed at until it lights up and then clicked, a disabled one left as it is.
ItemRun RunItem(const KorvoSession& korvo, const MenuGeometry& geometry, const MenuSelector& row, int entry,
                const std::vector<std::string>& shownAtStart, std::string* left) {
    int cornerX = 0;
    int cornerY = 0;
    if (!MainCorner(korvo, &cornerX, &cornerY)) return ItemRun::NoMenu;
    const int menu = static_cast<int>(row.menu);
    const std::vector<EntryPlace>& entries = geometry.entries[menu];
    const int menuLeft = cornerX + geometry.cascadeX[menu];
    const int menuTop = cornerY + geometry.cascadeY[menu];
    const int menuHeight = entries.back().top + entries.back().height + 2;
    // What the menus of the item before left on the screen is drawn over first: a picture of them
    // would pass for the menu about to open.
    if (!WaitUntil(10.0, [&] { return !TopMenuShown(cornerX, cornerY) && !MenuShownAt(menuLeft, menuTop, menuHeight); })) {
        return ItemRun::NoMenu;
    }
    if (!PostMenuTree(korvo, shownAtStart, cornerX, cornerY, left)) {
        return left->empty() ? ItemRun::NoMenu : ItemRun::WindowStays;
    }
    // Points on the screen are given in the main window's coordinates (it sits at the corner).
    const RoadWindow main = korvo.MainWindow();
    const EntryPlace title = geometry.titles[menu];
    RoadClick(main, 20, title.top + title.height / 2);
    // An entry lights up in the active background; its label and check mark cover part of it, so the
    // whole entry is looked at (an unlit entry holds none of that colour).
    const auto lit = [&](const EntryPlace& place) {
        const RoadPicture area = GrabRoadScreenArea(menuLeft + 4, menuTop + place.top, 56, place.height);
        int active = 0;
        for (int y = 0; y < area.height; ++y) active += PixelsOnRow(area, y, 0, area.width, kMenuActiveBackground);
        return active > area.width * area.height / 4;
    };
    // The menu opens beside the titles and is drawn once every entry's label shows and the picture
    // stands still (the server paints a new menu's background before Tk draws its labels).
    RoadPicture labels;
    const auto drawn = [&] {
        if (!MenuShownAt(menuLeft, menuTop, menuHeight)) return false;
        const RoadPicture now = GrabRoadScreenArea(menuLeft + kLabelLeft, menuTop, kLabelWidth, menuHeight);
        for (const EntryPlace& place : entries) {
            if (place.height >= kLabelEntryHeight && !EntryHasLabel(now, place)) return false;
        }
        const bool still = now.width == labels.width && now.DifferingPixels(labels, 0, 0, now.width, now.height) == 0;
        labels = now;
        return still;
    };
    if (!WaitUntil(10.0, drawn)) {
        CloseMenuTree(korvo, cornerX, cornerY);
        return ItemRun::NoMenu;
    }
    const EntryPlace place = entries[static_cast<size_t>(entry)];
    if (!EntryLooksEnabled(labels, place)) {
        return CloseMenuTree(korvo, cornerX, cornerY) ? ItemRun::Disabled : ItemRun::NoMenu;
    }
    const int y = menuTop + place.top + place.height / 2;
    RoadPointTo(main, menuLeft + 40 - cornerX, y - cornerY);
    if (!WaitUntil(10.0, [&] { return lit(place); })) {
        CloseMenuTree(korvo, cornerX, cornerY);
        return ItemRun::NoMenu;
    }
    RoadClick(main, menuLeft + 40 - cornerX, y - cornerY);
    if (std::string(row.selector) == "windowPerformClose:") return ItemRun::Ran;
    // The item has run once the program draws its main window over the menus again, or once a window
    // it opened shows: a panel is shown from the program's next turn and holds its drawing while up,
    // so a window that is not there yet may still come.
    const bool answered = WaitUntil(30.0, [&] {
        return RoadShownWindowTitles(korvo.Pid()).size() > shownAtStart.size() ||
               (!TopMenuShown(cornerX, cornerY) && !MenuShownAt(menuLeft, menuTop, menuHeight));
    });
    return answered ? ItemRun::Ran : ItemRun::NoAnswer;
}

// Whether the main window still draws: a band across its middle (the keyboard strip, the notes and the
// panels beside them) holds more than one colour. A window that stopped drawing shows one colour all
// over; a band is read in a fraction of the time the whole window takes.
bool MainWindowDraws(const KorvoSession& korvo) {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (!RoadWindowFrame(korvo.MainWindow(), &x, &y, &width, &height)) return false;
    const RoadPicture picture = GrabRoadScreenArea(x, y + height / 2, width, 8);
    for (uint32_t pixel : picture.pixels) {
        if (pixel != picture.pixels.front()) return true;
    }
    return false;
}

// The items in the order the road runs them: File, View, Panels, Help, Audio and Edit, each in its
// menu's order, except that an item that needs another's setting comes before the item that switches
// it off (the snaps before their guides), the items that take the notes away (Cut, Delete, Delete To
// Percussion) come after the rest of Edit, so the items before them have notes to act on, and New Fep
// (which makes an empty Fep current), Switch To Previous Fep, Close and Quit come last, in that order.
std::vector<const MenuSelector*> RunOrder() {
    const char* const first[] = {"menuViewSnapToBeatMarkers:", "menuViewSnapToSemitoneGuides:"};
    const char* const late[] = {"cut:", "delete:", "menuEditDeleteToPercussion:"};
    const char* const last[] = {"menuFileNewFep:", "menuViewSwitchFep:", "menuFileClose:", "windowPerformClose:"};
    const auto listed = [](const auto& selectors, const MenuSelector& row) {
        for (const char* selector : selectors) {
            if (std::string(selector) == row.selector) return true;
        }
        return false;
    };
    std::vector<const MenuSelector*> order;
    for (const MainMenuName menu : {MainMenuName::File, MainMenuName::View, MainMenuName::Panels, MainMenuName::Help,
                                    MainMenuName::Audio, MainMenuName::Edit}) {
        if (menu == MainMenuName::View) {
            for (const char* selector : first) order.push_back(FindMenuSelector(selector));
        }
        for (const MenuSelector& row : MainMenuSelectors()) {
            if (row.menu == menu && !listed(first, row) && !listed(late, row) && !listed(last, row)) {
                order.push_back(&row);
            }
        }
    }
    for (const char* selector : late) order.push_back(FindMenuSelector(selector));
    for (const char* selector : last) order.push_back(FindMenuSelector(selector));
    return order;
}

TEST(MenusRoad, EveryMenuItemRunsAndTheProgramDrawsOn) {
    std::string why;
    if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
    const FixtureMix& mix = RoadFixtureMix(&why);
    ASSERT_FALSE(mix.wave.empty()) << why;
    MenuGeometry geometry;
    ASSERT_TRUE(MeasureMenus(&geometry, &why)) << why;
    const std::map<const MenuSelector*, int> entries = EntryIndexes();
    const std::vector<const MenuSelector*> order = RunOrder();
    ASSERT_EQ(std::set<const MenuSelector*>(order.begin(), order.end()).size(), MainMenuSelectors().size())
        << "the road does not run every item of the menus once";

    const std::unique_ptr<KorvoSession> session = StartOnTheMixFepped("road_menus", mix, &why);
    ASSERT_NE(session, nullptr) << why;
    KorvoSession& korvo = *session;
    const std::vector<std::string> shownAtStart = RoadShownWindowTitles(korvo.Pid());
    // A failing step leaves the screen it saw in the working folder (the temporary home goes with the
    // process), to be looked at afterwards.
    const fs::path pictures = fs::current_path();

    std::vector<std::string> neverEnabled;
    WindowNotes notes;
    for (const MenuSelector* row : order) {
        const std::string item = std::string(MainMenuTitle(row->menu)) + " > " + row->label;
        SCOPED_TRACE(item);
        std::string left;
        ItemRun run = RunItem(korvo, geometry, *row, entries.at(row), shownAtStart, &left);
        if (run == ItemRun::Disabled && (row->menu == MainMenuName::Edit || row->menu == MainMenuName::Audio)) {
            // A user selects the notes first: items that act on a selection are enabled then.
            ASSERT_TRUE(korvo.KeyInMain("a", kRoadCtrl)) << "the main window lost the keyboard";
            run = RunItem(korvo, geometry, *row, entries.at(row), shownAtStart, &left);
        }
        ASSERT_NE(run, ItemRun::WindowStays) << "the window \"" << left << "\" did not close";
        if (run == ItemRun::NoMenu) SaveRoadPicture(GrabRoadScreen(), (pictures / "road_menus_no_menu.ppm").string());
        ASSERT_NE(run, ItemRun::NoMenu) << "F10 no longer opened the menu (screen in " << pictures / "road_menus_no_menu.ppm"
                                        << "): " << korvo.Errors();
        if (run == ItemRun::NoAnswer) SaveRoadPicture(GrabRoadScreen(), (pictures / "road_menus_no_answer.ppm").string());
        ASSERT_NE(run, ItemRun::NoAnswer) << "the program neither drew again nor showed a window after the item (screen in "
                                          << pictures / "road_menus_no_answer.ppm" << "): " << korvo.Errors();
        if (run == ItemRun::Disabled) {
            neverEnabled.push_back(item);
            continue;
        }
        if (std::string(row->selector) == "windowPerformClose:") {
            // The items before changed the Fep: Quit asks whether to save it, and the user answers No
            // (Alt+N, the button's underlined letter).
            RoadWindow question = 0;
            WaitUntil(60.0, [&] {
                if (!korvo.IsRunning()) return true;
                for (const std::string& title : RoadShownWindowTitles(korvo.Pid())) {
                    if (std::find(shownAtStart.begin(), shownAtStart.end(), title) == shownAtStart.end()) {
                        question = FindRoadWindow(title, korvo.Pid());
                    }
                }
                return question != 0;
            });
            if (question != 0 && korvo.IsRunning()) {
                int x = 0;
                int y = 0;
                int width = 0;
                int height = 0;
                if (RoadWindowFrame(question, &x, &y, &width, &height)) RoadPointTo(question, width / 2, height / 2);
                EXPECT_TRUE(WaitUntil(10.0, [&] { return RoadHasKeyboard(question); }))
                    << "the question at Quit never got the keyboard";
                RoadKey("n", kRoadAlt);
            }
            EXPECT_TRUE(WaitUntil(60.0, [&] { return !korvo.IsRunning(); })) << "Quit did not end the program";
            EXPECT_EQ(korvo.ExitCode(), 0) << "Quit did not end cleanly: " << korvo.Errors();
            break;
        }
        ASSERT_TRUE(CloseNewWindows(korvo, shownAtStart, &left, &notes)) << "the window \"" << left << "\" did not close";
        ASSERT_TRUE(korvo.IsRunning()) << "the program ended: " << korvo.Errors();
        if (!WaitUntil(20.0, [&] { return MainWindowDraws(korvo); })) {
            SaveRoadPicture(GrabRoadScreen(), (pictures / "road_menus_blank.ppm").string());
            FAIL() << "the main window stopped drawing; the screen is in " << pictures / "road_menus_blank.ppm";
        }
    }
    std::string list;
    for (const std::string& item : neverEnabled) list += "\n  " + item;
    if (!list.empty()) std::printf("menu items disabled even with the notes selected:%s\n", list.c_str());
    const auto join = [](const std::vector<std::string>& titles) {
        std::string joined;
        for (const std::string& title : titles) joined += " \"" + title + "\"";
        return joined;
    };
    EXPECT_TRUE(notes.atCorner.empty()) << "windows shown at the screen's corner, away from the main window:"
                                        << join(notes.atCorner);
    EXPECT_TRUE(notes.escapeIgnored.empty()) << "windows Escape did not close:" << join(notes.escapeIgnored);
    EXPECT_LT(neverEnabled.size(), MainMenuSelectors().size() / 3)
        << "most items were never lit under the pointer: the entries are not where the road clicks";
}

// Preferences opens over the main window, not at the screen's corner where a new window goes without
// a window manager, and Escape closes it as its close button does.
TEST(MenusRoad, PreferencesOpensOverTheMainWindowAndEscapeClosesIt) {
    std::string why;
    if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
    MenuGeometry geometry;
    ASSERT_TRUE(MeasureMenus(&geometry, &why)) << why;
    const MenuSelector* preferences = FindMenuSelector("menuAmbrelPreferences:");
    ASSERT_NE(preferences, nullptr);

    KorvoSession korvo("road_preferences");
    ASSERT_TRUE(korvo.WaitForMainWindow()) << "the main window did not appear: " << korvo.Errors();
    ASSERT_TRUE(korvo.WaitForFirstFrame()) << "the main window never drew: " << korvo.Errors();
    const std::vector<std::string> shownAtStart = RoadShownWindowTitles(korvo.Pid());
    std::string left;
    ASSERT_EQ(RunItem(korvo, geometry, *preferences, EntryIndexes().at(preferences), shownAtStart, &left), ItemRun::Ran)
        << "File > Preferences... could not be chosen: " << korvo.Errors();
    const RoadWindow window = korvo.WaitForWindow("Preferences");
    ASSERT_NE(window, 0u) << "Preferences did not open: " << korvo.Errors();
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int mainX = 0;
    int mainY = 0;
    int mainWidth = 0;
    int mainHeight = 0;
    ASSERT_TRUE(RoadWindowFrame(window, &x, &y, &width, &height));
    ASSERT_TRUE(RoadWindowFrame(korvo.MainWindow(), &mainX, &mainY, &mainWidth, &mainHeight));
    // Over the main window: centred across it and below its top edge.
    const int centreX = x + width / 2;
    EXPECT_TRUE(std::abs(centreX - (mainX + mainWidth / 2)) < 40 && y >= mainY && y < mainY + mainHeight)
        << "Preferences opened at " << x << "," << y << ", not over the main window at " << mainX << "," << mainY;
    RoadPointTo(window, width / 2, height / 2);
    ASSERT_TRUE(WaitUntil(10.0, [&] { return RoadHasKeyboard(window); })) << "Preferences never got the keyboard";
    RoadKey("Escape");
    EXPECT_TRUE(WaitUntil(10.0, [&] { return !korvo.Shows("Preferences"); })) << "Escape did not close Preferences";
    EXPECT_TRUE(korvo.Close()) << "closing the main window did not end the program";
    EXPECT_EQ(korvo.ExitCode(), 0) << "the program did not end cleanly: " << korvo.Errors();
}

}  // namespace

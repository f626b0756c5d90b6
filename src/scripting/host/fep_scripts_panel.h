// The FepScripts side panel and the FepScripts menu entries: the user's own scripts grouped by the
// "Category" of their run.py header (categories kept open or closed across rebuilds), each row with the
// script's name (light blue while it runs) and shortcut, a click starting or stopping it; the menu
// entries' tooltips and edit glyph. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FTFont;

// Limits of the category build.
constexpr uint32_t kFepScriptCategoryCapacity = 128;
constexpr uint32_t kFepScriptCategoryScripts = 128;
constexpr uint32_t kFepScriptCategoryNameUnits = 32;  // the terminator included: names are cut to 31

// Panel row types and the entry kinds a click hands back.
constexpr uint8_t kFepScriptsRowScript = 10;
constexpr uint8_t kFepScriptsRowCategory = 11;
constexpr uint8_t kFepScriptsEntryCategoryHeader = 41;
constexpr uint8_t kFepScriptsEntryCategoryButton = 43;
constexpr uint8_t kFepScriptsEntryScriptSpacer = 44;
constexpr uint8_t kFepScriptsEntryScriptName = 45;
constexpr uint8_t kFepScriptsEntryShortcut = 46;
constexpr uint8_t kFepScriptsEntryNewScript = 48;
constexpr uint8_t kFepScriptsEntryOpenEditor = 49;
// Glyphs of the icon font: a category's header, a menu entry's edit mark.
constexpr uint16_t kFepScriptsCategoryGlyph = 57736;
constexpr uint16_t kFepScriptEditGlyph = 61508;
// A running script's name colour, packed 0xRRGGBB.
constexpr uint32_t kFepScriptRunningColour = (138u << 16) | (194u << 8) | 242u;
// Widest tooltip of a FepScripts menu entry, in points.
constexpr int32_t kFepScriptTooltipWidth = 320;

// One category of a build.
struct FepScriptCategory {
    char16_t name[kFepScriptCategoryNameUnits];   // empty for scripts without a category
    int32_t scriptIds[kFepScriptCategoryScripts];
    uint32_t scriptCount;
    uint8_t closed;
};

// A remembered category: its name and whether the user closed it; outlives rebuilds.
struct FepScriptCategoryState {
    std::u16string name;
    uint8_t closed;
};
extern std::vector<FepScriptCategoryState> FepScriptCategoryStates;

// The panel's rebuild flag.
extern uint8_t FepScriptsPanelNeedsBuild;

// One entry of a panel row.
struct FepScriptsPanelEntry {
    uint8_t kind;            // a kFepScriptsEntry kind
    std::u16string text;
    uint16_t glyph;          // 0 none
    bool isRunningColour;    // drawn in kFepScriptRunningColour, else in the panel's text colour
    bool isRightAligned;
};

// One row of the panel: a script (id = script id) or a category (id = category index) with its scripts.
struct FepScriptsPanelRow {
    uint8_t type;
    int32_t id;
    bool isClosed;
    std::vector<FepScriptsPanelEntry> entries;
    std::vector<FepScriptsPanelRow> children;
};

// Asks for the panel to be rebuilt and refreshes the panels.
void FepScriptsPanelChanged();

// The categories of the installed custom scripts (at most 128, each with at most 128 scripts), sorted by
// name ignoring case; each takes its remembered closed flag, a new one is closed except when it is the
// only new one of this build. Returns the count.
uint32_t BuildFepScriptCategories(std::vector<FepScriptCategory>* categories);

// Stores the closed flag of the category at index (in name order) for later builds.
void SetFepScriptCategoryClosed(uint32_t categoryIndex, bool closed);

// Rebuilds the panel's rows when the rebuild flag is set (true when nothing was to do): scripts
// without a category at the top level, each category a row with its scripts, the top level sorted by
// text ignoring case. The side panel's records are made from these rows (gui/fep_scripts_panel_rows.h).
bool BuildFepScriptsPanel(std::vector<FepScriptsPanelRow>* rows);

// A click on the panel's header: either flag does nothing (the first alone, a context press, opens the
// FepScripts context menu, which the view does itself: gui/fep_scripts_panel_rows.h); otherwise kind 49
// opens the FepScript editor and kind 48 makes a new FepScript. Returns true.
bool FepScriptsPanelHeaderClick(bool firstFlag, bool secondFlag, uint8_t kind);
// A click on a script row (kinds 44 and 45): the script is stopped when it is not idle, started
// otherwise, and the panel rebuilt. Ignored with either flag. Returns true.
bool FepScriptsPanelRowClick(bool firstFlag, bool secondFlag, int32_t scriptId, uint8_t kind);

// The tooltip of the FepScripts menu entry commandId: kind 0 its description, kind 1 "Open '%s' in
// FepScript Editor" and its level text. The width (larger of the two texts', at most 320 points) and
// the first text's height measured in font; 0 x 0 for an unknown script or kind.
void FepScriptEntryTooltip(int32_t commandId, int32_t kind, FTFont* font, std::u16string* first,
                           std::u16string* second, int32_t* width, int32_t* height);
// The edit glyph of a FepScripts menu entry (kind 1, command ids 1100..9999), else 0.
uint16_t FepScriptEntryGlyph(int32_t commandId, int32_t kind);

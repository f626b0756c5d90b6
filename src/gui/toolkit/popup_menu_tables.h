// The popup menus' model: the row record, the menu types and every row of every menu table, with the
// lookups and the enabling operations the openers and handlers use. The tables of types 1 to 16 and the
// five editing-view variants are filled during static initialisation and live for the process; the key and
// scale menu (type 17) is made on its first request; the editing view's array (type 18) is handed in by
// its builder at each opening. Main thread; the tables are prepared and read under PopupMenuMutex
// (gui/toolkit/popup_menu_state.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/rectangles.h"
#include "platform/rgb_color.h"

// Units of each text field of a row, the terminating zero included.
constexpr size_t kPopupTextUnits = 64;

// One row of a popup menu. A menu is a contiguous array of rows ended by a terminator row whose text and
// text2 are both empty.
struct PopupMenuItem {
    char16_t text[kPopupTextUnits];      // first column; "-" for a separator
    char16_t text2[kPopupTextUnits];     // second column; empty for a one-column row
    char16_t shortcut[kPopupTextUnits];  // portable notation ("Ctrl+Shift+G"); shown through ShortcutText
    uint32_t command;                    // command id; 0 none, POPUP_CMD_SEPARATOR a separator
    Rect32 rect;                         // first column, points from the menu's top-left (the layout's)
    Rect32 rect2;                        // second column, same convention
    uint16_t flags;                      // PMF_*
    RGBColor color;                      // text colour
};

constexpr uint32_t POPUP_CMD_SEPARATOR = 1;

// Row flags.
constexpr uint16_t PMF_CHECKABLE = 0x0001;    // takes part in the check column, unchecked
constexpr uint16_t PMF_CHECKED = 0x0002;      // check glyph in the first column
constexpr uint16_t PMF_SEPARATOR = 0x0004;    // 8 points high, a line, never highlighted
constexpr uint16_t PMF_DISABLED = 0x0008;     // dimmed, never highlighted or run
constexpr uint16_t PMF_MARK_LEFT = 0x0010;    // the first column shows the mark glyph
constexpr uint16_t PMF_MARK_RIGHT = 0x0020;   // the second column shows the mark glyph
constexpr uint16_t PMF_BOLD = 0x0040;         // bold font
constexpr uint16_t PMF_EDIT_BUTTON = 0x0080;  // the highlighted column shows an edit button; 20 points wider
constexpr uint16_t PMF_SMALL = 0x0100;        // small font (headings)

// The popup menu types; 0 means no menu is open and 5 is not used.
enum PopupMenuType : uint32_t {
    PopupNone = 0,
    PopupFepListPanel = 1,
    PopupFepListSelection = 2,
    PopupFep = 3,
    PopupFepCut = 4,
    PopupLayer = 6,
    PopupLayerSelection = 7,
    PopupFepScripts = 8,
    PopupMidiInput = 9,
    PopupAudioInput = 10,
    PopupPaletteCombo = 11,
    PopupComboStep = 12,
    PopupCategoryFep = 13,
    PopupPaletteSound = 14,
    PopupMarkers = 15,
    PopupMarker = 16,
    PopupKeyScale = 17,
    PopupEdit = 18,
};

// The command ids of the Vexmoor FepScript's rows in the editing view's menu: 20000 + the entry index.
constexpr uint32_t kVexmoorCommandFirst = 20000;
constexpr uint32_t kVexmoorCommandLast = 20099;

// The key and scale menu's shape: 12 key rows, 18 scale rows, then its four commands.
constexpr int32_t kKeyRowCount = 12;
constexpr int32_t kScaleRowCount = 18;
constexpr int32_t kKeyScaleRowRandomize = 19;
constexpr int32_t kKeyScaleRowAutoPitch = 21;
constexpr int32_t kKeyScaleRowClear = 22;
constexpr int32_t kKeyScaleRowDetect = 23;
constexpr int32_t kKeyScaleRowCount = 24;

// The variants of the editing view's menu.
enum EditMenuVariant : int32_t {
    kEditMenuOneNote = 0,
    kEditMenuSeveralNotes,
    kEditMenuGroup,
    kEditMenuTimeSelection,
    kEditMenuNothingSelected,
    kEditMenuVariantCount
};

// The row array of a menu type (1 to 4 and 6 to 18); null for 0, 5 and values above 18. Types 3 and 4
// choose their table from context 1 (a FepList index) and the FepList now: the Cancel menu while the Fep
// is being fepped, the palette tables for a built-in Sound Palette Fep. Type 17 is made on the first
// call; type 18 is the array last handed to SetEditMenuItems (null before).
PopupMenuItem* PopupMenuItems(uint32_t type, uint64_t context1);

// The rows of an editing-view variant (up to its terminator).
const PopupMenuItem* EditMenuVariantItems(EditMenuVariant variant);
// Takes the editing view's array that PopupMenuItems(18) answers from now on (owned; the previous one is
// freed). null frees it.
void SetEditMenuItems(PopupMenuItem* items);

// Index of the first row with the command, -1 when none; the scan stops at the first row whose text is
// empty, so -1 also when the first row's text is empty.
int32_t FindPopupItem(const PopupMenuItem* items, uint32_t command);
// Clears (enabled) or sets PMF_DISABLED on the first row with the command; nothing when there is none.
void SetPopupItemEnabled(PopupMenuItem* items, uint32_t command, bool enabled);
// Replaces the two check bits of the first row with the command by PMF_CHECKED or PMF_CHECKABLE.
void SetPopupItemChecked(PopupMenuItem* items, uint32_t command, bool checked);
bool IsPopupItemEnabled(const PopupMenuItem* item);
// text for column 0, text2 for column 1.
const char16_t* PopupItemColumnText(const PopupMenuItem* item, int32_t column);
// Whether the row is the terminator (text and text2 both empty).
bool IsPopupTerminator(const PopupMenuItem* item);

// A name as titles show it: whole up to 40 characters, else its first 39 followed by U+2026. The result
// lives in one shared buffer: format each title before the next name is shortened.
const char16_t* ShortenMenuTitle(const char16_t* name);

// Writes format with one "%s" argument (name, never itself a format) over the row's text, cut to 63 units.
void SetPopupItemTitle(PopupMenuItem* item, const char16_t* format, const char16_t* name);

// The docked side panels' records: the panel table (GuiPanels) with each panel's header row, its content
// rows (PanelItem trees) and their entries (PanelEntry with a payload by kind), the 5 x 8 docking slots,
// the panels' kinds and colours, the entry initialisers and the lookups, and the side-panel mutex that
// guards them. Plain records and helpers: the panel builders of the sounds, the audio input and the view
// level fill them, the view level lays them out and draws them. Building, layout and drawing run on the
// main task under the mutex; row and entry pointers stay valid only while it is held and no rebuild runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/mutex.h"
#include "platform/rectangles.h"

// Panel states (GuiPanel::state).
constexpr uint32_t kPanelClosed = 0;     // hidden
constexpr uint32_t kPanelCollapsed = 1;  // only the header shows
constexpr uint32_t kPanelOpen = 2;

// Docking sides (GuiPanel::side).
constexpr uint32_t kPanelSideLeft = 1;
constexpr uint32_t kPanelSideRight = 2;
constexpr uint32_t kPanelSideTop = 3;
constexpr uint32_t kPanelSideBottom = 4;

// Panel flags (GuiPanel::flags).
constexpr uint16_t kPanelPointerOverHeader = 2;
constexpr uint16_t kPanelPointerOverContent = 4;
constexpr uint16_t kPanelHorizontalScrollBar = 8;
constexpr uint16_t kPanelVerticalScrollBar = 16;
constexpr uint16_t kPanelInactive = 32;
constexpr uint16_t kPanelSuppressed = 64;
constexpr uint16_t kPanelPointerWasOver = 128;
constexpr uint16_t kPanelPlacementRestored = 256;

// Row flags (PanelItem::flags).
constexpr uint16_t kRowPointerOver = 2;
constexpr uint16_t kRowDisabled = 4;
constexpr uint16_t kRowCollapsed = 8;
constexpr uint16_t kRowSelected = 16;

// Entry flags (PanelEntry::flags): the pointer is over the entry; shown only while the pointer is over
// the entry's row (for a child row, over its parent row).
constexpr uint16_t kEntryHovered = 2;
constexpr uint16_t kEntryRowHoverOnly = 8;

// Entry kinds (PanelEntry::kind).
constexpr uint32_t kEntrySpacer = 0;
constexpr uint32_t kEntryLine = 1;
constexpr uint32_t kEntryButton = 2;
constexpr uint32_t kEntryCell = 3;
constexpr uint32_t kEntrySlider = 4;
constexpr uint32_t kEntryIcon = 6;
constexpr uint32_t kEntryTitle = 7;

// An entry width taking all of the row's remaining width.
constexpr int16_t kEntryWidthRest = -32767;

struct PanelRgb {
    uint16_t r;
    uint16_t g;
    uint16_t b;
    bool operator==(const PanelRgb&) const = default;
};

// The light blue of header icons and selections.
constexpr PanelRgb kPanelLightBlue{138, 194, 242};
constexpr PanelRgb kPanelWhite{255, 255, 255};

// The payload of text buttons, icons and titles.
struct PanelTextPayload {
    std::u16string text;        // at most 128 units; an icon's single glyph
    uint32_t font;              // font id
    PanelRgb colour;
    uint16_t style;             // 1 right-aligned, 2 centred; 4 row hover only; 16 panel hover only
    uint32_t textureIndex;      // icons: a skin texture drawn instead of the glyph; 0 none
    uint32_t timeStamp;         // icons: GetTickCount after which, by 1000 ms, the icon dims; 0 none
    uint32_t fittedLength;      // the ellipsis cache
    uint32_t fittedWidth;
};

// The payload of the Inputs panel's square cells.
struct PanelCellPayload {
    uint32_t a;
    uint32_t b;
};

// The payload of sliders.
struct PanelSliderPayload {
    float value = 0.0f;           // 0..1
    float referenceValue = 0.0f;  // 0..1: the value it is reset to and its bar is drawn from
    uint32_t reserved = 0;
    uint32_t setMarker = 0;       // not 0: the slider counts as set whatever its value
    std::u16string valueText;     // at most 64 units
    uint32_t displayMode = 0;
    std::u16string label;         // at most 64 units
    uint32_t builderValue = 0;
    std::u16string toolTip;       // at most 128 units; empty when none
    PanelRgb labelColour{};
    uint32_t labelFont = 0;
    uint32_t valueFont = 2;
    uint32_t textureIndex = 0;    // a skin texture in the left cell; 0 none
    uint16_t glyph = 0;           // an icon glyph in the left cell; 0 none
    PanelRgb glyphColour{138, 194, 242};
    uint8_t option = 0;
    uint32_t colour[3] = {0, 0, 0};  // red, green, blue; all 0 draws white
    PanelRgb controllerColour{};  // black: no MIDI controller assigned
    uint32_t fittedLength = 0;    // the ellipsis cache
    uint32_t fittedWidth = 1;
};

using PanelPayload = std::variant<std::monostate, PanelTextPayload, PanelCellPayload, PanelSliderPayload>;

struct PanelItem;

// One element of a row, laid out left to right.
struct PanelEntry {
    PanelItem* row = nullptr;  // written by layout
    uint32_t kind = 0;
    uint32_t controlId = 0;
    PanelPayload payload;
    Rect32 rect{};
    int16_t width = 0;         // > 0 points; < 0 a share of the row's remaining width
    std::u16string label;      // at most 64 units: a message key or text
    uint16_t flags = 0;
    uint32_t hoveredPart = 0;  // a slider's: kSliderKnob, kSliderLeft or kSliderRight; 0 none
};

// The hovered parts of a slider entry.
constexpr uint32_t kSliderKnob = 1;
constexpr uint32_t kSliderLeft = 2;
constexpr uint32_t kSliderRight = 3;

// One row of a panel; children are rows too.
struct PanelItem {
    uint64_t panel = 0;  // the owning panel's serial, written by layout
    PanelItem* parent = nullptr;
    uint32_t type = 0;   // 1..15, selects the row height
    uint64_t id = 0;
    Rect32 rect{};
    PanelRgb colour{};
    PanelRgb selectedColour{};
    std::vector<PanelEntry> entries;
    uint16_t flags = 0;
    uint8_t progress = 0;
    float duration = 0.0f;
    std::vector<PanelItem> children;
};

// The scrolling of a panel's content along one axis.
struct PanelScroll {
    int32_t target = 0;
    int32_t start = 0;
    uint32_t hoveredPart = 0;
    uint32_t fadeTime = 0;
    uint32_t changeTime = 0;
    uint32_t axis = 0;  // 1 vertical, 0 horizontal
};

// A stored reference to a row: (row id, child id); -1 none.
struct PanelRowRef {
    uint64_t rowId = UINT64_MAX;
    uint64_t childId = UINT64_MAX;
};

struct GuiPanel {
    uint32_t id = 0;
    uint32_t state = kPanelClosed;
    uint64_t serial = 0;
    uint32_t stateTime = 0;  // GetTickCount of the last change of state
    uint32_t side = 0;
    uint8_t slot = 0;
    uint8_t order = 0;
    uint8_t placed = 0;
    float weight = 0.0f;
    PanelScroll verticalScroll;
    PanelRowRef scrollHints[2];
    PanelScroll horizontalScroll;
    PanelRowRef horizontalHints[2];
    PanelItem header;
    std::vector<PanelItem> rows;
    std::u16string text;
    PanelRgb colour{};
    Rect32 headerRect{};
    Rect32 contentRect{};
    uint32_t scrollBarFadeTime = 0;
    std::u16string name;  // the panel-name key
    uint16_t flags = 0;
};

// Flags of a docking slot's handle and of a divider: the pointer is over it, and was over it before the
// last move (the hover fades read both).
constexpr uint8_t kDockHovered = 1;
constexpr uint8_t kDockWasHovered = 4;

// One docking slot's divider: the 9-point gap under (beside) one panel.
struct DockDivider {
    Rect32 rect{};
    uint8_t flags = 0;
    uint32_t hoverTime = 0;
};

struct DockSlot {
    uint32_t width = 0;
    uint8_t flags = 0;
    Rect32 slotRect{};
    Rect32 handleRect{};
    DockDivider dividers[16];
    uint8_t dividerCount = 0;
    uint8_t placedCount = 0;
    uint32_t handleHoverTime = 0;
};

// The panel table.
extern std::vector<GuiPanel> GuiPanels;
// The content builders' rebuild flags. They are atomic bytes, so a request raises them without the
// side-panel mutex: requests come from code that holds locks ranked after it (the edit lock, the
// documents lock).
struct PanelRebuildFlags {
    std::atomic<uint8_t> layers;
    std::atomic<uint8_t> feps;
    std::atomic<uint8_t> soundFamily;
    std::atomic<uint8_t> fepScripts;
    std::atomic<uint8_t> interactiveHelp;
    std::atomic<uint8_t> inputs;
};
extern PanelRebuildFlags PanelRebuild;
// Raises (1) or clears (0) all six rebuild flags.
void SetAllPanelRebuildFlags(uint8_t value);
// The docking slots: DockSlots[side][slot], sides 0..4 (0 takes no panel).
extern DockSlot DockSlots[5][8];
// The next panel serial.
extern uint64_t PanelSerialCounter;

// The panels' titles, names, icons and Panels-menu commands by id (1..14).
struct PanelKindInfo {
    const char* titleKey;
    const char* nameKey;
    const char16_t* shortName;
    char16_t icon;  // a code point of the icon font; 0 none
    uint32_t menuCommand;
};
// The row of an id; ids outside 1..14 give empty texts, no icon and command 0.
PanelKindInfo PanelKind(uint32_t panelId);

// The panel colour by panel id.
PanelRgb LayerKindColour(uint32_t panelId);

// Initialises one panel record: its place, colour, serial, slot width and header row (icon, title and
// buttonCount header buttons left to fill with AddPanelHeaderButton).
void InitPanel(GuiPanel* panel, uint32_t id, uint32_t side, uint32_t slot, uint32_t state, uint32_t width,
               float weight, uint32_t buttonCount);
// Makes entry index + 2 of the header row a header button (24 points, shown while the pointer is over the
// panel, centred); nothing when the header has no such entry.
void AddPanelHeaderButton(GuiPanel* panel, uint32_t index, uint32_t controlId, const char16_t* glyph,
                          const char16_t* labelKey);

// Row and entry arrays. Every entry that existed before loses its payload (it must be initialised again);
// new records are zeroed. Answer true (memory is the vectors').
bool SetPanelEntryCount(std::vector<PanelEntry>& entries, uint32_t n);
bool SetPanelItemCount(GuiPanel* panel, uint32_t n);
bool SetPanelChildCount(PanelItem* row, uint32_t n);

// The common initialiser: stores kind, control id, width and row, clears the label and flags 4 to 256
// and gives the entry a fresh payload of its kind.
bool InitPanelEntry(PanelEntry* entry, uint32_t kind, uint32_t controlId, int16_t width, PanelItem* row);
bool InitSpacerEntry(PanelEntry* entry, int16_t width, PanelItem* row);
bool InitLineEntry(PanelEntry* entry, PanelItem* row);
bool InitButtonEntry(PanelEntry* entry, uint32_t controlId, const char16_t* text, int16_t width, PanelItem* row,
                     uint32_t font, PanelRgb colour, uint16_t style);
bool InitCellEntry(PanelEntry* entry, uint32_t controlId, uint32_t a, PanelItem* row, uint32_t b);
// A copy of text cut to units - 1 code units (a capacity with its terminator); empty for null.
std::u16string CutPanelText(const char16_t* text, size_t units);
// An icon: width as given, else 20 with a glyph or texture, else 14; a text payload only with either.
bool InitHeaderEntry(PanelEntry* entry, uint32_t controlId, PanelItem* row, const char16_t* glyph,
                     uint32_t textureIndex, int16_t width, uint32_t timeStamp);
void SetPanelEntryLabel(PanelEntry* entry, const char16_t* text);
void SetPanelName(GuiPanel* panel, const char16_t* text);

// Lookups; none when nothing matches.
GuiPanel* PanelFind(uint64_t serial);
// With child id -1 or -2 the first row with that id; otherwise the first child with that id among the
// rows with that id.
PanelItem* PanelFindEntry(GuiPanel* panel, uint64_t id, uint64_t childId);
PanelItem* PanelFindEntryById(uint32_t panelId, uint64_t id, uint64_t childId);
GuiPanel* GetPanelById(uint32_t id);
uint32_t PanelState(const GuiPanel* panel);
// 23 for types 1..14, 18 for 15, else 0.
int32_t PanelEntryTypeHeight(int32_t type);
int32_t PanelEntryHeight(const PanelItem* row);
// min(11, width / 4).
int32_t SliderKnobWidth(const Rect32& slider);
// The panel id for Panels-menu commands 350..364, else 0.
uint32_t PanelIdForMenuCommand(uint32_t command);
// False for no such panel, a hidden or suppressed one, and with openOnly a collapsed one.
bool IsPanelShown(uint32_t panelId, bool openOnly);

// Guards the side panels' records; created with its rank by the start-up's locks.
extern MutexHandle SidePanelsMutex;
// Takes SidePanelsMutex, waiting forever; the caller releases it with ReleaseMutex.
void SidePanelsLock();

// The state of each numbered menu command (enabled, checked, unchecked or disabled), asked by the main
// window's menu validation, the popup menus and the in-view menu bar, and the titles of the main-menu
// items that follow the program state. The state is worked out in two steps: MenuStateInputs gathers
// what the table reads from the program, MenuCommandStateFrom applies the table to it. Main thread.
#pragma once

#include <cstdint>
#include <string>

// Answers of MenuCommandState.
constexpr uint32_t kMenuEnabled = 0;
constexpr uint32_t kMenuChecked = 1;
constexpr uint32_t kMenuUnchecked = 2;
constexpr uint32_t kMenuDisabled = 3;

// What the state table reads of the program, gathered once per question.
struct MenuStateInputs {
    bool notesSelected;         // the selection holds notes
    bool selectionEmpty;        // no notes and no selected time range of positive length
    bool fepOpen;               // the current FepList entry has a loaded document
    bool canUndo;
    bool canRedo;
    bool uneditedMainFep;       // a main Fep (no FepCut) is open and its untouched copy exists
    bool unpitchedMode;         // edit mode 64
    uint8_t viewFlags[15];      // the View options of commands 300..314, non-zero while on
    bool previousFep;           // a previously current Fep is remembered and still listed
    bool vexmoorShown;          // the Vexmoor tool's window is shown
    bool modalPanel;            // a modal file panel is open
    bool fepperBusy;            // a Fep is being fepped or a Fepper process runs
    bool playing;               // audio plays
    bool handOverSource;        // the current Fep's entry holds a hand-over source
    bool clipboard;             // something was copied
    bool pastePosition;         // notes are selected, or the time selection starts at 0 or later
    bool trackHasNotes;         // the current track has notes
    bool trackCurrent;          // a track is current
    bool repeatMenu;            // the last-used menu can repeat its current item (RepeatMenuItemAvailable)
    bool lastLayer;             // a last assigned layer is remembered
    bool selectedBoxedGroup;    // the current track holds a boxed, selected note group
    float fepRangeStart;        // the current Fep's (or FepCut's) time range, seconds
    float fepRangeEnd;
    float selectionStart;       // the time selection, seconds; end 999999.0 when unset
    float selectionEnd;
    uint32_t transferTarget;    // the harmonic-transfer target
    float transferAmount;       // the harmonic-transfer amount
    bool transferMode1;
    bool transferMode2;
    uint8_t panelShown[15];     // commands 350..364: the panel is shown (read only with withPanels)
};

// Gathers the inputs from the program; the panels' states only with withPanels (the caller may ask
// the side panels: they are read under the side-panel mutex).
MenuStateInputs GatherMenuStateInputs(bool withPanels);

// The table: 0 enabled, 1 enabled and checked, 2 enabled and unchecked, 3 disabled. Commands outside
// 160..1003 and commands the table does not name give 0.
uint32_t MenuCommandStateFrom(uint32_t command, bool withPanels, const MenuStateInputs& in);

// MenuCommandStateFrom of the program's own inputs.
uint32_t MenuCommandState(uint32_t command, bool withPanels);

// One validation of a whole menu: while a pass exists, MenuCommandState gathers the inputs once (for
// each withPanels) and answers every item from them. Nothing the table reads changes between the items
// of one validation, and gathering asks the process table whether a Fepper runs, which costs a few
// milliseconds a time. Passes do not nest; main thread, on the stack of the validating call.
class MenuStatePass {
public:
    MenuStatePass();
    ~MenuStatePass();
    MenuStatePass(const MenuStatePass&) = delete;
    MenuStatePass& operator=(const MenuStatePass&) = delete;
};

// A layer name cut for a title: names of at most 64 characters unchanged, longer ones cut to 63
// characters followed by U+2026.
std::u16string ShortLayerName(const char16_t* name);

// The titles of the main-menu items that follow the program state.
std::u16string HarmonicTransferTitle(uint32_t command);  // 608..611
std::u16string RepeatLastTitle();                         // 507
std::u16string RepeatMoveTitle();                         // 508
std::u16string HelpMenuTitle(uint32_t command);           // 151, 152
std::u16string HandOverTitle();                           // 407
std::u16string GroupedAudioTitle();                       // 517
std::u16string SplitSelectionTitle();                     // 521
std::u16string GuidesTitle(uint32_t command);             // 302, 303

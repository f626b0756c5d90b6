// The main menu's table (see menu_selectors.h). The key equivalents are the editor's own keys for the
// same commands: Command is Ctrl and Option is Alt.
#include "app/shell/menu_selectors.h"

#include <cstring>

namespace {

using enum MenuActionRoute;
// File, Edit, View and Help are enumerators of both MenuActionRoute and MainMenuName. The using
// line above brings in the routes, so the menus need these separate names to keep the table's two
// columns apart.
constexpr MainMenuName kFile = MainMenuName::File;
constexpr MainMenuName kEdit = MainMenuName::Edit;
constexpr MainMenuName kAudio = MainMenuName::Audio;
constexpr MainMenuName kView = MainMenuName::View;
constexpr MainMenuName kPanels = MainMenuName::Panels;
constexpr MainMenuName kHelp = MainMenuName::Help;

// Row order is display order, and a row's route need not match its menu: Audio rows go through
// Edit, and most Panels and View rows through View. To add an item, place it within its menu's
// block, give it a selector no other row has, and choose a key code that is 0 or not yet taken,
// because both searches below stop at the first match. An Edit-route key must also agree with
// EditCommandKeyCode in menu_commands.cpp. The last column starts a new group, so the first row of
// each menu has false.
constexpr MenuSelector kSelectors[] = {
    {"menuFileNewFep:", 400, File, kFile, "New Fep", 14, false},
    {"menuFileAddFep:", 401, File, kFile, "Add Fep...", 15, false},
    {"menuFileClose:", 408, File, kFile, "Close", 23, false},
    {"menuFileSave:", 404, File, kFile, "Save", 19, true},
    {"menuFileSaveAs:", 405, File, kFile, "Save As...", 275, false},
    {"menuFileExportFep:", 402, File, kFile, "Export...", 5, false},
    {"menuFileUpdateSource:", 407, File, kFile, "Update Source", 531, true},
    {"menuFileStopFeppers:", 403, File, kFile, "Stop Feppers", 11, false},
    {"menuAmbrelPreferences:", 406, Preferences, kFile, "Preferences...", 0, true},
    {"windowPerformClose:", 0, CloseWindow, kFile, "Quit", 0, true},

    {"menuEditUndo:", 252, Edit, kEdit, "Undo", 26, false},
    {"menuEditRedo:", 253, Edit, kEdit, "Redo", 25, false},
    {"menuEditUndoAll:", 263, Edit, kEdit, "Undo All", 0, false},
    {"menuEditUndoAllSelection:", 265, Edit, kEdit, "Undo All in Selection", 538, false},
    {"cut:", 500, Edit, kEdit, "Cut", 24, true},
    {"copy:", 250, Edit, kEdit, "Copy", 3, false},
    {"paste:", 501, Edit, kEdit, "Paste", 22, false},
    {"menuEditPasteFitTempo:", 513, Edit, kEdit, "Paste Fit Tempo", 278, false},
    {"menuEditDuplicate:", 264, Edit, kEdit, "Duplicate", 4, false},
    {"delete:", 251, Edit, kEdit, "Delete", 127, false},
    {"menuEditDeleteToPercussion:", 511, Edit, kEdit, "Delete To Percussion", 0, false},
    {"selectAll:", 502, Edit, kEdit, "Select All", 1, true},
    {"menuEditSelectAllNotes:", 510, Edit, kEdit, "Select All Notes", 257, false},
    {"menuEditSelectAllPercussion:", 512, Edit, kEdit, "Select All Percussion", 513, false},
    {"menuToolsMoveResize:", 100, Edit, kEdit, "Move/Resize Tool", 0, true},
    {"menuToolsDrawPitch:", 101, Edit, kEdit, "Draw Pitch Tool", 0, false},
    {"menuToolsSplit:", 102, Edit, kEdit, "Split Tool", 0, false},
    {"menuToolsNoteWaveform:", 103, Edit, kEdit, "Note Waveform Tool", 0, false},

    {"menuAudioLoopSelection:", 514, Edit, kAudio, "Loop Selection", 76, false},
    {"menuAudioJoinNotes:", 503, Edit, kAudio, "Join Notes", 10, true},
    {"menuAudioSplitAtLoopMarker:", 518, Edit, kAudio, "Split At Loop Marker", 0, false},
    {"menuAudioSplitAt:", 521, Edit, kAudio, "Split At Selection", 266, false},
    {"menuAudioGroupNotes:", 504, Edit, kAudio, "Group Notes", 7, true},
    {"menuAudioUngroupNotes:", 505, Edit, kAudio, "Ungroup Notes", 263, false},
    {"menuAudioShowHideGroupedNotes:", 517, Edit, kAudio, "Show/Hide Grouped Notes", 775, false},
    {"menuAudioRenderAdjustments:", 515, Edit, kAudio, "Render Adjustments", 786, true},
    {"menuAudioTransferHarmonics_TransferToHalf:", 650, Edit, kAudio, "Transfer Harmonics To Half", 0, false},
    {"menuAudioTransferHarmonics_TransferToThird:", 651, Edit, kAudio, "Transfer Harmonics To Third", 0, false},
    {"menuAudioRepeatLastEffectOrFepScript:", 507, Edit, kAudio, "Repeat Last Effect", 18, true},
    {"menuAudioAssignLastInstrument:", 508, Edit, kAudio, "Assign Last Instrument", 0, false},
    {"menuAudioCreateFepCut:", 254, Edit, kAudio, "Create FepCut", 515, false},

    {"menuViewBarlines:", 300, View, kView, "Bar Lines", 0, false},
    {"menuViewBeatMarkers:", 301, View, kView, "Beat Markers", 0, false},
    {"menuViewSnapToBeatMarkers:", 308, View, kView, "Snap To Beat Markers", 0, false},
    {"menuViewSemitoneGuides:", 302, View, kView, "Semitone Guides", 0, true},
    {"menuViewSnapToSemitoneGuides:", 310, View, kView, "Snap To Semitone Guides", 0, false},
    {"menuViewOctaveGuides:", 303, View, kView, "Octave Guides", 0, false},
    {"menuViewPlayButton:", 304, View, kView, "Play Button", 0, true},
    {"menuViewKeyboard:", 305, View, kView, "Keyboard", 0, false},
    {"menuViewTimeGuide:", 309, View, kView, "Time Guide", 0, false},
    {"menuViewGreenScreen:", 306, View, kView, "Green Screen", 0, false},
    {"menuViewStraightNotes:", 311, View, kView, "Straight Notes", 0, false},
    {"menuViewGuitarChords:", 314, View, kView, "Guitar Chords", 0, false},
    {"menuViewLightMode:", 312, View, kView, "Light Mode", 0, false},
    {"menuViewAuditionEffects:", 313, View, kView, "Audition Effects", 0, false},
    {"menuViewSwitchFep:", 307, SwitchFep, kView, "Switch To Previous Fep", 426, true},

    {"menuPanelsFeps:", 350, View, kPanels, "Feps", 0, false},
    {"menuPanelsLayers:", 351, View, kPanels, "Layers", 0, false},
    {"menuPanelsInputs:", 359, View, kPanels, "Inputs", 0, false},
    {"menuPanelsInteractiveHelp:", 360, View, kPanels, "Interactive Help", 0, false},
    {"menuPanelsPitchEffects:", 361, View, kPanels, "Pitch Effects", 0, true},
    {"menuPanelsTimeEffects:", 362, View, kPanels, "Time Effects", 0, false},
    {"menuPanelsLevelEffects:", 352, View, kPanels, "Level Effects", 0, false},
    {"menuPanelsSoundPalettes:", 353, View, kPanels, "Sound Palettes", 0, false},
    {"menuPanelsLoops:", 364, View, kPanels, "Loops", 0, false},
    {"menuPanelsCleanRepair:", 354, View, kPanels, "Clean/Repair", 0, false},
    {"menuPanelsNuances:", 355, View, kPanels, "Nuances", 0, false},
    {"menuPanelsPresets:", 356, View, kPanels, "Presets", 0, true},
    {"menuPanelsApplied:", 357, View, kPanels, "Applied", 0, false},
    {"menuPanelsFepScripts:", 358, View, kPanels, "FepScripts", 0, false},
    {"menuPanelsVexmoor:", 363, View, kPanels, "Vexmoor", 0, false},

    {"menuHelpReferenceGuide:", 152, Help, kHelp, "Reference Guide", 0, false},
    {"menuHelpFepScriptReference:", 159, ScriptHelp, kHelp, "FepScript Reference", 0, false},
    {"menuHelpWatchTutorial:", 161, Help, kHelp, "Watch Tutorial", 0, true},
    {"menuHelpOnlineFAQs:", 153, Help, kHelp, "Online FAQs", 0, false},
    {"menuHelpContactSupport:", 160, Help, kHelp, "Contact Support", 0, false},
    {"menuHelpWebHome:", 200, Help, kHelp, "Korvo Web Site", 0, true},
    {"menuHelpYouTube:", 204, Help, kHelp, "YouTube", 0, false},
    {"menuHelpFacebook:", 202, Help, kHelp, "Facebook", 0, false},
    {"menuHelpTwitter:", 203, Help, kHelp, "Twitter", 0, false},
    {"menuHelpInstagram:", 205, Help, kHelp, "Instagram", 0, false},
    {"menuHelpCheckForUpdates:", 155, Help, kHelp, "Check For Updates", 0, true},
    {"menuHelpCredits:", 156, Help, kHelp, "Credits", 0, false},
};

// Indexed by the MainMenuName value, so the titles must follow the enumerator order. A new menu
// needs its enumerator, a larger kMainMenuCount and a title here; with the count raised but no
// title added, the last entry would be a null pointer.
constexpr const char* kMenuTitles[kMainMenuCount] = {"File", "Edit", "Audio", "View", "Panels", "Help"};

}  // namespace

// A view of the constant table, not a copy. It stays valid for the whole run, as do the row
// pointers the two searches return.
std::span<const MenuSelector> MainMenuSelectors() { return kSelectors; }

// Compares the whole name, case and closing colon included: "cut:" finds the Cut row, "cut" finds
// nothing.
const MenuSelector* FindMenuSelector(const char* selector) {
    // strcmp must not be given null, so null is answered here as an unknown selector.
    if (selector == nullptr) return nullptr;
    for (const MenuSelector& row : kSelectors) {
        if (std::strcmp(row.selector, selector) == 0) return &row;
    }
    return nullptr;
}

const MenuSelector* FindMenuKeyEquivalent(int32_t keyCode) {
    // 0 marks a row without a key. Without this test, a search for 0 would return the first such
    // row, Preferences, as if it had been pressed.
    if (keyCode == 0) return nullptr;
    for (const MenuSelector& row : kSelectors) {
        // Code 19 finds Save, for example, and 275 finds Save As. The nonzero codes in the table
        // are all different, so each leads to a single row.
        if (row.keyEquivalent == keyCode) return &row;
    }
    return nullptr;
}

// No range check: the argument must be one of the six enumerators. The returned text is a literal
// that the caller must not free.
const char* MainMenuTitle(MainMenuName menu) { return kMenuTitles[static_cast<int>(menu)]; }

// Letters come in blocks of 26 codes, and the block gives the modifiers. Ctrl with a letter is 1
// to 26; adding 256 to that adds Shift, and adding 512 adds Alt. The block from 769 is Alt alone,
// and 65 to 90 are the bare capitals. The ranges do not overlap, so the order of the tests does
// not matter.
std::string KeyEquivalentText(int32_t keyCode) {
    // Expects 0 for A up to 25 for Z. Each range test below admits exactly 26 codes and subtracts
    // its first one, which keeps the index within those bounds.
    const auto letter = [](int32_t index) { return std::string(1, static_cast<char>('A' + index)); };
    if (keyCode >= 1 && keyCode <= 26) return "Ctrl+" + letter(keyCode - 1);
    // Save As has 275: 275 - 257 = 18, the letter S, so the text is "Ctrl+Shift+S".
    if (keyCode >= 257 && keyCode <= 282) return "Ctrl+Shift+" + letter(keyCode - 257);
    // Undo All in Selection has 538: 538 - 513 = 25, giving "Ctrl+Alt+Z".
    if (keyCode >= 513 && keyCode <= 538) return "Ctrl+Alt+" + letter(keyCode - 513);
    // Render Adjustments has 786: 786 - 769 = 17, giving "Alt+R".
    if (keyCode >= 769 && keyCode <= 794) return "Alt+" + letter(keyCode - 769);
    // Loop Selection has 76: 76 - 65 = 11, giving a plain "L".
    if (keyCode >= 65 && keyCode <= 90) return letter(keyCode - 65);
    // 127 and 426 lie outside every letter block, so each needs a line of its own.
    if (keyCode == 127) return "Delete";
    if (keyCode == 426) return "Ctrl+Tab";
    // Reached by 0 and also by any code outside the ranges above, such as 300. A new kind of key
    // in the table needs a case here, or its item shows no key text although FindMenuKeyEquivalent
    // still finds it.
    return "";
}

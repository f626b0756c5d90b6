// The menu command dispatchers (see menu_commands.h). Sections: the table of calls; File; Edit and
// Audio with Repeat; View and Panels; Help with the manual and the credits; the transport. Relies on
// the editor's view options and side-panel mutex, the GUI's panels, effect menus and activity time,
// the transport's loop switch and the platform's clocks, resources and opener. Main thread.
#include "app/shell/menu_commands.h"

#include "app/activation/fep_activation.h"
#include "app/shell/credits_display.h"
#include "app/dialogs/time_signature_sheet.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "render/playback_position.h"
#include "audio_io/playback/transport.h"
#include "document/feps/fep_loading.h"
#include "document/analysis/input_activity.h"
#include "scripting/events/editor_key_offer.h"
#include "gui/toolkit/guide_view_flags.h"
#include "document/analysis/input_layer_recording.h"
#include "editor/notes/note_image_cache.h"
#include "editor/view/view_options.h"
#include "app/fepper/fepper_helpers.h"
#include "gui/frame_drawing.h"
#include "gui/toolkit/green_screen_option.h"
#include "platform/gui_activity.h"
#include "gui/gui_panels.h"
#include "gui/in_window_menus.h"
#include "gui/menu_bar_model.h"
#include "gui/menu_bar_tracking.h"
#include "gui/tool_menu_commands.h"
#include "app/exports/source_file_update.h"
#include "platform/clocks.h"
#include "platform/editor_setting_values.h"
#include "platform/folders.h"
#include "platform/message_by_key.h"
#include "platform/message_text.h"
#include "platform/path_routines.h"
#include "editor/notes/layer_assignment.h"
#include "scripting/editor/script_editor_window.h"
#include "platform/system_string.h"
#include "scripting/events/builtin_script_calls.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/events/script_windows.h"
#include "app/commands/fep_file_commands.h"
#include "storage/session_status_values.h"
#include "app/commands/unedited_copy.h"

// ---- The table of calls ----

namespace {

// The GetUILanguage value for which OpenManualPdf opens the Japanese manual; every other value
// gets the plain one.
constexpr int32_t kJapanese = 2;

// These small adapters exist because the table holds plain function pointers with fixed
// signatures: each one fills in the arguments that the menu commands keep constant.
void ShowMessageKeyOnly(const char* key) { ShowMessageByKey(0, key); }
bool InputLayersLive() { return InputLayerRecordingActive(0, 1); }
bool SomethingPlays() { return DLIsPlaying(1, nullptr, nullptr); }
void TogglePlaybackOfView() { DLTogglePlayback(false, nullptr, -1.0f, -1.0f); }
void EditorKey(uint32_t code, uint32_t offered) { EditorOnKey(code, offered); }
void UpdateSourceOfFep(int32_t fep) { FepUpdateSourceFile(fep); }

// Filled by position, so the entries must stay in the member order of MenuCommandCalls. Many
// neighbours share the type void (*)(), for example the save and save-as calls, and swapping two
// of those would still compile and run the wrong command. The lambdas capture nothing, which is
// what lets them convert to function pointers.
const MenuCommandCalls kDefaultCalls = {
    FepCreate,
    OpenFileCommand,
    RunFepScriptByName,
    ExportFepCommand,
    FepperCancelAll,
    SaveCurrentFepCommand,
    SaveAsCommand,
    UpdateSourceOfFep,
    FepUnload,
    EditorKey,
    RevertToUnedited,
    RevertSelectionToUnedited,
    RepeatLayerAssignment,
    [](int32_t menu, int32_t item) { ExecuteMenuBarItem(MenuBarMenuAt(menu), item); },
    [] { HarmonicEditorRefresh(); },
    FepSwitchToPrevious,
    [](const char* name, bool show) { ShowNamedFepScriptWindows(Utf8ToWide(name).c_str(), show); },
    TogglePanelShown,
    ShowMessageKeyOnly,
    OpenFepScriptObjectTreePdf,
    DLPlaybackToStart,
    InputLayersLive,
    [](int32_t movePointer, int32_t stopCapture, int32_t stopPlayback) {
        DLStopInputLayers(movePointer, stopCapture, stopPlayback);
    },
    SomethingPlays,
    DLStopPlayback,
    TogglePlaybackOfView,
    DLPlaybackToNextBar,
    DLRecordInputLayers,
    OpenChangeTempoScript,
    ShowTimeSignatureSheet,
};

// Never null, since SetMenuCommandCalls turns null into the defaults; Calls() therefore
// dereferences it without a check. It has no lock and relies on main-thread use.
const MenuCommandCalls* currentCalls = &kDefaultCalls;

const MenuCommandCalls& Calls() { return *currentCalls; }

}  // namespace

const MenuCommandCalls& DefaultMenuCommandCalls() { return kDefaultCalls; }

// Stores only the pointer, not a copy of the table. The result is never null either: with the
// defaults in place it is their address, so handing the result back restores the former state
// exactly.
const MenuCommandCalls* SetMenuCommandCalls(const MenuCommandCalls* calls) {
    const MenuCommandCalls* previous = currentCalls;
    currentCalls = calls != nullptr ? calls : &kDefaultCalls;
    return previous;
}

// ---- File ----

void FileMenuCommand(uint32_t id) {
    switch (id) {
        case 400:
            // No path, activate 1, and both quiet and saveNow 0.
            Calls().fepCreate(nullptr, 1, 0, 0);
            break;
        case 401:
            Calls().openFileCommand();
            break;
        // The script's result decides: true ends the command, false leads on to the built-in
        // export of the current fep.
        case 402:
            // An installed FepScript named "Export" takes the place of the built-in export.
            if (!Calls().runFepScriptByName(u"Export", false, -1, false)) Calls().exportFepCommand(CurrentFepIndex(), 1);
            break;
        case 403:
            Calls().fepperCancelAll();
            break;
        case 404:
            Calls().saveCurrentFepCommand();
            break;
        case 405:
            Calls().saveAsCommand();
            break;
        case 407:
            Calls().fepUpdateSourceFile(CurrentFepIndex());
            break;
        case 408:
            // Asks before unloading (noQuestion 0) and lets the user cancel (allowCancel 1).
            Calls().fepUnload(CurrentFepIndex(), 0, 1);
            break;
        default:
            // 406 (Preferences): the main menu's item opens the window itself.
            break;
    }
}

// ---- Edit and Audio ----

int32_t EditCommandKeyCode(uint32_t id) {
    struct KeyOfCommand {
        uint32_t id;
        int32_t code;
    };
    // These codes repeat the keyEquivalent column in menu_selectors.cpp, so a change in one table
    // needs the same change in the other, or the menu shows a different key from the one sent.
    // Undo All in Selection (265) and Repeat Last Effect (507) have a key there but no row here,
    // because EditMenuCommand calls their actions directly.
    static constexpr KeyOfCommand kKeys[] = {
        {250, 3},   {251, 127}, {252, 26},  {253, 25},  {254, 515}, {264, 4},   {500, 24},  {501, 22},
        {502, 1},   {503, 10},  {504, 7},   {505, 263}, {510, 257}, {512, 513}, {513, 278}, {514, 76},
        {515, 786}, {517, 775}, {521, 266},
    };
    for (const KeyOfCommand& key : kKeys) {
        if (key.id == id) return key.code;
    }
    return 0;
}

void EditMenuCommand(uint32_t id) {
    // The tool items 100 to 103 are routed here too but have no case and no key below, so this
    // call is their one chance to act. A true result ends the command.
    if (ToolMenuCommand(id)) return;
    switch (id) {
        case 263:
            Calls().undoAllEdits();
            return;
        case 265:
            Calls().revertSelectionToUnedited();
            return;
        case 507:
            RepeatLastEffect();
            return;
        case 508:
            Calls().assignSelectionToLastLayer();
            return;
        default:
            break;
    }
    // 511, 518, 650 and 651 have no key and do nothing.
    const int32_t code = EditCommandKeyCode(id);
    // The remaining commands act as key presses: Cut, id 500, becomes code 24 and reaches the
    // editor as editorOnKey(24, 0).
    if (code != 0) Calls().editorOnKey(static_cast<uint32_t>(code), 0);
}

// The availability test has to come first, because the menu is then dereferenced without a null
// check. The item is whatever currentItem holds now, and the call passes the menu's index rather
// than the pointer.
void RepeatLastEffect() {
    if (!RepeatMenuItemAvailable()) return;
    const MenuBarMenu* menu = MenuBarMenuAt(LastUsedMenuBarMenu);
    Calls().runMenuItem(LastUsedMenuBarMenu, static_cast<int32_t>(menu->currentItem));
}

// ---- View and Panels ----

namespace {

// Any nonzero value counts as on and becomes 0, so an option holds 0 or 1 afterwards.
void Switch(uint8_t& option) { option = option != 0 ? 0 : 1; }

// The option each plain switch of the View menu flips.
uint8_t* PlainViewOption(int32_t id) {
    // Only options that need nothing beyond the flip and RecordGuiActivity belong here. An id
    // listed here never reaches the switch in ViewMenuCommand, so an option with a further effect
    // must return null.
    switch (id) {
        case 303: return &ShowOctaveGuides;
        case 306: return &GreenScreen;
        case 308: return &DLSettings.snapToBeatMarkers;
        case 309: return &ShowTimeGuide;
        case 310: return &DLSettings.snapToSemitoneGuides;
        case 312: return &LightMode;
        case 313: return &AuditionEffects;
        case 314: return &ShowGuitarChords;
        default: return nullptr;
    }
}

}  // namespace

void ViewMenuCommand(int32_t id) {
    // Ids 315 to 349 pass this test but match nothing further down, so they do nothing.
    if (id < 300 || id > 364) return;
    if (uint8_t* option = PlainViewOption(id)) {
        Switch(*option);
        RecordGuiActivity(0);
        return;
    }
    switch (id) {
        case 300:
        case 301:
            if (id == 300) {
                Switch(ShowBarLines);
            } else {
                const uint8_t show = ShowBarLines == 0 && ShowBeatMarkers == 0 ? 1 : 0;
                ShowBarLines = show;
                ShowBeatMarkers = show;
            }
            Calls().harmonicEditorRefresh();
            RecordGuiActivity(0);
            return;
        case 302: {
            // The same pair rule for semitone and octave guides; 303 flips the octave guides
            // alone.
            const uint8_t show = ShowOctaveGuides == 0 && ShowSemitoneGuides == 0 ? 1 : 0;
            ShowSemitoneGuides = show;
            ShowOctaveGuides = show;
            RecordGuiActivity(0);
            return;
        }
        case 304:
        case 305:
            Switch(id == 304 ? ShowPlayButton : ShowKeyboard);
            // The plain switches do not raise this flag; these two do, after the option has its
            // new value.
            RelayoutPending = 1;
            RecordGuiActivity(0);
            return;
        case 307:
            Calls().fepSwitchToPrevious();
            return;
        case 311:
            // The option flips before the cache is cleared, so images cached afterwards are made
            // under the new value.
            Switch(StraightNotes);
            NoteImageCacheClear(-1, true);
            RecordGuiActivity(0);
            return;
        case 363:
            // 363 lies within the Panels range but returns here, so it never reaches
            // togglePanelShown. The flag flips first because the next call uses its new value.
            Switch(VexmoorPanelShown);
            // The windows stay shown while a choice in the tool's menu of the menu bar asks for them.
            Calls().showNamedFepScriptWindows("Vexmoor", VexmoorPanelShown != 0 || VexmoorWindowsShownForChoice != 0);
            return;
        default:
            break;
    }
    if (id >= 350 && id <= 364) Calls().togglePanelShown(PanelIdForMenuCommand(static_cast<uint32_t>(id)));
}

// ---- Help ----

void HelpMenuCommand(uint32_t id) {
    switch (id) {
        case 152:
            OpenManualPdf();
            break;
        case 155:
            Calls().showMessageByKey("MGS_QDOfflineUpdateInfo");
            break;
        case 156:
            StartCreditsDisplay();
            break;
        // The main menu's row for 159 has the route ScriptHelp, so this case is for callers that
        // pass the id straight in.
        case 159:
            Calls().openFepScriptObjectTreePdf();
            break;
        default:
            // The online help, contact, tutorial and web items do nothing.
            break;
    }
}

void OpenManualPdf() {
    // The language is read on each call, so a changed interface language counts from the next
    // opening.
    ShellOpenResourceFile(GetUILanguage() == kJapanese ? u"Korvo Manual_J.pdf" : u"Korvo Manual.pdf");
}

// ---- The transport ----

int32_t TransportCommand(int32_t id) {
    // Taken once, so a command finishes on the table it began with.
    const MenuCommandCalls& calls = Calls();
    switch (id) {
        case 255:
            calls.playbackToStart();
            return 1;
        case 256:
            // Recording is tested first, and stopping it passes stopPlayback 0. With neither
            // recording nor playback the command does nothing but still returns 1, since the id
            // was recognised.
            if (calls.inputLayerRecordingActive()) {
                calls.stopInputLayers(1, 1, 0);
            } else if (calls.isPlaying()) {
                calls.stopPlayback(false, true);
            }
            return 1;
        case 257:
            calls.togglePlayback();
            return 1;
        case 258:
            // Playback stops before the loop switch changes, without the graceful flag that 256
            // passes, and is not started again here.
            if (calls.isPlaying()) calls.stopPlayback(false, false);
            PlaybackLoopingOn = !PlaybackLoopingOn;
            return 1;
        case 259:
            calls.playbackToNextBar();
            return 1;
        case 260:
            // Stops capture and playback only when TimedStop is exactly 0. While recording with a
            // nonzero TimedStop, the command goes to recordInputLayers, just as it does when
            // nothing records.
            if (calls.inputLayerRecordingActive() && TimedStop == 0.0f) {
                calls.stopInputLayers(1, 1, 1);
            } else {
                calls.recordInputLayers();
            }
            return 1;
        case 261:
            calls.openChangeTempoScript();
            return 1;
        case 262:
            // Set before the sheet opens, so the sheet finds the value already in place.
            TimeSigSheetForTrack = 1;
            calls.showTimeSignatureSheet();
            return 1;
        default:
            // Ids 263 to 265 follow directly on this range but are Edit commands, so they end here
            // with 0.
            return 0;
    }
}

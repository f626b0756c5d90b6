// Menu command states and dynamic item titles (see menu_command_state.h). Reads the selection, the
// FepList, the undo store, the View options, the side panels (under the side-panel mutex), the transport,
// the harmonic transfer and the menu bar's last-used menu. Main thread.
#include "gui/menu_command_state.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "gui/toolkit/main_window_state.h"
#include "audio_io/playback/transport.h"
#include "document/feps/previous_fep.h"
#include "document/harmonics/harmonic_transfer_state.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_set.h"
#include "document/selection/selection_span.h"
#include "document/tracks/track_table.h"
#include "editor/edit_modes.h"
#include "gui/toolkit/guide_view_flags.h"
#include "editor/side_panels.h"
#include "editor/view/view_options.h"
#include "engine/fepper/fepper_processes.h"
#include "gui/toolkit/green_screen_option.h"
#include "gui/gui_panels.h"
#include "gui/menu_bar_model.h"
#include "platform/editor_setting_values.h"
#include "platform/message_text.h"
#include "platform/mutex.h"
#include "editor/notes/layer_assignment.h"
#include "storage/session_status_values.h"
#include "storage/fep_list.h"
#include "audio_io/playback/fep_time_range.h"
#include "storage/note_clipboard.h"
#include "editor/undo_commands.h"
#include "storage/untouched_copy.h"

namespace {

// Answers menu questions from a snapshot: MenuCommandState has GatherMenuStateInputs fill a
// MenuStateInputs, and MenuCommandStateFrom works out the answer from that struct without reading
// the program again. While a MenuStatePass lives, the snapshots stay in the file's pass variable,
// one for each withPanels, so the items of one menu are judged by the same values. The titles take
// no part in this: those that depend on program state read it directly at each call, even during a
// pass.
constexpr float kUnsetSelectionEnd = 999999.0f;

// Gives the address of the byte behind a View command, null for a number without one. 307 lies in
// the range but has no option, so GatherMenuStateInputs stores 0 for it.
const uint8_t* ViewOptionOf(uint32_t commandId) {
    switch (commandId) {
        case 300: return &ShowBarLines;
        case 301: return &ShowBeatMarkers;
        case 302: return &ShowSemitoneGuides;
        case 303: return &ShowOctaveGuides;
        case 304: return &ShowPlayButton;
        case 305: return &ShowKeyboard;
        case 306: return &GreenScreen;
        case 308: return &DLSettings.snapToBeatMarkers;
        case 309: return &ShowTimeGuide;
        case 310: return &DLSettings.snapToSemitoneGuides;
        case 311: return &StraightNotes;
        case 312: return &LightMode;
        case 313: return &AuditionEffects;
        case 314: return &ShowGuitarChords;
        default: return nullptr;
    }
}

// A single group must carry all the wanted flags; one boxed group and another selected one do not
// add up to a match. The walk follows next from the current track's groupHead and does not descend
// into groups.
bool SelectedBoxedGroup(uint16_t extraFlags) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return false;
    const uint16_t wanted = static_cast<uint16_t>(kGroupBoxed | kGroupSelected | extraFlags);
    for (const NoteGroupNode* group = track->groupHead; group != nullptr; group = group->next) {
        if ((group->flags & wanted) == wanted) return true;
    }
    return false;
}

uint32_t CheckState(bool on) { return on ? kMenuChecked : kMenuUnchecked; }

uint32_t EnabledWhen(bool condition) { return condition ? kMenuEnabled : kMenuDisabled; }

// command must lie in 300..314: the subtraction is unsigned and the index is not checked.
bool Flag(const MenuStateInputs& in, uint32_t command) { return in.viewFlags[command - 300] != 0; }

}  // namespace

MenuStateInputs GatherMenuStateInputs(bool withPanels) {
    MenuStateInputs in{};
    const NoteSet* selection = NoteSelectionSet;
    in.notesSelected = NoteSelectionHasNotes(false);
    in.selectionEmpty = !NoteSelectionHasNotes(true);
    const FepListEntry* entry = FepListEntryAt(-1);
    // The track number is tested first because DLTrackRecord takes -1 as the current track, which
    // could make an entry without a track look open.
    in.fepOpen = entry != nullptr && entry->track >= 0 && DLTrackRecord(entry->track) != nullptr;
    in.canUndo = CanUndo();
    in.canRedo = CanRedo();
    // fepOpen also guards the pointer: it is true only when entry is not null, so the tests after
    // it may read entry.
    in.uneditedMainFep = in.fepOpen && entry->currentCut == 0 && CurrentFepHasUneditedCopy();
    in.unpitchedMode = EditMode == kEditModeUnpitched;
    for (uint32_t command = 300; command <= 314; ++command) {
        const uint8_t* option = ViewOptionOf(command);
        in.viewFlags[command - 300] = option != nullptr ? *option : 0;
    }
    in.previousFep = HasPreviousFep();
    in.vexmoorShown = VexmoorPanelShown != 0;
    in.modalPanel = ModalPanelOpen;
    in.fepperBusy = FepperIsBusy();
    in.playing = DLIsPlaying(0, nullptr, nullptr);
    // A Fep handed over by a workstation carries its bundle id; that makes it a hand-over source.
    in.handOverSource = in.fepOpen && entry->dawBundleId[0] != 0;
    in.clipboard = NoteClipboardKind != 0;
    // Without a selection set the start is -1 and the end the unset value, so pastePosition
    // depends on selected notes alone and command 521 is disabled.
    in.selectionStart = selection != nullptr ? selection->start : -1.0f;
    in.selectionEnd = selection != nullptr ? selection->end : kUnsetSelectionEnd;
    in.pastePosition = in.notesSelected || in.selectionStart >= 0.0f;
    const DLTrack* track = DLTrackRecord(-1);
    in.trackCurrent = track != nullptr;
    in.trackHasNotes = track != nullptr && track->noteLists[0].count > 0;
    in.repeatMenu = RepeatMenuItemAvailable();
    in.lastLayer = RepeatLayerAvailable();
    in.selectedBoxedGroup = SelectedBoxedGroup(0);
    in.fepRangeStart = 0.0f;
    in.fepRangeEnd = 0.0f;
    if (in.fepOpen) CurrentFepTimeRange(&in.fepRangeStart, &in.fepRangeEnd);
    // No command chooses a harmonic-transfer target, so it is 0 (neither same pitch nor unpitched).
    in.transferTarget = 0;
    in.transferMode1 = HarmonicTransferMode1Active();
    in.transferMode2 = HarmonicTransferMode2Active();
    in.transferAmount = HarmonicTransfer.amount;
    // When the lock order forbids taking the mutex here, the panels are not read; panelShown keeps
    // the zeros from in{} and the commands answered from it show as unchecked.
    if (withPanels && MutexOrderAllows(&SidePanelsMutex)) {
        SidePanelsLock();
        for (uint32_t command = 350; command <= 364; ++command) {
            in.panelShown[command - 350] = IsPanelShown(PanelIdForMenuCommand(command), false) ? 1 : 0;
        }
        ReleaseMutex(&SidePanelsMutex);
    }
    return in;
}

uint32_t MenuCommandStateFrom(uint32_t command, bool withPanels, const MenuStateInputs& in) {
    if (command < 160 || command > 1003) return kMenuEnabled;
    switch (command) {
        case 160:
        case 1002:
        case 1003:
        case 355:
        case 357:
            // 355 and 357 lie inside the panel range tested after the switch; returning here keeps
            // them disabled whatever panelShown holds.
            return kMenuDisabled;
        case 250:
        case 251:
        case 254:
        case 264:
        case 500:
        case 514:
        case 515:
        case 519:
        case 520:
            // A time range without notes is enough here: with 2.0 to 5.0 s selected and no notes,
            // command 250 is enabled but 506, which needs notesSelected, is disabled.
            return EnabledWhen(!in.selectionEmpty);
        case 252: return EnabledWhen(in.canUndo);
        case 253: return EnabledWhen(in.canRedo);
        case 263: return EnabledWhen(in.uneditedMainFep);
        case 265: return EnabledWhen(!in.unpitchedMode && !in.selectionEmpty && in.uneditedMainFep);
        case 300:
        case 303:
        case 304:
        case 305:
        case 306:
        case 309:
        case 311:
        case 312:
        case 313:
        case 314:
            return CheckState(Flag(in, command));
        // Turning on 300 also ticks 301, and 303 ticks 302 in the same way, though each option has
        // its own byte.
        case 301: return CheckState(Flag(in, 301) || Flag(in, 300));
        case 302: return CheckState(Flag(in, 302) || Flag(in, 303));
        case 307: return EnabledWhen(in.previousFep);
        case 308: return Flag(in, 301) ? CheckState(Flag(in, 308)) : kMenuDisabled;
        // || binds tighter than ?:, so either condition alone disables the command; the check
        // state matters only when both are false.
        case 310: return !Flag(in, 302) || in.unpitchedMode ? kMenuDisabled : CheckState(Flag(in, 310));
        // Taken from vexmoorShown, not panelShown, so 363 reports its state without withPanels as
        // well.
        case 363: return CheckState(in.vexmoorShown);
        case 401: return EnabledWhen(!in.modalPanel);
        case 402: return EnabledWhen(!in.modalPanel && in.fepOpen);
        case 403: return EnabledWhen(in.fepperBusy);
        case 404:
        case 405:
        case 408:
        case 516:
            return EnabledWhen(in.fepOpen);
        case 406: return EnabledWhen(!in.playing);
        case 407: return EnabledWhen(in.fepOpen && in.handOverSource);
        case 501:
        case 513:
            return EnabledWhen(in.clipboard && in.pastePosition);
        case 510:
            if (in.unpitchedMode) return kMenuDisabled;
            [[fallthrough]];
        case 502:
        case 512:
            if (!in.fepOpen) return kMenuDisabled;
            return EnabledWhen(in.trackHasNotes || !in.trackCurrent);
        case 503:
        case 504:
        case 505:
            return EnabledWhen(!in.unpitchedMode && !in.selectionEmpty);
        case 506:
        case 509:
        case 511:
        case 600:
        case 601:
        case 650:
        case 651:
            return EnabledWhen(in.notesSelected);
        case 507: return EnabledWhen(in.repeatMenu);
        case 508: return EnabledWhen(in.lastLayer && in.notesSelected);
        case 517: return EnabledWhen(in.notesSelected && in.selectedBoxedGroup);
        case 518:
            if (in.unpitchedMode || in.fepRangeEnd <= 0.0f) return kMenuDisabled;
            // Enabled while the selection reaches beyond the Fep's range. For a range of 0 to 12
            // s, a selection from 2 to 6 is disabled, one from 2 to 15 enabled, and a missing one,
            // which starts at -1, enabled.
            if (in.fepRangeStart <= in.selectionStart && in.fepRangeEnd >= in.selectionEnd) return kMenuDisabled;
            return kMenuEnabled;
        case 521:
            // The unset end is a marker and is compared exactly. Otherwise the selection needs a
            // positive end and some length: 2 to 5 s is enabled, 2 to 2 is not.
            if (in.unpitchedMode || in.selectionEnd == kUnsetSelectionEnd || in.selectionEnd <= 0.0f ||
                in.selectionEnd == in.selectionStart) {
                return kMenuDisabled;
            }
            return kMenuEnabled;
        case 602:
            if (in.transferTarget == 1 && in.transferAmount == 0.0f) return kMenuDisabled;
            return EnabledWhen(in.notesSelected);
        case 603:
            if (in.transferTarget == 2) return kMenuDisabled;
            return EnabledWhen(in.notesSelected);
        case 604:
        case 605:
        case 606:
        case 607:
            return EnabledWhen(in.transferAmount != 0.0f);
        case 608:
        case 609:
        case 610:
        case 611:
            // Mode 2 enables these at any amount, mode 1 only at amount 0. With mode 1 alone and
            // an amount of 0.5, 608 is disabled while 604 and 612 are enabled.
            return EnabledWhen(in.transferMode2 || (in.transferMode1 && in.transferAmount == 0.0f));
        case 612:
        case 613:
            return EnabledWhen(in.transferMode1 || in.transferMode2);
        default:
            break;
    }
    if (command >= 350 && command <= 364) {
        // Without withPanels the snapshot holds no panel states, so these commands answer
        // unchecked.
        return withPanels ? CheckState(in.panelShown[command - 350] != 0) : kMenuUnchecked;
    }
    return kMenuEnabled;
}

namespace {

// The inputs the running pass gathered, by withPanels; empty outside a pass or until first asked.
struct PassInputs {
    bool active = false;
    std::optional<MenuStateInputs> gathered[2];
};
PassInputs pass;

}  // namespace

MenuStatePass::MenuStatePass() {
    pass.active = true;
    pass.gathered[0].reset();
    pass.gathered[1].reset();
}

// Ends the caching for the whole file, which is why passes cannot nest: an inner pass would drop
// the outer one's snapshots and leave it inactive.
MenuStatePass::~MenuStatePass() {
    pass.active = false;
    pass.gathered[0].reset();
    pass.gathered[1].reset();
}

uint32_t MenuCommandState(uint32_t command, bool withPanels) {
    if (command < 160 || command > 1003) return kMenuEnabled;
    if (!pass.active) return MenuCommandStateFrom(command, withPanels, GatherMenuStateInputs(withPanels));
    std::optional<MenuStateInputs>& inputs = pass.gathered[withPanels ? 1 : 0];
    // Gathered at the first question that needs it, so a pass that asks nothing costs nothing;
    // later changes in the program stay unseen until the pass ends.
    if (!inputs) inputs = GatherMenuStateInputs(withPanels);
    return MenuCommandStateFrom(command, withPanels, *inputs);
}

std::u16string ShortLayerName(const char16_t* name) {
    std::u16string text = name != nullptr ? name : u"";
    // Lengths are in UTF-16 units, and a null name has become an empty text. A name of 64 stays;
    // one of 65 becomes 63 plus the ellipsis, 64 in all.
    if (text.size() <= 64) return text;
    text.resize(63);
    text += u'\u2026';
    return text;
}

std::u16string HarmonicTransferTitle(uint32_t command) {
    static const char16_t* const kUnpitched[] = {u"Transfer To Unpitched", u"Transfer From Unpitched",
                                                 u"Transfer All To Unpitched", u"Transfer All From Unpitched"};
    static const char16_t* const kNewNote[] = {u"Transfer From New Note", u"Transfer To New Note",
                                               u"Transfer All From New Note", u"Transfer All To New Note"};
    // Clamped so that the index stays in 0..3: 609 gives 1, 700 gives 3.
    const uint32_t index = std::clamp<uint32_t>(command, 608, 611) - 608;
    return HarmonicTransferMode2Active() ? kUnpitched[index] : kNewNote[index];
}

std::u16string RepeatLastTitle() {
    // Has to come first: it establishes that a menu is recorded and that currentItem lies within
    // its items, which the lookup below uses without checking.
    if (!RepeatMenuItemAvailable()) return u"Repeat: Last Effect/FepScript";
    const MenuBarMenu* menu = MenuBarMenuAt(LastUsedMenuBarMenu);
    return std::u16string(u"Repeat: ") + menu->items[menu->currentItem].text;
}

std::u16string RepeatMoveTitle() {
    const char16_t* name = RepeatLayerName();
    if (name == nullptr) return u"Repeat: Move Selection To Layer";
    return u"Repeat: Move Selection To '" + ShortLayerName(name) + u"'";
}

std::u16string HelpMenuTitle(uint32_t command) {
    if (GetUILanguage() == kUILanguageJapanese) {
        char16_t text[128];
        LoadAppString(command == 151 ? "MGS_JPInteractiveHelp" : "MGS_JPManual", text, 128);
        return text;
    }
    return command == 151 ? u"Interactive Help" : u"Manual";
}

std::u16string HandOverTitle() {
    const FepListEntry* entry = FepListEntryAt(-1);
    if (entry == nullptr) return u"Update Source";
    const std::u16string name = entry->name;
    // rfind with position 0 can match only at the start, so it tests for a prefix: "[From FepLink]
    // Song" matches, "Song [From FepLink]" does not.
    if (name.rfind(u"[From Pro Tools]", 0) == 0) return u"Update In Pro Tools";
    if (name.rfind(u"[From FepLink]", 0) == 0) return std::u16string(u"Update In ") + entry->dawName;
    if (name.rfind(u"[From Traktor]", 0) == 0) return std::u16string(u"Send To ") + entry->dawName;
    return u"Update Source";
}

std::u16string GroupedAudioTitle() {
    // The title follows the selection: a folded group among the selected notes hides its audio.
    const bool hidden = NoteSelectionHasNotes(false) && SelectedBoxedGroup(kGroupFolded);
    return hidden ? u"Show Grouped Audio" : u"Hide Grouped Audio";
}

std::u16string SplitSelectionTitle() { return u"Split Selection"; }

std::u16string GuidesTitle(uint32_t command) {
    // In unpitched mode the two commands keep their numbers and options; only their titles change,
    // to frequencies.
    if (EditMode == kEditModeUnpitched) return command == 303 ? u"1kHz Guides" : u"Sub-1kHz Guides";
    return command == 303 ? u"Octave Guides" : u"Semitone Guides";
}

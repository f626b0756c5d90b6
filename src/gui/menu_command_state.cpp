// Menu command states and item titles (see menu_command_state.h). Relies on the View options of the
// editor and the GUI and on the side panels' records (under the side-panel mutex). Main thread.
#include "gui/menu_command_state.h"

#include "editor/guide_view_flags.h"
#include "editor/side_panels.h"
#include "editor/view_options.h"
#include "gui/green_screen_option.h"
#include "gui/gui_panels.h"
#include "platform/mutex.h"

namespace {

constexpr int32_t kChecked = 1;
constexpr int32_t kUnchecked = 2;

const uint8_t* ViewOptionOf(uint32_t commandId) {
    switch (commandId) {
        case 300: return &ShowBarLines;
        case 301: return &ShowBeatMarkers;
        case 302: return &ShowSemitoneGuides;
        case 303: return &ShowOctaveGuides;
        case 304: return &ShowPlayButton;
        case 305: return &ShowKeyboard;
        case 306: return &GreenScreen;
        case 308: return &SnapToBeat;
        case 309: return &ShowTimeGuide;
        case 310: return &SnapToSemitone;
        case 311: return &StraightNotes;
        case 312: return &LightMode;
        case 313: return &AuditionEffects;
        case 314: return &ShowGuitarChords;
        default: return nullptr;
    }
}

}  // namespace

int32_t MenuCommandState(uint32_t commandId, int32_t /*which*/) {
    if (const uint8_t* option = ViewOptionOf(commandId)) return *option != 0 ? kChecked : kUnchecked;
    const uint32_t panelId = PanelIdForMenuCommand(commandId);
    if (panelId == 0) return 0;
    SidePanelsLock();
    const int32_t state = GetPanelById(panelId) == nullptr ? 0 : IsPanelShown(panelId, false) ? kChecked : kUnchecked;
    ReleaseMutex(&SidePanelsMutex);
    return state;
}

std::u16string HelpMenuItemTitle(uint32_t /*helpId*/) { return u"Reference Guide"; }

std::u16string RepeatMenuTitle() { return u"Repeat: Last Effect/FepScript"; }

std::u16string AssignLastInstrumentMenuTitle() { return u"Repeat: Move Selection To Layer"; }

std::u16string GroupedAudioMenuTitle() { return u"Hide Grouped Audio"; }

std::u16string UpdateSourceMenuTitle() { return u"Update In DAW"; }

std::u16string GuideMenuTitle(uint32_t commandId) {
    return commandId == 303 ? u"Octave Guides" : u"Semitone Guides";
}

std::u16string SplitMenuTitle() { return u"Split Selection"; }

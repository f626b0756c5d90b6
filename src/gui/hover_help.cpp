// Hover help (see hover_help.h). Relies on the resources folder, ShowMessage, the main window's
// highlighted menu command, the menu bar's records, the popup menu's state, the editor's hover state
// and the side panels' records (read under the side-panel mutex the frame holds). Main thread.
#include "gui/hover_help.h"

#include <fstream>
#include <iterator>

#include "gui/toolkit/main_window_state.h"
#include "document/harmonics/harmonic_transfer_state.h"
#include "editor/view/chord_track.h"
#include "editor/edit_modes.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/notes/note_group_hover.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/rulers.h"
#include "editor/effects/temporal_effect_hover.h"
#include "editor/view/view_furniture_hover.h"
#include "gui/toolkit/gl_draw_text.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/gui_panels.h"
#include "gui/toolkit/menu_bar_records.h"
#include "gui/interactive_help_panel.h"
#include "gui/menu_bar_model.h"
#include "gui/menu_bar_tracking.h"
#include "gui/popup_menu.h"
#include "gui/toolkit/script_help_text.h"
#include "gui/side_panel_pointer.h"
#include "platform/collation.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/message_text.h"
#include "platform/system_string.h"
#include "scripting/host/fep_script_store.h"
#include "storage/fep_list.h"

// Filled by LoadInteractiveHelp in file order. While it is empty, HelpTextAtPointer answers null
// and DrawInteractiveHelp draws nothing, so without a help file the scripts' own help texts are
// not shown either.
std::vector<HelpEntry> HelpEntries;

namespace {

constexpr int32_t kSettleHundredths = 15;
constexpr uint32_t kHelpAlpha = 216;

HelpDisplay display;
// Holds a text that does not come from HelpEntries. HelpTextAtPointer returns a pointer into it,
// which is good until the next call that stores here.
std::u16string lookedUpText;

// Reads the file one character at a time in its encoding.
struct HelpReader {
    const std::string& bytes;
    bool wide;
    size_t position;
    // Answers false at the end of the data and leaves *c as it was. In wide mode two bytes make
    // one little-endian unit, so 0x41 0x00 reads as U+0041, and an odd last byte is ignored.
    // Otherwise one byte is one unit: 0xE9 becomes U+00E9, and UTF-8 sequences are not joined.
    bool Next(char16_t* c) {
        if (wide) {
            if (position + 1 >= bytes.size()) return false;
            *c = static_cast<char16_t>(static_cast<uint8_t>(bytes[position]) |
                                       (static_cast<uint8_t>(bytes[position + 1]) << 8));
            position += 2;
            return true;
        }
        if (position >= bytes.size()) return false;
        *c = static_cast<char16_t>(static_cast<uint8_t>(bytes[position++]));
        return true;
    }
    bool SkipTo(char16_t wanted) {
        char16_t c = 0;
        while (Next(&c)) {
            if (c == wanted) return true;
        }
        return false;
    }
};

enum class PassEnd { Done, Failed };

// One pass over the file; entries null counts only. *message takes a format error's text.
PassEnd ReadPass(const std::string& bytes, bool wide, size_t start, std::vector<HelpEntry>* entries,
                 size_t* count, std::u16string* message) {
    HelpReader reader{bytes, wide, start};
    *count = 0;
    for (;;) {
        // An entry looks like /BACKGROUND/ #Some text#. What lies outside the slashes and hash
        // signs is skipped, so notes may stand between entries if they hold no slash, and between
        // an id and its text if they hold no hash sign.
        if (!reader.SkipTo(u'/')) return PassEnd::Done;
        std::u16string id;
        char16_t c = 0;
        bool closed = false;
        while (reader.Next(&c)) {
            if (c == u'/') {
                closed = true;
                break;
            }
            // Spaces and line ends are refused along with the control characters, so an id without
            // its closing slash is reported at the first blank instead of swallowing the text that
            // follows.
            if (c <= 32 || c == 127) {
                *message = u"Invalid character found in Interactive Help Id";
                return PassEnd::Failed;
            }
            if (id.size() + 1 >= kHelpIdUnits) {
                *message = u"Interactive Help Id too long";
                return PassEnd::Failed;
            }
            id += c;
        }
        // An empty id (two slashes in a row) or one cut off by the end of the file ends the whole
        // pass without an error; entries after an empty id are not read.
        if (!closed || id.empty()) return PassEnd::Done;
        if (!reader.SkipTo(u'#')) return PassEnd::Done;
        std::u16string text;
        // The end of the file closes a text just as a hash sign does, so a last entry without its
        // closing hash sign is kept. A slash inside a text is ordinary text.
        while (reader.Next(&c) && c != u'#') {
            if ((c < 32 || c == 127) && c != 13 && c != 10) {
                *message = u"Invalid character found in Interactive Help String";
                return PassEnd::Failed;
            }
            if (text.size() + 1 >= kHelpTextUnits) {
                *message = u"Interactive Help String too long";
                return PassEnd::Failed;
            }
            text += c;
        }
        ++*count;
        if (entries != nullptr) entries->push_back(HelpEntry{id, text});
    }
}

// Gives the help id of a popup command, or null when it has none. The type has to choose the table
// first because command numbers repeat: 103 is FEPLIST_MENU_SELECTALL in types 1 and 2 but
// FEP_MENU_SELECTALL in type 3.
const char* PopupHelpId(uint32_t type, int32_t command) {
    struct Row {
        int32_t command;
        const char* id;
    };
    static const Row kFepList[] = {{100, "FEPLIST_MENU_NEW"},          {101, "FEPLIST_MENU_OPEN"},
                                   {102, "FEPLIST_MENU_RENAME"},       {103, "FEPLIST_MENU_SELECTALL"},
                                   {104, "FEPLIST_MENU_DESELECTALL"},  {105, "FEPLIST_MENU_REMOVESELECTION"},
                                   {106, "FEPLIST_MENU_DELETESELECTION"}, {107, "FEPLIST_MENU_SHOWFOLDER"}};
    static const Row kFep[] = {{200, "FEP_MENU_RENAME"},         {201, "FEP_MENU_REMOVE"},
                               {202, "FEP_MENU_DELETE"},         {203, "FEP_MENU_SHOWFOLDER"},
                               {204, "FEP_MENU_SETTIMESIG"},     {205, "FEP_MENU_CANCELFEPPING"},
                               {206, "FEP_MENU_REMOVEBACKGROUNDIMAGE"}, {103, "FEP_MENU_SELECTALL"}};
    static const Row kFepCut[] = {{300, "FEPCUT_MENU_RENAME"}, {301, "FEPCUT_MENU_REMOVE"}, {302, "FEPCUT_MENU_SETTIMESIG"}};
    static const Row kInstrument[] = {
        {500, "INSTRUMENT_MENU_SELECT"},        {501, "INSTRUMENT_MENU_ASSIGN"},
        {502, "INSTRUMENT_MENU_RENAME"},        {503, "INSTRUMENT_MENU_CHOOSECOLOUR"},
        {504, "INSTRUMENT_MENU_CHOOSESIZE"},    {505, "INSTRUMENT_MENU_CHOOSEVISUALS"},
        {506, "INSTRUMENT_MENU_SETDEFAULTS"},   {507, "INSTRUMENT_MENU_RESETTODEFAULTS"},
        {508, "INSTRUMENT_MENU_DUPLICATE"},     {509, "INSTRUMENT_MENU_REMOVEFROMFEP"},
        {510, "INSTRUMENT_MENU_LOCKALLOTHERS"}, {512, "INSTRUMENT_MENU_STEM"},
        {513, "INSTRUMENT_MENU_STEM"},          {515, "INSTRUMENT_MENU_SELECTALL"}};
    static const Row kInstrumentSelection[] = {{514, "INSTRUMENT_MENU_REMOVESELECTIONFROMFEP"},
                                               {515, "INSTRUMENT_MENU_SELECTALL"}};
    static const Row kInputDevice[] = {{900, "INPUTDEVICE_MENU_RESET"}, {901, "INPUTDEVICE_MENU_DISABLE"}};
    static const Row kScale[] = {{600, "MUSICSCALE_MENU_RANDOMIZE"}, {601, "MUSICSCALE_MENU_AUTOPITCHTOSCALE"},
                                 {602, "MUSICSCALE_MENU_CLEAR"},     {603, "MUSICSCALE_MENU_DETECT"}};
    static const Row kEdit[] = {
        {700, "CONTEXT_MENU_EDITHARMONICS"}, {701, "MENUBAR_EDIT_CUT"},
        {702, "MENUBAR_EDIT_COPY"},          {703, "MENUBAR_EDIT_PASTE"},
        {704, "MENUBAR_EDIT_PASTEFITTEMPO"}, {705, "CONTEXT_MENU_SETTEMPO"},
        {706, "MENUBAR_EDIT_DUPLICATE"},     {707, "MENUBAR_EDIT_JOINNOTES"},
        {708, "CONTEXT_MENU_SPLIT"},         {709, "MENUBAR_EDIT_SPLITATLOOPMARKER"},
        {710, "MENUBAR_EDIT_SHOWHIDEGROUPEDNOTES"}, {711, "MENUBAR_EDIT_GROUPNOTES"},
        {712, "MENUBAR_EDIT_UNGROUPNOTES"}};
    const auto find = [command](const Row* rows, size_t n) -> const char* {
        for (size_t i = 0; i < n; ++i) {
            if (rows[i].command == command) return rows[i].id;
        }
        return nullptr;
    };
    switch (type) {
        case 1:
        case 2: return find(kFepList, std::size(kFepList));
        case 3: return find(kFep, std::size(kFep));
        case 4: return find(kFepCut, std::size(kFepCut));
        case 6: return find(kInstrument, std::size(kInstrument));
        case 7: return find(kInstrumentSelection, std::size(kInstrumentSelection));
        case 9:
        case 10: return find(kInputDevice, std::size(kInputDevice));
        case 17: {
            const char* id = find(kScale, std::size(kScale));
            // A command outside kScale's four rows gets a shared id, so type 17 does not answer
            // null.
            return id != nullptr ? id : "MUSICSCALE_MENU_SCALES";
        }
        case 18: return find(kEdit, std::size(kEdit));
        default: return nullptr;
    }
}

// The view's situation rule (rule 5): the first that applies; "" when it applies without an id.
const char* ViewHelpId(const HelpSituation& s) {
    // The order of the tests settles overlaps: with both keyboard flags set the grip wins, the
    // level section answers before the notes, and a note group before a single note. An empty
    // string and null mean different things to HelpForSituation: "" ends the search without help,
    // null lets it go on to its later rules.
    if (s.scaleMarker) return "MUSICSCALE_OVER";
    static const char* const kTransport[] = {"MENUBAR_PLAYBACK_TOSTART", "MENUBAR_PLAYBACK_STOP",
                                             "MENUBAR_PLAYBACK_PLAY", "MENUBAR_PLAYBACK_RECORD"};
    if (s.transportControl >= 0 && s.transportControl < 4) return kTransport[s.transportControl];
    if (s.timeScrollBar) return "SCROLLBAR_TIME";
    if (s.pitchScrollBar) return "SCROLLBAR_PITCH";
    if (s.topSection) return "TOP_SECTION";
    if (s.loopSection) {
        if (s.loopFrom) return "LOOP_SECTION_FROM";
        if (s.loopTo) return "LOOP_SECTION_TO";
        return s.loopDragged ? "LOOP_SECTION_DRAG" : "LOOP_SECTION";
    }
    if (s.keyboardGrip) return "KEYBOARD_GRIP";
    if (s.keyboard) return "KEYBOARD";
    if (s.levelSection) {
        if (s.levelBarLine) return "OVERBARLINE";
        return s.levelArea ? "LEVEL_SECTION" : "";
    }
    if (s.playButton) return "PLAYBUTTON";
    if (s.titleBar) return "TITLEBAR";
    if (s.temporalEffectHelpId != nullptr) return s.temporalEffectHelpId;
    if (s.chordSymbol) return "GUITARCHORD_SYMBOL";
    if (s.noteGroup) {
        if (s.groupLeftEdge) return "POSITIONMODE_OVERNOTEGROUPLEFTEDGE";
        if (s.groupRightEdge) return "POSITIONMODE_OVERNOTEGROUPRIGHTEDGE";
        return "POSITIONMODE_OVERNOTEGROUP";
    }
    if (s.note) {
        switch (s.editMode) {
            case kEditModeMoveResize:
                if (s.noteLeftEdge) return "POSITIONMODE_OVERNOTELEFTEDGE";
                if (s.noteRightEdge) return "POSITIONMODE_OVERNOTERIGHTEDGE";
                return s.noteUnpitched ? "POSITIONMODE_OVERUNPITCHED" : "POSITIONMODE_OVERNOTE";
            case kEditModeDrawPitch: return "BENDMODE_OVERNOTE";
            case kEditModeJoin: return "JOINMODE_OVERNOTE";
            case kEditModeSplit: return "SPLITMODE_OVERNOTE";
            default: return "";
        }
    }
    if (s.barLine) return "OVERBARLINE";
    return nullptr;
}

std::u16string Widen(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// White with the alpha in the top byte: 216 gives 0xD8FFFFFF.
uint32_t Argb(uint32_t alpha) { return (alpha << 24) | 0xFFFFFFu; }

}  // namespace

// Replaces the contents of entries and answers an empty string on success, else the message to
// show. FF FE at the start marks UTF-16 little-endian and is skipped; a Japanese file is read as
// UTF-16 even without the mark, from offset 0. Other files are read one byte per character.
std::u16string ParseInteractiveHelp(const std::string& bytes, bool japanese, std::vector<HelpEntry>* entries) {
    entries->clear();
    const bool marked = bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE;
    const bool wide = marked || japanese;
    const size_t start = marked ? 2 : 0;
    size_t counted = 0;
    std::u16string message;
    // The counting pass stored nothing, so a second pass collects what came before the error: with
    // a fault in the third entry, the first two are kept and can be used. It stops at the same
    // place, and its copy of the message is dropped.
    if (ReadPass(bytes, wide, start, nullptr, &counted, &message) == PassEnd::Failed) {
        // The first pass stops at the error; the second stores the entries before it.
        size_t stored = 0;
        std::u16string again;
        ReadPass(bytes, wide, start, entries, &stored, &again);
        return message;
    }
    if (counted == 0) return u"No Interactive Help entries found";
    size_t stored = 0;
    ReadPass(bytes, wide, start, entries, &stored, &message);
    return u"";
}

void LoadInteractiveHelp() {
    HelpEntries.clear();
    const bool japanese = GetUILanguage() == kUILanguageJapanese;
    char16_t path[4096];
    GetResourcePath(path, japanese ? u"InteractiveHelp_J.txt" : u"InteractiveHelp.txt");
    std::ifstream file(WideToUtf8(path), std::ios::binary);
    if (!file) return;
    // The extra parentheses around the first argument are needed; without them the line would
    // declare a function instead of reading the file.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::u16string message = ParseInteractiveHelp(bytes, japanese, &HelpEntries);
    if (!message.empty()) ShowMessage(0, message.c_str(), 0);
}

// Case is ignored, and the first entry wins when an id stands in the file twice. The pointer leads
// into HelpEntries, so it must not be kept across another LoadInteractiveHelp.
const char16_t* FindHelpText(const std::u16string& id) {
    for (const HelpEntry& entry : HelpEntries) {
        if (_wcsicoll(entry.id.c_str(), id.c_str()) == 0) return entry.text.c_str();
    }
    return nullptr;
}

// Answers false and leaves the destination empty for a command without an id. Two ranges are
// handled ahead of the table: the fifteen commands 350 to 364 share one id, and the ids of 608 to
// 611 depend on the harmonic-transfer mode.
bool HelpIdForMenuCommand(std::u16string* destination, uint32_t command) {
    struct Row {
        uint32_t command;
        const char* id;
    };
    static const Row kRows[] = {
        {100, "MENUBAR_POINTER_MOVERESIZE"}, {101, "MENUBAR_POINTER_DRAWPITCH"},
        {151, "MENUBAR_HELP_INTERACTIVEHELP"}, {152, "MENUBAR_HELP_ESSENTIALREADING"},
        {153, "MENUBAR_HELP_ONLINEFAQS"}, {155, "MENUBAR_HELP_CHECKFORUPDATES"},
        {156, "MENUBAR_HELP_ABOUTKORVO"}, {158, "MENUBAR_FILE_EXIT"},
        {159, "MENUBAR_HELP_FEPSCRIPTREFERENCE"}, {160, "MENUBAR_HELP_CONTACTSUPPORT"},
        {161, "MENUBAR_HELP_WATCHTUTORIAL"}, {200, "MENUBAR_HELP_WEBHOME"},
        {202, "MENUBAR_HELP_FACEBOOK"}, {203, "MENUBAR_HELP_TWITTER"},
        {204, "MENUBAR_HELP_YOUTUBEVIDEOS"}, {205, "MENUBAR_HELP_INSTAGRAM"},
        {250, "MENUBAR_EDIT_COPY"}, {251, "MENUBAR_EDIT_DELETE"},
        {252, "MENUBAR_EDIT_UNDO"}, {253, "MENUBAR_EDIT_REDO"},
        {254, "MENUBAR_EDIT_CREATEFEPCUT"}, {261, "MENUBAR_BPM"},
        {262, "MENUBAR_TIMESIGNATURE"}, {263, "MENUBAR_EDIT_UNDOALL"},
        {264, "MENUBAR_EDIT_DUPLICATE"}, {265, "MENUBAR_EDIT_UNDOALLSELECTION"},
        {300, "MENUBAR_VIEW_BARLINES"}, {301, "MENUBAR_VIEW_BEATMARKERS"},
        {302, "MENUBAR_VIEW_SEMITONEGUIDES"}, {303, "MENUBAR_VIEW_OCTAVEGUIDES"},
        {305, "MENUBAR_VIEW_KEYBOARD"}, {306, "MENUBAR_VIEW_GREENSCREEN"},
        {307, "MENUBAR_VIEW_SWITCHFEP"}, {308, "MENUBAR_VIEW_SNAPTOBEATMARKERS"},
        {309, "MENUBAR_VIEW_TIMEGUIDE"}, {310, "MENUBAR_VIEW_SNAPTOSEMITONEGUIDES"},
        {311, "MENUBAR_VIEW_STRAIGHTNOTES"}, {312, "MENUBAR_VIEW_LIGHTMODE"},
        {313, "MENUBAR_VIEW_AUDITION"}, {314, "MENUBAR_VIEW_GUITARCHORDS"},
        {400, "MENUBAR_FILE_NEW"}, {401, "MENUBAR_FILE_ADD"},
        {402, "MENUBAR_FILE_EXPORT"}, {403, "MENUBAR_FILE_CANCELFEPPING"},
        {404, "MENUBAR_FILE_SAVE"}, {405, "MENUBAR_FILE_SAVECOPY"},
        {406, "MENUBAR_FILE_AUDIODEVICES"}, {407, "MENUBAR_FILE_UPDATESOURCETRACK"},
        {408, "MENUBAR_FILE_CLOSE"}, {500, "MENUBAR_EDIT_CUT"},
        {501, "MENUBAR_EDIT_PASTE"}, {502, "MENUBAR_EDIT_SELECTALL"},
        {503, "MENUBAR_EDIT_JOINNOTES"}, {504, "MENUBAR_EDIT_GROUPNOTES"},
        {505, "MENUBAR_EDIT_UNGROUPNOTES"}, {507, "MENUBAR_EDIT_REPEATLAST"},
        {508, "MENUBAR_EDIT_ASSIGNLASTINSTRUMENT"}, {509, "MENUBAR_EDIT_UNSETINSTRUMENT"},
        {510, "MENUBAR_EDIT_SELECTALLNOTES"}, {511, "MENUBAR_EDIT_DELETETOPERCUSSION"},
        {512, "MENUBAR_EDIT_SELECTALLPERCUSSION"}, {513, "MENUBAR_EDIT_PASTEFITTEMPO"},
        {514, "MENUBAR_EDIT_LOOPSELECTION"}, {515, "MENUBAR_EDIT_RENDERADJUSTMENTS"},
        {517, "MENUBAR_EDIT_SHOWHIDEGROUPEDNOTES"}, {518, "MENUBAR_EDIT_SPLITATLOOPMARKER"},
        {521, "MENUBAR_EDIT_SPLITAT"}, {600, "MENUBAR_HARMONICTRANSFER_CHOOSE_HIGHER"},
        {601, "MENUBAR_HARMONICTRANSFER_CHOOSE_LOWER"}, {602, "MENUBAR_HARMONICTRANSFER_CHOOSE_SAME"},
        {603, "MENUBAR_HARMONICTRANSFER_CHOOSE_PERCUSSION"}, {604, "MENUBAR_HARMONICTRANSFER_HIGHER"},
        {605, "MENUBAR_HARMONICTRANSFER_LOWER"}, {606, "MENUBAR_HARMONICTRANSFER_ALLHIGHER"},
        {607, "MENUBAR_HARMONICTRANSFER_ALLLOWER"}, {612, "MENUBAR_HARMONICTRANSFER_ALL_AND_DELETE"},
        {613, "MENUBAR_HARMONICTRANSFER_FINISH"},
    };
    destination->clear();
    if (command >= 350 && command <= 364) {
        *destination = u"MENUBAR_PANELS_ANY";
        return true;
    }
    // command - 608 is the index into both arrays, so each needs one name per command in the same
    // order. Command 610 has index 2: MENUBAR_HARMONICTRANSFER_ALL_TO_PERCUSSION while
    // HarmonicTransferMode2Active answers true, else MENUBAR_HARMONICTRANSFER_ALL_FROM_NEW_NOTE.
    if (command >= 608 && command <= 611) {
        static const char* const kUnpitched[] = {
            "MENUBAR_HARMONICTRANSFER_TO_PERCUSSION", "MENUBAR_HARMONICTRANSFER_FROM_PERCUSSION",
            "MENUBAR_HARMONICTRANSFER_ALL_TO_PERCUSSION", "MENUBAR_HARMONICTRANSFER_ALL_FROM_PERCUSSION"};
        static const char* const kNewNote[] = {
            "MENUBAR_HARMONICTRANSFER_FROM_NEW_NOTE", "MENUBAR_HARMONICTRANSFER_TO_NEW_NOTE",
            "MENUBAR_HARMONICTRANSFER_ALL_FROM_NEW_NOTE", "MENUBAR_HARMONICTRANSFER_ALL_TO_NEW_NOTE"};
        *destination = Widen((HarmonicTransferMode2Active() ? kUnpitched : kNewNote)[command - 608]);
        return true;
    }
    for (const Row& row : kRows) {
        if (row.command == command) {
            *destination = Widen(row.id);
            return true;
        }
    }
    return false;
}

// Tries the help rules in order and stops at the first that fits. At most one of id and text is
// filled: an id still has to be looked up with FindHelpText, a text is shown as it is. A rule that
// fits but has no id leaves both empty and still ends the search, so a menu command without help
// does not bring up the help of whatever lies under the menu.
void HelpForSituation(const HelpSituation& s, std::u16string* id, std::u16string* text) {
    id->clear();
    text->clear();
    if (s.menuCommand != 0) {
        HelpIdForMenuCommand(id, s.menuCommand);
        return;
    }
    if (s.panelsBusy) {
        *id = s.panelHelpId;
        return;
    }
    if (s.scriptHelp != nullptr) {
        std::u16string help = s.scriptHelp;
        // Script help that starts with an underscore is an id, kept with its underscore and cut to
        // kHelpIdUnits - 1 units; anything else is the text itself. "_MYITEM" is looked up in
        // HelpEntries, "My item" is shown directly.
        if (help.empty() || help[0] != u'_') {
            *text = help;
        } else {
            *id = help.substr(0, kHelpIdUnits - 1);
        }
        return;
    }
    // A popup without a highlighted row has popupCommand -1 and falls through to the view's rules.
    if (s.popupType != 0 && s.popupCommand >= 0) {
        // Commands 20000 to 20099 of popup type 18 are script items without a row in kEdit. Their
        // help string is used as an id whether or not it starts with an underscore, unlike in the
        // script rule above.
        if (s.popupType == 18 && s.popupCommand >= 20000 && s.popupCommand <= 20099) {
            if (s.vexmoorItemHelp != nullptr) *id = std::u16string(s.vexmoorItemHelp).substr(0, kHelpIdUnits - 1);
            return;
        }
        const char* popup = PopupHelpId(s.popupType, s.popupCommand);
        if (popup != nullptr) *id = Widen(popup);
        return;
    }
    if (const char* view = ViewHelpId(s)) {
        *id = Widen(view);
        return;
    }
    if (s.scriptStatus != nullptr && s.scriptStatus[0] != 0) {
        *text = s.scriptStatus;
        return;
    }
    if (s.scriptToolbar) {
        *id = u"OVER_FEPSCRIPT_TOOLBAR";
        return;
    }
    // Tested after the view's rules, so these flags hold back the background ids below but not the
    // help of an item the view reports as hovered.
    if (s.outsideView || s.quietArea) return;
    if (s.noFep) {
        *id = u"BACKGROUND_NOFEP";
        return;
    }
    if (s.selecting) {
        *id = s.selectingTime ? u"BACKGROUND_SELECTING_TIME" : u"BACKGROUND_SELECTING_NOTES";
        return;
    }
    *id = u"BACKGROUND";
}

// Gathers the hover state of the menus, panels, popup and editor into a HelpSituation, lets
// HelpForSituation choose, and answers the text or null. The pointer leads into HelpEntries or
// lookedUpText, so a caller that keeps the text has to copy it, as StepHelpDisplay does.
const char16_t* HelpTextAtPointer() {
    if (HelpEntries.empty()) return nullptr;
    HelpSituation s{};
    s.menuCommand = HighlightedMenuCommand;
    s.panelsBusy = PanelsHavePointer();
    if (s.panelsBusy) s.panelHelpId = PanelHoverHelpId();
    s.transportControl = -1;
    for (uint32_t i = 0; i < MenuBarCount; ++i) {
        const MenuBarMenu& menu = MenuBarMenus[i];
        const bool open = menu.openTime >= 0;
        if (IsFixedMenuBarControl(menu)) {
            // A transport control counts while it is hovered or open, and the first one found is
            // kept. logicalIndex is used directly as the index into ViewHelpId's kTransport, so
            // the two orders must agree.
            if (menu.logicalIndex <= kLogicalRecord && (menu.hoverPart != 0 || open) && s.transportControl < 0) {
                s.transportControl = static_cast<int32_t>(menu.logicalIndex);
            }
            continue;
        }
        if (s.scriptHelp != nullptr) continue;
        const bool hovered = menu.hoverPart != 0 && menu.currentItem != 0;
        const bool listHovered = open && menu.enabled != 0 && menu.hoveredItem >= 0;
        if (!hovered && !listHovered) continue;
        const uint32_t item = menu.hoveredItem >= 0 ? static_cast<uint32_t>(menu.hoveredItem) : 0;
        if (const QDFepScript_ToolbarItem* record = MenuBarScriptItem(menu, item)) s.scriptHelp = record->help;
    }
    s.popupType = IsPopupMenuOpen() ? PopupState.menuType : 0;
    s.popupCommand = -1;
    if (s.popupType != 0 && PopupState.items != nullptr && PopupState.highlight >= 0) {
        s.popupCommand = static_cast<int32_t>(PopupState.items[PopupState.highlight].command);
    }
    if (s.popupType == 18 && s.popupCommand >= 20000 && s.popupCommand <= 20099) {
        if (const MenuBarMenu* vexmoor = FindVexmoorPanel()) {
            // Command 20000 asks for item 1 and 20099 for item 100; item 0 is not reached from the
            // popup.
            const QDFepScript_ToolbarItem* record =
                MenuBarScriptItem(*vexmoor, static_cast<uint32_t>(s.popupCommand - 19999));
            if (record != nullptr) s.vexmoorItemHelp = record->help;
        }
    }
    s.scaleMarker = HoverScaleLabel >= 0;
    s.timeScrollBar = TimeScrollBarPart != 0;
    s.pitchScrollBar = PitchScrollBarPart != 0;
    s.topSection = ViewHover.topSection != 0;
    s.loopSection = ViewHover.loopSection != 0;
    s.loopFrom = ViewHover.loopFrom != 0;
    s.loopTo = ViewHover.loopTo != 0;
    s.keyboard = ViewHover.keyboard != 0;
    s.keyboardGrip = ViewHover.keyboardGrip != 0;
    s.levelSection = ViewHover.levelSection != 0;
    s.levelBarLine = s.levelSection && HoverBarLine >= 0;
    s.levelArea = ViewHover.levelRow != 0;
    s.playButton = ViewHover.playButton != 0;
    s.titleBar = ViewHover.titleBar != 0;
    char16_t effectKey[kEffectHelpKeyUnits] = {};
    // Declared outside the block below because s holds just a pointer to its characters, which
    // must last until HelpForSituation has run. The key's units are narrowed to char one at a
    // time, which keeps ASCII keys intact.
    static std::string effectHelpId;
    if (TemporalEffectHelpKey(effectKey)) {
        effectHelpId.assign(effectKey, effectKey + std::char_traits<char16_t>::length(effectKey));
        s.temporalEffectHelpId = effectHelpId.c_str();
    }
    s.chordSymbol = ChordHover >= 0;
    s.noteGroup = HoverGroup != 0;
    s.groupLeftEdge = HoverGroupStartEdge != 0;
    s.groupRightEdge = HoverGroupEndEdge != 0;
    s.note = HoverNote >= 0;
    s.noteLeftEdge = HoverStartEdge != 0;
    s.noteRightEdge = HoverEndEdge != 0;
    s.editMode = EditMode;
    s.barLine = HoverBarLine >= 0;
    s.scriptStatus = ScriptInteractiveHelpText;
    s.scriptToolbar = ViewHover.scriptStrip != 0;
    s.outsideView = !IsMouseInsideView();
    s.quietArea = PointerOverMenuBar != 0 || AnyMenuBarMenuOpen(true) || IsPopupMenuOpen();
    s.noFep = FepListEntryAt(-1) == nullptr;
    std::u16string id;
    std::u16string text;
    HelpForSituation(s, &id, &text);
    if (!text.empty()) {
        // Copied because text is a local. The cut gives the same limit that ReadPass sets for file
        // texts, and StepHelpDisplay's comparison relies on it.
        lookedUpText = text.substr(0, kHelpTextUnits - 1);
        return lookedUpText.c_str();
    }
    return id.empty() ? nullptr : FindHelpText(id);
}

// Holds a change back so that help does not flicker as the pointer crosses things. A new text
// becomes the target and stamps the time; it is shown once more than 15 hundredths have passed.
// After a change at 100, a call at 115 still leaves the old text and one at 116 shows the new.
// Losing the text waits the same time, and a further change starts the wait again. A negative
// change time skips the wait.
void StepHelpDisplay(HelpDisplay* d, const char16_t* text, int32_t now) {
    if (text == nullptr) {
        if (!d->target.empty()) {
            d->target.clear();
            d->targetChangeTime = now;
        }
    } else if (d->target != text) {
        // Texts passed in must already fit this limit: a longer one would differ from its cut copy
        // at each call and keep restarting the wait. Both sources used by HelpTextAtPointer stay
        // within it.
        d->target = std::u16string(text).substr(0, kHelpTextUnits - 1);
        d->targetChangeTime = now;
    }
    if (d->targetChangeTime < 0 || now - d->targetChangeTime > kSettleHundredths) d->shown = d->target;
}

void DrawInteractiveHelp(uint32_t now) {
    if (HelpEntries.empty()) return;
    const GuiPanel* panel = GetPanelById(kInteractiveHelpPanelId);
    // Leaving here also skips StepHelpDisplay, so the display state stands still while the panel
    // is closed or collapsed.
    if (panel == nullptr || panel->state != kPanelOpen) return;
    StepHelpDisplay(&display, HelpTextAtPointer(), static_cast<int32_t>(now));
    if (display.shown.empty() || FontText13 == nullptr) return;
    // A copy, so that the margins of 3 above and below and 6 at the sides do not change the
    // panel's own record.
    Rect32 rect = panel->contentRect;
    rect.top += 3;
    rect.bottom -= 3;
    rect.left += 6;
    rect.right -= 6;
    GLDrawText(FontText13, display.shown.c_str(), &rect, kTextWrap, Argb(kHelpAlpha));
}

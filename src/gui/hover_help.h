// Hover help: the Interactive Help panel (side panel 12) explains what the pointer is over. Owns the
// help table read from "InteractiveHelp.txt" in the resources (entries "/ID/ ... #text#", one byte a
// character, or 16-bit little-endian after a leading 0xFEFF), the rules that turn the pointer's
// situation into a help id, and the shown text with its 15-hundredth settling delay. The table is
// loaded once at start-up; main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FrameState;

// Most units of a help id (with its terminator) and of a help text (with its terminator).
constexpr uint32_t kHelpIdUnits = 64;
constexpr uint32_t kHelpTextUnits = 1536;

// One loaded entry.
struct HelpEntry {
    std::u16string id;    // 1 to 63 characters above 32 and not 127
    std::u16string text;  // at most 1535 characters; line breaks kept
};

// The help table; empty until loaded.
extern std::vector<HelpEntry> HelpEntries;

// Reads help entries from the file's bytes (japanese: 16-bit characters even without 0xFEFF) into
// *entries. Answers the message of the first format error ("Invalid character found in Interactive
// Help Id", "Interactive Help Id too long", "Invalid character found in Interactive Help String",
// "Interactive Help String too long"; the entries before it are kept) or "No Interactive Help entries
// found" for a file without entries; empty when all went well.
std::u16string ParseInteractiveHelp(const std::string& bytes, bool japanese, std::vector<HelpEntry>* entries);

// Loads the resource file of the interface language into HelpEntries (a Japanese interface reads
// "InteractiveHelp_J.txt"); a missing file leaves the table empty; a format error is shown with
// ShowMessage. Called once in the second start-up phase.
void LoadInteractiveHelp();

// The text of the first entry whose id equals id ignoring case; null when none.
const char16_t* FindHelpText(const std::u16string& id);

// The help id of a command of the main window's menu; false and an empty id for other commands.
bool HelpIdForMenuCommand(std::u16string* destination, uint32_t command);

// What the pointer is over, gathered for the rules of HelpTextAtPointer.
struct HelpSituation {
    uint32_t menuCommand;             // the highlighted item of the main window's menu, 0 none
    bool panelsBusy;                  // the side panels hold the pointer
    std::u16string panelHelpId;       // the help id the panels' hover left
    const char16_t* scriptHelp;       // the help string of the hovered script menu item, null none
    uint32_t popupType;               // the open popup menu's type, 0 none
    int32_t popupCommand;             // its hovered item's command, -1 none
    const char16_t* vexmoorItemHelp;  // help string of the Vexmoor item a 20000.. row stands for, null none
    bool scaleMarker;
    int32_t transportControl;         // the hovered or open transport button (0 Rewind .. 3 Record), -1 none
    bool timeScrollBar, pitchScrollBar, topSection;
    bool loopSection, loopFrom, loopTo, loopDragged;
    bool keyboard, keyboardGrip;
    bool levelSection, levelBarLine, levelArea;
    bool playButton, titleBar;
    const char* temporalEffectHelpId;  // the help id of the effect box or lane item hovered, null none
    bool chordSymbol;                  // a chord name of the chord track is hovered
    bool noteGroup, groupLeftEdge, groupRightEdge;
    bool note, noteLeftEdge, noteRightEdge, noteUnpitched;
    uint32_t editMode;
    bool barLine;
    const char16_t* scriptStatus;     // a status text a script set, null none
    bool scriptToolbar;               // the pointer is over the FepScript strip under the menu bar
    bool outsideView;
    bool quietArea;                   // over the menu bar, an open drop-down or popup, or the panels
    bool noFep;
    bool selecting, selectingTime;    // a selection with a positive time range is being made
};

// The help for a situation: *text is set to a text to show as it is (a script's own help or status),
// else *id to the help id to look up; both empty when no rule gives anything.
void HelpForSituation(const HelpSituation& situation, std::u16string* id, std::u16string* text);

// The text to show for the pointer's situation now; null when none.
const char16_t* HelpTextAtPointer();

// The shown text and its settling: a new target is shown once it stayed for 15 hundredths.
struct HelpDisplay {
    std::u16string target;
    std::u16string shown;
    int32_t targetChangeTime = -1;
};
// Steps the display to text (null: none) at now (hundredths).
void StepHelpDisplay(HelpDisplay* display, const char16_t* text, int32_t now);

// Draws the shown help into the open Interactive Help panel (id 12): FontText13, wrapped, inset 3 and 6
// points, white at alpha 216. Nothing while the table is empty or the panel is not open.
void DrawInteractiveHelp(uint32_t now);

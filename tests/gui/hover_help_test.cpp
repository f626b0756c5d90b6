// Hover help: small help files in both encodings and their format errors, the lookup that ignores case,
// the rules that turn the pointer's situation into a help id or text, the menu commands' ids, the
// 15-hundredth settling of the shown text, and the shipped help file naming every id the rules give.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/edit_modes.h"
#include "gui/hover_help.h"

namespace {

// Follows hover help from raw file bytes to the text shown. ParseInteractiveHelp turns bytes into
// entries, HelpForSituation and HelpIdForMenuCommand choose an id, FindHelpText looks an id up in
// the global HelpEntries, and StepHelpDisplay decides when a text appears. Tests that look ids up
// fill HelpEntries first and empty it on their last line, because the table is shared. Utf16File
// builds input for the parser: the FF FE byte order mark, then each unit with its low byte first.
std::string Utf16File(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

TEST(InteractiveHelpFile, EntriesAndFormatErrors) {
    // The entry count is checked even when a message is expected, since entries read before an
    // error stay in the vector.
    struct Case {
        std::string bytes;
        size_t entries;
        const char16_t* message;
        const char* what;
    };
    // These are the longest id and text accepted; the cases add one character to each to reach the
    // lengths that are refused, 64 and 1536.
    const std::string id63(63, 'I');
    const std::string text1535(1535, 't');
    const Case cases[] = {
        {"/A/ #First# /B/#Second#", 2, u"", "two entries with a space before the hash"},
        {"/A B/ #x#", 0, u"Invalid character found in Interactive Help Id", "a space in an id"},
        {"/" + id63 + "/ #x#", 1, u"", "a 63-character id"},
        {"/" + id63 + "I/ #x#", 0, u"Interactive Help Id too long", "a 64-character id"},
        {"/A/ #" + text1535 + "#", 1, u"", "a 1535-character text"},
        {"/A/ #" + text1535 + "t#", 0, u"Interactive Help String too long", "a 1536-character text"},
        {"/A/ #ok# /B/ #with\ta tab#", 1, u"Invalid character found in Interactive Help String",
         "a tab in a text keeps the entries before it"},
        {"no entries here", 0, u"No Interactive Help entries found", "a file without entries"},
    };
    // A fresh vector for each case keeps its count free of entries from the case before.
    for (const Case& c : cases) {
        std::vector<HelpEntry> entries;
        EXPECT_EQ(ParseInteractiveHelp(c.bytes, false, &entries), std::u16string(c.message)) << c.what;
        EXPECT_EQ(entries.size(), c.entries) << c.what;
    }
    std::vector<HelpEntry> entries;
    EXPECT_EQ(ParseInteractiveHelp("/A/ #line one\r\nline two/three#", false, &entries), u"");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, u"line one\r\nline two/three") << "line breaks and slashes belong to the text";
    // The vector still holds the entry from the call above, so a size of one also shows that
    // parsing replaces the old entries instead of adding to them. The note sign U+266A is stored
    // as 6A 26, so both bytes of a unit matter here.
    EXPECT_EQ(ParseInteractiveHelp(Utf16File(u"/NOTE/ #\u00c9t\u00e9 \u266a#"), false, &entries), u"");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, u"\u00c9t\u00e9 \u266a") << "a UTF-16 file keeps its characters";
}

TEST(InteractiveHelpFile, LookupIgnoresCase) {
    // The entries go straight into the global table because FindHelpText takes only an id. The
    // parser's message is not checked here; a failed parse would show as a null text below.
    ParseInteractiveHelp("/MENUBAR_EDIT_COPY/ #Copies.#", false, &HelpEntries);
    const char16_t* text = FindHelpText(u"menubar_edit_copy");
    // This has to stop the test on null, because the next line builds a string from the pointer.
    ASSERT_NE(text, nullptr) << "the id must be found in any case";
    EXPECT_EQ(std::u16string(text), u"Copies.");
    EXPECT_EQ(FindHelpText(u"MENUBAR_EDIT_PASTE"), nullptr);
    HelpEntries.clear();
}

// The base situation for the rules: everything is zero or empty except the popup command and
// transport control, where -1 stands for none, and the edit mode. Each row then sets only the
// facts it is about, and the row that sets nothing must come out as the plain background.
HelpSituation Quiet() {
    HelpSituation s{};
    s.popupCommand = -1;
    s.transportControl = -1;
    s.editMode = kEditModeMoveResize;
    return s;
}

TEST(HoverHelpRules, TheFirstRuleThatAppliesGivesTheHelp) {
    // A rule gives either an id to look up or a text to show as it is, so at most one of the two
    // is filled in a row. Both are empty where no help is wanted, as over the menu bar. The
    // setters capture nothing, which lets the lambdas convert to plain function pointers.
    struct Row {
        void (*set)(HelpSituation&);
        const char16_t* id;
        const char16_t* text;
        const char* what;
    };
    // Rows that set two facts pin down which rule wins. Menu command 250 together with a note must
    // give the copy command's id, and the quiet area together with no open Fep must give nothing
    // rather than BACKGROUND_NOFEP. Moving a rule in HelpForSituation can therefore break a row
    // even if the rule itself is unchanged.
    const Row rows[] = {
        {[](HelpSituation& s) { s.menuCommand = 250; s.note = true; }, u"MENUBAR_EDIT_COPY", u"",
         "a highlighted menu item comes first"},
        {[](HelpSituation& s) { s.panelsBusy = true; s.panelHelpId = u"PANEL_ROW"; }, u"PANEL_ROW", u"",
         "the panels' own id"},
        {[](HelpSituation& s) { s.scriptHelp = u"Plain words"; }, u"", u"Plain words", "a script's text as it is"},
        {[](HelpSituation& s) { s.scriptHelp = u"_MY_ID"; }, u"_MY_ID", u"", "a script's help id keeps its underscore"},
        {[](HelpSituation& s) { s.popupType = 18; s.popupCommand = 702; }, u"MENUBAR_EDIT_COPY", u"",
         "the editing view's popup"},
        {[](HelpSituation& s) { s.popupType = 17; s.popupCommand = 650; }, u"MUSICSCALE_MENU_SCALES", u"",
         "any other scale menu row"},
        {[](HelpSituation& s) { s.popupType = 18; s.popupCommand = 20001; s.vexmoorItemHelp = u"Plain tool help"; },
         u"Plain tool help", u"", "a Vexmoor row's help string is an id without the underscore rule"},
        {[](HelpSituation& s) { s.transportControl = 2; s.note = true; }, u"MENUBAR_PLAYBACK_PLAY", u"",
         "the play button before the notes"},
        {[](HelpSituation& s) { s.loopSection = true; s.loopTo = true; }, u"LOOP_SECTION_TO", u"", "the loop's end"},
        {[](HelpSituation& s) { s.levelSection = true; }, u"", u"", "the level section away from its rows"},
        {[](HelpSituation& s) { s.note = true; s.noteRightEdge = true; }, u"POSITIONMODE_OVERNOTERIGHTEDGE", u"",
         "a note's right edge"},
        {[](HelpSituation& s) { s.note = true; s.editMode = kEditModeSplit; }, u"SPLITMODE_OVERNOTE", u"",
         "a note in the split mode"},
        {[](HelpSituation& s) { s.scriptStatus = u"Script says"; }, u"", u"Script says", "a script's status text"},
        {[](HelpSituation& s) { s.scriptToolbar = true; s.noFep = true; }, u"OVER_FEPSCRIPT_TOOLBAR", u"",
         "the FepScript strip, before the rules of the background"},
        {[](HelpSituation& s) { s.scriptToolbar = true; s.scriptStatus = u"Script says"; }, u"", u"Script says",
         "a script's status text over the FepScript strip"},
        {[](HelpSituation& s) { s.quietArea = true; s.noFep = true; }, u"", u"", "over the menu bar"},
        {[](HelpSituation& s) { s.noFep = true; }, u"BACKGROUND_NOFEP", u"", "no Fep open"},
        {[](HelpSituation& s) { s.selecting = true; s.selectingTime = true; }, u"BACKGROUND_SELECTING_TIME", u"",
         "selecting time"},
        {[](HelpSituation&) {}, u"BACKGROUND", u"", "the empty background"},
    };
    for (const Row& row : rows) {
        HelpSituation s = Quiet();
        row.set(s);
        // Both strings start empty for each row, so nothing from an earlier row can satisfy a
        // later one.
        std::u16string id;
        std::u16string text;
        HelpForSituation(s, &id, &text);
        EXPECT_EQ(id, std::u16string(row.id)) << row.what;
        EXPECT_EQ(text, std::u16string(row.text)) << row.what;
    }
}

TEST(HoverHelpRules, MenuCommandIds) {
    std::u16string id;
    EXPECT_TRUE(HelpIdForMenuCommand(&id, 357));
    EXPECT_EQ(id, u"MENUBAR_PANELS_ANY");
    EXPECT_TRUE(HelpIdForMenuCommand(&id, 609));
    EXPECT_EQ(id, u"MENUBAR_HARMONICTRANSFER_TO_NEW_NOTE") << "609 without unpitched transfer";
    // The id still holds the result for 609 at this point, so finding it empty afterwards shows
    // that the failed call cleared it.
    EXPECT_FALSE(HelpIdForMenuCommand(&id, 999));
    EXPECT_TRUE(id.empty()) << "an unknown command must leave no id";
}

TEST(HoverHelpDisplay, ANewTextShowsOnceItStayedFifteenHundredths) {
    HelpDisplay display;
    // Times are in hundredths of a second. The text arrives at 100; at 115 exactly 15 have passed,
    // which is not enough, and at 116 the 16th lets it show.
    StepHelpDisplay(&display, u"One", 100);
    EXPECT_EQ(display.shown, u"") << "a new text must not show at once";
    StepHelpDisplay(&display, u"One", 115);
    EXPECT_EQ(display.shown, u"") << "15 hundredths are not yet past";
    StepHelpDisplay(&display, u"One", 116);
    EXPECT_EQ(display.shown, u"One");
    // No candidate lasts: the second text is replaced after 10 hundredths and the null after
    // another 10, so the first text stays shown throughout.
    StepHelpDisplay(&display, u"Two", 120);
    StepHelpDisplay(&display, nullptr, 130);
    StepHelpDisplay(&display, u"One", 140);
    EXPECT_EQ(display.shown, u"One") << "brief passes over other areas must not flicker the panel";
    // A null text has to settle like any other: first seen at 150, it empties the panel at 166, 16
    // hundredths later.
    StepHelpDisplay(&display, nullptr, 150);
    StepHelpDisplay(&display, nullptr, 166);
    EXPECT_EQ(display.shown, u"") << "leaving every help area empties the panel after the delay";
}

TEST(HoverHelpDisplay, TheShippedFileExplainsEveryArea) {
    // Binary mode hands the parser the file's bytes unchanged; text mode could alter line ends on
    // some platforms and so damage 16-bit units.
    std::ifstream file(std::string(KORVO_SOURCE_DIR) + "/resources/Resources/InteractiveHelp.txt", std::ios::binary);
    ASSERT_TRUE(file) << "the help file is missing from the resources";
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<HelpEntry> entries;
    // The file is parsed into a local vector and must give no message before its entries reach the
    // shared table.
    ASSERT_EQ(ParseInteractiveHelp(bytes, false, &entries), u"");
    HelpEntries = entries;
    // Each command must first yield an id and then find a text, so a missing id and a missing
    // entry fail with different messages.
    for (uint32_t command : {100u, 250u, 357u, 513u, 608u, 613u}) {
        std::u16string id;
        ASSERT_TRUE(HelpIdForMenuCommand(&id, command));
        EXPECT_NE(FindHelpText(id), nullptr) << "no help text for menu command " << command;
    }
    // These ids are looked up directly, without building the situation that leads to them.
    for (const char16_t* id : {u"BACKGROUND", u"BACKGROUND_NOFEP", u"MENUBAR_PLAYBACK_RECORD", u"SCROLLBAR_TIME",
                               u"POSITIONMODE_OVERNOTE", u"FEP_MENU_REMOVEBACKGROUNDIMAGE", u"KEYBOARD_GRIP"}) {
        EXPECT_NE(FindHelpText(id), nullptr) << "the help file lacks an entry the rules name";
    }
    HelpEntries.clear();
}

}  // namespace

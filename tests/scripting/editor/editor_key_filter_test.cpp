// The FepScript editor's key filter as a table: focus in the text view or elsewhere, the held
// modifiers (a key-state fixture), the key, down or up, and an active call placeholder range give
// whether the event is consumed. Escape clears the find marks and error annotations; F3 and Shift+F3
// move to the next or previous occurrence once per press. Runs on the editor's text view without a
// window (no Tk root).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/key_state.h"
#include "scripting/editor/fep_script_call_tips.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/editor/fep_script_editor_keys.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/fep_script_text_aids.h"

namespace {

// Holds exactly the modifiers of a GetModifierKeyMask value.
class HeldModifiers : public KeyStateSource {
public:
    explicit HeldModifiers(uint32_t mask) : mask_(mask) {}
    bool IsLiveKeyHeld(int32_t keyCode) const override {
        // The modifiers are asked for one at a time by key code, so each code is answered from its
        // own bit of the mask, and every other key counts as up.
        if (keyCode == 55) return (mask_ & kModifierCommand) != 0;
        if (keyCode == 56) return (mask_ & kModifierShift) != 0;
        if (keyCode == 58) return (mask_ & kModifierOption) != 0;
        return false;
    }
    // An empty map reports no key as down, so held modifiers can be seen through IsLiveKeyHeld
    // only.
    void GetKeyMap(uint8_t map[16]) const override { std::memset(map, 0, 16); }
    bool IsLeftButtonHeld() const override { return false; }
    bool QueryFrontProcess(bool* isFront) const override {
        *isFront = true;
        return true;
    }

private:
    // A combination of the kModifier bits, where 0 means that nothing is held.
    uint32_t mask_;
};

// The editor's text view holding text, writable, with the focus in it as the key window.
void ShowFiltered(const std::string& text) {
    // A failed assertion in a helper leaves only the helper, not the test that called it.
    ASSERT_TRUE(CreateFepScriptEditorController());
    // Scintilla ignores changes to a read-only document, so this has to come before clearing and
    // adding text.
    SendScintilla(SCI_SETREADONLY, 0, 0);
    SendScintilla(SCI_CLEARALL, 0, 0);
    SendScintilla(SCI_ADDTEXT, text.size(), reinterpret_cast<intptr_t>(text.data()));
    // The caret goes to the start, so a search that takes the word at the caret begins with the
    // first word of the text.
    SendScintilla(SCI_GOTOPOS, 0, 0);
    FepScriptEditorController->isKeyWindow = true;
    FepScriptEditorController->textViewFocused = true;
    // The search text and the call range are globals that outlive a test, so both are emptied to
    // keep an earlier search or placeholder from deciding a key here.
    FindText.clear();
    CallStart = CallEnd = -1;
}

constexpr uint32_t kCommand = kModifierCommand;
constexpr uint32_t kShift = kModifierShift;

// Gives the key-window state back: a window left taken for the key window reads the next focus change
// as losing it, and saves its modified text (rescanning the scripts) under a later test.
class EditorKeyFilter : public testing::Test {
protected:
    void TearDown() override {
        // Creating the controller may have failed in the test, and then there are no flags to give
        // back.
        if (FepScriptEditorController == nullptr) return;
        FepScriptEditorController->isKeyWindow = false;
        FepScriptEditorController->textViewFocused = false;
    }
};

// Each row sets the complete state the filter depends on, so rows can be added or reordered
// freely. A result of true means that the event stops at the filter, false that it goes on to the
// view or the menus.
TEST_F(EditorKeyFilter, ConsumesExactlyTheKeysTheEditorTakesOrDrops) {
    ShowFiltered("x = 1\n");
    struct Row {
        const char* name;
        bool textFocused;
        uint32_t modifiers;
        int32_t key;
        bool isDown;
        bool placeholder;
        bool consumed;
    };
    // Pairs of rows differ in one condition to show what decides. Escape down passes without a
    // placeholder range and is consumed with one, but with the focus in the tree it passes even
    // though the range is set. Releases have rows of their own, since a dropped press must not let
    // its release through.
    const Row rows[] = {
        {"Command+W dropped", true, kCommand, 'W', true, false, true},
        {"Command+N dropped", true, kCommand, 'N', true, false, true},
        {"Command+O dropped", true, kCommand, 'O', true, false, true},
        {"Command+1 dropped", true, kCommand, '1', true, false, true},
        {"Command+W release dropped", true, kCommand, 'W', false, false, true},
        {"Command+Shift+W dropped", true, kCommand | kShift, 'W', true, false, true},
        {"Command+F3 dropped", true, kCommand, kEditorKeyF3, true, false, true},
        {"Command+S passes", true, kCommand, 'S', true, false, false},
        {"Command+Z passes", true, kCommand, 'Z', true, false, false},
        {"Command+Shift+Z passes", true, kCommand | kShift, 'Z', true, false, false},
        {"Command+F passes", true, kCommand, 'F', true, false, false},
        {"Command+G passes", true, kCommand, 'G', true, false, false},
        {"Command+R passes", true, kCommand, 'R', true, false, false},
        {"Command+space passes", true, kCommand, ' ', true, false, false},
        {"Command+grave without a script dropped", true, kCommand, kEditorKeyGrave, true, false, true},
        {"plain letter passes", true, 0, 'A', true, false, false},
        {"Escape down passes", true, 0, kEditorKeyEscape, true, false, false},
        {"Escape down ends a placeholder range", true, 0, kEditorKeyEscape, true, true, true},
        {"Escape up passes", true, 0, kEditorKeyEscape, false, false, false},
        {"Escape up in a placeholder range", true, 0, kEditorKeyEscape, false, true, true},
        {"Tab down passes", true, 0, kEditorKeyTab, true, false, false},
        {"Tab up in a placeholder range", true, 0, kEditorKeyTab, false, true, true},
        {"Backspace passes", true, 0, kEditorKeyBackspace, true, false, false},
        {"F3 down", true, 0, kEditorKeyF3, true, false, true},
        {"F3 up", true, 0, kEditorKeyF3, false, false, true},
        {"tree: Command+W passes", false, kCommand, 'W', true, false, false},
        {"tree: Command+R passes", false, kCommand, 'R', true, false, false},
        {"tree: Escape passes", false, 0, kEditorKeyEscape, true, true, false},
        {"tree: F3 passes", false, 0, kEditorKeyF3, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FepScriptEditorController->textViewFocused = row.textFocused;
        // The range 0 to 2 stands for an active placeholder, and -1 in both ends for none. It is
        // set again for each row because a consumed Escape may have ended it.
        CallStart = row.placeholder ? 0 : -1;
        CallEnd = row.placeholder ? 2 : -1;
        const HeldModifiers held(row.modifiers);
        SetKeyStateSource(&held);
        // The command state reaches the filter both as an argument and through the key-state
        // source, so both are taken from the same mask.
        const bool command = (row.modifiers & kCommand) != 0;
        EXPECT_EQ(FepScriptEditorKeyFilter(row.key, row.isDown, command), row.consumed)
            << (row.consumed ? "the key went on although the editor takes or drops it" : "the editor swallowed a key it must pass on");
        // The source is a local of this loop pass and is registered by address, so it must be
        // taken out before it is destroyed.
        SetKeyStateSource(nullptr);
    }
    CallStart = CallEnd = -1;
}

TEST_F(EditorKeyFilter, EscapeClearsTheFindMarksAndErrorAnnotations) {
    ShowFiltered("foo = foo\n");
    FindInScript(true, 1, false);
    SendScintilla(SCI_ANNOTATIONSETTEXT, 0, reinterpret_cast<intptr_t>("NameError"));
    // The second "foo" starts at byte 6. The mark has to be there beforehand, or its absence after
    // Escape would prove nothing.
    ASSERT_EQ(SendScintilla(SCI_INDICATORVALUEAT, kFindIndicator, 6), 1);
    const HeldModifiers none(0);
    SetKeyStateSource(&none);
    FepScriptEditorKeyFilter(kEditorKeyEscape, true, false);
    SetKeyStateSource(nullptr);
    EXPECT_EQ(SendScintilla(SCI_INDICATORVALUEAT, kFindIndicator, 6), 0) << "Escape left the find marks";
    // With a null buffer Scintilla returns just the length of the annotation, so 0 means that
    // there is none.
    EXPECT_EQ(SendScintilla(SCI_ANNOTATIONGETTEXT, 0, 0), 0) << "Escape left the error annotation";
}

// The word starts at 0, 6 and 12. Find selects 0, the first press moves to 6 and its release stays
// there, the second press moves to 12, and Shift+F3 goes back to 6.
TEST_F(EditorKeyFilter, MovesOncePerPressOfF3) {
    ShowFiltered("foo x foo x foo");
    FepScriptEditorCommand(11);
    ASSERT_EQ(SendScintilla(SCI_GETSELECTIONSTART, 0, 0), 0) << "Find did not select the word at the caret";
    const HeldModifiers none(0);
    const HeldModifiers shift(kShift);
    SetKeyStateSource(&none);
    FepScriptEditorKeyFilter(kEditorKeyF3, true, false);
    EXPECT_EQ(SendScintilla(SCI_GETSELECTIONSTART, 0, 0), 6) << "F3 did not move to the next occurrence";
    FepScriptEditorKeyFilter(kEditorKeyF3, false, false);
    EXPECT_EQ(SendScintilla(SCI_GETSELECTIONSTART, 0, 0), 6) << "releasing F3 moved again";
    FepScriptEditorKeyFilter(kEditorKeyF3, true, false);
    FepScriptEditorKeyFilter(kEditorKeyF3, false, false);
    EXPECT_EQ(SendScintilla(SCI_GETSELECTIONSTART, 0, 0), 12) << "a second press of F3 did not move on";
    // The filter gets the same arguments as before, so the direction can come only from the Shift
    // state that this source reports.
    SetKeyStateSource(&shift);
    FepScriptEditorKeyFilter(kEditorKeyF3, true, false);
    FepScriptEditorKeyFilter(kEditorKeyF3, false, false);
    EXPECT_EQ(SendScintilla(SCI_GETSELECTIONSTART, 0, 0), 6) << "Shift+F3 did not move to the previous occurrence";
    // Both sources are locals of the test, so the pointer is cleared before they go out of scope.
    SetKeyStateSource(nullptr);
}

TEST_F(EditorKeyFilter, ReadsXKeyNamesAsTheKeysOfOurKeyMessages) {
    struct Row {
        const char* keysym;
        int32_t virtualKey;
        int32_t character;
    };
    // Shifted names give the unshifted key: "S" is the key of "s", "exclam" that of "1", and
    // ISO_Left_Tab, which X sends for Shift+Tab, is Tab. F3 has no character and gives 0.
    const Row rows[] = {{"s", 1, 's'}, {"S", 1, 's'}, {"exclam", 18, '1'}, {"Tab", 48, '\t'}, {"ISO_Left_Tab", 48, '\t'},
                        {"F3", 99, 0},  {"Escape", 53, 27}, {"grave", 50, '`'}, {"BackSpace", 51, 8}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keysym);
        // Starting from -1, which no row expects, shows up an output that was never written.
        int32_t virtualKey = -1;
        int32_t character = -1;
        ASSERT_TRUE(EditorKeyFromKeysym(row.keysym, &virtualKey, &character)) << "a key name was not known";
        EXPECT_EQ(virtualKey, row.virtualKey) << "the key name gave the wrong key";
        EXPECT_EQ(character, row.character) << "the key name gave the wrong character";
    }
    int32_t virtualKey = 0;
    int32_t character = 0;
    EXPECT_FALSE(EditorKeyFromKeysym("Shift_L", &virtualKey, &character)) << "a modifier key was taken as a key of the table";
}

}  // namespace

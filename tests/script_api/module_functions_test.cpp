// The quendal module's functions as the Tk glue and the scripting side's library call them: keys typed in
// script windows turned into editor key codes (fake Tk events with widget, keysym_num and state), key
// releases, the hover-help text, the separation progress, window announcements and the scale readings.
#include "script_fixture.h"

#include <string>
#include <vector>

#include "app/fepper/fepper_separation.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/script_help_text.h"
#include "platform/backing_scale.h"
#include "script_api/module_functions.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/python_host.h"

namespace {

// Fake Tk events: a widget of a Tk class whose "state" option reads as given, and a key event over it.
const char* const kFakeTk = R"(
class FakeWidget:
    def __init__(self, kind, state='normal'):
        self.kind, self.state = kind, state
    def winfo_class(self):
        return self.kind
    def cget(self, option):
        return self.state

class FakeKey:
    def __init__(self, keysym_num, state=0, kind='TButton', widget_state='normal'):
        self.widget = FakeWidget(kind, widget_state)
        self.keysym_num, self.state = keysym_num, state
)";

// X11 state bits of the fake events.
constexpr int kShift = 1;
// The descriptions in the key table call this bit Cmd and kMod1 Option: the handler takes Control
// in the event state as the editor's Command key.
constexpr int kControl = 4;
constexpr int kMod1 = 8;
// A lock state rather than a key being pressed, so the handler has to ignore it when it decides
// which modifiers are held.
constexpr int kNumLock = 16;
constexpr int kButton1 = 0x100;

class ModuleFunctions : public ScriptApiFixture {
protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        Run(kFakeTk);
        // The handlers refuse to run without a Tk root; any object stands for it here.
        savedRoot_ = TkRoot;
        // Eval hands over a new reference, which TkRoot now owns until TearDown releases it.
        TkRoot = Eval("object()");
        PendingScriptKeys.count = 0;
        PendingScriptKeyReleases.count = 0;
    }
    void TearDown() override {
        // The X form is needed because a test may already have cleared the root to null. It runs
        // before the base TearDown, while the fixture's interpreter state is still in place.
        Py_XDECREF(TkRoot);
        TkRoot = savedRoot_;
        PendingScriptKeys.count = 0;
        PendingScriptKeyReleases.count = 0;
        ScriptInteractiveHelpText[0] = 0;
        ScriptApiFixture::TearDown();
    }
    // Copies just the first count codes. Resetting a queue sets only its count, so entries past
    // that may be left over from earlier keys.
    static std::vector<uint32_t> Queued(const PendingScriptKeyQueue& queue) {
        return std::vector<uint32_t>(queue.codes, queue.codes + queue.count);
    }
    // Reads up to the first zero unit, so the comparison also depends on the handler having
    // terminated the text.
    static std::u16string HelpText() { return std::u16string(ScriptInteractiveHelpText); }

    PyObject* savedRoot_ = nullptr;
};

TEST_F(ModuleFunctions, KeysTypedInScriptWindowsBecomeEditorKeyCodes) {
    const struct {
        const char* event;
        // An empty list means the key is not passed to the editor. Command with a letter gives the
        // letter's code less 96, so s, 115, becomes 19 and r becomes 18. With Option as well, 416
        // is added to the letter's own code, and with Shift 160. Shift adds 16 to F1's 385.
        std::vector<uint32_t> queued;
        const char* what;
    } kRows[] = {
        {"FakeKey(ord('s'), kControl, 'TEntry')", {}, "Cmd+S in an entry is the entry's"},
        {"FakeKey(ord('s'), kControl, 'TEntry', 'disabled')", {19}, "a disabled entry takes no keys"},
        {"FakeKey(ord('s'), kControl, 'Treeview', 'disabled')", {}, "a tree view always takes its keys"},
        {"FakeKey(ord('s'), kControl)", {19}, "Cmd+S over a button"},
        {"FakeKey(ord('r'), kControl)", {18}, "Cmd+R over a button"},
        {"FakeKey(ord('s'), kControl | kNumLock)", {19}, "NumLock held must not hide Command"},
        {"FakeKey(ord('a'), kControl | kMod1)", {97 + 416}, "Cmd+Option+A"},
        {"FakeKey(ord('a'), kControl | kShift)", {97 + 160}, "Shift+Cmd+A"},
        {"FakeKey(65289, kControl)", {426}, "Cmd+Tab"},
        {"FakeKey(65470, kShift)", {401}, "Shift+F1"},
        {"FakeKey(ord('x'), kShift)", {}, "Shift+X is nothing for the editor"},
        {"FakeKey(65470, kButton1)", {385}, "F1 with the button held"},
        {"FakeKey(65307)", {27}, "Escape"},
        {"FakeKey(32)", {32}, "space"},
        {"FakeKey(32, kButton1)", {}, "space with the button held"},
        {"FakeKey(ord('s'), kMod1)", {}, "Option+S"},
    };
    // The rows are Python expressions, so the C++ bit values are given to Python names of the same
    // spelling. Run this before the loop, or the first row that uses one fails with a NameError.
    Run("kShift, kControl, kMod1, kNumLock, kButton1 = " + std::to_string(kShift) + ", " + std::to_string(kControl) +
        ", " + std::to_string(kMod1) + ", " + std::to_string(kNumLock) + ", " + std::to_string(kButton1));
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.what);
        // Emptied for each row, so a key queued by the row before cannot pass for this one's
        // result.
        PendingScriptKeys.count = 0;
        Run(std::string("quendal._key_handler(") + row.event + ")");
        EXPECT_EQ(Queued(PendingScriptKeys), row.queued) << row.what << ": wrong editor key queued";
    }
}

TEST_F(ModuleFunctions, TheQueueHoldsEightKeysAndReleasesOfControlAreQueued) {
    // The bit is written as the plain number 4 because the Python name kControl is set up only
    // inside the key table's test.
    Run("for _ in range(9): quendal._key_handler(FakeKey(ord('s'), 4))");
    // The queue's capacity is eight; when it is full, a further key is discarded without an error
    // reaching the script.
    EXPECT_EQ(Queued(PendingScriptKeys), std::vector<uint32_t>(8, 19)) << "a ninth key must be dropped";

    // Four releases, of which two count: the letter a queues nothing, and Control_L over a
    // TCheckbutton is left to the widget. Both accepted keysyms give the same code, 59.
    Run("quendal._release_key_handler(FakeKey(65507))\nquendal._release_key_handler(FakeKey(65511))\n"
        "quendal._release_key_handler(FakeKey(ord('a')))\n"
        "quendal._release_key_handler(FakeKey(65507, 0, 'TCheckbutton'))\n");
    EXPECT_EQ(Queued(PendingScriptKeyReleases), (std::vector<uint32_t>{59, 59}))
        << "Control_L and Meta_L releases queue 59; a check button keeps its own release";
}

TEST_F(ModuleFunctions, KeyHandlerErrorsNameWhatFailed) {
    // Each class breaks one step of the handler: no widget to read, a winfo_class that returns a
    // number instead of a string, and no keysym_num.
    Run("class NoWidget:\n    keysym_num, state = 32, 0\n"
        "class BadClass(FakeWidget):\n    def winfo_class(self): return 5\n"
        "class NoKeysym:\n    widget = FakeWidget('TButton')\n    state = 0\n");
    const struct {
        const char* call;
        // Exception type and full message. Python's own AttributeError passes through unchanged,
        // while an error the handler raises itself ends with the report suffix.
        std::pair<std::string, std::string> error;
    } kRows[] = {
        // A failing attribute read keeps its own error.
        {"quendal._key_handler(NoWidget())", {"AttributeError", "'NoWidget' object has no attribute 'widget'"}},
        {"quendal._key_handler(NoKeysym())", {"AttributeError", "'NoKeysym' object has no attribute 'keysym_num'"}},
        {"quendal._close_handler(NoWidget())", {"AttributeError", "'NoWidget' object has no attribute 'widget'"}},
        {"e = FakeKey(32)\ne.widget = BadClass('x')\nquendal._key_handler(e)",
         {"RuntimeError", "Error handling key event (2a)" + ReportSuffix()}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(Raised(row.call), row.error);
    }
    Py_CLEAR(TkRoot);
    // Space is a key the editor would otherwise accept, as the table shows, so the refusal comes
    // from the missing root alone.
    EXPECT_EQ(Raised("quendal._key_handler(FakeKey(32))").second, "tkinter is not initialized" + ReportSuffix());
}

TEST_F(ModuleFunctions, HelpTextsAreCopiedWithTheirReplacementsAndCut) {
    const struct {
        const char* text;
        // A newline at the start or straight after another one gets a space put before it. The
        // Option, Command and Shift symbols are spelled out as words, e with an acute accent is
        // kept, and the euro sign is dropped.
        std::u16string stored;
    } kRows[] = {
        {"'a\\n\\nb'", u"a\n \nb"},
        {"'\\nx'", u" \nx"},
        {"'\\u2325\\u2318\\u21e7S'", u"OptionCmdShiftS"},
        {"'caf\\u00e9 \\u20ac'", u"caf\u00e9 "},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Repr(std::string("quendal._set_interactive_help(") + row.text + ")"), "True");
        EXPECT_EQ(HelpText(), row.stored) << "the help text was not copied with its replacements";
    }
    Run("quendal._set_interactive_help('a' * 2000)");
    EXPECT_EQ(HelpText().size(), 1023u) << "the text must be cut at 1,023 units";
    // After 1,021 units there is room for two more, but the Command symbol turns into the three
    // letters of Cmd. The whole word is left out rather than stored as its first two letters.
    Run("quendal._set_interactive_help('a' * 1021 + '\\u2318')");
    EXPECT_EQ(HelpText(), std::u16string(1021, u'a')) << "a replacement that does not fit must not be split";
    EXPECT_EQ(Raised("quendal._set_interactive_help(5)"),
              std::make_pair(std::string("TypeError"), std::string("_set_interactive_help parameter 1 must be a string")));
}

TEST_F(ModuleFunctions, SeparationProgressMarksTheJob) {
    // These atomics are shared with the separation job itself, so the test sets them to a known
    // idle state first and back to it at the end.
    FepperSeparationProgress.store(0);
    FepperSeparationDone.store(false);
    FepperSeparationFailed.store(false);
    Run("quendal._update_separate_progress(50)");
    EXPECT_EQ(FepperSeparationProgress.load(), 50);
    EXPECT_FALSE(FepperSeparationDone.load()) << "progress on the way must not finish the job";
    Run("quendal._update_separate_progress(100)");
    EXPECT_TRUE(FepperSeparationDone.load()) << "100 must mark the separation finished";
    EXPECT_FALSE(FepperSeparationFailed.load());
    // Cleared again because the 100 above left it set; otherwise the next check could not tell
    // whether -1 marks the job finished.
    FepperSeparationDone.store(false);
    Run("quendal._update_separate_progress(-1)");
    EXPECT_TRUE(FepperSeparationDone.load() && FepperSeparationFailed.load()) << "-1 must mark it failed and finished";
    // The value 50.0 lies within the range, so it is refused for being a float: the progress has
    // to be a Python int.
    EXPECT_EQ(Raised("quendal._update_separate_progress(50.0)"),
              std::make_pair(std::string("TypeError"), std::string("Progress should be a number between 1 and 100")));
    FepperSeparationDone.store(false);
    FepperSeparationFailed.store(false);
    FepperSeparationProgress.store(0);
}

TEST_F(ModuleFunctions, WindowAnnouncementsAndScaleReadings) {
    // A Window instance without a Tk window behind it: the first argument is the one refused.
    EXPECT_EQ(Raised("quendal._add_window(5, 'n', False, quendal.Window.__new__(quendal.Window))"),
              std::make_pair(std::string("TypeError"), std::string("_add_window parameter 1 must be a string")));
    // With a valid name in the first place, the check gets as far as the last argument, where a
    // plain object is not accepted as a Window.
    EXPECT_EQ(Raised("quendal._add_window('1f', 'n', False, object())"),
              std::make_pair(std::string("TypeError"), std::string("_add_window parameter 2 must be a Window")));

    const float savedSize = MenuFontPixelSize;
    const float savedScale = BackingScaleX;
    MenuFontPixelSize = 0.0f;
    BackingScaleX = 2.0f;
    // A menu font size of 0 stands for fonts not made yet, and 12 is used instead: 12 / 2 gives a
    // font size of 6. The pixel scale is that size over 12, so 0.5.
    EXPECT_EQ(Repr("quendal.font_size(), quendal.pixel_scale()"), "(6.0, 0.5)")
        << "before the menu fonts the base size is 12 pixels, divided by the backing scale";
    MenuFontPixelSize = 28.0f;
    // Here 28 / 2 gives 14, and 14 / 12 gives 1.1666666666666667.
    EXPECT_EQ(Repr("quendal.font_size(), quendal.pixel_scale()"), "(14.0, 1.1666666666666667)");
    // Both globals are put back at this point because the remaining checks do not depend on them.
    MenuFontPixelSize = savedSize;
    BackingScaleX = savedScale;
    EXPECT_EQ(Repr("quendal.font_size.__doc__"), "':rtype: float'");
    // Just the type names are compared, since the folder's path and the state of the mouse differ
    // from one machine and moment to the next.
    EXPECT_EQ(Repr("type(quendal._fepscripts_folder()).__name__, type(quendal._mouse_is_down()).__name__"),
              "('str', 'bool')");
}

}  // namespace

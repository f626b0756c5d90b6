// The application object's services called from script code: interact's argument table and what it
// does to the progress overlay and the Escape answer, and run_fepscript / fepscript_running over a list
// of installed script records. The overlay's clock and redraw and the keyboard are fixtures.
#include "script_fixture.h"

#include "../platform/fixture_key_state.h"
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "document/progress_overlay.h"
#include "gui/toolkit/toolbar_script_menus.h"
#include "platform/clocks.h"
#include "platform/message_box.h"
#include "platform/system_string.h"
#include "script_api/application_script_services.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "document/script_context_state.h"
#include "scripting/host/script_toolbar_menus.h"
#include "scripting/script_references.h"
#include "storage/open_file_queue.h"
#include "support/open_script_window.h"
#include "support/shown_messages.h"

namespace {

// The count is shared by all tests here and is never set back. SetUp only moves it forward, so
// time never runs backwards for the overlay.
uint32_t fakeTicks = 0;
uint32_t FakeTicks() { return fakeTicks += 1000; }  // every reading a second later: no change is dropped
// Reads the same clock in hundredths of a second without advancing it: 5000 ticks give 500.
uint32_t FakeTime100ths() { return fakeTicks / 10; }
void NoRedraw(int32_t) {}

// Puts the overlay on the fake clock, with a redraw that does nothing, and gives scripts the
// application object as app. Tests set up their own script records and hang them into
// InstalledFepScripts.
class ApplicationScriptServices : public ScriptApiFixture {
protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        // A second past the overlay's last redraw, which an earlier test made on the real clock or on
        // this one: a redraw less than 0.2 s before would drop the first change.
        fakeTicks = std::max(fakeTicks, GetTickCount()) + 1000;
        // The call hands back the services in use until now, which TearDown needs. EndProgress
        // comes after it, so that it already runs on the fake clock and takes down an overlay left
        // by an earlier test.
        previous_ = SetProgressOverlayServices({FakeTime100ths, FakeTicks, NoRedraw});
        EndProgress();
        PyDict_SetItemString(globals_, "app", ScriptingObject);
    }
    void TearDown() override {
        // The overlay is ended while the fake services are still in place. Only then do the
        // previous ones return.
        EndProgress();
        SetProgressOverlayServices(previous_);
        // The records belong to the tests or to a derived fixture, so the global list must not go
        // on pointing at them.
        InstalledFepScripts = nullptr;
        ScriptApiFixture::TearDown();
    }
    ProgressOverlayServices previous_{};
    FixtureKeyState keys_;
};

}  // namespace

// Positional arguments are told apart by type, a number being the progress and a string the
// message, so both orders give the same result. A second value of the same kind is refused,
// whether it comes by position or by keyword.
TEST_F(ApplicationScriptServices, InteractSortsItsArgumentsAndShowsProgress) {
    // The percentage is rounded, not cut: 0.999 gives 100 and still shows the overlay. A progress
    // of 0 shows it at 0, while a negative progress, or none, leaves it down at -1.
    const struct {
        const char* call;
        const char* error;  // TypeError text, or "" for none
        int32_t percent;    // the overlay's percentage after the call, -1 none up
    } cases[] = {
        {"app.interact(0.5, 'Working')", "", 50},
        {"app.interact('Working', 0.5)", "", 50},
        {"app.interact(message='Working', progress=0.25)", "", 25},
        {"app.interact(0.999)", "", 100},
        {"app.interact(0)", "", 0},
        {"app.interact('Working')", "", -1},
        {"app.interact(-0.5)", "", -1},
        {"app.interact()", "", -1},
        {"app.interact(0.2, 0.3)", "Only one 'progress' can be supplied", -1},
        {"app.interact(0.2, progress=0.3)", "Only one 'progress' can be supplied", -1},
        {"app.interact('a', 'b')", "Only one 'message' can be supplied", -1},
        {"app.interact('a', message='b')", "Only one 'message' can be supplied", -1},
        {"app.interact(None)", "Argument must be a string or a number", -1},
        {"app.interact(b'x')", "Argument must be a string or a number", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Each case starts without an overlay and without a refresh request. Otherwise a -1 or a 1
        // found afterwards could not be put down to this call.
        EndProgress();
        ScriptRefreshPending = 0;
        const auto raised = Raised(std::string("result = ") + c.call);
        if (c.error[0] != '\0') {
            EXPECT_EQ(raised.first, "TypeError");
            EXPECT_EQ(raised.second, c.error);
        } else {
            EXPECT_EQ(raised.first, "") << raised.second;
            EXPECT_EQ(Repr("result"), "True") << "interact did not answer True with Escape up";
            EXPECT_EQ(ScriptRefreshPending, 1) << "the script's refresh was not asked for";
        }
        // Checked for refused calls too: 'progress' given twice must not have put up the first
        // value before the error was raised.
        EXPECT_EQ(ProgressPercent.load(), c.percent) << "the overlay shows the wrong percentage";
    }
}

// True is the number 1 to Python and therefore ends the overlay, unlike 0.999 in the table above,
// which shows 100.
TEST_F(ApplicationScriptServices, InteractEndsTheOverlayAtOneAndAnswersFalseWhileEscapeIsHeld) {
    Run("app.interact(0.4, 'Working')");
    ASSERT_EQ(ProgressPercent.load(), 40);
    Run("app.interact(True)");
    EXPECT_EQ(ProgressPercent.load(), -1) << "a progress of 1 (True) did not end the overlay";
    keys_.Hold({53});
    EXPECT_EQ(Repr("app.interact(0.1)"), "False") << "interact did not answer False with Escape held";
    // With the key let go the same call answers True again, so the answer follows the keyboard at
    // each call and a former Escape is not remembered.
    keys_.Hold({});
    EXPECT_EQ(Repr("app.interact(0.1)"), "True");
}

// Two records form the installed list, idle first and then running, whose next is null. The steps
// build on each other: the last ones rely on Busy having been stopped by the call before.
TEST_F(ApplicationScriptServices, RunFepscriptStartsStopsOrAnswersFalse) {
    QDFepScript idle{};
    QDFepScript running{};
    idle.id = 41;
    idle.state = kFepScriptIdle;
    // copy writes no terminating zero. The record was zeroed by its {} and the limit keeps the
    // last of kFepScriptNameUnits units free, so the name stays terminated.
    std::u16string(u"Helper").copy(idle.name, kFepScriptNameUnits - 1);
    running.id = 42;
    running.state = kFepScriptRunning;
    std::u16string(u"Busy").copy(running.name, kFepScriptNameUnits - 1);
    idle.next = &running;
    InstalledFepScripts = &idle;

    // Helper is installed but idle, and 'None' is a plain name that no record has. Both answer
    // False without raising.
    EXPECT_EQ(Repr("(app.fepscript_running('Busy'), app.fepscript_running('helper'), app.fepscript_running('None'))"),
              "(True, False, False)");
    EXPECT_EQ(Repr("app.run_fepscript('Nobody')"), "False") << "an unknown name was not refused";
    EXPECT_EQ(Repr("app.run_fepscript('Helper')"), "True");
    // run_fepscript only marks the record and answers True at once; the script itself has not run
    // when the call returns.
    EXPECT_EQ(idle.state, kFepScriptStartPending) << "an idle script was not marked to start after the call";
    EXPECT_EQ(Repr("app.run_fepscript(name='Busy')"), "True");
    // The same method works as a switch: called on a running script it stops it, and again answers
    // True.
    EXPECT_NE(running.state, kFepScriptRunning) << "run_fepscript on a running script did not stop it";
    EXPECT_EQ(Repr("app.fepscript_running('Busy')"), "False");
    EXPECT_EQ(Raised("app.run_fepscript(3)").first, "TypeError") << "a name that is no str was taken";
}

// The library's _pop_up is replaced by a function that records what it is given, so no window
// opens and the sorted arguments can be compared directly.
TEST_F(ApplicationScriptServices, PopUpSortsItsArgumentsForTheLibrary) {
    Run("shown = []\n"
        "kept_pop_up = getattr(quendal, '_pop_up', None)\n"
        "quendal._pop_up = lambda owner, duration, message: shown.append((owner is app, duration, message))\n");
    // Without a duration 2.0 is passed, and an int duration arrives as a float: 3 becomes 3.0. A
    // lone number by position is the duration, so pop_up(1.0) lacks its message, whereas
    // message=42 by keyword is handed on unchanged as an int.
    const struct {
        const char* call;
        const char* error;  // TypeError text, or "" for none
        const char* shown;  // what the library was handed
    } cases[] = {
        {"app.pop_up('Done')", "", "[(True, 2.0, 'Done')]"},
        {"app.pop_up(0.5, 'Soon')", "", "[(True, 0.5, 'Soon')]"},
        {"app.pop_up('Soon', 3)", "", "[(True, 3.0, 'Soon')]"},
        {"app.pop_up(message=42, duration=1.5)", "", "[(True, 1.5, 42)]"},
        {"app.pop_up(1.0)", "'message' must be supplied", "[]"},
        {"app.pop_up('a', 'b')", "Only one 'message' can be supplied", "[]"},
        {"app.pop_up(1, 2)", "Only one 'duration' can be supplied", "[]"},
        {"app.pop_up(1, duration=2)", "Only one 'duration' can be supplied", "[]"},
        {"app.pop_up([])", "Argument must be a string or a number", "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Emptied for every case, so that "[]" shows a refused call never reached the library.
        Run("shown.clear()");
        const auto raised = Raised(std::string("result = ") + c.call);
        EXPECT_EQ(raised.second, c.error);
        if (c.error[0] == '\0') {
            EXPECT_EQ(Repr("result"), "None");
        }
        EXPECT_EQ(Repr("shown"), c.shown);
    }
    // quendal is shared with later tests. A kept value of None means there was no _pop_up before,
    // and then the attribute is removed instead of being set to None.
    Run("if kept_pop_up is None:\n    del quendal._pop_up\nelse:\n    quendal._pop_up = kept_pop_up\n");
}

TEST_F(ApplicationScriptServices, TheStoreIsShownAsTheAddressOfTheScriptsPage) {
    // Messages of earlier tests are dropped, so the count of one below belongs to this call alone.
    ClearShownMessages();
    EXPECT_EQ(Repr("app.open_fepscript_store(1234)"), "None");
    ASSERT_EQ(ShownMessageCount(), 1u) << "no message was shown";
    const std::u16string shown = LastShownMessage();
    // Only the address with the id has to occur in the message; the wording around it is left
    // open.
    EXPECT_NE(shown.find(std::u16string(kFepScriptStoreHost) + u"/fepscripts/?fepscript_id=1234"), std::u16string::npos)
        << "the message does not give the page's address";
    EXPECT_EQ(Raised("app.open_fepscript_store('12')").first, "TypeError") << "an id that is no int was taken";
}

namespace {

// The application services called inside a call of the script "Painter".
class ServicesInAScriptCall : public ApplicationScriptServices {
protected:
    // The base goes first, as it supplies the Python globals that handler is defined in. Setting
    // ScriptContextState to the record's id, 51, makes the services treat Painter as the script
    // that is calling.
    void SetUp() override {
        ApplicationScriptServices::SetUp();
        painter_.id = 51;
        painter_.state = kFepScriptRunning;
        std::u16string(u"Painter").copy(painter_.name, kFepScriptNameUnits - 1);
        InstalledFepScripts = &painter_;
        ScriptContextState = painter_.id;
        Run("def handler(index):\n    pass\n");
    }
    void TearDown() override {
        // The menu is cleared while Python and the script list are still up, because the record
        // can hold the Python function handler. The context is global and goes back to a native
        // command for the next test.
        ClearScriptToolbarMenu(&painter_, 0);
        ScriptContextState = kContextNativeCommand;
        ApplicationScriptServices::TearDown();
    }
    std::string Text(uint16_t item) { return WideToUtf8(painter_.toolbarItems[item].text); }
    QDFepScript painter_{};
};

}  // namespace

// Each row is wrong in one place only, so the text must come from that check. 'abcde' is a Python
// sequence of five values and still no valid item.
TEST_F(ServicesInAScriptCall, EachBadArgumentHasItsText) {
    const struct {
        const char* items;
        const char* type;
        const char* text;
    } cases[] = {
        {"[5]", "TypeError", "'items' must be a sequence containing sequence values"},
        {"['abcde']", "TypeError", "'items' must be a sequence containing sequence values"},
        {"[(1, 'a', '', '')]", "ValueError",
         "Each item in 'items' must be a sequence containing and int (identifier) and 4 string (text, image file, "
         "shortcut & help) values"},
        {"[('1', 'a', '', '', '')]", "TypeError", "The 1st value in an item sequence  must be an int (item identifier)"},
        {"[(1, 2, '', '', '')]", "TypeError", "The 2nd value in an item sequence must be a string (item text)"},
        {"[(1, 'a', 3, '', '')]", "TypeError", "The 3rd value in an item sequence must be a string (item image file)"},
        {"[(1, 'a', '', 3, '')]", "TypeError", "The 4th value in an item sequence must be a string (item shortcut)"},
        {"[(1, 'a', '', '', 3)]", "TypeError", "The 5th value in an item sequence must be a string (item help text)"},
        {"[(1, '\\ud800', '', '', '')]", "RuntimeError",
         "The 2nd value in an item sequence must be a valid string (item text)"},
        {"[(1, '', '', '', '')]", "RuntimeError",
         "The 2nd value in an item sequence cannot be an empty string (item text)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        const auto raised = Raised(std::string("app.add_toolbar_menu(0, ") + c.items + ", handler)");
        EXPECT_EQ(raised.first, c.type);
        EXPECT_EQ(raised.second, c.text);
        EXPECT_EQ(painter_.toolbarHandler, nullptr) << "a refused menu kept a handler";
    }
    // Types 0 and 1 are accepted elsewhere in these tests, so 2 is the first value past them. An
    // empty item list is valid and cannot be the reason for the refusal here.
    EXPECT_EQ(Raised("app.add_toolbar_menu(2, [], handler)").second,
              "'type' must be MENU_SELECT_MODE or MENU_RUN_COMMAND");
    EXPECT_EQ(Raised("app.add_toolbar_menu(1, [], 5)").second, "'handler' must be a valid function");
    EXPECT_EQ(Raised("app.add_toolbar_menu(1, 5, handler)").second,
              "'items' must be a sequence containing sequence values");
    // The same kind of call with valid arguments now fails only because no script is the caller: a
    // menu needs a script record to be stored in.
    ScriptContextState = kContextNativeCommand;
    const auto outside = Raised("app.add_toolbar_menu(1, [], handler)");
    EXPECT_EQ(outside.first, "ValueError");
    EXPECT_EQ(outside.second, "No FepScript running.\n\nPlease contact " + WideToUtf8(kSupportEmailAddress) +
                                  " if this continues to occur.");
}

// 130 items are offered and the last two dropped without an error. The last one kept has
// identifier 127 and so command id 10127.
TEST_F(ServicesInAScriptCall, AMenuKeepsTheFirst128ItemsWithTheirFieldsCut) {
    ToolbarMenusChanged = 0;
    EXPECT_EQ(Repr("app.add_toolbar_menu(1, [(i, 'Item %d' % i, 'i.png', 'Ctrl+%d' % i, 'Help') for i in range(130)], "
                   "handler)"),
              "1");
    EXPECT_EQ(painter_.toolbarItemCount, 128) << "the menu did not keep exactly 128 items";
    EXPECT_EQ(painter_.toolbarItems[127].commandId, 10127u) << "the command id is not the identifier + 10000";
    EXPECT_EQ(Text(127), "Item 127");
    EXPECT_EQ(painter_.toolbarMenuType, 1);
    EXPECT_EQ(painter_.toolbarSelectedIndex, -1);
    EXPECT_EQ(ToolbarMenusChanged, 1) << "the toolbar was not told to rebuild";

    // This menu replaces the one before. Its fields of 200, 1100, 70 and 600 characters are cut to
    // 127, 1023, 63 and 511, and the lengths read below also show that each cut text still ends in
    // a zero.
    EXPECT_EQ(Repr("app.add_toolbar_menu(0, [(1, 'x' * 200, 'p' * 1100, 's' * 70, 'h' * 600)], handler)"), "1");
    ASSERT_EQ(painter_.toolbarItemCount, 1);
    const QDFepScript_ToolbarItem& item = painter_.toolbarItems[0];
    EXPECT_EQ(std::u16string(item.text).size(), 127u);
    EXPECT_EQ(std::u16string(item.imageFile).size(), 1023u);
    EXPECT_EQ(std::u16string(item.shortcut).size(), 63u);
    EXPECT_EQ(std::u16string(item.help).size(), 511u);

    // A menu without items is still a menu: the count drops to 0 but the handler is kept, unlike
    // after a refused call.
    EXPECT_EQ(Repr("app.add_toolbar_menu(0, (), handler)"), "1") << "an empty menu was refused";
    EXPECT_EQ(painter_.toolbarItemCount, 0);
    EXPECT_NE(painter_.toolbarHandler, nullptr);
}

// Old is removed before the new items are read. A and B are stored, then the empty text of the
// third raises, which leaves a count of 2 and no handler. Items are therefore written straight
// into the record, not collected first.
TEST_F(ServicesInAScriptCall, AFailingItemLeavesTheItemsBeforeItWithoutAHandler) {
    Run("app.add_toolbar_menu(0, [(1, 'Old', '', '', '')], handler)");
    EXPECT_EQ(Raised("app.add_toolbar_menu(0, [(2, 'A', '', '', ''), (3, 'B', '', '', ''), (4, '', '', '', '')], "
                     "handler)")
                  .first,
              "RuntimeError");
    EXPECT_EQ(painter_.toolbarItemCount, 2) << "the complete items before the failing one were not kept";
    EXPECT_EQ(Text(0), "A") << "the previous menu was not removed";
    EXPECT_EQ(painter_.toolbarHandler, nullptr) << "a failed menu kept a handler";
}

// The id is checked before the item. 1, the value add_toolbar_menu returns, is refused until there
// is a menu, and 2 is refused even then.
TEST_F(ServicesInAScriptCall, SelectingAnItem) {
    const std::string wrongId = "'id' must be a valid menu id returned from Korvo.add_toolbar_menu()";
    EXPECT_EQ(Raised("app.select_toolbar_menu_item(1, 0)").second, wrongId) << "a script without a menu selected";
    Run("app.add_toolbar_menu(0, [(i, 'Item', '', '', '') for i in range(3)], handler)");
    EXPECT_EQ(Raised("app.select_toolbar_menu_item(2, 0)").second, wrongId) << "menu id 2 was taken";
    // The three items are numbered 0 to 2, so 3 is just past the end and 2, below, is the last
    // that can be selected.
    EXPECT_EQ(Raised("app.select_toolbar_menu_item(1, 3)").second,
              "Menu item could not be selected because menu or item not found");
    EXPECT_EQ(Repr("app.select_toolbar_menu_item(1, 2)"), "None");
    EXPECT_EQ(painter_.toolbarSelectedIndex, 2);
    // The very call that worked a moment ago is refused once no script is calling, so the menu is
    // found through the script context and not through the id alone.
    ScriptContextState = kContextNativeCommand;
    EXPECT_EQ(Raised("app.select_toolbar_menu_item(1, 2)").second,
              "No FepScript running.\n\nPlease contact " + WideToUtf8(kSupportEmailAddress) +
                  " if this continues to occur");
}

// Calls with valid arguments answer False here instead of raising, so the table can tell a refused
// argument from an import that did not take place.
TEST_F(ApplicationScriptServices, VstInstrumentArgumentsAreChecked) {
    // The rows sit on both sides of each limit: steps 0 and 13 against 1 and 12, pitches 23 and 98
    // against 24 and 97. Settings 65285, 0 and 1 pass, while 2 and 65284 do not.
    const struct {
        const char* call;
        const char* error;   // TypeError text, or "" for none
        const char* result;  // the answer when none
    } cases[] = {
        {"app.import_vst_instrument('Piano', 24, 97, 12, 65285)", "", "False"},
        {"app.import_vst_instrument('Piano', 60, 60, 1, 0)", "", "False"},
        {"app.import_vst_instrument('Piano', 60, 72, 1, 1)", "", "False"},
        {"app.import_vst_instrument('Piano', 24, 97, 0, 65285)", "'pitch_step' must be between 1 and 12", ""},
        {"app.import_vst_instrument('Piano', 24, 97, 13, 65285)", "'pitch_step' must be between 1 and 12", ""},
        {"app.import_vst_instrument('Piano', 23, 97, 12, 65285)", "'pitch_from' must be between 24 and 97", ""},
        {"app.import_vst_instrument('Piano', 24, 98, 12, 65285)", "'pitch_to' must be between 24 and 97", ""},
        {"app.import_vst_instrument('Piano', 24, 97, 12, 2)", "'fepper_setting' is not a valid setting", ""},
        {"app.import_vst_instrument('Piano', 24, 97, 12, 65284)", "'fepper_setting' is not a valid setting", ""},
        {"app.import_vst_instrument(5, 24, 97, 12, 65285)", "_import_vst_instrument parameter 1 must be a string", ""},
        {"app.init_vst_instrument(5)", "_init_vst_instrument parameter 1 must be a string", ""},
        {"app.init_vst_instrument('/nowhere/Piano.vst3')", "", "False"},
        {"app.reset_vst_instrument()", "", "True"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const auto raised = Raised(std::string("result = ") + c.call);
        EXPECT_EQ(raised.second, c.error);
        if (c.error[0] == '\0') {
            EXPECT_EQ(Repr("result"), c.result);
        }
    }
    EXPECT_EQ(Raised("app.init_vst_instrument(vst_plugin='x')").first, "TypeError")
        << "a keyword was taken by a positional-only method";
}

// The files hold only the four letters RIFF, so queuing goes by name, extension and existence and
// not by the sound inside. LOUD.WAV shows that the extension's case does not matter.
TEST_F(ServicesInAScriptCall, FepFileQueuesAFeppableFileWithItsHandler) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvo_fep_file_test";
    std::filesystem::create_directories(folder);
    for (const char* name : {"tone.wav", "LOUD.WAV", "notes.txt"}) std::ofstream(folder / name) << "RIFF";
    // Repr turns the path into a quoted Python literal, which the script then assigns to folder.
    Run("folder = " + Repr("'" + folder.string() + "'") + "\n");
    // Queue and pending flag are global. They start empty so that the counts below come from this
    // test's calls only.
    EmptyOpenFileQueue();
    FepperFilesPending = 0;
    // notes.txt exists and fails by its extension; gone.mp3 has a good extension and fails because
    // there is no such file. A path ending in a slash has no file name, and one of over 1100
    // characters is refused with the same text.
    const struct {
        const char* call;
        const char* type;  // exception type, or "" for none
        const char* text;
    } cases[] = {
        {"app.fep_file(folder + '/tone.wav', handler)", "", ""},
        {"app.fep_file(folder + '/LOUD.WAV', None, 65280)", "", ""},
        {"app.fep_file(folder + '/notes.txt')", "RuntimeError",
         "Only files with the following extensions can be fepped - wav, mp3, flac, ogg, oga, aif, aiff, mp4, avi, "
         "mov, m4a, aac"},
        {"app.fep_file(folder + '/gone.mp3')", "FileNotFoundError", "File could not be fepped - it does not exist"},
        {"app.fep_file(folder + '/')", "RuntimeError", "A valid file name must be specified."},
        {"app.fep_file(folder + '/' + 'x' * 1100 + '.wav')", "RuntimeError", "A valid file name must be specified."},
        {"app.fep_file(folder + '/tone.wav', 5)", "TypeError", "It is necessary for fep_handler to be a valid function"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const auto raised = Raised(c.call);
        EXPECT_EQ(raised.first, c.type);
        EXPECT_EQ(raised.second, c.text);
    }
    // The five refused calls in between must have added nothing, so the two accepted files lie
    // next to each other as entries 0 and 1.
    ASSERT_EQ(OpenFileQueue.count, 2u) << "not exactly the two feppable files were queued";
    const OpenFileQueueEntry& first = OpenFileQueue.entries[0];
    EXPECT_EQ(first.scriptObject, static_cast<void*>(Global("handler"))) << "the handler was not queued with its file";
    EXPECT_EQ(first.scriptId, static_cast<uint32_t>(painter_.id)) << "the file does not name the script that queued it";
    EXPECT_EQ(first.fepperSetting, 65285) << "a file queued without a setting did not take 65285";
    EXPECT_EQ(OpenFileQueue.entries[1].scriptObject, nullptr) << "a handler of None was queued";
    EXPECT_EQ(OpenFileQueue.entries[1].fepperSetting, 65280);
    EXPECT_EQ(FepperFilesPending, 1) << "the queued files are not opened after the call";

    // With the two from the table, 398 more fill the queue to exactly 400, the most it takes. The
    // next call must raise and not overwrite an entry.
    Run("for i in range(398):\n    app.fep_file(folder + '/tone.wav')\n");
    EXPECT_EQ(OpenFileQueue.count, 400u);
    EXPECT_EQ(Raised("app.fep_file(folder + '/tone.wav')").second, "Korvo opens a maximum of 400 files at a time")
        << "the 401st file was not refused";
    EmptyOpenFileQueue();
    FepperFilesPending = 0;
    std::filesystem::remove_all(folder);
}

// A kept handler is known by a token and called with the script's id and the Fep's id. The test
// follows the token through a good call, a repeated one, two with nothing to hand over and a
// handler that raises.
TEST_F(ApplicationScriptServices, AFinishedFepIsHandedToTheHandlerOfTheScriptThatQueuedIt) {
    QDFepScript fepping{};
    fepping.id = 31;
    fepping.state = kFepScriptRunning;
    std::u16string(u"Fepping").copy(fepping.name, kFepScriptNameUnits - 1);
    GiveOpenScriptWindow(&fepping);  // a script with a window open keeps running after a call
    InstalledFepScripts = &fepping;
    Run("import sys\n"
        "handed = []\n"
        "def handler(f):\n"
        "    handed.append(f)\n");
    // Taken before any handler is kept, as the figure to return to. It is compared as text, since
    // only equality matters.
    const std::string references = Repr("sys.getrefcount(handler)");

    const uint32_t token = ScriptKeepFepHandler(Global("handler"));
    ASSERT_NE(token, 0u);
    CallFepperDoneCallback(31, token, fepId_);
    ASSERT_EQ(Repr("len(handed)"), "1") << "the handler was not called when its Fep was done";
    EXPECT_EQ(Repr("type(handed[0]).__name__"), "'Fep'") << "the handler was not given the Fep";
    EXPECT_EQ(ProgressPercent.load(), -1) << "the progress shown while the handler ran stayed up";
    // A token is good for one call. The second use must do nothing, so the handler is not run
    // twice for one Fep.
    CallFepperDoneCallback(31, token, fepId_);
    EXPECT_EQ(Repr("len(handed)"), "1") << "a used token called the handler again";

    // Each call gets a fresh token, so only the id can stop it: no script has the id 32, and
    // 0x7FFFFFFE names no Fep.
    CallFepperDoneCallback(32, ScriptKeepFepHandler(Global("handler")), fepId_);
    CallFepperDoneCallback(31, ScriptKeepFepHandler(Global("handler")), 0x7FFFFFFE);
    EXPECT_EQ(Repr("len(handed)"), "1") << "a handler ran for a script or Fep that is not there";
    EXPECT_EQ(fepping.state, kFepScriptRunning) << "a Fep that is not there stopped the script";
    // Three handlers have been kept by now, one called and two not. An equal count shows that the
    // reference is given back in both cases.
    EXPECT_EQ(Repr("sys.getrefcount(handler)"), references) << "a kept handler was not let go";

    // The valid ids make sure that this handler really runs and raises. The error then has to stop
    // the script and be shown to the user, since no calling script is there to catch it.
    Run("def failing(f):\n    raise ValueError('no')\n");
    CallFepperDoneCallback(31, ScriptKeepFepHandler(Global("failing")), fepId_);
    EXPECT_NE(fepping.state, kFepScriptRunning) << "a failing handler did not stop its script";
    EXPECT_FALSE(ShownMessages().empty()) << "a failing handler was not reported";
}

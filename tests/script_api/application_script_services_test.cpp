// The application object's services called from script code: interact's argument table and what it
// does to the progress overlay and the Escape answer, and run_fepscript / fepscript_running over a list
// of installed script records. The overlay's clock and redraw and the keyboard are fixtures.
#include "script_fixture.h"

#include "../platform/fixture_key_state.h"
#include "gui/progress_overlay.h"
#include "platform/clocks.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "support/shown_messages.h"

namespace {

uint32_t fakeTicks = 0;
uint32_t FakeTicks() { return fakeTicks += 1000; }  // every reading a second later: no change is dropped
uint32_t FakeTime100ths() { return fakeTicks / 10; }
void NoRedraw(int32_t) {}

class ApplicationScriptServices : public ScriptApiFixture {
protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        fakeTicks = GetTickCount();  // the overlay's last redraw was on the real clock
        previous_ = SetProgressOverlayServices({FakeTime100ths, FakeTicks, NoRedraw});
        EndProgress();
        PyDict_SetItemString(globals_, "app", ScriptingObject);
    }
    void TearDown() override {
        EndProgress();
        SetProgressOverlayServices(previous_);
        InstalledFepScripts = nullptr;
        ScriptApiFixture::TearDown();
    }
    ProgressOverlayServices previous_{};
    FixtureKeyState keys_;
};

}  // namespace

TEST_F(ApplicationScriptServices, InteractSortsItsArgumentsAndShowsProgress) {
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
        EXPECT_EQ(ProgressPercent.load(), c.percent) << "the overlay shows the wrong percentage";
    }
}

TEST_F(ApplicationScriptServices, InteractEndsTheOverlayAtOneAndAnswersFalseWhileEscapeIsHeld) {
    Run("app.interact(0.4, 'Working')");
    ASSERT_EQ(ProgressPercent.load(), 40);
    Run("app.interact(True)");
    EXPECT_EQ(ProgressPercent.load(), -1) << "a progress of 1 (True) did not end the overlay";
    keys_.Hold({53});
    EXPECT_EQ(Repr("app.interact(0.1)"), "False") << "interact did not answer False with Escape held";
    keys_.Hold({});
    EXPECT_EQ(Repr("app.interact(0.1)"), "True");
}

TEST_F(ApplicationScriptServices, RunFepscriptStartsStopsOrAnswersFalse) {
    QDFepScript idle{};
    QDFepScript running{};
    idle.id = 41;
    idle.state = kFepScriptIdle;
    std::u16string(u"Helper").copy(idle.name, kFepScriptNameUnits - 1);
    running.id = 42;
    running.state = kFepScriptRunning;
    std::u16string(u"Busy").copy(running.name, kFepScriptNameUnits - 1);
    idle.next = &running;
    InstalledFepScripts = &idle;

    EXPECT_EQ(Repr("(app.fepscript_running('Busy'), app.fepscript_running('helper'), app.fepscript_running('None'))"),
              "(True, False, False)");
    EXPECT_EQ(Repr("app.run_fepscript('Nobody')"), "False") << "an unknown name was not refused";
    EXPECT_EQ(Repr("app.run_fepscript('Helper')"), "True");
    EXPECT_EQ(idle.state, kFepScriptStartPending) << "an idle script was not marked to start after the call";
    EXPECT_EQ(Repr("app.run_fepscript(name='Busy')"), "True");
    EXPECT_NE(running.state, kFepScriptRunning) << "run_fepscript on a running script did not stop it";
    EXPECT_EQ(Repr("app.fepscript_running('Busy')"), "False");
    EXPECT_EQ(Raised("app.run_fepscript(3)").first, "TypeError") << "a name that is no str was taken";
}

TEST_F(ApplicationScriptServices, PopUpSortsItsArgumentsForTheLibrary) {
    Run("shown = []\n"
        "kept_pop_up = getattr(quendal, '_pop_up', None)\n"
        "quendal._pop_up = lambda owner, duration, message: shown.append((owner is app, duration, message))\n");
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
        Run("shown.clear()");
        const auto raised = Raised(std::string("result = ") + c.call);
        EXPECT_EQ(raised.second, c.error);
        if (c.error[0] == '\0') {
            EXPECT_EQ(Repr("result"), "None");
        }
        EXPECT_EQ(Repr("shown"), c.shown);
    }
    Run("if kept_pop_up is None:\n    del quendal._pop_up\nelse:\n    quendal._pop_up = kept_pop_up\n");
}

TEST_F(ApplicationScriptServices, TheStoreIsShownAsTheAddressOfTheScriptsPage) {
    ClearShownMessages();
    EXPECT_EQ(Repr("app.open_fepscript_store(1234)"), "None");
    ASSERT_EQ(ShownMessageCount(), 1u) << "no message was shown";
    const std::u16string shown = LastShownMessage();
    EXPECT_NE(shown.find(std::u16string(kFepScriptStoreHost) + u"/fepscripts/?fepscript_id=1234"), std::u16string::npos)
        << "the message does not give the page's address";
    EXPECT_EQ(Raised("app.open_fepscript_store('12')").first, "TypeError") << "an id that is no int was taken";
}

// quendal.View as a FepScript uses it: only View(0) exists, the pointer needs control of the view, edit
// modes (and the Vexmoor tool they select), the spotlight's stores in order, contrast and fine drag selections, binding results turned
// into texts, snapping a pitch through the library's Pitch, and the current Fep.
#include "script_fixture.h"

#include <string>

#include "document/selection/selection_view_state.h"
#include "document/view_ranges.h"
#include "editor/edit_modes.h"
#include "gui/toolkit/guide_view_flags.h"
#include "editor/view/view_furniture_hover.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_settings.h"
#include "platform/editor_setting_values.h"
#include "scripting/events/event_bindings.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "document/script_context_state.h"
#include "storage/fep_list.h"
#include "support/open_script_window.h"

namespace {

// A script id the tests pretend is running.
constexpr int32_t kRunningScript = 7;

// Fixture that gives each test a script global `view` made by View(0). The editor state reached
// through a View lives in globals, so what one test stores would reach the next unless it is put
// back. Context, spotlight, pointer and edit mode are saved and restored, while control, contrast,
// fine drags, the script's view mode and the strip flag go back to fixed idle values.
class ViewObject : public ScriptApiFixture {
protected:
    void SetUp() override {
        // The base fixture comes first because Run below needs the interpreter it prepares; the
        // globals are saved before any test code can change them.
        ScriptApiFixture::SetUp();
        savedContext_ = ScriptContextState;
        savedSpotlight_ = ViewSpotlight;
        savedPointer_ = ScriptPointer;
        savedMode_ = EditMode;
        Run("view = quendal.View(0)");
    }
    // Undoes the test in the opposite order of SetUp: the editor's globals first, the base fixture
    // last. A ScriptControlId of -1 means that no script holds control.
    void TearDown() override {
        ScriptControlId = -1;
        ViewHover.scriptStrip = 0;
        ScriptContextState = savedContext_;
        ViewSpotlight = savedSpotlight_;
        ScriptPointer = savedPointer_;
        ViewContrast = 0.0f;
        FineDragSelections = false;
        ScriptViewMode = 0;
        EditMode = savedMode_;
        ScriptApiFixture::TearDown();
    }
    // The running script holds control of the view.
    void GiveControl() {
        // Both ids must be the same number: one says which script is running, the other which
        // script holds control. No script with id 7 is installed for this, as the tests using it
        // need just the match.
        ScriptContextState = kRunningScript;
        ScriptControlId = kRunningScript;
    }

    // Values found by SetUp and written back by TearDown; a test may change the globals freely but
    // must leave these members alone.
    int32_t savedContext_ = 0;
    ViewSpotlightSettings savedSpotlight_{};
    int32_t savedPointer_ = 0;
    uint32_t savedMode_ = 0;
};

// Builds the pair of exception type and message in the shape Raised returns, so that a row
// compares both with one EXPECT_EQ.
std::pair<std::string, std::string> RaisedError(const char* type, const std::string& text) { return {type, text}; }

// Every row runs without control of the view, since SetUp does not give it. That is why
// set_pointer(1) fails on control and not on its number. The modes -1 and 6 are the nearest values
// outside the accepted 0 to 5. Binding print fails here for want of an installed script;
// ViewBindings installs one, and there the same call works.
TEST_F(ViewObject, OnlyViewZeroExistsAndTwoViewsCompareEqual) {
    const struct {
        const char* code;
        std::pair<std::string, std::string> error;
    } kRows[] = {
        {"quendal.View(1)", RaisedError("RuntimeError", "View not found (3)" + ReportSuffix())},
        {"view.__init__(0)", RaisedError("TypeError", "Calling __init__() manually on a View is not supported")},
        {"quendal.View.__new__(quendal.View).contrast", RaisedError("RuntimeError", "View not found (2)" + ReportSuffix())},
        {"view < quendal.View(0)", RaisedError("TypeError", "'<' not supported between instances of 'quendal.View' and "
                                                      "'quendal.View'")},
        {"view.set_pointer(1)",
         RaisedError("RuntimeError", "The FepScript must first take control of Korvo's UI using 'View.take_control()' "
                               "before setting the pointer shape")},
        {"view.set_edit_mode(-1)", RaisedError("RuntimeError", "mode must be one of MODE_MOVE_RESIZE, MODE_DRAW_PITCH, "
                                                         "MODE_SPLIT, MODE_JOIN, MODE_EDIT_UNPITCHED or "
                                                         "MODE_DRAW_SOUND")},
        {"view.set_edit_mode(6)", RaisedError("RuntimeError", "mode must be one of MODE_MOVE_RESIZE, MODE_DRAW_PITCH, "
                                                        "MODE_SPLIT, MODE_JOIN, MODE_EDIT_UNPITCHED or "
                                                        "MODE_DRAW_SOUND")},
        {"view.contrast = 'high'", RaisedError("TypeError", "A View's contrast must be set to a number")},
        {"del view.contrast", RaisedError("AttributeError", "A View's contrast cannot be deleted")},
        {"del view.fep", RaisedError("AttributeError", "A View's fep cannot be deleted")},
        {"view.fep = 3", RaisedError("TypeError", "A View's fep must be set to a fep")},
        {"del view.fine_drag_selections", RaisedError("AttributeError", "A View's fine_drag_selections cannot be deleted")},
        {"view.bind('<ButtonPress-1>', 5)", RaisedError("TypeError", "It is necessary to bind to a valid function")},
        {"view.bind('<ButtonPress-1>', print)", RaisedError("RuntimeError", "FepScript not found" + ReportSuffix())},
        {"view.snap_pitch(None, 1.0)", RaisedError("TypeError", "'pitch' must be set to a Pitch object")},
    };
    // The rows share one `view`; each must fail without changing it, so their order does not
    // matter.
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(Raised(row.code), row.error);
    }
    // `view` and the new View(0) are two Python objects, so this holds by comparison of the views
    // and not by identity.
    EXPECT_EQ(Repr("view == quendal.View(0), view != quendal.View(0)"), "(True, False)");
    EXPECT_EQ(Repr("view.bind(), view.bind(func=print), view.has_control"), "(None, None, False)")
        << "bind without a sequence does nothing and returns None";
}

// Control is given first, so a refused pointer number now reports the number itself and not the
// lack of control. The numbers 15 and -1 are both refused, while 3 picks the entry at index 3 of
// kScriptCursorRows.
TEST_F(ViewObject, ThePointerAndEditModesWhileInControl) {
    GiveControl();
    EXPECT_EQ(Repr("view.has_control"), "True");
    EXPECT_EQ(Raised("view.set_pointer(15)"), RaisedError("RuntimeError", "pointer must be one of the valid POINTER_ constants"));
    EXPECT_EQ(Raised("view.set_pointer(-1)").second, "pointer must be one of the valid POINTER_ constants");
    Run("view.set_pointer(3)");
    EXPECT_EQ(ScriptPointer, kScriptCursorRows[3]) << "set_pointer must choose the table's fourth cursor";
    EXPECT_EQ(ViewHover.scriptStrip, 1) << "the arrow must stay until the pointer moves again";
    // A script that newly takes control gets the pointer of row 0, as ViewBindings checks. This
    // script already holds control, so row 3, set just above, has to survive the call.
    Run("view.take_control()");
    EXPECT_EQ(ScriptPointer, kScriptCursorRows[3]) << "taking control again must change nothing";

    // Script modes are 0 to 5, editor modes are separate bit values. Modes 0 and 5 both give
    // editor mode 4, so EditMode alone can't tell them apart; the loop therefore checks
    // ScriptViewMode too, which keeps the script's own number.
    const struct {
        int mode;
        uint32_t editMode;
    } kModes[] = {{0, 4}, {1, 8}, {2, 256}, {3, 128}, {4, 64}, {5, 4}};
    for (const auto& row : kModes) {
        Run("view.set_edit_mode(" + std::to_string(row.mode) + ")");
        EXPECT_EQ(EditMode, row.editMode) << "script mode " << row.mode << " set the wrong edit mode";
        EXPECT_EQ(ScriptViewMode, static_cast<uint32_t>(row.mode));
    }
}

// Another script's edit mode goes to the Vexmoor tool's menu when that menu has the mode's tool (its
// command 10000 + tool code, after the first item); else the editor's own mode is set.
TEST_F(ViewObject, AnEditModeSelectsTheVexmoorToolWhenItsMenuHasOne) {
    // The tool's script record is a local variable linked into InstalledFepScripts below, so it
    // has to be unlinked before the test returns.
    QDFepScript vexmoor{3, kFepScriptRunning};
    // Eight units are the seven letters and the closing zero.
    std::char_traits<char16_t>::copy(vexmoor.name, u"VEXMOOR", 8);
    vexmoor.toolbarItems.assign(3, QDFepScript_ToolbarItem{});
    // The first item has the split tool's command on purpose: a search that started at index 0
    // would select 0 for split, where index 2 is wanted.
    vexmoor.toolbarItems[0].commandId = 10003;  // the first item is never a tool
    vexmoor.toolbarItems[1].commandId = 10001;
    vexmoor.toolbarItems[2].commandId = 10003;
    vexmoor.toolbarItemCount = 3;
    InstalledFepScripts = &vexmoor;
    // Starts from a mode that differs from the 128 expected for join, so the first check can't
    // pass on an old value.
    EditMode = 4;
    Run("view.set_edit_mode(3)");  // join: tool code 4, which the menu lacks
    EXPECT_EQ(EditMode, 128u) << "a mode without a Vexmoor tool must set the editor's own mode";
    EXPECT_EQ(vexmoor.toolbarSelectedIndex, -1);
    // Split is looked up as 10000 + 3 = 10003 and found at index 2. Had the editor taken the mode
    // itself, EditMode would have become 256; it has to stay at the 128 left by join.
    Run("view.set_edit_mode(2)");  // split: tool code 3
    EXPECT_EQ(vexmoor.toolbarSelectedIndex, 2) << "the split tool was not selected in the Vexmoor menu";
    EXPECT_EQ(EditMode, 128u) << "the editor's mode changed although the Vexmoor tool took it";
    Run("view.set_edit_mode(1)");  // draw pitch: tool code 1
    EXPECT_EQ(vexmoor.toolbarSelectedIndex, 1) << "the draw-pitch tool was not selected in the Vexmoor menu";
    // The script's mode number is kept even when the Vexmoor menu took the mode and EditMode did
    // not change.
    EXPECT_EQ(ScriptViewMode, 1u);
    // Unlinks the local record before it goes out of scope; otherwise the global would point to a
    // dead object during TearDown and later tests.
    InstalledFepScripts = nullptr;
}

// The calls build on each other: an argument that is left out keeps its stored value. What a
// failing call leaves behind depends on where it fails, and the two failing calls below show both
// cases.
TEST_F(ViewObject, TheSpotlightStoresInOrderAndKeepsEarlierStoresOnFailure) {
    Run("view.spotlight(volume=0.0, note_type='percussion', selected_only=True, source_time=2.5)");
    EXPECT_FLOAT_EQ(ViewSpotlight.brightness, 0.5f) << "0 dB must give brightness 0.5";
    EXPECT_EQ(ViewSpotlight.noteType, 1u);
    EXPECT_EQ(ViewSpotlight.selectedOnly, 1);
    EXPECT_FLOAT_EQ(ViewSpotlight.sourceTime, 2.5f);
    Run("view.spotlight(volume=12.0)");
    EXPECT_FLOAT_EQ(ViewSpotlight.brightness, 1.0f) << "+12 dB must be held at full brightness";

    // Note types are compared exactly, so 'All' with a capital is refused. The check comes before
    // the duration is stored, so 3.0 must not appear.
    EXPECT_EQ(Raised("view.spotlight(note_type='All', duration=3.0)"),
              RaisedError("RuntimeError", "note_type must be either \"harmonic\", \"percussion\" or \"all\""));
    EXPECT_NE(ViewSpotlight.duration, 3.0f) << "a bad note type must store nothing";
    // Here the duration is stored before the source note is looked at, so the call raises and
    // still leaves 2.0 behind. A caller can't take an exception to mean that nothing changed.
    EXPECT_EQ(Raised("view.spotlight(duration=2.0, source_note=5)"),
              RaisedError("TypeError", "'source_note' must be a Note or None"));
    EXPECT_FLOAT_EQ(ViewSpotlight.duration, 2.0f) << "the duration stored before the failing source note stays";
    Run("view.spotlight(source_note=quendal.Note(fep, 2))");
    EXPECT_EQ(ViewSpotlight.sourceBodyId, BodyOf(2)->id) << "a source note stores its body's unique id";
    // None is an accepted value that clears the source note: the body id goes to 0, unlike the 5
    // above, which raises.
    Run("view.spotlight(source_note=None)");
    EXPECT_EQ(ViewSpotlight.sourceBodyId, 0u);
}

TEST_F(ViewObject, ContrastFineDragsTimesAndPitches) {
    // 0.5 is raised to 1 and 5000 is held at 1024, while -3 goes to 0 and not to 1; 12.5 is stored
    // as it is. True counts as the number 1 because Python's bool is a kind of int.
    const struct {
        const char* value;
        float stored;
    } kContrasts[] = {{"0.5", 1.0f}, {"5000", 1024.0f}, {"-3", 0.0f}, {"True", 1.0f}, {"12.5", 12.5f}};
    for (const auto& row : kContrasts) {
        Run(std::string("view.contrast = ") + row.value);
        EXPECT_FLOAT_EQ(ViewContrast, row.stored) << "contrast " << row.value;
    }
    // A plain 1 is accepted as a truth value, and reading the attribute gives the bool True, not
    // the 1 that was assigned.
    Run("view.fine_drag_selections = 1");
    EXPECT_TRUE(FineDragSelections);
    EXPECT_EQ(Repr("view.fine_drag_selections"), "True");

    // Both ends are negative to show the difference: the start of -2 is read as 0.0, while the end
    // of -1 is read unchanged.
    ViewTimeRange[0] = -2.0f;
    ViewTimeRange[1] = -1.0f;
    EXPECT_EQ(Repr("view.start, view.end"), "(0.0, -1.0)") << "start is never negative; end is as stored";

    // The snapping switches are the editor's own settings, so they are saved here and put back
    // once both cases have run.
    const uint8_t savedSnap = DLSettings.snapToSemitoneGuides;
    DLSettings.snapToSemitoneGuides = 0;
    EXPECT_EQ(Repr("type(view.snap_pitch(quendal.midi_number(61.4), 0.0)).__name__"), "'Pitch'");
    EXPECT_EQ(Repr("round(view.snap_pitch(quendal.midi_number(61.4), 0.0).midi_number, 3)"), "61.4")
        << "without snapping the pitch comes back unchanged";
    const uint8_t savedGuides = ShowSemitoneGuides;
    // The snap setting and the shown guides are both turned on for this case. The pitch 61.4 lies
    // 0.4 from 61 and 0.6 from 62, so it goes to 61.
    DLSettings.snapToSemitoneGuides = 1;
    ShowSemitoneGuides = 1;
    EXPECT_EQ(Repr("view.snap_pitch(quendal.midi_number(61.4), 0.0).midi_number"), "61.0")
        << "with semitone snapping the pitch goes to the nearest note of the scale in force";
    DLSettings.snapToSemitoneGuides = savedSnap;
    ShowSemitoneGuides = savedGuides;

    // A time close to the start of the current Fep's range snaps to it; one farther off does not (the
    // grid, which snaps the rest, is hidden).
    const uint8_t savedBars = ShowBarLines;
    const uint8_t savedBeats = ShowBeatMarkers;
    ShowBarLines = ShowBeatMarkers = 0;
    const float savedZoom = ViewZoomX;
    // Zoom 4 makes the snap distance 0.1 / (4 x 0.25) = 0.1 seconds. With the range starting at
    // 1.0, the time 1.05 is 0.05 away and snaps, while 1.25 is 0.25 away and stays.
    ViewZoomX = 4.0f;
    FepListEntries[0].selStart = 1.0f;
    FepListEntries[0].selEnd = 2.0f;
    EXPECT_EQ(Repr("view.snap_time(1.05), round(view.snap_time(1.25), 3)"), "(1.0, 1.25)")
        << "within 0.1 / (zoom x 0.25) seconds of the range start a time snaps to it";
    // An end of -1, before the start of 1.0, stands for no range. The start value is still stored,
    // so the unchanged 1.05 shows that the end is looked at too.
    FepListEntries[0].selEnd = -1.0f;
    EXPECT_EQ(Repr("round(view.snap_time(1.05), 3)"), "1.05") << "without a range there is no start to snap to";
    ViewZoomX = savedZoom;
    ShowBarLines = savedBars;
    ShowBeatMarkers = savedBeats;
}

TEST_F(ViewObject, TheCurrentFepIsTheLiveObjectForItsId) {
    EXPECT_EQ(Repr("view.fep is fep"), "True") << "the current Fep must be the live object scripts already hold";
    // Makes a second object for the same id while `fep` is still alive, so the identity check
    // below can tell which of the two the view hands out.
    Run("later = quendal.Fep(fep_id, -1)");
    EXPECT_EQ(Repr("view.fep is later"), "True") << "the object registered last stands for the id";
    CurrentFep = -1;
    EXPECT_EQ(Repr("view.fep"), "None") << "no current Fep gives None";
}

// Binding through View objects inside the calls of an installed, running script.
class ViewBindings : public ViewObject {
protected:
    // The script is linked after the base SetUp, and control is cleared so that each test begins
    // with no script holding it.
    void SetUp() override {
        ViewObject::SetUp();
        script_.id = 9;
        script_.state = kFepScriptRunning;
        GiveOpenScriptWindow(&script_);  // an open window keeps it running between calls
        // The copy writes no closing zero; the name stays terminated because script_ starts zeroed
        // and the last unit is left free.
        std::u16string(u"Binder").copy(script_.name, kFepScriptNameUnits - 1);
        InstalledFepScripts = &script_;
        ScriptControlId = -1;
    }
    // Bindings are removed while the script is still installed, then the list is emptied, and the
    // base fixture comes last. script_ is a member of the fixture, so nothing may point to it once
    // the test object is gone.
    void TearDown() override {
        RemoveAllBindings(&script_);
        InstalledFepScripts = nullptr;
        ViewObject::TearDown();
    }
    // Runs the code as if script_ had been called and returns what it raised. The context is left
    // before returning, also when the code raised, so enter and leave stay paired.
    std::pair<std::string, std::string> RaisedInCall(const std::string& code) {
        EnterScriptContext(&script_, nullptr, false);
        auto raised = Raised(code);
        LeaveScriptContext(&script_, 0, false, true, false, false);
        return raised;
    }
    // Like RaisedInCall, for code that should succeed. Globals set by the code stay, so later
    // calls and Repr can use them.
    void RunInCall(const std::string& code) {
        EnterScriptContext(&script_, nullptr, false);
        Run(code);
        LeaveScriptContext(&script_, 0, false, true, false, false);
    }
    QDFepScript script_{};
};

TEST_F(ViewBindings, BindingResultsBecomeTexts) {
    // Both bindings sit on v1 for the same sequence; the '+' adds the second beside the first, as
    // in Tk, instead of replacing it.
    RunInCall("v1 = quendal.View(0)\nv2 = quendal.View(0)\nfirst = v1.bind('<ButtonPress-1>', print)\n"
              "second = v1.bind('<ButtonPress-1>', print, '+')\n");
    EXPECT_EQ(Repr("first > 0, second > first"), "(True, True)") << "each binding gets a new id";
    // The first row shows that a binding belongs to the View object that made it: v2 can't remove
    // what v1 bound, although two View(0) objects compare equal. The last row binds without a
    // function and gets the same error as a failed unbind.
    const struct {
        const char* code;
        std::string error;
    } kRows[] = {
        {"v2.unbind('<ButtonPress-1>')", "Bind id not recognized for event type"},
        {"v1.bind('<All>', print)", "<All> event can only be used with unbind()"},
        {"v1.bind('nonsense', print)", "Event type not recognized"},
        {"v1.bind('<Motion>')", "Bind id not recognized for event type"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(RaisedInCall(row.code), std::make_pair(std::string("RuntimeError"), row.error));
    }
    RunInCall("removed = v1.unbind('<ButtonPress-1>', first)");
    EXPECT_EQ(Repr("removed"), "None");
    EXPECT_EQ(RaisedInCall("v1.unbind('<ButtonPress-1>', first)").second, "Bind id not recognized for event type")
        << "a binding removed by its id is gone";
    // The second binding is still there after the first went by its id, so the sequence can be
    // unbound once more, now without an id.
    RunInCall("v1.unbind('<ButtonPress-1>')");
}

TEST_F(ViewBindings, ControlIsTakenAndGivenUpByTheCallingScript) {
    // Starts from row 4 so that the change to row 0 on taking control can be seen.
    ScriptPointer = kScriptCursorRows[4];
    RunInCall("v = quendal.View(0)\nv.take_control()\nheld = v.has_control");
    EXPECT_EQ(ScriptControlId, 9) << "take_control must give the calling script control";
    EXPECT_EQ(ScriptPointer, kScriptCursorRows[0]) << "taking control shows the FepScript pointer";
    EXPECT_EQ(Repr("held"), "True");
    RunInCall("v.end_control()");
    EXPECT_EQ(ScriptControlId, -1) << "end_control must give control up";
    // Control is taken anew because end_control gave it up. The Motion binding gives <All>
    // something to remove, and control has to end without a call to end_control.
    RunInCall("v.take_control()\nv.bind('<Motion>', print)\nv.unbind('<All>')");
    EXPECT_EQ(ScriptControlId, -1) << "unbinding <All> ends the script's control";
}

}  // namespace

// The time-signature sheet on its controller record, with a stand-in presenter in place of the Tk
// Toplevel: the radios and pop-ups a track's signature opens with, OK's signatures (listed, symbol and
// custom ones, a refused custom value beeping and keeping the sheet), Cancel, one sheet at a time, and
// the symbol flag kept with the track so that a reopened sheet shows it again; and the real Tk sheet
// answered through its own buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../document/track_fixture.h"
#include "tk_interpreter_fixture.h"
#include "app/dialogs/time_signature_sheet.h"
#include "document/document_changes.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_tempo.h"
#include "platform/status_hooks.h"
#include "support/scoped_hook.h"

namespace {

struct Seen {
    int presented = 0;
    int dismissed = 0;
    int beeps = 0;
    int undoSteps = 0;
    int invalidated = 0;
};
// The recording lambdas capture nothing, so their counts have to live at namespace scope. SetUp
// zeroes them for each case.
Seen seen;

// Presenting only counts and returns, so a case gets control back with the sheet still open and
// can act on its controller. Refresh does nothing because the cases read the controller's fields
// directly.
TimeSigSheetPresenter RecordingSheetPresenter() {
    TimeSigSheetPresenter presenter = {};
    presenter.present = [](TimeSigDialogWindowController*) { ++seen.presented; };
    presenter.refresh = [](const TimeSigDialogWindowController*) {};
    presenter.dismiss = [] { ++seen.dismissed; };
    return presenter;
}

// Starts from the installed hooks so that the members not replaced here keep their values. Undo
// steps are counted instead of stored, and rhythm detection is switched off so that a new
// signature does not start it.
TrackCommandHooks CountingHooks() {
    TrackCommandHooks hooks = InstalledHook(SetTrackCommandHooks);
    hooks.storeUndoStep = [] { ++seen.undoSteps; };
    hooks.detectRhythm = [](int32_t, int32_t) {};
    return hooks;
}

// The hook members are built before SetUp and destroyed after TearDown, so the Cancel in TearDown
// still reaches the counting presenter. Moving them into SetUp as locals would end them before the
// case body runs.
class TimeSignatureSheet : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        seen = Seen{};
        trackChanges_ = ListenToDocumentChanges(DocumentChange::TrackChanged,
                                                [](const DocumentChangeRecord&) { ++seen.invalidated; });
        track = AddTrack(FixtureTrack{{{0.5f, 1.0f}}});
        // A fatal failure here skips the case body, but TearDown still runs; the listener is
        // already registered by then, so there is a valid id to stop.
        ASSERT_GE(track, 0) << "the fixture track could not be made";
        DLCurrentTrack = track;
    }
    void TearDown() override {
        // A case that keeps the sheet up closes it here, or the next case's sheet would end it first.
        if (TimeSigSheetOpen() && TimeSigDialog != nullptr) TimeSigClickCancel(TimeSigDialog.get());
        // Lowered even when no sheet was open, so a case that failed halfway does not hand a
        // raised flag to the next one.
        TimeSigSheetForTrack = 0;
        StopListeningToDocumentChanges(trackChanges_);
        TrackTableFixture::TearDown();
    }

    // Opens the sheet the way the transport's command does, for a track in numerator/denominator.
    TimeSigDialogWindowController& Open(uint16_t numerator, uint16_t denominator, uint8_t symbol = 0) {
        // The fields are written straight into the track, so this preparation adds no undo step
        // and no change notification to the counts.
        DLTracks[track].timeSigNumerator = numerator;
        DLTracks[track].timeSigDenominator = denominator;
        DLTracks[track].timeSigType = symbol;
        TimeSigSheetForTrack = 1;
        ShowTimeSignatureSheet();
        return *TimeSigDialog;
    }

    // An index of -1 or one past the list becomes "(none)", which lets a row state a missing
    // selection as text. For 5/4 the numerators 2, 3, 4, 6 and 9 hold no 5, so the top reads
    // "(none)" while the bottom still reads "4".
    static std::string Selected(const std::vector<std::string>& items, int32_t index) {
        return index >= 0 && index < static_cast<int32_t>(items.size()) ? items[index] : "(none)";
    }

    ScopedHook<TimeSigSheetPresenter> presenter_{SetTimeSigSheetPresenter, RecordingSheetPresenter()};
    ScopedHook<TrackCommandHooks> hooks_{SetTrackCommandHooks, CountingHooks()};
    ScopedHook<SystemBeepHook> beep_{SetSystemBeepHook, [](int32_t) { ++seen.beeps; }};
    int32_t track = -1;
    DocumentChangeListenerId trackChanges_ = 0;
};

TEST_F(TimeSignatureSheet, OpensWithTheTracksSignature) {
    struct Row {
        const char* name;
        uint16_t numerator, denominator;
        uint8_t symbol;
        int32_t radio;
        const char* top;
        const char* bottom;
    };
    // The symbol flag counts only together with a signature that has a symbol: with the flag set,
    // 4/4 gives kRadioC44 and 2/2 gives kRadioC22, but 3/4 falls back to the custom radio with "3"
    // and "4" selected.
    const Row rows[] = {
        {"6/8", 6, 8, 0, kRadio68, "6", "8"},
        {"5/4 is custom, without a 5 to select", 5, 4, 0, kRadioCustom, "(none)", "4"},
        {"4/4 as the common-time symbol", 4, 4, 1, kRadioC44, "4", "4"},
        {"2/2 as the cut-time symbol", 2, 2, 1, kRadioC22, "2", "2"},
        {"3/4 with a symbol flag has no symbol radio", 3, 4, 1, kRadioCustom, "3", "4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TimeSigDialogWindowController& sheet = Open(row.numerator, row.denominator, row.symbol);
        EXPECT_EQ(sheet.radio, row.radio) << "the wrong radio is on";
        EXPECT_EQ(sheet.popUpsEnabled, row.radio == kRadioCustom) << "the custom pop-ups take clicks wrongly";
        EXPECT_EQ(sheet.sigTop, (std::vector<std::string>{"2", "3", "4", "6", "9"})) << "the numerators offered";
        EXPECT_EQ(sheet.sigBottom, (std::vector<std::string>{"2", "4", "8"})) << "the denominators offered";
        EXPECT_EQ(Selected(sheet.sigTop, sheet.sigTopSelected), row.top) << "the wrong numerator is selected";
        EXPECT_EQ(Selected(sheet.sigBottom, sheet.sigBottomSelected), row.bottom)
            << "the wrong denominator is selected";
        EXPECT_TRUE(sheet.invisibleSigHidden && !sheet.invisibleSigEnabled && !sheet.invisibleSigOn)
            << "the hidden check box shows";
        // Ends this row's sheet so that the next Open starts with none up.
        TimeSigClickCancel(TimeSigDialog.get());
    }
}

TEST_F(TimeSignatureSheet, OkSetsTheChosenSignature) {
    struct Row {
        const char* name;
        int32_t radio;
        const char* top;
        const char* bottom;
        uint16_t numerator, denominator;
        uint8_t symbol;
    };
    // Every row opens on 4/4 without a symbol. Cut time therefore has to change both numbers and
    // the flag, while common time leaves 4/4 as it is and changes only the flag from 0 to 1, which
    // must still count as one undo step and one track change.
    const Row rows[] = {
        {"6/8", kRadio68, "", "", 6, 8, 0},
        {"cut time on 4/4 sets 2/2", kRadioC22, "", "", 2, 2, 1},
        {"common time", kRadioC44, "", "", 4, 4, 1},
        {"custom 9/8", kRadioCustom, "9", "8", 9, 8, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the counts left by the fixture's set-up and by the row before, so the checks for
        // exactly 1 below cover this row alone.
        seen = Seen{};
        TimeSigDialogWindowController& sheet = Open(4, 4);
        sheet.radio = row.radio;
        // Setting the radio field alone leaves the pop-ups as they were; this handler is what
        // brings popUpsEnabled in line with the new radio.
        TimeSigClickTimeSig(&sheet);
        EXPECT_EQ(sheet.popUpsEnabled, row.radio == kRadioCustom) << "a click left the pop-ups wrongly enabled";
        if (row.radio == kRadioCustom) {
            // Turns the wanted text into its index in the offered list: "9" is at 4 and "8" at 2.
            // A text that is not offered would give the list's size, one past the last entry.
            sheet.sigTopSelected = static_cast<int32_t>(std::find(sheet.sigTop.begin(), sheet.sigTop.end(),
                                                                  std::string(row.top)) - sheet.sigTop.begin());
            sheet.sigBottomSelected = static_cast<int32_t>(
                std::find(sheet.sigBottom.begin(), sheet.sigBottom.end(), std::string(row.bottom)) -
                sheet.sigBottom.begin());
        }
        EXPECT_TRUE(TimeSigClickOK(&sheet)) << "OK did not close the sheet";
        EXPECT_EQ(DLTracks[track].timeSigNumerator, row.numerator) << "the numerator was not set";
        EXPECT_EQ(DLTracks[track].timeSigDenominator, row.denominator) << "the denominator was not set";
        EXPECT_EQ(DLTracks[track].timeSigType, row.symbol) << "the symbol flag was not kept with the track";
        EXPECT_EQ(seen.undoSteps, 1) << "the change is not one undo step";
        EXPECT_EQ(seen.invalidated, 1) << "the track's rendering was kept";
        EXPECT_EQ(seen.dismissed, 1) << "the sheet stayed up";
        EXPECT_EQ(TimeSigSheetForTrack, 0) << "the sheet still edits the track";
        EXPECT_FALSE(TimeSigSheetOpen()) << "the sheet counts as open";
    }
}

// With 5/4 no numerator is selected, so OK has nothing valid to apply and must refuse before it
// touches the track or stores an undo step. The same controller stays usable: index 1 selects "3",
// the denominator is still "4", and the second OK sets 3/4.
TEST_F(TimeSignatureSheet, ACustomValueOutsideTheOfferedOnesBeepsAndKeepsTheSheet) {
    TimeSigDialogWindowController& sheet = Open(5, 4);
    ASSERT_EQ(sheet.radio, kRadioCustom);
    EXPECT_FALSE(TimeSigClickOK(&sheet)) << "a numerator of 5 closed the sheet";
    EXPECT_EQ(seen.beeps, 1) << "the refused value did not beep";
    EXPECT_EQ(seen.dismissed, 0) << "the sheet went away";
    EXPECT_EQ(DLTracks[track].timeSigNumerator, 5) << "the track changed";
    EXPECT_EQ(seen.undoSteps, 0) << "an undo step was stored for nothing";
    sheet.sigTopSelected = 1;  // "3"
    EXPECT_TRUE(TimeSigClickOK(&sheet)) << "an offered value was refused";
    EXPECT_EQ(DLTracks[track].timeSigNumerator, 3) << "the custom 3/4 was not set";
}

TEST_F(TimeSignatureSheet, CancelAndAnEmptyChoiceLeaveTheTrackAlone) {
    TimeSigDialogWindowController& sheet = Open(3, 4);
    // Chosen but not confirmed, so a Cancel that applied the radio would turn the numerator from 3
    // into 6.
    sheet.radio = kRadio68;
    TimeSigClickCancel(&sheet);
    EXPECT_EQ(DLTracks[track].timeSigNumerator, 3) << "Cancel changed the track";
    EXPECT_EQ(seen.dismissed, 1) << "Cancel left the sheet up";
    EXPECT_EQ(TimeSigSheetForTrack, 0) << "Cancel left the sheet editing the track";

    TimeSigDialogWindowController& again = Open(3, 4);
    // A radio of -1 means none is on. Unlike a refused custom value, this lets OK close the sheet,
    // with no change and no undo step.
    again.radio = -1;
    EXPECT_TRUE(TimeSigClickOK(&again)) << "OK without a radio kept the sheet";
    EXPECT_EQ(DLTracks[track].timeSigNumerator, 3) << "OK without a radio changed the track";
    EXPECT_EQ(seen.undoSteps, 0) << "an undo step was stored without a change";
}

TEST_F(TimeSignatureSheet, ASecondSheetEndsTheFirstAndTheSymbolShowsAgainAfterAReopen) {
    TimeSigDialogWindowController& first = Open(4, 4);
    first.radio = kRadioC44;
    Open(4, 4);
    EXPECT_EQ(seen.presented, 2) << "the second sheet was not shown";
    EXPECT_EQ(seen.dismissed, 1) << "the first sheet was not ended before the second";
    // Open writes a symbol flag of 0 before the show that ends the first sheet, so a choice
    // applied at that moment would leave 1 here.
    EXPECT_EQ(DLTracks[track].timeSigType, 0) << "ending the first sheet applied its choice";
    TimeSigDialog->radio = kRadioC44;
    ASSERT_TRUE(TimeSigClickOK(TimeSigDialog.get()));
    // Reopened by hand because Open would write the flag back to 0 and wipe out what this case
    // checks.
    TimeSigSheetForTrack = 1;
    ShowTimeSignatureSheet();
    EXPECT_EQ(TimeSigDialog->radio, kRadioC44) << "the common-time symbol was lost after a reopen";
}

}  // namespace

namespace {

// The sheet as the Tk Toplevel it is in the program, answered through its own buttons.
class TimeSignatureSheetInTk : public TkInterpreterFixture {};

// A failing script is reported but does not stop the test, and its error text is returned as the
// result. The return value is a copy, since the interpreter's result changes with the next script.
std::string SheetTcl(Tcl_Interp* interp, const std::string& script) {
    EXPECT_EQ(Tcl_Eval(interp, script.c_str()), TCL_OK) << Tcl_GetStringResult(interp);
    return Tcl_GetStringResult(interp);
}

TEST_F(TimeSignatureSheetInTk, TheToplevelSetsTheSignatureItsButtonsChoose) {
    ScopedHook<TrackCommandHooks> hooks(SetTrackCommandHooks, CountingHooks());
    // Without a current track the sheet sets the signature new tracks get.
    const uint16_t savedTop = DefaultTimeSigTop;
    const uint16_t savedBottom = DefaultTimeSigBottom;
    TimeSigSheetForTrack = 1;
    ShowTimeSignatureSheet();
    ASSERT_EQ(SheetTcl(interp, "winfo exists .korvo_timesig"), "1") << "the sheet did not show";
    EXPECT_EQ(SheetTcl(interp, ".korvo_timesig.top cget -values"), "2 3 4 6 9") << "the numerators offered";
    SheetTcl(interp, ".korvo_timesig.radio7 invoke");
    EXPECT_EQ(SheetTcl(interp, ".korvo_timesig.top cget -state"), "readonly") << "the custom radio left its pop-up off";
    // Pressed after the custom radio, so 6/8 is the choice that OK applies, and the pop-up is seen
    // going from enabled to disabled.
    SheetTcl(interp, ".korvo_timesig.radio4 invoke");
    EXPECT_EQ(SheetTcl(interp, ".korvo_timesig.top cget -state"), "disabled") << "6/8 left the custom pop-up enabled";
    SheetTcl(interp, ".korvo_timesig.ok invoke");
    EXPECT_EQ(SheetTcl(interp, "winfo exists .korvo_timesig"), "0") << "OK left the sheet up";
    EXPECT_EQ(DefaultTimeSigTop, 6) << "the numerator chosen in the sheet was not set";
    EXPECT_EQ(DefaultTimeSigBottom, 8) << "the denominator chosen in the sheet was not set";
    // The default signature is global; without this, later tests would start from 6/8.
    DLSetTimeSignature(savedTop, savedBottom);
}

}  // namespace

// The Fep options dialog: its controller driven action by action as the controls would (the options
// it writes straight into the stored Fep options, the time range, the estimate text, the Guitar &
// Piano box, OK's refusals, Cancel keeping what was changed), and one run of the modal Tk dialog
// answered through its own controls.
#include <gtest/gtest.h>

#include "app/dialogs/fep_options_dialog.h"
#include "engine/fepper/fepper_options.h"
#include "engine/fepping_options.h"
#include "platform/editor_setting_values.h"
#include "platform/system_info.h"
#include "scripting/host/command_contexts.h"
#include "support/shown_messages.h"
#include "tk_interpreter_fixture.h"

namespace {

// Plays the part of the controls without a window: a test changes a field of the controller, then
// calls the handler that the control would trigger, since setting the field alone has no effect on
// the stored options. Handlers write through to DLSettings, to FepperChoice, which points into it,
// and to the global time range. OK and Cancel only set closed and response, so a test reads the
// outcome from the controller, the globals and the recorded messages.
class FepOptionsDialogControls : public testing::Test {
protected:
    void SetUp() override {
        saved = DLSettings;
        savedMemory = InstalledMemoryMB;
        DLSettings = DLSettingStartValues();
        // The choice is reached through a pointer, which must aim at the live settings for a
        // stored choice to show up in DLSettings.
        FepperChoice = &DLSettings.separationChoice;
        FepperSingleInstrumentOnly = false;
        FepperSeveralProcesses = false;
        // The low-memory note is given once, so the flag is cleared to keep tests independent of
        // their order; the ample memory set next keeps the note away unless a test lowers it.
        LowMemoryNoteShown = false;
        InstalledMemoryMB = 16384;
        ClearShownMessages();
    }
    void TearDown() override {
        DLSettings = saved;
        FepperChoice = &DLSettings.separationChoice;
        InstalledMemoryMB = savedMemory;
        // -1 means no limit at that end, so a range typed in one test does not reach the next.
        FepRangeStart = -1.0f;
        FepRangeEnd = -1.0f;
    }
    // The dialog as it opens with the stored choice.
    FepOptionsDialogWindowController Opened(uint32_t choice) {
        *FepperChoice = choice;
        // The choice is stored before loading because the controller fills its fields from the
        // stored options.
        FepOptionsDialogWindowController dialog;
        FepOptionsWindowDidLoad(&dialog);
        return dialog;
    }
    DLSettingValues saved{};
    int32_t savedMemory = 0;
};

TEST_F(FepOptionsDialogControls, TheTimeRangeIsReadFromItsFieldsAndOkRefusesLessThanOneSecond) {
    const struct {
        const char* name;
        // Minutes and seconds are added up, so 1 and 5 give 65, and 90 seconds need no minutes.
        // Both fields empty mean -1, no limit, while text that is not a number counts as 0. The
        // fraction of 30.5 is dropped, which makes the end equal to the start and has OK refuse
        // it.
        const char16_t *fromM, *fromS, *toM, *toS;
        float start, end;
        bool accepted;
    } cases[] = {
        {"all empty", u"", u"", u"", u"", -1.0f, -1.0f, true},
        {"minutes alone", u"2", u"", u"", u"", 120.0f, -1.0f, true},
        {"seconds past 59", u"", u"90", u"", u"", 90.0f, -1.0f, true},
        {"both parts", u"1", u"5", u"2", u"0", 65.0f, 120.0f, true},
        {"text is no number", u"x", u"", u"", u"3", 0.0f, 3.0f, true},
        {"end equal to start", u"", u"30", u"", u"30", 30.0f, 30.0f, false},
        {"end within a second", u"", u"30", u"", u"30.5", 30.0f, 30.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FepOptionsDialogWindowController dialog = Opened(kFepperChoiceSingle);
        dialog.fromM = c.fromM;
        dialog.fromS = c.fromS;
        dialog.toM = c.toM;
        dialog.toS = c.toS;
        ClearShownMessages();
        // Typing only updates the range; the length is judged when OK is clicked, so a half-typed
        // range draws no message.
        FepOptionsTimeTextChanged(&dialog);
        EXPECT_EQ(FepRangeStart, c.start);
        EXPECT_EQ(FepRangeEnd, c.end);
        EXPECT_EQ(ShownMessageCount(), 0u) << "typing showed a message";
        FepOptionsClickOK(&dialog);
        EXPECT_EQ(dialog.closed, c.accepted) << "OK closed or kept the dialog wrongly";
        EXPECT_EQ(LastShownMessage(), c.accepted ? u"" : kFepRangeTooShort);
    }
}

TEST_F(FepOptionsDialogControls, SeveralInstrumentsIgnoreTheTimeRange) {
    FepOptionsDialogWindowController dialog = Opened(kFepperChoiceFourStems);
    // Start and end are equal, which OK would refuse for a single instrument; here the fields must
    // not even reach the range.
    dialog.fromS = u"10";
    dialog.toS = u"10";
    FepOptionsTimeTextChanged(&dialog);
    EXPECT_EQ(FepRangeStart, -1.0f);
    EXPECT_EQ(FepRangeEnd, -1.0f);
    FepOptionsClickOK(&dialog);
    EXPECT_TRUE(dialog.closed) << "a time range refused OK for several instruments";
    EXPECT_EQ(dialog.response, 1);
}

TEST_F(FepOptionsDialogControls, TheEstimateShowsWholeMinutesRoundedUpFromThreeQuarters) {
    const struct {
        float minutes;
        const char16_t* text;
    } cases[] = {{0.0f, u"Fepping Time Estimate: < 1 min"}, {0.9f, u"Fepping Time Estimate: < 1 min"},
                 {1.1f, u"Fepping Time Estimate: 2 mins"},  {3.2f, u"Fepping Time Estimate: 3 mins"},
                 {3.3f, u"Fepping Time Estimate: 4 mins"}};
    // The turn to the next minute lies between 3.2, shown as 3, and 3.3, shown as 4, while 1.1
    // already shows 2. Below a minute the text names no number.
    for (const auto& c : cases) EXPECT_EQ(FepEstimateText(c.minutes), c.text) << c.minutes << " minutes";
    const FepOptionsDialogWindowController dialog = Opened(kFepperChoiceSingle);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(dialog.description.rfind(u"Fepping Time Estimate: ", 0), 0u) << "no estimate shown on opening";
    EXPECT_EQ(dialog.description, dialog.descriptionSingle);
}

TEST_F(FepOptionsDialogControls, GuitarAndPianoFollowOtherAndDecideTheModels) {
    FepOptionsDialogWindowController dialog = Opened(kFepperChoiceFourStems);
    dialog.multipleGuitarPiano = true;
    // Other is ticked by the start values, so adding Guitar & Piano completes the pair that asks
    // for both models.
    FepOptionsStemChanged(&dialog, StemCheckBox::GuitarPiano);
    EXPECT_EQ(*FepperChoice, kFepperChoiceBoth) << "Other with Guitar & Piano did not ask for both models";
    EXPECT_TRUE(dialog.multipleGuitarPianoEnabled);
    EXPECT_EQ(dialog.multipleGuitarPianoTitle, kGuitarPianoTitle);
    dialog.multipleOther = false;
    FepOptionsStemChanged(&dialog, StemCheckBox::Other);
    EXPECT_EQ(*FepperChoice, kFepperChoiceFourStems) << "without Other the six-stem model was still asked for";
    EXPECT_FALSE(dialog.multipleGuitarPianoEnabled) << "Guitar & Piano stayed enabled without Other";
}

TEST_F(FepOptionsDialogControls, OkNeedsAStemOtherThanGuitarAndPianoAndCancelKeepsWhatWasTicked) {
    FepOptionsDialogWindowController dialog = Opened(kFepperChoiceFourStems);
    dialog.multipleGuitarPiano = true;
    FepOptionsStemChanged(&dialog, StemCheckBox::GuitarPiano);
    // Each pass clears the four boxes and reports one of them, so by the end every one of these
    // has gone through its handler and only Guitar & Piano is left ticked.
    for (StemCheckBox box : {StemCheckBox::Voice, StemCheckBox::Other, StemCheckBox::Bass, StemCheckBox::Drums}) {
        dialog.multipleVoice = dialog.multipleOther = dialog.multipleBass = dialog.multipleDrums = false;
        FepOptionsStemChanged(&dialog, box);
    }
    FepOptionsClickOK(&dialog);
    EXPECT_FALSE(dialog.closed) << "OK closed with only Guitar & Piano ticked";
    EXPECT_EQ(LastShownMessage(), kNothingToFep);

    dialog.multipleBass = true;
    FepOptionsStemChanged(&dialog, StemCheckBox::Bass);
    FepOptionsClickCancel(&dialog);
    EXPECT_TRUE(dialog.closed);
    EXPECT_EQ(dialog.response, 0);
    // The tick was stored when its handler ran, so Cancel answers 0 but has nothing to take back.
    EXPECT_TRUE(DLSettings.separateBass) << "Cancel undid a ticked stem";
}

TEST_F(FepOptionsDialogControls, TheSingleRadiosStoreTheirEntryAndAnEntryWithoutARadioReadsAsVoice) {
    const struct {
        const char* name;
        uint16_t stored;
        SingleInstrumentRadio shown;
        // What the setting must hold once the dialog has opened. Entries without a radio of their
        // own, 0 and 9 here, show as voice and are rewritten to 1 by opening alone.
        uint16_t after;
    } opening[] = {
        {"voice", 1, SingleInstrumentRadio::Voice, 1}, {"bass", 3, SingleInstrumentRadio::Bass, 3},
        {"drums", 7, SingleInstrumentRadio::Drums, 7}, {"other", 5, SingleInstrumentRadio::Other, 5},
        {"sfx as stored by its radio", 0, SingleInstrumentRadio::Voice, 1},
        {"outside the table", 9, SingleInstrumentRadio::Voice, 1},
    };
    for (const auto& c : opening) {
        SCOPED_TRACE(c.name);
        DLSettings.singleInstrumentChoice = c.stored;
        const FepOptionsDialogWindowController dialog = Opened(kFepperChoiceSingle);
        EXPECT_TRUE(dialog.singleRadio[static_cast<int32_t>(c.shown)]) << "the wrong radio is on";
        EXPECT_EQ(DLSettings.singleInstrumentChoice, c.after);
        EXPECT_TRUE(dialog.singleInstrumentBoxShown && !dialog.multipleInstrumentsBoxShown);
    }
    FepOptionsDialogWindowController dialog = Opened(kFepperChoiceSingle);
    // Real radios switch each other off; the test has to do so by hand before turning one on, or
    // two would be set when the handler looks.
    for (bool& radio : dialog.singleRadio) radio = false;
    dialog.singleRadio[static_cast<int32_t>(SingleInstrumentRadio::SFX)] = true;
    FepOptionsSingleInstrumentChoice(&dialog);
    EXPECT_EQ(DLSettings.singleInstrumentChoice, 0) << "the SFX radio stored another entry";
    EXPECT_EQ(FepperMaxNotesCode, 0xFF06) << "the fep's mode does not follow the chosen instrument";
}

TEST_F(FepOptionsDialogControls, SwitchingToSeveralInstrumentsShowsTheStemsAndTheLowMemoryNoteComesOnce) {
    FepOptionsDialogWindowController dialog = Opened(kFepperChoiceSingle);
    EXPECT_EQ(*FepperChoice, kFepperChoiceSingle);
    dialog.multipleInstruments = true;
    dialog.singleInstrument = false;
    FepOptionsRecordingType(&dialog);
    // Only the single choice is ruled out, because the ticked stems decide which multiple choice
    // is stored.
    EXPECT_NE(*FepperChoice, kFepperChoiceSingle) << "several instruments were not chosen";
    EXPECT_TRUE(dialog.multipleInstrumentsBoxShown && !dialog.singleInstrumentBoxShown);
    EXPECT_TRUE(dialog.multipleVoice && dialog.multipleBass && dialog.multipleDrums && dialog.multipleOther);
    EXPECT_EQ(dialog.qualityDescription, u"Fast Separation");

    // Lowered only now, after opening and switching, so the two calls below are the first that can
    // show the note, and the second must stay silent.
    InstalledMemoryMB = 4096;
    FepOptionsSpeedQuality(&dialog);
    FepOptionsSpeedQuality(&dialog);
    EXPECT_EQ(ShownMessageCount(), 1u) << "the low-memory note was not shown exactly once";
    EXPECT_EQ(LastShownMessage(), kLowMemoryNote);
}

// The dialog is opened by a command (fepping the waiting files) and answered in a nested loop: its
// actions must leave that command open, or the main window stops drawing once the dialog closes.
TEST_F(FepOptionsDialogControls, TheCommandThatOpensTheDialogStaysOpenThroughIt) {
    BeginAppCommand(true, false);
    // Taken after the command began, so the checks compare with the open command and not with the
    // idle state.
    const uint32_t depth = ScriptContextDepth;
    const int32_t state = ScriptContextState;
    // Stands in for the modal loop: it presses a radio and OK on the controller and returns the
    // answer that ShowFepOptionsDialog turns into its result.
    const FepOptionsDialogRunner previous = SetFepOptionsDialogRunner([](FepOptionsDialogWindowController* dialog) {
        dialog->singleRadio[static_cast<int32_t>(SingleInstrumentRadio::Bass)] = true;
        FepOptionsSingleInstrumentChoice(dialog);
        FepOptionsClickOK(dialog);
        return dialog->response;
    });
    EXPECT_TRUE(ShowFepOptionsDialog());
    // The hook is global; left in place, it would also answer the Tk test below without a window.
    SetFepOptionsDialogRunner(previous);
    EXPECT_EQ(TkLoopActive, 0) << "the dialog's actions closed the command that opened it";
    EXPECT_EQ(ScriptContextDepth, depth);
    EXPECT_EQ(ScriptContextState, state);
    EndAppCommand();
}

// The dialog as the modal Tk Toplevel it is in the program, answered through its own controls.
class FepOptionsDialogInTk : public TkInterpreterFixture {
protected:
    void SetUp() override {
        TkInterpreterFixture::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be asked for
        // here before the settings are touched.
        if (IsSkipped()) return;
        saved = DLSettings;
        DLSettings = DLSettingStartValues();
        FepperChoice = &DLSettings.separationChoice;
    }
    void TearDown() override {
        // Without an interpreter the settings were not saved, and copying back would overwrite
        // them with the initial contents of saved.
        if (interp != nullptr) {
            DLSettings = saved;
            FepperChoice = &DLSettings.separationChoice;
            FepperSingleInstrumentOnly = false;
        }
        TkInterpreterFixture::TearDown();
    }
    DLSettingValues saved{};
};

TEST_F(FepOptionsDialogInTk, WithoutTheSeparationProgramOneInstrumentIsChosenAndOkTakesIt) {
    // Queued before the dialog opens, because the next call does not return until it is answered.
    // The pause between radio and OK lets the loop handle the first press.
    After(300, ".korvo_fepoptions.single.radioBass invoke; after 100 {.korvo_fepoptions.ok invoke}");
    EXPECT_TRUE(ShowFepOptionsDialog()) << "OK did not answer true";
    EXPECT_EQ(*FepperChoice, kFepperChoiceSingle) << "stems were offered without the separation program";
    EXPECT_EQ(DLSettings.singleInstrumentChoice, 3) << "the radio chosen in the dialog was not stored";
    EXPECT_EQ(Tcl_Eval(interp, "winfo exists .korvo_fepoptions"), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "0") << "the dialog stayed up";
}

}  // namespace

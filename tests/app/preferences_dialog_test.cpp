// The preferences window driven through its controller as its controls would: the sample-rate pop-up,
// the output device rows against a fake device list, and the two folder choosers with a stand-in
// chooser and a stand-in for the running Fepper processes. One showing of the Tk window checks that it
// is built from the controller and raised again on a second showing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/preferences_dialog.h"
#include "audio_io/capture/device_lists.h"
#include "platform/editor_setting_values.h"
#include "platform/folders.h"
#include "platform/wide_string.h"
#include "support/shown_messages.h"
#include "tk_interpreter_fixture.h"

namespace {

bool ListTwoDevices(std::vector<AudioDeviceInfo>* devices, int32_t*) {
    *devices = {{"USB Interface", 2, 2}, {"Microphone", 1, 0}, {"HDMI Out", 0, 8}};
    return true;
}
// Microphone has 0 as its last value and gets no row, so a dialog built from this list holds the
// system row, USB Interface and HDMI Out, in that order.
const AudioDeviceProvider kTwoOutputs{ListTwoDevices};

// The chooser's answer, and what a Fepper process does meanwhile.
std::u16string chooserAnswer;
// Set to make fepperRunning turn true inside the chooser call, which is after a check made before
// the chooser and ahead of one made after it.
bool fepperStartsDuringChooser = false;
bool fepperRunning = false;
std::vector<std::u16string> chooserTitles;

// The title is recorded before the answer is decided, so cancelled calls count in chooserTitles
// too. An empty chooserAnswer is a cancel: it returns false and leaves the chosen path untouched.
bool StandInChooser(const char16_t* title, const char16_t*, std::u16string* chosen) {
    chooserTitles.emplace_back(title);
    if (fepperStartsDuringChooser) fepperRunning = true;
    if (chooserAnswer.empty()) return false;
    *chosen = chooserAnswer;
    return true;
}

class PreferencesControls : public testing::Test {
protected:
    // Each hook setter hands back what was installed before, which TearDown needs to put it back.
    // A dialog left by an earlier test is forgotten here, as it would still show that test's
    // settings.
    void SetUp() override {
        saved = DLSettings;
        WideCopy(savedFeps, kFepsFolderSettingCapacity, FepsFolderSetting);
        WideCopy(savedStems, kStemsFolderSettingCapacity, StemsFolderSetting);
        previousProvider = SetAudioDeviceProvider(&kTwoOutputs);
        previousChooser = SetPreferencesFolderChooser(StandInChooser);
        previousCheck = SetPreferencesFepperCheck([] { return fepperRunning; });
        previousViewer = SetPreferencesDialogViewer([](QDPreferencesDialogWindowController*) {});
        ForgetPreferencesDialog();
        chooserAnswer.clear();
        chooserTitles.clear();
        fepperStartsDuringChooser = false;
        fepperRunning = false;
        ClearShownMessages();
    }
    void TearDown() override {
        ForgetPreferencesDialog();
        SetPreferencesDialogViewer(previousViewer);
        SetPreferencesFepperCheck(previousCheck);
        SetPreferencesFolderChooser(previousChooser);
        SetAudioDeviceProvider(previousProvider);
        WideCopy(FepsFolderSetting, kFepsFolderSettingCapacity, savedFeps);
        WideCopy(StemsFolderSetting, kStemsFolderSettingCapacity, savedStems);
        DLSettings = saved;
    }
    // Gives the dialog without ownership. After ForgetPreferencesDialog the pointer has to be
    // fetched again.
    static QDPreferencesDialogWindowController* Shown() {
        ShowPreferencesDialog();
        return PreferencesDialog.get();
    }
    DLSettingValues saved{};
    char16_t savedFeps[kFepsFolderSettingCapacity] = {};
    char16_t savedStems[kStemsFolderSettingCapacity] = {};
    const AudioDeviceProvider* previousProvider = nullptr;
    PreferencesFolderChooser previousChooser = nullptr;
    FepperRunningCheck previousCheck = nullptr;
    PreferencesDialogViewer previousViewer = nullptr;
};

// Runs both directions: a stored rate picks the item, then an item picks the stored rate. 22050 is
// not among the offered rates and falls back to item 0, the same item as a stored 0.
TEST_F(PreferencesControls, TheSampleRatePopUpShowsAndStoresTheRate) {
    const struct {
        int32_t stored;
        int32_t item;
    } cases[] = {{0, 0}, {22050, 0}, {44100, 1}, {48000, 2}};
    for (const auto& c : cases) {
        // The item is worked out when the dialog is built, so without forgetting it the second
        // case would still see the item of the first.
        ForgetPreferencesDialog();
        DLSettings.playbackSampleRate = c.stored;
        EXPECT_EQ(Shown()->sampleRateItem, c.item) << c.stored << " Hz shows the wrong item";
    }
    QDPreferencesDialogWindowController* dialog = PreferencesDialog.get();
    for (int32_t item = 0; item < kSampleRateItems; ++item) {
        // Setting the field and then calling the handler is what a choice in the pop-up amounts
        // to; the item is the index into kSampleRateValues.
        dialog->sampleRateItem = item;
        PreferencesSampleRate(dialog);
        EXPECT_EQ(DLSettings.playbackSampleRate, kSampleRateValues[item]);
    }
}

TEST_F(PreferencesControls, TheDeviceRowsSelectTheStoredDeviceAndAClickStoresItsUID) {
    WideCopy(DLSettings.outputAudioDevice, kOutputDeviceUnits, u"HDMI Out");
    QDPreferencesDialogWindowController* dialog = Shown();
    ASSERT_EQ(dialog->rowsArray.size(), 3u) << "the rows are not the system setting and the two outputs";
    EXPECT_EQ(dialog->rowsArray[0].name, kSystemOutputRow);
    EXPECT_EQ(dialog->rowsArray[1].name, u"USB Interface");
    // Row 2 and not 3, although HDMI Out is third in the device list: the system row takes 0, USB
    // Interface 1, and Microphone is left out.
    EXPECT_EQ(dialog->selectedRow, 2) << "the stored device's row was not selected";

    dialog->selectedRow = 1;
    PreferencesSelect(dialog);
    EXPECT_EQ(std::u16string(DLSettings.outputAudioDevice), u"USB Interface");
    dialog->selectedRow = 0;
    PreferencesSelect(dialog);
    EXPECT_EQ(DLSettings.outputAudioDevice[0], 0) << "System Setting did not store the empty UID";
    dialog->selectedRow = -1;
    // The click on row 0 has just emptied the setting, so a device is stored again; otherwise the
    // check below would hold even if the handler did nothing.
    WideCopy(DLSettings.outputAudioDevice, kOutputDeviceUnits, u"USB Interface");
    PreferencesSelect(dialog);
    EXPECT_EQ(DLSettings.outputAudioDevice[0], 0) << "a click on no row kept the device";
}

// No row matches "Unplugged", so row 0 is selected for display while the setting keeps the name.
// The device can thus be found again when it returns, unless the user clicks a row.
TEST_F(PreferencesControls, AVanishedDeviceShowsTheSystemSettingButStaysStoredUntilAClick) {
    WideCopy(DLSettings.outputAudioDevice, kOutputDeviceUnits, u"Unplugged");
    QDPreferencesDialogWindowController* dialog = Shown();
    EXPECT_EQ(dialog->selectedRow, 0);
    EXPECT_EQ(std::u16string(DLSettings.outputAudioDevice), u"Unplugged") << "opening the window forgot the device";
    ShowPreferencesDialog();
    EXPECT_EQ(PreferencesDialog.get(), dialog) << "a second showing made a new window";
}

// The steps build on each other: the chooser titles add up and the folders stay as the previous
// step left them.
TEST_F(PreferencesControls, TheFoldersChangeOnlyWhenChosenAndTheFepsFolderNotWhileFepping) {
    WideCopy(FepsFolderSetting, kFepsFolderSettingCapacity, u"/old/feps");
    WideCopy(StemsFolderSetting, kStemsFolderSettingCapacity, u"/old/stems");
    QDPreferencesDialogWindowController* dialog = Shown();
    EXPECT_EQ(dialog->fepsFolder, u"/old/feps");

    PreferencesChooseStemsFolder(dialog);  // cancelled
    EXPECT_EQ(std::u16string(StemsFolderSetting), u"/old/stems");
    EXPECT_EQ(dialog->stemsFolder, u"/old/stems");
    chooserAnswer = u"/new/stems";
    PreferencesChooseStemsFolder(dialog);
    EXPECT_EQ(std::u16string(StemsFolderSetting), u"/new/stems");
    EXPECT_EQ(dialog->stemsFolder, u"/new/stems");
    EXPECT_EQ(chooserTitles.back(), kStemsFolderTitle);

    chooserAnswer = u"/new/feps";
    fepperRunning = true;
    PreferencesChooseFepsFolder(dialog);
    EXPECT_EQ(LastShownMessage(), kFepsFolderBusy) << "the folder chooser opened while fepping";
    // The two titles are the cancelled and the accepted stems choice. A third would mean the
    // chooser ran before the Fepper check.
    EXPECT_EQ(chooserTitles.size(), 2u);

    fepperRunning = false;
    fepperStartsDuringChooser = true;
    // Without this the message of the refusal above would satisfy the next check even if no new
    // one was shown.
    ClearShownMessages();
    PreferencesChooseFepsFolder(dialog);
    EXPECT_EQ(LastShownMessage(), kFepsFolderBusy) << "a Fepper started during the chooser went unnoticed";
    EXPECT_EQ(std::u16string(FepsFolderSetting), u"/old/feps");
    EXPECT_EQ(dialog->fepsFolder, u"/old/feps") << "the field kept the refused folder";

    fepperRunning = false;
    fepperStartsDuringChooser = false;
    PreferencesChooseFepsFolder(dialog);
    EXPECT_EQ(std::u16string(FepsFolderSetting), u"/new/feps");
    EXPECT_EQ(chooserTitles.back(), kFepsFolderTitle);
}

class PreferencesInTk : public TkInterpreterFixture {
protected:
    // The dialog is forgotten before the base fixture's own teardown, and only when there is an
    // interpreter.
    void TearDown() override {
        if (interp != nullptr) ForgetPreferencesDialog();
        TkInterpreterFixture::TearDown();
    }
};

TEST_F(PreferencesInTk, TheWindowListsTheRowsAndIsRaisedAgainOnTheNextShowing) {
    ForgetPreferencesDialog();
    ShowPreferencesDialog();
    ASSERT_NE(PreferencesDialog, nullptr);
    ASSERT_EQ(Tcl_Eval(interp, ".korvo_preferences.devices size"), TCL_OK) << Tcl_GetStringResult(interp);
    // The rows come from whatever device provider is installed, so the list is compared with the
    // controller's rows and not with a fixed number. Tcl gives its result as text, hence the
    // string comparison.
    EXPECT_EQ(std::string(Tcl_GetStringResult(interp)), std::to_string(PreferencesDialog->rowsArray.size()));
    // Withdrawing hides the window without destroying it. Its state is then "withdrawn", and only
    // a second showing that maps it again brings back "normal".
    ASSERT_EQ(Tcl_Eval(interp, "wm withdraw .korvo_preferences"), TCL_OK);
    ShowPreferencesDialog();
    ASSERT_EQ(Tcl_Eval(interp, "wm state .korvo_preferences"), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "normal") << "the closed window did not come back";
}

}  // namespace

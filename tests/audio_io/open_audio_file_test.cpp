// Opening an audio file into Korvo itself: refused while audio is captured or input recorded into
// layers, while another file is being fepped, and with too little free disk space; otherwise the Fep
// options (one instrument) decide, the fep's analysis takes the chosen instrument's mode and a new
// current Fep is made for the source.
#include <gtest/gtest.h>

#include <string>

#include "app/activation/fep_activation.h"
#include "app/dialogs/fep_options_dialog.h"
#include "audio_io/capture_control.h"
#include "document/analysis/input_activity.h"
#include "app/recording_commands.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_loading.h"
#include "document/feps/fep_view_hooks.h"
#include "document/fep_owned_track_fixture.h"
#include "document/notes/note_visibility.h"
#include "engine/fepper/fepper_options.h"
#include "engine/fepping_options.h"
#include "platform/editor_setting_values.h"
#include "platform/message_text.h"
#include "platform/system_string.h"
#include "document/feps/fep_naming.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"

namespace {

// Globals because the dialog runner is a plain function; SetUp resets both, so no test sees the
// answer or count of an earlier one.
bool optionsAnswer = true;
int32_t optionsShown = 0;

// The user presses OK or Cancel in the options dialog, as optionsAnswer says.
int32_t AnswerOptions(FepOptionsDialogWindowController* dialog) {
    // Counted before the answer is given, so a cancelled dialog counts as shown too.
    ++optionsShown;
    if (optionsAnswer) {
        FepOptionsClickOK(dialog);
    } else {
        FepOptionsClickCancel(dialog);
    }
    // The click handlers above leave their result in the dialog, and it is returned as the outcome
    // of running it.
    return dialog->response;
}

// Hands back the cut hooks that InstalledHook reports, unchanged.
FepCutHooks CreationHooks() {
    FepCutHooks hooks = InstalledHook(SetFepCutHooks);
    return hooks;
}

// Runs the opening with the options dialog answered by AnswerOptions. The hooks are members, so
// they are in place before SetUp and are released only after TearDown.
class OpenAudioFile : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        // No Fep is current at the start, so a value of 0 after opening proves that the new one
        // was activated.
        CurrentFep = -1;
        optionsAnswer = true;
        optionsShown = 0;
        savedMode = FepAnalysisMode;
        savedInstrument_ = DLSettings.singleInstrumentChoice;
        FepperMaxNotesCode = 0xFFFF;
        ClearShownMessages();
    }
    void TearDown() override {
        // Returns every busy condition to idle. The last row of the refusal table leaves
        // FeppingInProgress raised, which would make later openings fail.
        CaptureRecordingFlags[0] = CaptureRecordingFlags[1] = 0;
        InputLayerTrack = -1;
        InputCapturePending = false;
        RecordStopIndex.store(-1);
        FeppingInProgress = false;
        FepAnalysisMode = savedMode;
        DLSettings.singleInstrumentChoice = savedInstrument_;
        FepperMaxNotesCode = 0xFFFF;
        FepOwnedTrackFixture::TearDown();
    }
    // Fetches the text for a message key as UTF-8, so the tests compare against the string table
    // and not against wording copied here.
    static std::string Message(const char* key) {
        char16_t text[512] = {};
        LoadString(0, key, text, 512);
        return WideToUtf8(text);
    }

    uint16_t savedMode = 0;
    uint16_t savedInstrument_ = 0;
    ScopedHook<FepOptionsDialogRunner> options_{SetFepOptionsDialogRunner, AnswerOptions};
    ScopedHook<FepCutHooks> cuts_{SetFepCutHooks, CreationHooks()};
    ScopedHook<FepViewHooks> view_{SetFepViewHooks, [] {
        FepViewHooks hooks = InstalledHook(SetFepViewHooks);
        // Only activate is replaced, the other view hooks stay as they were; this is how the
        // opened Fep can become CurrentFep.
        hooks.activate = FepActivate;
        return hooks;
    }()};
};

TEST_F(OpenAudioFile, BusyInputOrFeppingRefusesBeforeTheOptionsAreShown) {
    // Each row raises a single condition and keeps the rest idle, where -1 stands for no track or
    // no stop index. Track 0 therefore already counts as recording into layers.
    const struct {
        const char* name;
        uint8_t capture0, capture1;
        int32_t inputLayerTrack;
        bool handOver;
        int32_t stopIndex;
        bool fepping;
        const char* key;
    } cases[] = {
        {"a capture starts", 1, 0, -1, false, -1, false, "ER_DLcapturing"},
        {"a capture runs", 0, 1, -1, false, -1, false, "ER_DLcapturing"},
        {"input is recorded into layers", 0, 0, 0, false, -1, false, "ER_DLcapturing"},
        {"a capture hand-over is pending", 0, 0, -1, true, -1, false, "ER_DLcapturing"},
        {"a stopped recording is not finished", 0, 0, -1, false, 1, false, "ER_DLcapturing"},
        {"another file is fepped", 0, 0, -1, false, -1, true, "ER_DLopening"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All six values are written for every row, so the condition of the row before is lowered
        // again.
        CaptureRecordingFlags[0] = c.capture0;
        CaptureRecordingFlags[1] = c.capture1;
        InputLayerTrack = c.inputLayerTrack;
        InputCapturePending = c.handOver;
        RecordStopIndex.store(c.stopIndex);
        FeppingInProgress = c.fepping;
        // Without this, a row that showed no message could pass on the text left by the previous
        // one.
        ClearShownMessages();
        EXPECT_FALSE(DLOpenAudioFile(u"/music/song.wav", 1));
        EXPECT_EQ(WideToUtf8(LastShownMessage().c_str()), Message(c.key));
        EXPECT_EQ(optionsShown, 0) << "the options were shown although the file cannot be opened";
        EXPECT_EQ(FepListCount, 0u) << "a Fep was made for a refused file";
    }
}

TEST_F(OpenAudioFile, OneHundredMegabytesOfFreeSpaceAreEnough) {
    // 100 x 1024 x 1024 is 104857600 bytes: exactly that much is enough, and one byte less is
    // refused.
    EXPECT_FALSE(OpenAudioSpaceIsEnough(104857599ull));
    EXPECT_TRUE(OpenAudioSpaceIsEnough(104857600ull));
}

TEST_F(OpenAudioFile, TheOptionsDecideAndTheNewFepFepsInTheChosenInstrumentsMode) {
    // Cancel comes first, while the list is still empty, so a Fep made in spite of it would show
    // in the count.
    optionsAnswer = false;
    EXPECT_FALSE(DLOpenAudioFile(u"/music/song.wav", 1)) << "cancelled options still opened the file";
    EXPECT_EQ(FepListCount, 0u);

    optionsAnswer = true;
    // The instrument chosen in the dialog is the row of mode 0xFF02.
    uint16_t row = 0;
    while (FepperInstrumentTable[row].instrumentId != 0xFF02) ++row;
    // The setting holds the row's index in the instrument table, while the analysis mode checked
    // below is that row's instrumentId.
    DLSettings.singleInstrumentChoice = row;
    EXPECT_TRUE(DLOpenAudioFile(u"/music/song.wav", 1));
    ASSERT_EQ(FepListCount, 1u) << "no Fep was made for the opened file";
    // The Fep is named after the file without its folder and extension.
    EXPECT_EQ(std::u16string(FepListEntries[0].name), u"song");
    EXPECT_EQ(CurrentFep, 0) << "the new Fep was not made current";
    EXPECT_EQ(FepAnalysisMode, 0xFF02) << "the fep does not run in the chosen instrument's mode";
    EXPECT_EQ(*FepperChoice, kFepperChoiceSingle) << "stems were offered for a fep in this process";
}

}  // namespace

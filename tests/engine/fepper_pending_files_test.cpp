// Fepping the files of the open-file queue through the shell's real services: a WAVE file becomes a
// waiting FepList entry with a job for the Fepper processes, other kinds stay queued, a file whose job
// is still running is queued once, a file fepped before is offered as its Fep, stems are fepped by the
// kind their names announce, a multi-instrument choice waits for the pre-separation, a FepScript's file
// keeps its handler for the Fep, and a cancelled choice or a damaged file leaves nothing behind. The
// program folder holds no Fepper, so no process starts.
#include <filesystem>

#include "app/dialogs/fep_options_dialog.h"
#include "engine/fepper/fepper_entry_fields.h"
#include "app/fepper/fepper_pending_files.h"
#include "engine/fepper_fixture.h"
#include "platform/folders.h"
#include "scripting/script_references.h"
#include "storage/open_file_queue.h"

namespace {

// The yes/no question has to be told from the other alerts, because it expects kAlertYes where
// they expect kAlertOk.
int32_t AnswerYesOrOk(const char16_t*, const char16_t*, int32_t type) {
    return type == kAlertYesNoQuestion ? kAlertYes : kAlertOk;
}

// The user presses OK, or Cancel, in the options dialog without changing anything.
int32_t PressOk(FepOptionsDialogWindowController* dialog) {
    FepOptionsClickOK(dialog);
    return dialog->response;
}
int32_t PressCancel(FepOptionsDialogWindowController* dialog) {
    FepOptionsClickCancel(dialog);
    return dialog->response;
}

}  // namespace

// Each test starts with an empty open-file queue, a program folder without programs, an options
// dialog that answers OK at once and the single-instrument choice; a test changes only what it is
// about. These are global, so TearDown puts back the dialog runner and the folder and empties the
// queue.
class FepperPendingFiles : public FepperFixture {
protected:
    void SetUp() override {
        FepperFixture::SetUp();
        WideCopy(savedAppFolder_, kFolderPathCapacity, AppFolderPath);
        const std::string programs = FreshTestFolder("no-programs");
        // The closing slash belongs to the path: a test later appends a file name to AppFolderPath
        // without adding one.
        WideCopy(AppFolderPath, kFolderPathCapacity, Utf8ToWide(programs + "/").c_str());
        previousRunner_ = SetFepOptionsDialogRunner(PressOk);
        EmptyOpenFileQueue();
        DLSettings.separationChoice = kFepperChoiceSingle;
        media_ = FreshTestFolder("pending-media");
    }
    void TearDown() override {
        EmptyOpenFileQueue();
        SetFepOptionsDialogRunner(previousRunner_);
        WideCopy(AppFolderPath, kFolderPathCapacity, savedAppFolder_);
        FepperFixture::TearDown();
    }

    std::u16string Tone(const std::string& name, double seconds = 1.0) {
        WriteToneWave(media_ + "/" + name, seconds);
        return Utf8ToWide(media_ + "/" + name);
    }
    static void Queue(const std::u16string& path, void* handler = nullptr, uint32_t scriptId = 0,
                      uint16_t setting = 0) {
        // ASSERT_TRUE leaves only this helper, not the test that called it, so a failed queueing
        // is reported here and the test carries on to its own checks.
        ASSERT_TRUE(QueueFileToOpen(path.c_str(), nullptr, -1, handler, scriptId, setting));
    }

    std::string media_;
    char16_t savedAppFolder_[kFolderPathCapacity] = {};
    FepOptionsDialogRunner previousRunner_ = nullptr;
};

TEST_F(FepperPendingFiles, AQueuedWaveBecomesAWaitingFepWithAJobAndOtherKindsStayQueued) {
    const std::u16string tone = Tone("tone.wav", 1.0);
    const std::u16string midi = Utf8ToWide(media_ + "/notes.mid");
    WriteRawFile(media_ + "/notes.mid", {'M', 'T', 'h', 'd'});
    Queue(tone);
    Queue(midi);

    ASSERT_TRUE(FepperProcessPendingFiles());
    ASSERT_EQ(FepListCount, 1u) << "the WAVE file did not become one Fep";
    const FepListEntry& entry = FepListEntries[0];
    EXPECT_EQ(std::u16string(entry.name), u"tone");
    EXPECT_EQ(entry.fepperState, kFepperStateWaiting) << "the new Fep does not wait for its job";
    EXPECT_EQ(std::u16string(entry.sourcePath), tone);
    EXPECT_EQ(entry.sourceSampleRate, 44100);
    EXPECT_EQ(entry.sourceChannels, 1);
    EXPECT_EQ(entry.sourceBitsPerSample, 16);
    EXPECT_NEAR(entry.duration, 1.0f, 0.01f);
    EXPECT_EQ(entry.fepperBits, FepperOptionWord(nullptr)) << "the Fep does not carry the options it was fepped with";
    EXPECT_GT(FepperEntryFields(entry).estimateSeconds, 0.0f) << "no time estimate was stored";
    char16_t feps[kFolderPathCapacity];
    GetFepsPath(feps, u"tone.fep");
    EXPECT_EQ(std::u16string(entry.documentPath), std::u16string(feps)) << "the project file is not in the Feps folder";

    const std::vector<FepperQueueEntry> jobs = ReadQueue();
    ASSERT_EQ(jobs.size(), 1u) << "not exactly one Fepper job was queued";
    EXPECT_EQ(std::u16string(jobs[0].sourcePath), tone);
    EXPECT_EQ(std::u16string(jobs[0].fepPath), std::u16string(entry.documentPath));
    EXPECT_EQ(jobs[0].state, kFepperJobQueued);
    // The comparison takes the whole word, so besides the instrument kind in the upper bits it
    // also requires the flag bits below to be 0.
    EXPECT_EQ(jobs[0].flags, static_cast<uint32_t>(DLSettings.singleInstrumentChoice) << kFepperJobKindShift)
        << "the job does not fep with the chosen instrument";
    EXPECT_EQ(jobs[0].startTime, -1.0f);

    // The MIDI file was queued second, so finding it at index 0 shows that the queue closed up
    // after the WAVE file left.
    ASSERT_EQ(OpenFileQueue.count, 1u) << "the MIDI file did not stay in the open-file queue";
    EXPECT_EQ(std::u16string(OpenFileQueue.entries[0].path), midi);
}

TEST_F(FepperPendingFiles, AFileIsQueuedOnceWhileItFepsAndAgainOnceItsJobFinished) {
    const std::u16string tone = Tone("again.wav");
    Queue(tone);
    ASSERT_TRUE(FepperProcessPendingFiles());
    ASSERT_EQ(ReadQueue().size(), 1u);

    // No asks for a fresh copy, but the first job is still queued. The question comes, and yet
    // neither a job nor a Fep is added, and the file leaves the open-file queue.
    FepperScriptedAnswer = kAnswerNo;
    Queue(tone);
    ASSERT_TRUE(FepperProcessPendingFiles());
    EXPECT_EQ(FepperQuestionsAsked, 1) << "the user was not offered the Fep already made from the file";
    EXPECT_EQ(ReadQueue().size(), 1u) << "a file whose job still runs was queued a second time";
    EXPECT_EQ(FepListCount, 1u) << "a Fep was added for a file that is already being fepped";
    EXPECT_EQ(OpenFileQueue.count, 0u);

    // The Fepper wrote the project file and marked its job done.
    std::vector<FepperQueueEntry> jobs = ReadQueue();
    // The project file has to exist on disk, as it would after a real run, so that the fresh copy
    // below must find another name.
    WriteRawFile(WideToUtf8(jobs[0].fepPath), {0});
    jobs[0].state = kFepperJobDone;
    ASSERT_TRUE(WriteQueue(jobs));
    // The prepared answer is still No. The job count stays 1 because the new job takes the place
    // of the done one, while the Fep list grows to 2.
    Queue(tone);
    ASSERT_TRUE(FepperProcessPendingFiles());
    jobs = ReadQueue();
    ASSERT_EQ(jobs.size(), 1u) << "the finished job was not replaced by the new one";
    EXPECT_EQ(jobs[0].state, kFepperJobQueued);
    EXPECT_EQ(FepListCount, 2u) << "No to the existing Fep did not fep a fresh copy";
    EXPECT_NE(std::u16string(FepListEntries[1].documentPath), std::u16string(FepListEntries[0].documentPath))
        << "the fresh copy writes over the first Fep's project file";
}

TEST_F(FepperPendingFiles, YesToTheExistingFepOpensItAndFepsNothing) {
    const std::u16string tone = Tone("known.wav");
    const int32_t existing = AddFep(u"known", 0);
    // The Fep is recognised by its source path, so it must hold exactly the path that is queued.
    WideCopy(FepListEntries[existing].sourcePath, kFepPathCapacity, tone.c_str());
    FepListEntries[existing].fepperState = kFepperStateFinished;
    FepperScriptedAnswer = kAnswerYes;
    Queue(tone);

    ASSERT_TRUE(FepperProcessPendingFiles());
    EXPECT_EQ(FepperQuestionsAsked, 1);
    EXPECT_EQ(FepListCount, 1u) << "a Fep was added although the user chose the existing one";
    EXPECT_TRUE(ReadQueue().empty()) << "a job was queued although the user chose the existing Fep";
    EXPECT_EQ(OpenFileQueue.count, 0u);
    EXPECT_EQ(CurrentFep, existing) << "the existing Fep was not opened";
}

TEST_F(FepperPendingFiles, StemsAreFeppedAsTheKindTheirNamesAnnounce) {
    SetAlertAnswerProvider(AnswerYesOrOk);
    // The name alone decides: kind 3 goes with the bass bit, 1 with voice, 7 with drums and 5 with
    // other, the same pairs as in the single-instrument choices. Only Strings.wav also expects 10
    // as its fourth job parameter.
    const struct {
        const char* name;
        uint32_t kind;
        uint32_t optionBit;
        int32_t fourthParam;
    } stems[] = {
        {"Bass.wav", 3, kFepperBass, 0},
        {"Song (Vocals).wav", 1, kFepperVoice, 0},
        {"Song_drums.wav", 7, kFepperDrums, 0},
        {"Strings.wav", 5, kFepperOther, 10},
    };
    // All four are queued before the one call, and jobs and Feps must come out in queue order,
    // since the loop below matches them to the table by index.
    for (const auto& stem : stems) Queue(Tone(stem.name));

    ASSERT_TRUE(FepperProcessPendingFiles());
    const std::vector<FepperQueueEntry> jobs = ReadQueue();
    ASSERT_EQ(jobs.size(), 4u);
    ASSERT_EQ(FepListCount, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(stems[i].name);
        EXPECT_EQ(std::u16string(jobs[i].sourcePath), Utf8ToWide(media_ + "/" + stems[i].name));
        EXPECT_EQ(jobs[i].flags, stems[i].kind << kFepperJobKindShift) << "the stem is fepped as the wrong kind";
        EXPECT_EQ(jobs[i].jobParams[3], stems[i].fourthParam);
        EXPECT_EQ(FepListEntries[i].fepperBits, stems[i].optionBit) << "the Fep's options name the wrong instrument";
    }
}

TEST_F(FepperPendingFiles, AMultiInstrumentChoiceWaitsForThePreSeparation) {
    SetAlertAnswerProvider(AnswerYesOrOk);
    // With the separation program in the program folder the dialog offers stems.
    WriteRawFile(WideToUtf8(AppFolderPath) + "python3.9", {});
    DLSettings.separationChoice = kFepperChoiceFourStems;
    const std::u16string tone = Tone("mix.wav");
    Queue(tone);
    FepperStemsFolderOpened = true;

    ASSERT_TRUE(FepperProcessPendingFiles());
    EXPECT_FALSE(FepperStemsFolderOpened) << "a new batch will not show the Stems folder";
    ASSERT_EQ(FepListCount, 1u);
    const FepListEntry& entry = FepListEntries[0];
    EXPECT_EQ(std::u16string(entry.stemBasePath), tone) << "the pre-separation has no input";
    EXPECT_NE(entry.fepperBits & kFepperStartFourStem, 0u) << "the four-stem separation is not due";
    // No job may exist yet: the Fep holds the mix's path in stemBasePath and the bit for the
    // four-stem separation, and it is the stems from that separation that are to be fepped.
    EXPECT_TRUE(ReadQueue().empty()) << "the whole mix was queued although its stems are to be fepped";
}

TEST_F(FepperPendingFiles, WithoutTheSeparationProgramTheFileIsFeppedAsOneInstrument) {
    // Both models are chosen, but the program folder from SetUp is empty. The file must then get
    // its job right away and no stemBasePath, because a Fep waiting for a separation would wait
    // for ever here.
    DLSettings.separationChoice = kFepperChoiceBoth;
    Queue(Tone("mix.wav"));

    ASSERT_TRUE(FepperProcessPendingFiles());
    ASSERT_EQ(ReadQueue().size(), 1u) << "the file waits for a separation that cannot run here";
    EXPECT_EQ(FepListEntries[0].stemBasePath[0], 0);
}

TEST_F(FepperPendingFiles, AFepScriptsFileKeepsItsHandlerAndInstrumentWithoutQuestions) {
    const std::u16string tone = Tone("scripted.wav");
    const int32_t existing = AddFep(u"scripted", 0);
    WideCopy(FepListEntries[existing].sourcePath, kFepPathCapacity, tone.c_str());
    // Only the address counts: it plays the script's handler and is compared again when the token
    // is redeemed.
    static int handler = 0;
    // The existing Fep has the same source, which would bring up the question for a user's file.
    // Queued by a script with id 9 and setting 0xFF02, the file must be fepped without asking and
    // become entry 1.
    Queue(tone, &handler, 9, 0xFF02);

    ASSERT_TRUE(FepperProcessPendingFiles());
    EXPECT_EQ(FepperQuestionsAsked, 0) << "a script's file asked the user about the existing Fep";
    ASSERT_EQ(FepListCount, 2u);
    const FepperEntryRuntime fields = FepperEntryFields(FepListEntries[1]);
    EXPECT_EQ(fields.scriptId, 9u);
    EXPECT_EQ(fields.fepSetting, 0xFF02);
    ASSERT_NE(fields.handlerToken, 0u) << "the script's handler was not kept for its Fep";
    // A token is good for one take. The first call returns the handler and gives it up, so the
    // second must return nullptr; the order of these two checks cannot be changed.
    EXPECT_EQ(ScriptTakeFepHandler(fields.handlerToken), &handler) << "the token does not give the handler back";
    EXPECT_EQ(ScriptTakeFepHandler(fields.handlerToken), nullptr) << "a handler was handed back twice";
    const std::vector<FepperQueueEntry> jobs = ReadQueue();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].flags, FepperKindFromInstrumentId(0xFF02) << kFepperJobKindShift)
        << "the job ignores the instrument the script asked for";
}

TEST_F(FepperPendingFiles, ACancelledChoiceOrADamagedFileLeavesNothingBehind) {
    SetFepOptionsDialogRunner(PressCancel);
    Queue(Tone("cancel.wav"));
    // The flag must survive a cancel, the opposite of what a new batch does to it. It is global,
    // so it is cleared by hand afterwards.
    FepperStemsFolderOpened = true;
    EXPECT_FALSE(FepperProcessPendingFiles()) << "a cancelled options dialog was reported as done";
    EXPECT_TRUE(FepperStemsFolderOpened) << "a cancelled options dialog started a new batch";
    FepperStemsFolderOpened = false;
    EXPECT_EQ(OpenFileQueue.count, 0u) << "the files stayed queued after the options were cancelled";
    EXPECT_EQ(FepListCount, 0u);
    EXPECT_TRUE(ReadQueue().empty());

    SetFepOptionsDialogRunner(PressOk);
    // The file stops six bytes in, inside its RIFF header. The call still returns true, since a
    // bad file is reported by a message and dropped and does not count as a cancelled pass.
    WriteRawFile(media_ + "/broken.wav", {'R', 'I', 'F', 'F', 0, 0});
    Queue(Utf8ToWide(media_ + "/broken.wav"));
    EXPECT_TRUE(FepperProcessPendingFiles());
    EXPECT_EQ(OpenFileQueue.count, 0u) << "a damaged WAVE file stayed queued";
    EXPECT_EQ(FepListCount, 0u) << "a damaged WAVE file became a Fep";
    EXPECT_TRUE(ReadQueue().empty());
    EXPECT_FALSE(ShownMessages().empty()) << "the user was not told why the file was not fepped";
}

TEST_F(FepperPendingFiles, AFileHandedOverByFepLinkLearnsItsWorkstationFromThePluginsLog) {
    char16_t log[kFolderPathCapacity];
    GetSharedFolderPath(log, u"ARATemp");
    std::filesystem::create_directories(WideToUtf8(log));
    GetSharedFolderPath(log, u"ARATemp/feplink.log");
    std::vector<uint8_t> bytes = {1, 0};
    // Each text is its length in bytes as four little-endian bytes, then its UTF-16 units, low
    // byte first. Studio has 6 units, so it starts with 0C 00 00 00, followed by 53 00 for the S.
    auto text = [&bytes](const std::u16string& value) {
        const uint32_t count = static_cast<uint32_t>(value.size() * 2);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(count >> shift));
        for (char16_t unit : value) {
            bytes.push_back(static_cast<uint8_t>(unit));
            bytes.push_back(static_cast<uint8_t>(unit >> 8));
        }
    };
    // The order counts: the bundle id comes first and the name second, as the two checks at the
    // end expect.
    text(u"org.example.Studio");
    text(u"Studio");
    WriteRawFile(WideToUtf8(log), bytes);
    Queue(Tone("[From FepLink]take.wav"));

    ASSERT_TRUE(FepperProcessPendingFiles());
    ASSERT_EQ(FepListCount, 1u);
    EXPECT_EQ(std::u16string(FepListEntries[0].dawName), u"Studio") << "the plug-in's log was not read for the Fep";
    EXPECT_EQ(std::u16string(FepListEntries[0].dawBundleId), u"org.example.Studio");
}

TEST_F(FepperPendingFiles, ARenderedInstrumentSampleIsFeppedWithTheSettingItsNameCarries) {
    // The name is split at the dots: 36, 60 and 12 become the three sample numbers, 5 the sample
    // value, and ff02 is read as hexadecimal, giving the instrument 0xFF02.
    const std::u16string rendered = Tone("#Synth#.Pad.36.60.12.5.ff02.wav");
    Queue(rendered);

    ASSERT_TRUE(FepperProcessPendingFiles());
    EXPECT_EQ(FepperQuestionsAsked, 0) << "a rendered sample asked the user for options";
    const std::vector<FepperQueueEntry> jobs = ReadQueue();
    ASSERT_EQ(jobs.size(), 1u) << "the rendered sample got no job";
    EXPECT_EQ(jobs[0].flags, FepperKindFromInstrumentId(0xFF02) << kFepperJobKindShift)
        << "the job ignores the setting in the rendered sample's name";
    EXPECT_EQ(jobs[0].sampleNumbers[0], 36);
    EXPECT_EQ(jobs[0].sampleNumbers[1], 60);
    EXPECT_EQ(jobs[0].sampleNumbers[2], 12);
    EXPECT_EQ(jobs[0].sampleValue, 5) << "the slot blocks of the name were not kept with the job";
}

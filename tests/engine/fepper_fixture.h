// The Fepper tests' world: a FepList built from small tables (storage/fep_list_fixture.h), the shared
// folder of the test home with no queue file, the machine's processor and memory figures, the stored
// Fep options, the pre-separation state and the answer providers fixed to known values and put back
// afterwards, and helpers
// that write and read the queue file and hand-made queue bytes of older versions.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scripting/host/alert_box.h"
#include "support/shown_messages.h"
#include "scripting/host/yes_no_question.h"
#include "app/fepper/fepper_helpers.h"
#include "engine/fepper/fepper_options.h"
#include "app/fepper/fepper_poll.h"
#include "engine/fepper/fepper_queue_entry.h"
#include "engine/fepper/fepper_queue_file.h"
#include "app/fepper/fepper_separation.h"
#include "app/fepper/fepper_stem_merge.h"
#include "engine/fepping_options.h"
#include "platform/app_folder_tree.h"
#include "platform/editor_setting_values.h"
#include "platform/system_info.h"
#include "storage/fep_list_fixture.h"
#include "storage/record_file_fixture.h"
#include "support/test_files.h"
#include "support/unattended_alerts.h"

// The answer the scripted Yes/No provider gives, and how often it was asked.
inline int32_t FepperScriptedAnswer = kAnswerNo;
inline int32_t FepperQuestionsAsked = 0;
inline int32_t FepperAnswer(const char16_t*) {
    ++FepperQuestionsAsked;
    return FepperScriptedAnswer;
}

// One queue entry as Korvo makes it, for the given source and project file.
inline FepperQueueEntry QueueJob(const std::u16string& source, const std::u16string& fep, uint8_t state = 255,
                                 const std::u16string& cutName = u"") {
    FepperQueueEntry job;
    FepperQueueEntryInit(&job);
    WideCopy(job.sourcePath, kFepperPathCapacity, source.c_str());
    WideCopy(job.fepPath, kFepperPathCapacity, fep.c_str());
    WideCopy(job.cutName, kFepperCutNameCapacity, cutName.c_str());
    job.state = state;
    return job;
}

// Writes the jobs as the whole queue file (through the writer under test).
inline bool WriteQueue(const std::vector<FepperQueueEntry>& jobs) {
    FepperQueueCount = static_cast<uint32_t>(jobs.size());
    if (!FepperQueueResize()) return false;
    for (size_t i = 0; i < jobs.size(); ++i) FepperQueueEntries[i] = jobs[i];
    return FepperQueueSave(nullptr);
}

// The jobs of the queue file as the reader gives them; empty when it cannot be read.
inline std::vector<FepperQueueEntry> ReadQueue() {
    std::vector<FepperQueueEntry> jobs;
    if (!FepperQueueLoad(nullptr)) return jobs;
    for (uint32_t i = 0; i < FepperQueueCount; ++i) jobs.push_back(FepperQueueEntries[i]);
    return jobs;
}

// A queue text field: UTF-16LE units, then CR LF.
inline void QueueText(ByteBuilder& b, const std::u16string& text) {
    for (char16_t unit : text) b.U16(unit);
    b.U16(13).U16(10);
}

inline std::string QueueFilePath8() { return WideToUtf8(FepperQueueFilePath()); }

class FepperFixture : public FepListFixture {
protected:
    void SetUp() override {
        FepListFixture::SetUp();
        CreateAppFolders(0);
        std::filesystem::remove(QueueFilePath8());
        FepperQueueCount = 0;
        FepperQueueResize();
        savedSettings = DLSettings;
        DLSettings = DLSettingStartValues();
        savedPhysical = PhysicalCPUCount;
        savedLogical = LogicalCPUCount;
        savedMHz = CPUSpeedMHz;
        savedMemory = InstalledMemoryMB;
        SetMachine(8, 8, 3000, 16384);
        FepperGpuMemoryMB = 0;
        FepperChoice = &DLSettings.separationChoice;
        FepperSeveralProcesses = false;
        FepperSingleInstrumentOnly = false;
        FepRangeStart = -1.0f;
        FepRangeEnd = -1.0f;
        ResetSeparation();
        FepperProcessRequest.store(0);
        FepperOpenRequest = -1;
        FepperScriptedAnswer = kAnswerNo;
        FepperQuestionsAsked = 0;
        savedYesNo = SetYesNoAnswerProvider(FepperAnswer);
        savedAlert = SetAlertAnswerProvider(AnswerAlertUnattended);
        ClearShownMessages();
    }

    void TearDown() override {
        SetYesNoAnswerProvider(savedYesNo);
        SetAlertAnswerProvider(savedAlert);
        DLSettings = savedSettings;
        FepperChoice = &DLSettings.separationChoice;
        SetMachine(savedPhysical, savedLogical, savedMHz, savedMemory);
        FepperGpuMemoryMB = 0;
        FepperSeveralProcesses = false;
        FepRangeStart = -1.0f;
        FepRangeEnd = -1.0f;
        ResetSeparation();
        FepperQueueCount = 0;
        FepperQueueResize();
        FepListFixture::TearDown();
    }

    static void SetMachine(int32_t physical, int32_t logical, uint32_t mhz, int32_t memoryMB) {
        PhysicalCPUCount = physical;
        LogicalCPUCount = logical;
        CPUSpeedMHz = mhz;
        InstalledMemoryMB = memoryMB;
    }

    static void ResetSeparation() {
        FepperSeparationJob = 0;
        FepperSeparationFep = 0x7FFFFFFF;
        FepperQueuedFourStem = 0x7FFFFFFF;
        FepperQueuedSixStem = 0x7FFFFFFF;
        FepperQueuedStamp = 0;
        FepperSeparationInput[0] = 0;
        FepperSeparationStart = 0;
        FepperSeparationProgress.store(0);
        FepperSeparationDone.store(false);
        FepperSeparationFailed.store(false);
        FepperSeparationCancelled.store(false);
        FepperMergeRequest = 0x7FFFFFFF;
    }

private:
    YesNoAnswerProvider savedYesNo = nullptr;
    AlertAnswerProvider savedAlert = nullptr;
    DLSettingValues savedSettings{};
    int32_t savedPhysical = 1;
    int32_t savedLogical = 1;
    uint32_t savedMHz = 3000;
    int32_t savedMemory = 0;
};

// A fresh current track to fep into, with the fep road's globals set to known values for each test: a
// budget of two workers, no downmix, eight voices sought, no layer or range, the standard per-block work;
// afterwards waits (bounded) for the fepping task to end and puts the globals and source wave back.
#pragma once

#include <gtest/gtest.h>

#include "../document/track_fixture.h"
#include "support/shown_messages.h"
#include "document/note_visibility.h"
#include "document/sine_table.h"
#include "engine/analysis/analysis_parameters.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping_options.h"
#include "platform/editor_setting_values.h"
#include "platform/main_queue.h"
#include "platform/system_info.h"
#include "support/wait_until.h"

class FepRunFixture : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        track = AddTrack(FixtureTrack{});
        ASSERT_GE(track, 0);
        savedPhysical = PhysicalCPUCount;
        savedLogical = LogicalCPUCount;
        PhysicalCPUCount = 2;  // a budget of two workers
        LogicalCPUCount = 2;
        DLMemoryWorkerLimit = kMaxWorkers;
        DLSettings.downmixToMono = false;
        polyphony = 8;
        FepRecogniseInstruments = 1;
        FepTargetLayer = -1;
        FepRangeStart = -1.0f;
        FepRangeEnd = -1.0f;
        FeppingStopRequested.store(0);
        SineTableInit();  // built at start-up; the segmentation's measurements read it
        DLBlockWork = kStandardBlockWork;
        DrainMainQueue();
        ClearShownMessages();
    }
    void TearDown() override {
        EXPECT_TRUE(WaitUntil(60.0, [] { return FeppingTaskExists.load() == 0; })) << "a fep was left running";
        DLBlockWork = kStandardBlockWork;
        FeppingStopRequested.store(0);
        FepRecogniseInstruments = 1;
        FepTargetLayer = -1;
        FepFirstNewNote = -1;
        DLSettings.downmixToMono = false;
        PhysicalCPUCount = savedPhysical;
        LogicalCPUCount = savedLogical;
        FeppingActive.store(0);
        FeppingInProgress = false;
        DLSourceWaveFreeBuffers(3);
        DLSourceWaveResetFormat();
        AnalysisChannelSlots = 1;
        DrainMainQueue();
        ClearShownMessages();
        TrackTableFixture::TearDown();
    }

    int32_t track = -1;
    int32_t savedPhysical = 1;
    int32_t savedLogical = 1;
};

// A fresh current track to fep into, with the fep road's globals set to known values for each test: a
// budget of two workers, no downmix, the run record at its defaults with eight voices asked for (FepAnalysisMode), no layer
// or range, the standard per-block work; afterwards waits (bounded) for the fepping task to end and puts
// the globals and source wave back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../document/track_fixture.h"
#include "support/shown_messages.h"
#include "document/notes/note_visibility.h"
#include "document/harmonics/sine_table.h"
#include "document/analysis/analysis_parameters.h"
#include "document/harmonics/loudness_tables.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping_options.h"
#include "audio_io/fepping_task.h"
#include "platform/editor_setting_values.h"
#include "platform/main_queue.h"
#include "platform/system_info.h"
#include "render/mixer.h"
#include "render/output_format.h"
#include "support/wait_until.h"

class FepRunFixture : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        savedOutput = OutputFormat;
        track = AddTrack(FixtureTrack{});
        ASSERT_GE(track, 0);
        savedPhysical = PhysicalCPUCount;
        savedLogical = LogicalCPUCount;
        PhysicalCPUCount = 2;  // a budget of two workers
        LogicalCPUCount = 2;
        DLMemoryWorkerLimit = kMaxWorkers;
        DLSettings.downmixToMono = false;
        DLResetRunSettings();  // no mode left over from an earlier fep
        FepAnalysisMode = 8;
        FepRecogniseInstruments = 1;
        FepTargetLayer = -1;
        FepRangeStart = -1.0f;
        FepRangeEnd = -1.0f;
        FeppingStopRequested.store(0);
        SineTableInit();  // built at start-up; the segmentation's measurements read it
        // Built at start-up too: without it every loudness weight reads 0 and a fep finds other notes.
        ASSERT_TRUE(DLBuildLoudnessTables()) << "the loudness tables could not be made";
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
        DLResetRunSettings();
        FepAnalysisMode = 0;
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
        OutputFormat = savedOutput;
        TrackTableFixture::TearDown();
    }

    // Feps the wave at path in the analysis mode into a fresh track and mixes its notes unedited, mono at
    // rate, into render (frames samples). A step that does not happen fails the test; call it inside
    // ASSERT_NO_FATAL_FAILURE.
    void FepAndRenderUnedited(const std::u16string& path, uint16_t mode, uint32_t rate, uint32_t frames,
                              std::vector<float>* render) {
        const int32_t fresh = AddTrack(FixtureTrack{}, true);
        ASSERT_GE(fresh, 0) << "no track to fep into";
        FepAnalysisMode = mode;
        ASSERT_TRUE(DLOpenWaveFile(path.c_str(), false, 0.0f)) << "the recording was not fepped";
        ASSERT_TRUE(WaitUntil(120.0, [] { return FeppingTaskExists.load() == 0; })) << "the fep did not end";
        DrainMainQueue();
        ASSERT_GT(DLTracks[fresh].noteLists[0].count, 0u) << "the fep found no notes";

        OutputFormat.sampleRate = rate;
        OutputFormat.channels = 1;
        render->assign(frames, 0.0f);
        float* channels[2] = {render->data(), render->data()};
        ASSERT_EQ(DLRenderMix(channels, 0, static_cast<int32_t>(frames), 1, nullptr, false, true, fresh, nullptr, 0,
                              0, 0),
                  1)
            << "the notes were not mixed";
    }

    int32_t track = -1;
    WaveFormat savedOutput{};  // FepAndRenderUnedited sets the output format; put back afterwards
    int32_t savedPhysical = 1;
    int32_t savedLogical = 1;
};

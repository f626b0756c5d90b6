// A fixture for the analysis-parameter tests: two bare tracks in the track table and the engine, view
// and input globals the parameters read and write, all put back as they were after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "document/harmonics/frequency_limits.h"
#include "document/analysis/input_activity.h"
#include "document/timing/playback_mode.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "editor/edit_modes.h"
#include "editor/editor_state_routines.h"
#include "document/analysis/analysis_parameters.h"
#include "document/analysis/source_audio.h"

// Holds the analysis globals steady around each test: SetUp first copies them into the private
// members and then writes a known starting state, and TearDown copies the members back. The two
// tracks start in use but otherwise value-initialised, and MakeTrack then gives one of them a
// source format and a length. Only slots 0 and 1 are saved, so a test that writes a higher slot
// changes the table for the tests after it. A derived fixture that overrides SetUp has to call
// this one first, because TearDown writes the members back whatever they hold.
class AnalysisTrackFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 2; ++i) savedTracks[i] = DLTracks[i];
        savedNumTracks = DLNumTracks;
        savedCurrent = DLCurrentTrack;
        savedTargetFrameTime = DLTargetFrameTime;
        savedLowest = DLLowestFrequency;
        savedHighest = DLHighestFrequency;
        savedBlockFrames = DLBlockFrames;
        savedOverlapFrames = DLOverlapFrames;
        savedEditMode = EditMode;
        savedInputLayerTrack = InputLayerTrack;
        savedRecording[0] = CaptureRecordingFlags[0];
        savedRecording[1] = CaptureRecordingFlags[1];
        savedPlaybackMode = PlaybackModeSetting;
        savedStartOffset = DLSourceStartOffset;
        savedSourceFormat = DLSourceFormat;
        for (int i = 0; i < 2; ++i) {
            savedFull[i] = FullFreqRange[i];
            savedView[i] = ViewFreqRange[i];
            savedFullPitch[i] = FullPitchRange[i];
            savedViewPitch[i] = ViewPitchRange[i];
        }
        savedLimitLow = FrequencyLimitLow;
        savedLimitHigh = FrequencyLimitHigh;

        // From here on globals are overwritten, so the copies above must already be taken. The
        // frame time, frequency bounds, block and overlap sizes, source format, ranges and limits
        // are saved but not set here: a test that depends on one of them has to assign it first.
        DLTracks[0] = DLTrack{};
        DLTracks[1] = DLTrack{};
        DLTracks[0].flags = kTrackSlotInUse;
        DLTracks[1].flags = kTrackSlotInUse;
        DLNumTracks = 2;
        DLCurrentTrack = 0;
        EditMode = kEditModeMoveResize;
        // -1 equals neither track index, so neither slot starts as the input layer.
        InputLayerTrack = -1;
        CaptureRecordingFlags[0] = 0;
        CaptureRecordingFlags[1] = 0;
        PlaybackModeSetting = kPlaybackModeAudio;
        DLSourceStartOffset = 0.0f;
    }

    void TearDown() override {
        for (int i = 0; i < 2; ++i) DLTracks[i] = savedTracks[i];
        DLNumTracks = savedNumTracks;
        DLCurrentTrack = savedCurrent;
        DLTargetFrameTime = savedTargetFrameTime;
        DLLowestFrequency = savedLowest;
        DLHighestFrequency = savedHighest;
        DLBlockFrames = savedBlockFrames;
        DLOverlapFrames = savedOverlapFrames;
        EditMode = savedEditMode;
        InputLayerTrack = savedInputLayerTrack;
        CaptureRecordingFlags[0] = savedRecording[0];
        CaptureRecordingFlags[1] = savedRecording[1];
        PlaybackModeSetting = savedPlaybackMode;
        DLSourceStartOffset = savedStartOffset;
        DLSourceFormat = savedSourceFormat;
        for (int i = 0; i < 2; ++i) {
            FullFreqRange[i] = savedFull[i];
            ViewFreqRange[i] = savedView[i];
            FullPitchRange[i] = savedFullPitch[i];
            ViewPitchRange[i] = savedViewPitch[i];
        }
        FrequencyLimitLow = savedLimitLow;
        FrequencyLimitHigh = savedLimitHigh;
    }

    // Makes track index a fresh track of the given rate and frame count (no analysis fields yet).
    static DLTrack& MakeTrack(int index, uint32_t rate, uint32_t frameCount) {
        // The reference points into the table itself, so a test can fill in the analysis fields
        // through it afterwards. The index must be 0 or 1, the slots that are restored;
        // DLNumTracks stays as it is because SetUp already counts both. For example, rate 44100
        // with 22050 frames makes half a second of mono sound.
        DLTrack& record = DLTracks[index];
        record = DLTrack{};
        record.flags = kTrackSlotInUse;
        record.sourceFormat.formatTag = kWaveFormatPcm;
        record.sourceFormat.channels = 1;
        record.sourceFormat.sampleRate = rate;
        record.sourceFormat.bitsPerSample = 16;
        record.frameCount = frameCount;
        return record;
    }

private:
    DLTrack savedTracks[2];
    // These defaults would reach the globals only if TearDown ran without the copies SetUp takes.
    uint32_t savedNumTracks = 0;
    int32_t savedCurrent = -1;
    float savedTargetFrameTime = 0.0f;
    float savedLowest = 0.0f;
    float savedHighest = 0.0f;
    uint32_t savedBlockFrames = 0;
    uint32_t savedOverlapFrames = 0;
    uint32_t savedEditMode = 0;
    int32_t savedInputLayerTrack = -1;
    uint8_t savedRecording[2] = {0, 0};
    uint32_t savedPlaybackMode = 0;
    float savedStartOffset = 0.0f;
    WaveFormat savedSourceFormat{};
    float savedFull[2] = {};
    float savedView[2] = {};
    float savedFullPitch[2] = {};
    float savedViewPitch[2] = {};
    float savedLimitLow = 0.0f;
    float savedLimitHigh = 0.0f;
};

// Tracks and files for the project file tests: an empty table (temporary files kept in the test home),
// a rich track built from literal values (bars, per-bar list, text slots, scale list, stems, mixing
// values, analysis fields, layers, markers, background bytes and notes with small bodies), saving through
// DLSaveProject and reading a whole file back with ReadProjectLayout.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/body_fixture.h"
#include "document/timing/markers.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "platform/app_folder_tree.h"
#include "platform/file_layer.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "storage/project_file_reader.h"
#include "storage/project_save.h"
#include "storage/record_file_fixture.h"

class ProjectFileFixture : public testing::Test {
protected:
    void SetUp() override {
        TestHomeFolder();
        InitFolderGlobals();
        CreateAppFolders(0);
        FepListReset();
        Reset();
    }
    void TearDown() override {
        Reset();
        FepListReset();
    }
    static void Reset() {
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
    }

    static std::u16string Wide(const std::string& text) { return Utf8ToWide(text); }

    // Appends an empty track and returns its index.
    static int32_t AddEmptyTrack() {
        const int32_t index = DLAddTrack(DLNumTracks, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles,
                                         kAddTrackInPlace, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays);
        EXPECT_GE(index, 0) << "a test track could not be added";
        return index;
    }

    // Appends a track with the given number of notes (each with a small body) and bar lines.
    static int32_t AddTrackWithNotes(uint32_t noteCount, uint32_t barCount) {
        const int32_t index = AddEmptyTrack();
        if (index < 0) return index;
        DLTrack& track = DLTracks[index];
        track.timeStep = 0.01;
        DLTrackTables* tables = DLTrackTablesOf(&track);
        for (uint32_t k = 0; k < barCount; ++k) {
            tables->barLineTimes[k] = 0.5f * static_cast<float>(k + 1);
            tables->perBarValues[k] = 1.0 + k;
        }
        track.barCount = barCount;
        EXPECT_EQ(DLAddNotes(static_cast<uint32_t>(index), 0, noteCount), 1u) << "test notes could not be added";
        for (uint32_t i = 0; i < noteCount; ++i) {
            DLNote& note = track.noteLists[0].notes[track.noteLists[0].count++];
            DLNoteInit(&note, 1);
            const float start = 0.1f * static_cast<float>(i);
            note.sourceStart = note.start = note.placementStart = note.sortedStart = start;
            note.sourceEnd = note.end = note.placementEnd = note.sortedEnd = start + 0.1f;
            note.part.pitch = 60.0f + static_cast<float>(i % 12);
            note.part.volume = 1000 + i;
            note.part.body = MakeBody(10, {1, 2}, false, 0.01f, 220.0f + static_cast<float>(i)).release();
            for (int32_t t = 0; t < 10; ++t) note.part.body->harmonics[0]->amplitude[t] = TestAmplitude(0, 0, t);
        }
        return index;
    }
};

// A small document for the undo store tests: one FepList entry whose track (current) holds a few notes
// with small bodies of unique ids, an empty undo folder in the temporary shared folder, and edits that
// store their undo step first, as editing commands do. A note is summarised by its times, its body id
// and one sample of its body, so states before and after can be compared as plain values.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/body_fixture.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "platform/app_folder_tree.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "storage/fep_list_locks.h"
#include "storage/fep_list_lookup.h"
#include "storage/undo_change_set.h"
#include "editor/undo_commands.h"
#include "storage/undo_disk_rules.h"
#include "storage/undo_step_files.h"
#include "storage/undo_store.h"
#include "support/temp_home.h"
#include "support/test_files.h"

// What a test compares of one note.
struct NoteSummary {
    float start;
    float end;
    uint32_t bodyId;      // 0 for a note without body
    uint16_t sample;      // amplitude of harmonic 0, layer 0, frame 0 (0 without body)
    bool operator==(const NoteSummary& other) const {
        return start == other.start && end == other.end && bodyId == other.bodyId && sample == other.sample;
    }
};

inline std::string Describe(const std::vector<NoteSummary>& notes) {
    std::string text;
    for (const NoteSummary& n : notes) {
        text += "[" + std::to_string(n.start) + "-" + std::to_string(n.end) + " id " + std::to_string(n.bodyId) +
                " s " + std::to_string(n.sample) + "] ";
    }
    return text;
}

class UndoFixture : public testing::Test {
protected:
    void SetUp() override {
        TestHomeFolder();
        InitFolderGlobals();
        CreateAppFolders(0);
        NoteSetsInit();
        FepListReset();
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        UndoClearFep(-1);
        UndoLowSpaceWarningShown = false;
        if (NoteSelectionSet != nullptr) NoteSelectionSet->count = 0;
    }

    void TearDown() override {
        UndoCloseAllNoteFiles(-1);
        FepListReset();
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        if (NoteSelectionSet != nullptr) NoteSelectionSet->count = 0;
    }

public:
    // Makes the entry "Song" with a current track of noteCount notes (note i at 0.5 i s, 0.25 s long,
    // each with its own body whose sample is 100 + i) and a small project file beside it, so the size
    // estimate is that file's length. Returns the track.
    int32_t MakeSong(uint32_t noteCount) {
        const int32_t track = DLAddTrack(DLNumTracks, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles,
                                         kAddTrackInPlace, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays);
        EXPECT_GE(track, 0) << "the test track could not be added";
        DLTracks[track].timeStep = 0.01;
        DLCurrentTrack = track;
        for (uint32_t i = 0; i < noteCount; ++i) AppendNote(0.5f * static_cast<float>(i), static_cast<uint16_t>(100 + i));

        const uint32_t index = FepListCount;
        ++FepListCount;
        EXPECT_TRUE(FepListResize()) << "the FepList could not grow";
        EXPECT_TRUE(FepListEntryInit(index)) << "the entry was not initialised";
        FepListEntry& entry = FepListEntries[index];
        WideCopy(entry.name, kFepNameCapacity, u"Song");
        entry.track = track;
        CurrentFep = static_cast<int32_t>(index);
        const std::string folder = FreshTestFolder("undo_song");
        WriteRawFile(folder + "/Song.fep", std::vector<uint8_t>(4096, 0));
        WideCopy(entry.documentPath, kFepPathCapacity, Utf8ToWide(folder + "/Song.fep").c_str());
        fepId = entry.fepId;
        song = track;
        return track;
    }

    // Appends a note with a fresh body (a new id) whose sample is `sample`. Returns its index.
    uint32_t AppendNote(float start, uint16_t sample) {
        const uint32_t t = static_cast<uint32_t>(DLCurrentTrack);
        EXPECT_EQ(DLAddNotes(t, 0, 1), 1u) << "a note could not be added";
        DLNoteList& list = DLTracks[t].noteLists[0];
        DLNote& note = list.notes[list.count];
        DLNoteInit(&note, 1);
        note.sourceStart = note.start = note.placementStart = note.sortedStart = start;
        note.sourceEnd = note.end = note.placementEnd = note.sortedEnd = start + 0.25f;
        note.part.body = MakeBody(4, {1, 1}, false, 0.01f, 220.0f).release();
        note.part.body->id = NoteDataIdCounter++;
        note.part.body->harmonics[0]->amplitude[0] = sample;
        return list.count++;
    }

    static DLNote& NoteAt(uint32_t i) { return DLTracks[DLCurrentTrack].noteLists[0].notes[i]; }
    static uint32_t NoteCount() { return DLTracks[DLCurrentTrack].noteLists[0].count; }

    static std::vector<NoteSummary> Notes() {
        std::vector<NoteSummary> notes;
        for (uint32_t i = 0; i < NoteCount(); ++i) {
            const DLNote& note = NoteAt(i);
            const DLNoteData* body = note.part.body;
            notes.push_back(NoteSummary{note.start, note.end, body == nullptr ? 0u : body->id,
                                        body == nullptr ? uint16_t{0} : body->harmonics[0]->amplitude[0]});
        }
        return notes;
    }

    static FepUndoHistory& History() { return *UndoStateOf(-1); }

    // Edits, each storing its step first with the notes it changes.
    // Moves note i later by seconds (its body untouched).
    static void MoveNote(uint32_t i, float seconds) {
        UndoChangeSet set;
        UndoChangeSetInitOne(&set, -1, i);
        EXPECT_EQ(DLStoreUndoStep(&set, 0, -1, 0, 0), 1u) << "the edit's undo step was not stored";
        EditLockGuard lock;
        DLNote& note = NoteAt(i);
        note.start += seconds;
        note.end += seconds;
    }
    // Changes note i's body in place (its id stays).
    static void ChangeSample(uint32_t i, uint16_t sample) {
        UndoChangeSet set;
        UndoChangeSetInitOne(&set, -1, i);
        EXPECT_EQ(DLStoreUndoStep(&set, 0, -1, 0, 0), 1u) << "the edit's undo step was not stored";
        EditLockGuard lock;
        NoteAt(i).part.body->harmonics[0]->amplitude[0] = sample;
    }
    // Deletes note i.
    static void DeleteNote(uint32_t i) {
        UndoChangeSet set;
        UndoChangeSetInitOne(&set, -1, i);
        EXPECT_EQ(DLStoreUndoStep(&set, 0, -1, 0, 0), 1u) << "the edit's undo step was not stored";
        EditLockGuard lock;
        DLDeleteNote(i, -1, kUndoFepOfTrack, 0, true);
    }
    // Adds a note at the end.
    void AddNote(float start, uint16_t sample) {
        UndoChangeSet set;
        UndoChangeSetInit(&set, -1, 0);
        EXPECT_EQ(DLStoreUndoStep(&set, 0, -1, 0, 0), 1u) << "the edit's undo step was not stored";
        EditLockGuard lock;
        AppendNote(start, sample);
    }

    // Whether the file of the step's snapshot (suffix u"", u"D" or u"ID") exists.
    bool StepFileExists(int32_t k, bool isUndo, const char16_t* suffix) const {
        char16_t path[kUndoPathUnits];
        UndoStepPath(fepId, k, isUndo, suffix, path);
        return FileExists(path) == 1;
    }

    uint32_t fepId = 0;
    int32_t song = -1;
};

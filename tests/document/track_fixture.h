// Tracks built from small literal tables for the document tests: each track is added through the track
// table with its layers and notes, a note optionally carrying a small pitched or percussion body on a
// given layer. The fixture starts and ends with an empty table, no current track, no solo and no
// fepping, and points the folder globals at the temporary home so temporary files land there.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "document/notes/note_group_tree.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "body_fixture.h"
#include "platform/app_folder_tree.h"
#include "platform/folders.h"

// One layer of a fixture track.
struct FixtureLayer {
    uint16_t id = 0;
    uint32_t flags = 0;  // kLayerHidden, kLayerSolo, ...
};

// One note of a fixture track. Times are seconds; every time pair of the record gets start and end.
struct FixtureNote {
    float start = 0.0f;
    float end = 1.0f;
    bool hasBody = true;       // false: a note without a body
    uint16_t layerId = 0;      // the body's layer (entry 0 of its layer block); 65535 stands for layer 0
    int32_t frames = 10;       // body frames
    bool percussion = false;
    float fundamental = 220.0f;
    uint32_t flags = 0;        // kNote* bits
};

// One fixture track.
struct FixtureTrack {
    std::vector<FixtureNote> notes = {};
    std::vector<FixtureLayer> layers = {FixtureLayer{}};  // layer 0 unless told otherwise
    double timeStep = 0.01;
};

// Appends a note group with the given id, parent id and member list to the end of the track's group
// list, which owns it afterwards. Notes and groups are not told of their new group.
inline NoteGroupNode* AppendGroupNode(int32_t track, uint32_t id, uint32_t parent,
                                      const std::vector<uint32_t>& members) {
    auto* node = new NoteGroupNode{};
    node->id = id;
    node->parentId = parent;
    node->memberCount = static_cast<uint32_t>(members.size());
    node->members = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (members.size() + 1)));
    if (!members.empty()) std::memcpy(node->members, members.data(), sizeof(uint32_t) * members.size());
    NoteGroupNode** link = &DLTracks[track].groupHead;
    while (*link != nullptr) link = &(*link)->next;
    *link = node;
    return node;
}

class TrackTableFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitFolderGlobals();
        CreateAppFolders(0);
        ResetTable();
    }
    void TearDown() override { ResetTable(); }

    // Empties the table (keeping temporary files on disk) and clears the visibility state.
    static void ResetTable() {
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        SomeLayerSolo = false;
        FeppingInProgress = false;
        NoteHidingOverride = false;
    }

    // Appends a track built from the table and returns its index (-1 when the table refused it). The
    // first track made becomes the current one unless makeCurrent says otherwise.
    static int32_t AddTrack(const FixtureTrack& table, bool makeCurrent = false) {
        const int32_t index = DLAddTrack(DLNumTracks, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles,
                                         kAddTrackInPlace, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays);
        if (index < 0) return index;
        DLTrack& track = DLTracks[index];
        track.timeStep = table.timeStep;
        if (!table.layers.empty()) {
            DLTrackTables* tables = DLTrackTablesOf(&track);
            EXPECT_NE(tables, nullptr) << "a fixture track's tables could not be made";
            if (tables == nullptr) return -1;
            for (const FixtureLayer& layer : table.layers) {
                DLLayer& record = tables->layers[track.layerCount++];
                record.id = layer.id;
                record.flags = layer.flags;
            }
        }
        if (!table.notes.empty()) {
            const uint32_t n = static_cast<uint32_t>(table.notes.size());
            EXPECT_EQ(DLAddNotes(static_cast<uint32_t>(index), 0, n), 1u) << "fixture notes could not be added";
            for (const FixtureNote& row : table.notes) AppendNote(track, row);
        }
        if (makeCurrent || DLCurrentTrack < 0) DLCurrentTrack = index;
        return index;
    }

    // Note i of list 0 of a track.
    static DLNote& NoteAt(int32_t track, uint32_t i) { return DLTracks[track].noteLists[0].notes[i]; }

private:
    static void AppendNote(DLTrack& track, const FixtureNote& row) {
        DLNoteList& list = track.noteLists[0];
        DLNote& note = list.notes[list.count++];
        DLNoteInit(&note, 1);
        note.sourceStart = note.start = note.placementStart = note.sortedStart = row.start;
        note.sourceEnd = note.end = note.placementEnd = note.sortedEnd = row.end;
        note.flags = row.flags;
        note.part.frequency = row.fundamental;
        if (!row.hasBody) return;
        BodyPtr body = MakeBody(row.frames, {1, 1, 1}, row.percussion, static_cast<float>(track.timeStep),
                                row.fundamental);
        body->layerBlock[0].layerId = row.layerId;
        note.part.body = body.release();
    }
};

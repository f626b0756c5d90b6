// Tracks owned by FepList documents, for the tests of edits that find their notes through Fep ids:
// the track-table fixture's literal tracks, plus a FepList of one entry whose FepCuts each own a
// further track. Bar lines are set from a list of times. The FepList, the script-edit lists and the
// multi-edit are emptied before and after each test.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/feps/fep_cuts.h"
#include "document/notes/note_edit_copies.h"
#include "document/notes/note_shape_records.h"
#include "document/selection/script_note_edits.h"
#include "storage/fep_list.h"
#include "track_fixture.h"

class FepOwnedTrackFixture : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        FepListReset();
        ClearScriptEdits();
    }
    void TearDown() override {
        ClearScriptEdits();
        FepListReset();
        TrackTableFixture::TearDown();
    }

    // Makes the FepList one entry owning entryTrack, with one FepCut per track of cutTracks (-1 = not
    // loaded). Returns false when the list could not be made.
    static bool MakeFepList(int32_t entryTrack, const std::vector<int32_t>& cutTracks = {}) {
        FepListCount = 1;
        if (!FepListResize() || !FepListEntryInit(0)) return false;
        FepListEntry& entry = FepListEntries[0];
        entry.track = entryTrack;
        CurrentFep = 0;
        if (cutTracks.empty()) return true;
        entry.cuts = static_cast<FepCutEntry*>(std::calloc(cutTracks.size(), sizeof(FepCutEntry)));
        if (entry.cuts == nullptr) return false;
        entry.cutCount = static_cast<uint8_t>(cutTracks.size());
        for (size_t c = 0; c < cutTracks.size(); ++c) {
            FepCutEntryInit(&entry.cuts[c], 0);
            entry.cuts[c].track = cutTracks[c];
        }
        return true;
    }

    // Gives the track these bar lines (seconds, ascending) and start time 0.
    static void SetBarLines(int32_t track, const std::vector<float>& lines) {
        DLTrack& record = DLTracks[track];
        DLTrackTables* tables = DLTrackTablesOf(&record);
        ASSERT_NE(tables, nullptr) << "the track's bar table could not be made";
        for (size_t i = 0; i < lines.size(); ++i) tables->barLineTimes[i] = lines[i];
        record.barCount = static_cast<uint32_t>(lines.size());
        record.startTime = 0.0f;
    }

    static std::vector<float> BarLines(int32_t track) {
        const DLTrack& record = DLTracks[track];
        if (record.tables == nullptr) return {};
        return std::vector<float>(record.tables->barLineTimes, record.tables->barLineTimes + record.barCount);
    }

    // Closes the multi-edit and drops every pre-edit copy and shape record, as a stopped script does.
    static void ClearScriptEdits() {
        NoteEditsEnd(-1, -1);
        NoteEditCopyCommit(kEveryFepId, nullptr);
        while (NoteShapeRecords != nullptr) {
            NoteShapeRecord* next = NoteShapeRecords->next;
            delete NoteShapeRecords;
            NoteShapeRecords = next;
        }
    }

    static uint32_t ShapeRecordCount() {
        uint32_t n = 0;
        for (const NoteShapeRecord* r = NoteShapeRecords; r != nullptr; r = r->next) ++n;
        return n;
    }
};

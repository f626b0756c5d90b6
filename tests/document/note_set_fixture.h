// A fixture for the note-set and selection tests: the track-table fixture's literal tracks, plus a
// note-set chain holding only the selection, an empty selection and selected range, and the
// selection's view state at its starting values, before and after each test.
#pragma once

#include <cstdint>
#include <vector>

#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/selection/selection_view_state.h"
#include "editor/edit_modes.h"
#include "document/script_context_state.h"
#include "track_fixture.h"

class NoteSetFixture : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        NoteSetsInit();
        ResetSets();
    }
    void TearDown() override {
        ResetSets();
        TrackTableFixture::TearDown();
    }

    // Removes every set after the head and empties the selection and the selected range.
    static void ResetSets() {
        while (NoteSelectionSet->next != nullptr) NoteSetRemove(NoteSelectionSet->next->id);
        PlayingNoteSetReplace(nullptr);
        NoteSelectionSet->count = 0;
        NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
        NoteRangeSet->count = 0;
        NoteRangeSet->start = NoteRangeSet->end = -1.0f;
        SelectionChanged = false;
        SelectionCoversAll = false;
        SelectionByTimeRange = false;
        RubberBandActive = 0;
        EditMode = kEditModeMoveResize;
        ScriptContextState = kContextNativeCommand;
    }

    // The entries of a set as a vector, for comparisons.
    static std::vector<uint32_t> Entries(const NoteSet* set) {
        if (set == nullptr) return {};
        return std::vector<uint32_t>(set->indexes, set->indexes + set->count);
    }

    // A linked set of the track holding the given indexes (keep 0).
    static NoteSet* SetOf(int32_t track, const std::vector<uint32_t>& indexes) {
        NoteSet* set = NoteSetAppendNew(static_cast<int16_t>(track), static_cast<uint32_t>(indexes.size()), false);
        if (set == nullptr) return nullptr;
        for (uint32_t index : indexes) set->indexes[set->count++] = index;
        return set;
    }

    // Notes of the given starts, each `length` seconds long, without bodies (stretch ratio 1).
    static FixtureTrack BodilessTrack(const std::vector<float>& starts, float length = 0.05f) {
        FixtureTrack table;
        for (float start : starts) {
            FixtureNote note;
            note.start = start;
            note.end = start + length;
            note.hasBody = false;
            table.notes.push_back(note);
        }
        return table;
    }
};

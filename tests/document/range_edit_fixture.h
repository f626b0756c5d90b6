// The one track the range-edit tests work on: bar lines every 2 s up to 10 s from a start time of 0,
// five bodied notes inside and across bars (each body with its own id), the selection and two further
// note sets. A test double records the script bar notices. After each case the invariants of the
// range edits are checked: every set entry names an existing note, every entry of a set that existed
// before the edit names a body the set held before or a body the edit made (a cut part, a copy), never
// another note's, and the bar lines ascend.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "document/selection/edit_lock.h"
#include "document/notes/note_data.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/script_index_notices.h"
#include "document/tracks/track_table.h"
#include "note_set_fixture.h"
#include "support/scoped_hook.h"
#include "support/watched_changes.h"

// One script notice seen by the test double: kind 's' shift, 'm' move.
struct BarNotice {
    char kind;
    uint32_t position;
    int32_t count;
    uint32_t to;
};

// The notices of the running test, in order.
inline std::vector<BarNotice>& RecordedBarNotices() {
    static std::vector<BarNotice> notices;
    return notices;
}

class RangeEditFixture : public NoteSetFixture {
protected:
    // Notes of the fixture track: start, end (seconds); frames follow at 0.01 s a frame.
    static constexpr float kNotes[][2] = {{0.5f, 1.5f}, {2.5f, 3.5f}, {3.5f, 4.5f}, {5.0f, 7.0f}, {8.2f, 9.0f}};
    static constexpr uint32_t kBodyIdBase = 1000;

    void SetUp() override {
        NoteSetFixture::SetUp();
        RecordedBarNotices().clear();
        FixtureTrack table;
        for (const auto& row : kNotes) {
            FixtureNote note;
            note.start = row[0];
            note.end = row[1];
            note.frames = static_cast<int32_t>((row[1] - row[0]) / 0.01f + 0.5f);
            table.notes.push_back(note);
        }
        track = AddTrack(table);
        ASSERT_GE(track, 0) << "the fixture track could not be made";
        for (uint32_t i = 0; i < DLTracks[track].noteLists[0].count; ++i) {
            NoteAt(track, i).part.body->id = kBodyIdBase + i;
        }
        SetBars({2.0f, 4.0f, 6.0f, 8.0f, 10.0f});
        NoteSelectionSet->indexes[0] = 1;
        NoteSelectionSet->indexes[1] = 2;
        NoteSelectionSet->count = 2;
        NoteSelectionSet->start = 2.5f;
        NoteSelectionSet->end = 4.5f;
        setA = SetOf(track, {3});
        setA->start = 5.0f;
        setA->end = 7.0f;
        setB = SetOf(track, {0, 4});
        setB->start = 0.5f;
        setB->end = 9.0f;
        RememberBodies();
    }

    // Takes the body ids every set names now, and every body id of the track, for the next check.
    void RememberBodies() {
        bodiesOfSet.clear();
        bodiesBefore.clear();
        const DLNoteList& list = DLTracks[track].noteLists[0];
        for (uint32_t i = 0; i < list.count; ++i) {
            if (list.notes[i].part.body != nullptr) bodiesBefore.insert(list.notes[i].part.body->id);
        }
        for (const NoteSet* set = NoteSelectionSet; set != nullptr; set = set->next) {
            if (DLTargetTrack(set) != track) continue;
            std::set<uint32_t>& ids = bodiesOfSet[set->id];
            for (uint32_t k = 0; k < set->count; ++k) {
                const uint32_t i = set->indexes[k];
                if (i < list.count && list.notes[i].part.body != nullptr) ids.insert(list.notes[i].part.body->id);
            }
        }
    }

    // The note whose body carries the fixture id of note `fixtureNote`; null when none does.
    const DLNote* NoteWithBody(uint32_t fixtureNote) const {
        const DLNoteList& list = DLTracks[track].noteLists[0];
        for (uint32_t i = 0; i < list.count; ++i) {
            const DLNoteData* body = list.notes[i].part.body;
            if (body != nullptr && body->id == kBodyIdBase + fixtureNote) return &list.notes[i];
        }
        return nullptr;
    }

    // Replaces the track's bar lines (start time 0).
    void SetBars(const std::vector<float>& lines) {
        DLTrack& record = DLTracks[track];
        DLTrackTables* tables = DLTrackTablesOf(&record);
        ASSERT_NE(tables, nullptr);
        record.startTime = 0.0f;
        record.barCount = static_cast<uint32_t>(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) tables->barLineTimes[i] = lines[i];
    }

    std::vector<float> Bars() const {
        const DLTrack& record = DLTracks[track];
        if (record.barCount == 0) return {};
        return std::vector<float>(record.tables->barLineTimes, record.tables->barLineTimes + record.barCount);
    }

    // The body ids the entries of every set name, set by set (0 for an entry naming no note).
    std::vector<std::vector<uint32_t>> SetBodies() const {
        std::vector<std::vector<uint32_t>> all;
        const DLNoteList& list = DLTracks[track].noteLists[0];
        for (const NoteSet* set = NoteSelectionSet; set != nullptr; set = set->next) {
            std::vector<uint32_t> ids;
            for (uint32_t k = 0; k < set->count; ++k) {
                const uint32_t i = set->indexes[k];
                ids.push_back(i < list.count && list.notes[i].part.body != nullptr ? list.notes[i].part.body->id : 0);
            }
            all.push_back(ids);
        }
        return all;
    }

    // Every set entry names a note, no set entry names another note's body, and the bar lines ascend.
    // Takes the bodies for the next check afterwards.
    void ExpectInvariants() {
        const DLNoteList& list = DLTracks[track].noteLists[0];
        for (const NoteSet* set = NoteSelectionSet; set != nullptr; set = set->next) {
            if (DLTargetTrack(set) != track) continue;
            const auto before = bodiesOfSet.find(set->id);
            for (uint32_t k = 0; k < set->count; ++k) {
                const uint32_t i = set->indexes[k];
                EXPECT_LT(i, list.count) << "note set " << set->id << " names a note that is gone";
                if (i >= list.count || list.notes[i].part.body == nullptr || before == bodiesOfSet.end()) continue;
                const uint32_t id = list.notes[i].part.body->id;
                EXPECT_TRUE(before->second.count(id) == 1 || bodiesBefore.count(id) == 0)
                    << "note set " << set->id << " entry " << k << " now names another note (body " << id << ")";
            }
        }
        const std::vector<float> lines = Bars();
        float previous = DLTracks[track].startTime;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_GE(lines[i], previous) << "bar line " << i << " lies before the one in front of it";
            previous = lines[i];
        }
        RememberBodies();
    }

    // Records the script bar notices for the length of the test.
    ScopedChangeListener notices{{DocumentChange::BarIndexesShifted, DocumentChange::BarIndexesMoved}, RecordBarNotice};

    int32_t track = -1;
    std::map<uint32_t, std::set<uint32_t>> bodiesOfSet;  // set id -> the body ids its entries named
    std::set<uint32_t> bodiesBefore;                     // every body id of the track at that time
    NoteSet* setA = nullptr;
    NoteSet* setB = nullptr;

private:
    static void RecordBarNotice(const DocumentChangeRecord& record) {
        const auto from = static_cast<uint32_t>(record.value);
        if (record.change == DocumentChange::BarIndexesShifted) {
            RecordedBarNotices().push_back({'s', from, record.count, 0});
        } else {
            RecordedBarNotices().push_back({'m', from, record.count, static_cast<uint32_t>(record.to)});
        }
    }
};

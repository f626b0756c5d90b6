// The tempo tracker's test fixture: notation's metre rules installed through the rhythm hooks, the
// tracker's process-wide state put back after each test, and a current track whose notes start at
// given times, all of them listed for the tracker in order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/track_fixture.h"
#include "document/tracks/track_tempo.h"
#include "notation/time_signature.h"
#include "recognition/rhythm_hooks.h"
#include "recognition/tempo/tempo_note_list.h"
#include "recognition/tempo/tempo_state.h"

class TempoFixture : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        RhythmHooks hooks = savedHooks;
        hooks.metreGrouping = [](uint32_t numerator, uint32_t denominator) {
            const TimeSig signature(numerator, denominator);
            return MetreGrouping{signature.GroupCount(), signature.BeatsPerGroup(), signature.Subdivision()};
        };
        SetRhythmHooks(hooks);
        savedState = DLTempoStateInstance();
        savedTempo = DefaultTempo;
        UseTimeSig(4, 4);
    }
    void TearDown() override {
        DLTempoStateInstance() = savedState;
        DefaultTempo = savedTempo;
        TempoNoteIndexList.clear();
        SetRhythmHooks(savedHooks);
        TrackTableFixture::TearDown();
    }

    // The tracker's time signature, as if the state had been made on a track of this metre.
    static void UseTimeSig(uint32_t numerator, uint32_t denominator) {
        DLTempoStateInstance().timeSig = TempoTimeSigOf(numerator, denominator);
    }
    // A fresh state: direct, nothing estimated, empty periods; the time signature kept.
    static DLTempoState& FreshState() {
        DLTempoState& state = DLTempoStateInstance();
        const TempoTimeSig timeSig = state.timeSig;
        state = DLTempoState{};
        state.timeSig = timeSig;
        return state;
    }
    // Makes a current 4/4 track of notes starting at the times (each 0.1 s long) and lists them all.
    static void ListNotesAt(const std::vector<float>& starts) {
        FixtureTrack table;
        for (float start : starts) table.notes.push_back(FixtureNote{start, start + 0.1f});
        const int32_t track = AddTrack(table, true);
        ASSERT_GE(track, 0);
        DLTracks[track].timeSigNumerator = 4;
        DLTracks[track].timeSigDenominator = 4;
        TempoNoteIndexList.clear();
        for (uint32_t i = 0; i < starts.size(); ++i) TempoNoteIndexList.push_back(i);
    }

    RhythmHooks savedHooks = SetRhythmHooks(RhythmHooks{});
    DLTempoState savedState;
    float savedTempo = 0.0f;
};

// A current fixture track for the transcription engine tests: notes from a literal table (notation
// start, end and pitch; no bodies, all visible on layer 0), bar lines, a time signature and a time step
// of 1/64 s (half a frame is 1/128 s, exact in binary), plus chord items made from note indexes and
// freed after each test. The voice order tables are written before each test.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "document/track_fixture.h"
#include "document/timing/bar_lines.h"
#include "document/notes/notation_note_sets.h"
#include "document/notes/note_record.h"
#include "notation/transcription/transcribe_options.h"
#include "notation/transcription/voice_order_tables.h"

// One note of a fixture track: notation start and end in seconds, MIDI pitch.
struct EngineNote {
    float start;
    float end;
    float pitch;
};

class TranscriptionFixture : public TrackTableFixture {
protected:
    static constexpr double kTimeStep = 1.0 / 64.0;
    static constexpr double kHalfFrame = kTimeStep / 2.0;

    void SetUp() override {
        TrackTableFixture::SetUp();
        InitVoiceOrderTables();
    }
    void TearDown() override {
        items_.clear();
        TrackTableFixture::TearDown();
    }

    // Makes the current track: the notes (chord link -1, voice and staff 0), bar lines at the given
    // times after a start time of 0, and the time signature. Returns the track index.
    int32_t MakeTrack(const std::vector<EngineNote>& notes, const std::vector<float>& barLines = {},
                      uint16_t numerator = 4, uint16_t denominator = 4) {
        FixtureTrack table;
        table.timeStep = kTimeStep;
        for (const EngineNote& note : notes) table.notes.push_back(FixtureNote{note.start, note.end, false});
        track_ = AddTrack(table, true);
        EXPECT_GE(track_, 0) << "the fixture track could not be made";
        DLTrack& record = DLTracks[track_];
        record.timeSigNumerator = numerator;
        record.timeSigDenominator = denominator;
        record.startTime = 0.0f;
        for (uint32_t k = 0; k < barLines.size(); ++k) DLSetBarLine(k, track_, barLines[k]);
        for (uint32_t i = 0; i < notes.size(); ++i) {
            Note(i).part.pitch = notes[i].pitch;
            Note(i).notationLink = -1.0f;
        }
        return track_;
    }

    DLNote& Note(uint32_t i) { return NoteAt(track_, i); }

    // A chord item of the given notes, owned by the fixture.
    TrackNoteIndexSet* Item(std::initializer_list<uint32_t> notes) {
        items_.push_back(std::make_unique<TrackNoteIndexSet>());
        TrackNoteIndexSet* item = items_.back().get();
        TrackNoteIndexSetInit(item, static_cast<uint32_t>(track_));
        for (const uint32_t note : notes) TrackNoteIndexSetAdd(item, note);
        return item;
    }

    // Sets the voice byte of notes.
    void SetVoices(std::initializer_list<std::pair<uint32_t, uint8_t>> voices) {
        for (const auto& [note, voice] : voices) Note(note).voice = voice;
    }

    int32_t track_ = -1;
    std::vector<std::unique_ptr<TrackNoteIndexSet>> items_;
};

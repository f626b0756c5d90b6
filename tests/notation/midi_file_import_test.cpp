// Importing a standard MIDI file into the current track: the metre and bars a file gives (its tempo map,
// track 0's metres, 120 and 4/4 by default), the longest Fep a tiny file can make, the notes of its tracks
// in layers named after them, drums, repeated keys, and files the import refuses, which leave the track as
// it was and leave no new Fep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/document_title.h"
#include "app/general_settings.h"
#include "app/midi_file_export.h"
#include "app/midi_file_import.h"
#include "document/timing/bar_lines.h"
#include "document/fep_owned_track_fixture.h"
#include "document/analysis/input_activity.h"
#include "document/notes/note_data.h"
#include "document/track_fixture.h"
#include "general_midi_fixture.h"
#include "notation/midi_file_reading.h"
#include "platform/main_queue.h"
#include "platform/message_text.h"
#include "storage/fep_list.h"
#include "support/shown_messages.h"
#include "support/test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Chunk(const char* id, const Bytes& body) {
    Bytes out(id, id + 4);
    const uint32_t n = static_cast<uint32_t>(body.size());
    out.insert(out.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(n)});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A format-1 file of 256 ticks a quarter note: the conductor track's events, then one track holding a
// note from tick 0 to lastTick.
Bytes MidiFile(uint16_t format, const Bytes& conductor, uint32_t lastTick, const Bytes& trackOne = {}) {
    Bytes file = Chunk("MThd", {0, static_cast<uint8_t>(format), 0, 2, 1, 0});
    Bytes zero = conductor;
    zero.insert(zero.end(), {0, 0xFF, 0x2F, 0});
    const Bytes zeroChunk = Chunk("MTrk", zero);
    file.insert(file.end(), zeroChunk.begin(), zeroChunk.end());
    Bytes one = trackOne;
    one.insert(one.end(), {0, 0x90, 60, 100});
    Bytes delta;
    for (uint32_t v = lastTick, first = 1; first || v > 0; v >>= 7, first = 0) {
        delta.insert(delta.begin(), static_cast<uint8_t>((v & 0x7F) | (first ? 0 : 0x80)));
    }
    one.insert(one.end(), delta.begin(), delta.end());
    one.insert(one.end(), {0x80, 60, 0, 0, 0xFF, 0x2F, 0});
    const Bytes oneChunk = Chunk("MTrk", one);
    file.insert(file.end(), oneChunk.begin(), oneChunk.end());
    return file;
}

}  // namespace

// An import rebuilds the score's bars through the main queue; that work runs here, while the imported
// track is still there, instead of waiting in the queue for a later test.
class MidiFileImport : public TrackTableFixture {
protected:
    void TearDown() override {
        DrainMainQueue();
        TrackTableFixture::TearDown();
    }
};

TEST_F(MidiFileImport, TheFilesMetreAndFirstTempoGiveTheBars) {
    const std::string folder = FreshTestFolder("midi_import");
    const Bytes tempo500000 = {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20};
    const Bytes sixEight = {0, 0xFF, 0x58, 4, 6, 3, 0x24, 8};
    const struct {
        const char* what;
        Bytes bytes;
        uint16_t numerator, denominator;
        std::vector<float> lines;
    } cases[] = {
        {"no tempo, no metre: 2 s bars of 4/4", MidiFile(1, {}, 2048), 4, 4, {2.0f, 4.0f}},
        {"500000 us in 6/8: 1.5 s bars", MidiFile(1, Join(tempo500000, sixEight), 1536), 6, 8, {1.5f, 3.0f}},
        {"a later tempo and a track-1 metre are ignored",
         MidiFile(1, Join(tempo500000, {0, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40}), 1024, {0, 0xFF, 0x58, 4, 3, 2, 0x18, 8}),
         4, 4, {2.0f}},
        {"a remainder under 0.005 of a bar adds no bar", MidiFile(1, {}, 1029), 4, 4, {2.0f}},
        {"a remainder of a hundredth of a bar adds one", MidiFile(1, {}, 1035), 4, 4, {2.0f, 4.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetTable();
        const int32_t track = AddTrack(FixtureTrack{}, true);
        ASSERT_GE(track, 0);
        const std::string path = folder + "/song.mid";
        WriteRawFile(path, c.bytes);
        const std::u16string wide(path.begin(), path.end());
        ASSERT_EQ(ImportMidiFile(wide.c_str()), 1) << "the file was refused";
        EXPECT_EQ(DLTracks[track].timeSigNumerator, c.numerator);
        EXPECT_EQ(DLTracks[track].timeSigDenominator, c.denominator);
        EXPECT_EQ(DLTracks[track].startTime, 0.0f);
        ASSERT_EQ(DLTracks[track].barCount, c.lines.size()) << "another number of bars than the notes need";
        for (uint32_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_NEAR(DLTracks[track].tables->barLineTimes[i], c.lines[i], 1e-4f) << "bar line " << i + 1;
        }
    }
}

TEST_F(MidiFileImport, ATinyFileCannotMakeAFepLongerThanItsSoundCanBe) {
    const std::string folder = FreshTestFolder("midi_import_long");
    // The slowest tempo a file can give (16.78 s a quarter note), bars of 12/2 (24 quarters, 403 s)
    // and a note held for 2^28 - 1 ticks: without a bound on the length, 3,072 such bars and a note
    // lasting two weeks.
    const Bytes slowest = {0, 0xFF, 0x51, 3, 0xFF, 0xFF, 0xFF};
    const Bytes twelveTwo = {0, 0xFF, 0x58, 4, 12, 1, 0x18, 8};
    Bytes timeCode = MidiFile(1, slowest, 0x0FFFFFFF);
    timeCode[12] = 0xE8;  // 24 frames a second,
    timeCode[13] = 1;     // one tick a frame: the note lasts 130 days
    const struct {
        const char* what;
        Bytes bytes;
        uint32_t bars;
    } cases[] = {
        {"a note two weeks long in bars of 403 s", MidiFile(1, Join(slowest, twelveTwo), 0x0FFFFFFF), 60},
        {"a note of 130 days in time code ticks", timeCode, 362},
        {"the same note in bars of 4/4 (67 s)", MidiFile(1, slowest, 0x0FFFFFFF), 362},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetTable();
        const int32_t track = AddTrack(FixtureTrack{}, true);
        ASSERT_GE(track, 0);
        const std::string path = folder + "/long.mid";
        WriteRawFile(path, c.bytes);
        ClearShownMessages();
        const std::u16string wide(path.begin(), path.end());
        ASSERT_EQ(ImportMidiFile(wide.c_str()), 1) << "a file whose notes last long was refused";
        const DLTrack& record = DLTracks[track];
        EXPECT_EQ(record.barCount, c.bars) << "the bars do not stop at the longest Fep";
        ASSERT_GT(record.barCount, 0u);
        const float end = record.tables->barLineTimes[record.barCount - 1];
        EXPECT_LE(end, kMidiImportMaxSeconds) << "the Fep lasts longer than its sound can be played";
        ASSERT_EQ(record.noteLists[0].count, 1u) << "the long note was lost";
        const DLNote& note = record.noteLists[0].notes[0];
        EXPECT_LE(note.end, end + 0.02f) << "the note lasts past the Fep's end";
        // One note may sound an hour: a body of hours would cost gigabytes for a few dozen bytes.
        EXPECT_NEAR(note.end - note.start, 3600.0f, 1.0f) << "the note was not ended at its hour";
        ASSERT_NE(note.part.body, nullptr);
        EXPECT_LE(NoteDataFrameCount(note.part.body) * record.timeStep, 3600.0 + 0.1)
            << "the note's body holds more frames than its sound";
        EXPECT_EQ(ShownMessages().size(), 1u) << "the user was not told the file was not read whole";
    }
}

TEST_F(MidiFileImport, KeysHeldForHoursShareOneHourOfSound) {
    // Sixteen keys struck together and held for 2^28 - 1 ticks at the slowest tempo: 176 bytes asking
    // for sixteen notes of almost seven hours. The notes stay, together sounding an hour, and the user
    // is told the file was not read whole; a file of ordinary notes is read whole without a word.
    const std::string folder = FreshTestFolder("midi_import_held_keys");
    const Bytes slowest = {0, 0xFF, 0x51, 3, 0xFF, 0xFF, 0xFF};
    Bytes held;
    for (uint8_t k = 0; k < 15; ++k) held.insert(held.end(), {0, 0x90, static_cast<uint8_t>(40 + k), 100});
    Bytes ordinary;
    for (uint8_t k = 0; k < 15; ++k) {
        ordinary.insert(ordinary.end(), {0, 0x90, static_cast<uint8_t>(40 + k), 100, 0x81, 0, 0x80,
                                         static_cast<uint8_t>(40 + k), 0});
    }
    const struct {
        const char* what;
        Bytes bytes;
        float notesSeconds;  // their sounding time in all at most
        size_t messages;
    } cases[] = {
        {"sixteen keys held for hours", MidiFile(1, slowest, 0x0FFFFFFF, held), 3600.5f, 1},
        {"sixteen short notes", MidiFile(1, {}, 256, ordinary), 20.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetTable();
        const int32_t track = AddTrack(FixtureTrack{}, true);
        ASSERT_GE(track, 0);
        const std::string path = folder + "/held.mid";
        WriteRawFile(path, c.bytes);
        ClearShownMessages();
        const std::u16string wide(path.begin(), path.end());
        ASSERT_EQ(ImportMidiFile(wide.c_str()), 1);
        const DLNoteList& notes = DLTracks[track].noteLists[0];
        EXPECT_EQ(notes.count, 16u) << "notes were lost";
        double sounding = 0.0;
        for (uint32_t i = 0; i < notes.count; ++i) sounding += notes.notes[i].end - notes.notes[i].start;
        EXPECT_LE(sounding, c.notesSeconds) << "the notes sound longer than the file's budget";
        EXPECT_GT(sounding, 0.0);
        EXPECT_EQ(ShownMessages().size(), c.messages);
    }
}

namespace {

// One event of a built track: its tick (absolute) and bytes after the delta.
struct TimedEvent {
    uint32_t tick;
    Bytes bytes;
};

Bytes VarLen(uint32_t value) {
    Bytes out;
    for (uint32_t v = value, first = 1; first || v > 0; v >>= 7, first = 0) {
        out.insert(out.begin(), static_cast<uint8_t>((v & 0x7F) | (first ? 0 : 0x80)));
    }
    return out;
}

// An "MTrk" chunk of the events (in tick order) with an end of track after the last.
Bytes TrackOf(const std::vector<TimedEvent>& events) {
    Bytes body;
    uint32_t tick = 0;
    for (const TimedEvent& event : events) {
        const Bytes delta = VarLen(event.tick - tick);
        body.insert(body.end(), delta.begin(), delta.end());
        body.insert(body.end(), event.bytes.begin(), event.bytes.end());
        tick = event.tick;
    }
    body.insert(body.end(), {0, 0xFF, 0x2F, 0});
    return Chunk("MTrk", body);
}

// A format-1 file of 256 ticks a quarter note: the conductor's events, then one track.
Bytes TwoTrackFile(const std::vector<TimedEvent>& conductor, const std::vector<TimedEvent>& track) {
    return Join(Join(Chunk("MThd", {0, 1, 0, 2, 1, 0}), TrackOf(conductor)), TrackOf(track));
}

Bytes Tempo(uint32_t micros) {
    return {0xFF, 0x51, 3, static_cast<uint8_t>(micros >> 16), static_cast<uint8_t>(micros >> 8),
            static_cast<uint8_t>(micros)};
}
Bytes Metre(uint8_t numerator, uint8_t power) { return {0xFF, 0x58, 4, numerator, power, 24, 8}; }
Bytes On(uint8_t channel, uint8_t key) { return {static_cast<uint8_t>(0x90 | channel), key, 100}; }
Bytes Off(uint8_t channel, uint8_t key) { return {static_cast<uint8_t>(0x80 | channel), key, 0}; }

struct ImportedNote {
    float pitch, start, end;
    bool percussion;
    const char16_t* layer;
};

std::u16string LayerNameOf(int32_t track, const DLNote& note) {
    const uint16_t id = note.part.body->layerBlock[0].layerId;
    for (uint32_t l = 0; l < DLTracks[track].layerCount; ++l) {
        if (DLTracks[track].tables->layers[l].id == id) return DLTracks[track].tables->layers[l].name;
    }
    return u"(no layer)";
}

void CollectOns(const MidiImportEvent& event, void* context) {
    if (event.kind == MidiImportEventKind::NoteOn) static_cast<std::vector<MidiImportEvent>*>(context)->push_back(event);
}

}  // namespace

// Files as other programs write them: a tempo map, metre changes, a repeated key and General MIDI drums
// are imported as the file plays them, and exported again the notes keep their times and drums their
// channel. (Each was a fault against the one-tempo, one-metre, one-note-a-key reading.)
TEST_F(MidiFileImport, TempoMapsMetreChangesRepeatedKeysAndDrumsSurviveImportAndExport) {
    UseFixtureList();
    const std::string folder = FreshTestFolder("midi_import_outside");
    const struct {
        const char* what;
        Bytes bytes;
        std::vector<float> lines;
        std::vector<ImportedNote> notes;
    } cases[] = {
        {"a ritardando: 120 quarter notes a minute, then 60 from bar 2",
         TwoTrackFile({{0, Tempo(500000)}, {1024, Tempo(1000000)}}, {{0, On(0, 60)}, {2048, Off(0, 60)}}),
         {2.0f, 6.0f},
         {{60, 0.0f, 6.0f, false, u"(no layer)"}}},
        {"a 2/4 bar between bars of 4/4",
         TwoTrackFile({{0, Metre(4, 2)}, {1024, Metre(2, 2)}, {1536, Metre(4, 2)}},
                      {{0, On(0, 62)}, {1536, On(0, 64)}, {2560, Off(0, 62)}, {2560, Off(0, 64)}}),
         {2.0f, 3.0f, 5.0f},
         {{62, 0.0f, 5.0f, false, u"(no layer)"}, {64, 3.0f, 5.0f, false, u"(no layer)"}}},
        {"a key struck again while it sounds",
         TwoTrackFile({}, {{0, On(0, 64)}, {256, On(0, 64)}, {512, Off(0, 64)}, {768, Off(0, 64)}}),
         {2.0f},
         {{64, 0.0f, 0.5f, false, u"(no layer)"}, {64, 0.5f, 1.5f, false, u"(no layer)"}}},
        {"drums on channel 10 beside a melody",
         TwoTrackFile({}, {{0, {0xFF, 0x03, 4, 'B', 'e', 'a', 't'}},
                           {0, On(0, 60)},
                           {0, On(9, 45)},
                           {128, Off(9, 45)},
                           {512, On(9, 50)},
                           {640, Off(9, 50)},
                           {1024, Off(0, 60)}}),
         {2.0f},
         {{60, 0.0f, 2.0f, false, u"Beat"}, {45, 0.0f, 0.25f, true, u"Toms"}, {50, 1.0f, 1.25f, true, u"Toms"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetTable();
        const int32_t track = AddTrack(FixtureTrack{}, true);
        ASSERT_GE(track, 0);
        const std::string path = folder + "/song.mid";
        WriteRawFile(path, c.bytes);
        const std::u16string wide(path.begin(), path.end());
        ASSERT_EQ(ImportMidiFile(wide.c_str()), 1) << "the file was refused";
        EXPECT_EQ(DLTracks[track].timeSigNumerator, 4) << "the Fep does not take the file's first metre";
        ASSERT_EQ(DLTracks[track].barCount, c.lines.size()) << "the bars do not follow the file's metres and tempi";
        for (uint32_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_NEAR(DLTracks[track].tables->barLineTimes[i], c.lines[i], 1e-4f) << "bar line " << i + 1;
        }
        const DLNoteList& list = DLTracks[track].noteLists[0];
        ASSERT_EQ(list.count, c.notes.size()) << "the file's notes were not each imported";
        for (const ImportedNote& expected : c.notes) {
            bool found = false;
            for (uint32_t n = 0; n < list.count && !found; ++n) {
                const DLNote& note = list.notes[n];
                found = note.part.pitch == expected.pitch && std::fabs(note.placementStart - expected.start) < 0.011f &&
                        std::fabs(note.placementEnd - expected.end) < 0.011f &&
                        NoteDataIsPercussion(note.part.body) == expected.percussion &&
                        (std::u16string(expected.layer) == u"(no layer)" || LayerNameOf(track, note) == expected.layer);
            }
            EXPECT_TRUE(found) << "no note of key " << expected.pitch << " from " << expected.start << " to "
                               << expected.end << " s" << (expected.percussion ? " as a drum" : "");
        }

        // Written back: every note again at its time, the drums on channel 10 and nothing else there.
        const std::string back = folder + "/back.mid";
        const std::u16string backWide(back.begin(), back.end());
        ASSERT_EQ(ExportMidiFile(backWide.c_str(), kMidiExportPlain, nullptr, track, -1.0f, -1.0f), 1);
        std::FILE* file = std::fopen(back.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        MidiFileSummary summary;
        std::vector<MidiImportEvent> ons;
        ASSERT_EQ(ReadMidiFileSummary(file, &summary), nullptr) << "the written file cannot be read back";
        ASSERT_EQ(PlayMidiFileEvents(file, summary, 1000.0f, CollectOns, &ons), nullptr);
        std::fclose(file);
        ASSERT_EQ(ons.size(), c.notes.size()) << "the written file holds another number of notes";
        for (const ImportedNote& expected : c.notes) {
            bool found = false;
            for (const MidiImportEvent& on : ons) {
                found = found || ((on.channel == 9) == expected.percussion && std::fabs(on.seconds - expected.start) < 0.011f);
            }
            EXPECT_TRUE(found) << "the note from " << expected.start << " s was not written back"
                               << (expected.percussion ? " on channel 10" : " on a melodic channel");
        }
    }
    unsetenv("KORVO_RESOURCES");
}

TEST_F(MidiFileImport, TheTwelveDefaultFileTitlesTakeTheFilesName) {
    const std::string folder = FreshTestFolder("midi_import_titles");
    AddTrack(FixtureTrack{}, true);
    ClearTitleFields();
    SetCurrentDocumentPath(u"/elsewhere/Old Song.fep");
    const std::string path = folder + "/Night Drive.v2.mid";
    WriteRawFile(path, MidiFile(1, {}, 1024));
    const std::u16string wide(path.begin(), path.end());
    ASSERT_EQ(ImportMidiFile(wide.c_str()), 1) << "the file was refused";
    EXPECT_EQ(std::u16string(CurrentDocumentTitle), u"Night Drive.v2") << "the document title is not the file's";
    for (int32_t i = 0; i < kTitleFieldCount; ++i) {
        EXPECT_EQ(std::u16string(TitleFields[i]), u"Night Drive.v2") << "title text " << i << " kept another name";
    }
    ClearTitleFields();
    SetCurrentDocumentPath(nullptr);
}

TEST_F(MidiFileImport, RefusedFilesLeaveTheTrackAlone) {
    const std::string folder = FreshTestFolder("midi_import_refused");
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"not a MIDI file", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 1, 0}},
        {"format 0", MidiFile(0, {}, 1024)},
        {"an unsupported metre (5/16)", MidiFile(1, {0, 0xFF, 0x58, 4, 5, 4, 0x18, 8}, 1024)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetTable();
        const int32_t track = AddTrack(FixtureTrack{}, true);
        ASSERT_GE(track, 0);
        const std::string path = folder + "/bad.mid";
        WriteRawFile(path, c.bytes);
        const std::u16string wide(path.begin(), path.end());
        EXPECT_EQ(ImportMidiFile(wide.c_str()), 0) << "a file the import cannot read was imported";
        EXPECT_EQ(DLTracks[track].barCount, 0u) << "a refused file made bars";
    }
}

TEST_F(MidiFileImport, TheNotesComeInLayersNamedByTrackAndProgram) {
    UseFixtureList();
    const std::string folder = FreshTestFolder("midi_import_notes");
    const Bytes conductor = {0, 0xFF, 0x03, 4, 'C', 'o', 'n', 'd', 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0};
    const Bytes piano = {0,    0xFF, 0x03, 5,    'P',  'i',  'a', 'n', 'o',  // track name
                         0,    0x90, 60,   100,                             // C4 at 0 s
                         0,    64,   100,                                   // E4 by running status
                         0x82, 0x00, 0x80, 60,   0,                         // C4 off at 0.5 s
                         0x82, 0x00, 0x90, 64,   0,                         // velocity 0 ends E4 at 1 s
                         0,    0xFF, 0x2F, 0};
    const Bytes program = {0,    0xC0, 0,                 // program 0: the list's first entry names the layer
                           0,    0x90, 67,   80,          // G4 at 0 s
                           0x88, 0x02, 0x90, 69,   80,    // A4 at tick 1026, past the last bar line: dropped
                           1,    0x80, 67,   0,           // G4 off past the last bar line: ends there
                           0,    0x80, 69,   0,    0, 0xFF, 0x2F, 0};
    Bytes file = Chunk("MThd", {0, 1, 0, 3, 1, 0});
    file = Join(Join(Join(file, Chunk("MTrk", conductor)), Chunk("MTrk", piano)), Chunk("MTrk", program));
    const int32_t track = AddTrack(FixtureTrack{}, true);
    ASSERT_GE(track, 0);
    const std::string path = folder + "/song.mid";
    WriteRawFile(path, file);
    const std::u16string wide(path.begin(), path.end());
    ASSERT_EQ(ImportMidiFile(wide.c_str()), 1) << "the file was refused";
    unsetenv("KORVO_RESOURCES");
    ASSERT_EQ(DLTracks[track].barCount, 1u) << "a note 0.006 s past a 2 s bar made a second bar";

    const struct {
        float pitch, start, end;
        const char16_t* layer;
    } expected[] = {{60, 0.0f, 0.5f, u"Piano"}, {64, 0.0f, 1.0f, u"Piano"}, {67, 0.0f, 2.0f, u"Acoustic Grand Piano"}};
    const DLNoteList& list = DLTracks[track].noteLists[0];
    ASSERT_EQ(list.count, 3u) << "the file's three notes in its bars were not all imported, or the late one was";
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DLNote& note = list.notes[i];
        EXPECT_EQ(note.part.pitch, expected[i].pitch);
        EXPECT_NEAR(note.placementStart, expected[i].start, 0.006f) << "the note starts elsewhere than in the file";
        EXPECT_NEAR(note.placementEnd, expected[i].end, 0.006f) << "the note ends elsewhere than in the file";
        ASSERT_NE(note.part.body, nullptr) << "an imported note has no body";
        const uint16_t id = note.part.body->layerBlock[0].layerId;
        std::u16string name = u"(no layer)";
        for (uint32_t l = 0; l < DLTracks[track].layerCount; ++l) {
            if (DLTracks[track].tables->layers[l].id == id) name = DLTracks[track].tables->layers[l].name;
        }
        EXPECT_EQ(name, expected[i].layer) << "the note is not in the layer its track or program names";
    }
}

TEST_F(MidiFileImport, NoFepIsMadeWhileAudioIsCapturedOrAFileFepped) {
    const struct {
        const char* what;
        uint8_t captureFlag;
        int32_t inputTrack;
        bool fepping;
        const char* key;
    } cases[] = {
        {"audio capture", 1, -1, false, "ER_DLcapturing"},
        {"input into layers", 0, 0, false, "ER_DLcapturing"},
        {"a file being fepped", 0, -1, true, "ER_DLopening"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CaptureRecordingFlags[1] = c.captureFlag;
        InputLayerTrack = c.inputTrack;
        FeppingInProgress = c.fepping;
        ClearShownMessages();
        const uint32_t tracks = DLNumTracks;
        EXPECT_EQ(PrepareMidiImport(u"/nowhere/song.mid"), 0) << "the import went ahead";
        CaptureRecordingFlags[1] = 0;
        InputLayerTrack = -1;
        FeppingInProgress = false;
        EXPECT_EQ(DLNumTracks, tracks) << "a Fep was made although the import was refused";
        char16_t text[256] = {};
        LoadString(0, c.key, text, 256);
        EXPECT_EQ(LastShownMessage(), std::u16string(text)) << "the user was not told why";
    }
}

// The shell's own services (installed by the test program) create and remove the Feps.
using MidiFileOpening = FepOwnedTrackFixture;

// Opening a MIDI file makes a Fep for it; a file refused before any note was read takes that Fep away
// again instead of leaving it empty and unsaved in the FepList.
TEST_F(MidiFileOpening, ARefusedFileLeavesNoNewFepBehind) {
    const std::string folder = FreshTestFolder("midi_open");
    const struct {
        const char* what;
        Bytes bytes;
        int32_t result;
        uint32_t newFeps;
    } cases[] = {
        {"5/4, which the Fep's metre rules do not take", MidiFile(1, {0, 0xFF, 0x58, 4, 5, 2, 0x18, 8}, 1024), 0, 0},
        {"format 0", MidiFile(0, {}, 1024), 0, 0},
        {"a good file", MidiFile(1, {}, 1024), 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t before = FepListCount;
        const std::string path = folder + "/song.mid";
        WriteRawFile(path, c.bytes);
        const std::u16string wide(path.begin(), path.end());
        ClearShownMessages();
        EXPECT_EQ(OpenMidiFile(wide.c_str()), c.result);
        EXPECT_EQ(FepListCount, before + c.newFeps) << "the FepList kept another number of new Feps";
        EXPECT_EQ(ShownMessageCount(), c.result == 1 ? 0u : 1u) << "the refusal was not told once";
    }
}

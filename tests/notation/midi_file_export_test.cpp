// Exporting a fixture Fep as a standard MIDI file: the channel and track of each layer (drums last, at
// most fifteen layer channels), note times on the bar grid, a note whose key is busy, notes cut by the
// range, an empty file, a cancel that leaves an old file alone, the expressive variant's key pressure
// and pitch bend, and a silenced layer. Each file is read back both by
// python3's mido and by our own reader, which must place every note where the Fep has it, and our import
// gives it the Fep's metre, bars and notes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/midi_file_export.h"
#include "app/midi_file_import.h"
#include "document/timing/bar_lines.h"
#include "document/notes/note_data.h"
#include "document/track_fixture.h"
#include "general_midi_fixture.h"
#include "notation/midi_file_reading.h"
#include "notation/midi_file_writing.h"
#include "platform/fixture_key_state.h"
#include "document/tracks/layer_flags_by_id.h"
#include "support/test_files.h"

namespace {

using Lines = std::vector<std::string>;

// mido's reading: "tracks <n>", then per track "track <name>" and its notes "on|off <tick> <channel> <key>",
// with the velocity after a note-on's key when asked; key pressure "touch <tick> <channel> <key> <value>"
// and pitch bend "bend <tick> <channel> <value>" (-8192..8191).
const char kDumpScript[] =
    "import mido,sys\n"
    "f=mido.MidiFile(sys.argv[1])\n"
    "print('tracks',len(f.tracks))\n"
    "for t in f.tracks[1:]:\n"
    "  tick=0\n"
    "  for m in t:\n"
    "    tick+=m.time\n"
    "    if m.type=='track_name': print('track',m.name)\n"
    "    elif m.type=='note_on' and m.velocity>0:\n"
    "      print('on',tick,m.channel,m.note,*([m.velocity] if len(sys.argv)>2 else []))\n"
    "    elif m.type=='note_off' or m.type=='note_on': print('off',tick,m.channel,m.note)\n"
    "    elif m.type=='polytouch': print('touch',tick,m.channel,m.note,m.value)\n"
    "    elif m.type=='pitchwheel': print('bend',tick,m.channel,m.pitch)\n";

// One note event as a test compares it, used both for what our reader reports and for the expected
// lists. Tracks are numbered as in the file, where the tempo track is 0, so the first layer is
// track 1. Seconds count from tick 0, which is the start of the bar holding the range start.
struct ReadNote {
    uint32_t track;
    bool on;
    uint8_t key;
    float seconds;
};

// Callback for PlayMidiFileEvents; context must point to a std::vector<ReadNote>. In MIDI a
// note-on of velocity 0 ends a note, so it is stored with on = false like a real note-off, and the
// tests need not know which of the two forms the exporter writes. Other kinds of event are
// dropped.
void CollectNotes(const MidiImportEvent& event, void* context) {
    if (event.kind != MidiImportEventKind::NoteOn && event.kind != MidiImportEventKind::NoteOff) return;
    static_cast<std::vector<ReadNote>*>(context)->push_back(
        {event.track, event.kind == MidiImportEventKind::NoteOn && event.value > 0, event.key, event.seconds});
}

// Sets up a fresh folder, the dump script and the program list, then offers one helper to build a
// Fep and two to read a file back. The reading by our own code needs no Python, so the tests that
// use it still check something on a machine without mido.
class MidiFileExport : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        // Layer names find their programs in the one list this program's lookups read.
        UseFixtureList();
        // The folder is made anew for each test, so a file found in it, such as a leftover ".tmp",
        // can only come from the test that is running.
        folder = FreshTestFolder("midi_export");
        // The shell returns 0 only when Python starts and the import succeeds. Otherwise haveMido
        // stays false and the comparisons with mido's reading are left out instead of failing.
        haveMido = std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") == 0;
        std::FILE* script = std::fopen((folder + "/dump.py").c_str(), "w");
        // A fatal failure in SetUp keeps googletest from running the test body, so no test calls
        // Mido() without its script.
        ASSERT_NE(script, nullptr);
        std::fputs(kDumpScript, script);
        std::fclose(script);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a value left here would still be set
        // for tests of other fixtures that run later.
        unsetenv("KORVO_RESOURCES");
        TrackTableFixture::TearDown();
    }

    // A 4/4 track with 2 s bars ending at the given bar lines, its layers named.
    int32_t MakeTrack(const FixtureTrack& table, const std::vector<std::u16string>& names,
                      const std::vector<float>& lines) {
        // ASSERT macros can only be used in functions returning void. This helper therefore
        // records the failure with EXPECT, hands back the negative index, and leaves it to the
        // caller's ASSERT_GE to stop the test.
        const int32_t track = AddTrack(table, true);
        EXPECT_GE(track, 0);
        if (track < 0) return track;
        DLTracks[track].timeSigNumerator = 4;
        DLTracks[track].timeSigDenominator = 4;
        DLTracks[track].startTime = 0.0f;
        // Entry i is the end of bar i, and the first bar begins at startTime: {2, 4, 6} gives bars
        // 0-2, 2-4 and 4-6 s. The count is set from the same list, so it covers exactly the lines
        // written here.
        for (uint32_t i = 0; i < lines.size(); ++i) EXPECT_EQ(DLSetBarLine(i, track, lines[i]), 1u);
        DLTracks[track].barCount = static_cast<uint32_t>(lines.size());
        DLNoteList& list = DLTracks[track].noteLists[0];
        for (uint32_t n = 0; n < list.count; ++n) {
            DLNoteData* body = list.notes[n].part.body;
            const int32_t frames = NoteDataFrameCount(body);
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                // A harmonic holds one amplitude per frame for each of its layers, hence frames
                // times layerCounts[k]. The constant level makes a note loud from start to end;
                // the expressive test relies on it when it expects velocity 127 for the notes it
                // does not alter.
                for (int32_t t = 0; t < frames * body->layerCounts[k]; ++t) body->harmonics[k]->amplitude[t] = 8000;
            }
        }
        DLTrackTables* tables = DLTrackTablesOf(&DLTracks[track]);
        // Names go to layers by position, so names must be in the order of table.layers and not
        // outnumber them. The terminator is written separately because std::copy moves only the
        // characters.
        for (uint32_t i = 0; i < names.size() && tables != nullptr; ++i) {
            const std::u16string& name = names[i];
            std::copy(name.begin(), name.end(), tables->layers[i].name);
            tables->layers[i].name[name.size()] = 0;
        }
        return track;
    }

    // Widens byte by byte, which is right for ASCII paths only; a UTF-8 sequence would turn into
    // several wrong characters.
    std::u16string Wide(const std::string& path) { return std::u16string(path.begin(), path.end()); }

    // Runs the dump script and returns its output line by line. Asking for velocities adds a
    // second argument, whose presence alone the script tests. Error output is merged into the same
    // pipe, so a Python traceback appears in the failed comparison, and the exit status is checked
    // as well. If the pipe cannot be opened the result is empty, which fails any comparison with
    // expected lines.
    Lines Mido(const std::string& path, bool velocities = false) {
        Lines lines;
        FILE* pipe = popen(("/usr/bin/python3 '" + folder + "/dump.py' '" + path + "'" + (velocities ? " v" : "") +
                            " 2>&1")
                               .c_str(),
                           "r");
        if (pipe == nullptr) return lines;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            std::string line(buffer);
            while (!line.empty() && line.back() == '\n') line.pop_back();
            lines.push_back(line);
        }
        EXPECT_EQ(pclose(pipe), 0) << "mido could not read the exported file";
        return lines;
    }

    // Reads the file in two passes over one handle: the summary first, because playing the events
    // needs it, then the events through CollectNotes. Both calls return null on success. After a
    // failure the notes gathered so far are still returned, and the caller's comparison shows how
    // far the reading came.
    std::vector<ReadNote> OurReader(const std::string& path, MidiFileSummary* summary) {
        std::vector<ReadNote> notes;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        EXPECT_NE(file, nullptr);
        if (file == nullptr) return notes;
        EXPECT_EQ(ReadMidiFileSummary(file, summary), nullptr) << "our reader refused the exported file";
        EXPECT_EQ(PlayMidiFileEvents(file, *summary, 1000.0f, CollectNotes, &notes), nullptr)
            << "our reader stopped inside the exported file";
        std::fclose(file);
        return notes;
    }

    // Has no trailing slash; users add "/" and the file name.
    std::string folder;
    bool haveMido = false;
};

// Builds a note with frames of 10 ms: 1.0 to 2.5 s gives 150. Rounding matters because differences
// of floats such as 0.6 - 0.5 are not exact, and cutting off the fraction could lose a frame.
FixtureNote Note(float start, float end, uint16_t layer, float frequency, bool percussion = false) {
    FixtureNote note;
    note.start = start;
    note.end = end;
    note.layerId = layer;
    note.fundamental = frequency;
    note.frames = static_cast<int32_t>(std::lround((end - start) / 0.01f));
    note.percussion = percussion;
    return note;
}

}  // namespace

// Exports two ranges of one Fep and checks each file three ways: mido's ticks, our reader's
// seconds, and the notes and bars our import makes of it.
TEST_F(MidiFileExport, LayersAndDrumsRoundTripThroughMidoAndOurReader) {
    FixtureTrack table;
    table.layers = {{5, 0}, {6, 0}, {31, kLayerClassDrum}, {7, 0}};
    // The two 220 Hz notes overlap from 0.5 to 1 s on one key. A key cannot sound twice on a
    // channel, so the second is expected to start only when the first ends, at 1 s, and to keep
    // its own end at 1.5 s.
    table.notes = {Note(0.0f, 1.0f, 5, 220.0f), Note(0.5f, 0.6f, 31, 100.0f, true), Note(0.5f, 1.5f, 5, 220.0f),
                   Note(1.0f, 2.5f, 6, 110.0f), Note(3.5f, 5.0f, 7, 440.0f)};
    const int32_t track = MakeTrack(table, {u"Piano", u"bass", u"Kick", u"Trumpet"}, {2.0f, 4.0f, 6.0f});
    ASSERT_GE(track, 0);

    // A 2 s bar of 1024 ticks makes 512 ticks a second: the kick's 0.6 s is 307.2, written as 307,
    // and the trumpet starting at 3.5 s is at 1792 and cut at 4 s, tick 2048. In the second case
    // tick 0 is still 0 s, the start of the bar holding 1.2 s, so sounding notes begin at tick
    // 614. Trumpet and drums have no note in that range but keep their named tracks.
    const struct {
        const char* what;
        float start, end;
        Lines mido;
        std::vector<ReadNote> ours;  // track, on, key, seconds
    } cases[] = {
        {"the whole of the first two bars",
         0.0f,
         4.0f,
         {"tracks 5", "track Piano", "on 0 0 57", "off 512 0 57", "on 512 0 57", "off 768 0 57", "track Bass guitar",
          "on 512 1 45", "off 1280 1 45", "track Trumpet", "on 1792 2 69", "off 2048 2 69", "track Percussion",
          "on 256 9 35", "off 307 9 35"},
         {{1, true, 57, 0.0f}, {1, false, 57, 1.0f}, {1, true, 57, 1.0f}, {1, false, 57, 1.5f},
          {2, true, 45, 1.0f}, {2, false, 45, 2.5f}, {3, true, 69, 3.5f}, {3, false, 69, 4.0f},
          {4, true, 35, 0.5f}, {4, false, 35, 0.6f}}},
        {"a range that starts inside a sounding note",
         1.2f,
         3.0f,
         {"tracks 5", "track Piano", "on 614 0 57", "off 768 0 57", "track Bass guitar", "on 614 1 45",
          "off 1280 1 45", "track Trumpet", "track Percussion"},
         {{1, true, 57, 1.2f}, {1, false, 57, 1.5f}, {2, true, 45, 1.2f}, {2, false, 45, 2.5f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder + "/song.mid";
        ASSERT_EQ(ExportMidiFile(Wide(path).c_str(), kMidiExportPlain, nullptr, track, c.start, c.end), 1)
            << "the export failed";
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << "the temporary file was left behind";
        if (haveMido) {
            EXPECT_EQ(Mido(path), c.mido) << "mido reads other tracks or notes than the Fep holds";
        }
        MidiFileSummary summary;
        const std::vector<ReadNote> notes = OurReader(path, &summary);
        EXPECT_FLOAT_EQ(summary.tempo, 120.0f) << "2 s bars of 4/4 did not read as 120 quarter notes a minute";
        EXPECT_EQ(summary.numerator, 4);
        EXPECT_EQ(summary.denominator, 4);
        // Must stop here on a mismatch, since the loop below indexes c.ours by the reader's count.
        ASSERT_EQ(notes.size(), c.ours.size()) << "our reader finds another number of note events";
        for (size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(notes[i].track, c.ours[i].track) << "event " << i;
            EXPECT_EQ(notes[i].on, c.ours[i].on) << "event " << i;
            EXPECT_EQ(notes[i].key, c.ours[i].key) << "event " << i;
            // Ticks are about 2 ms apart, so a cut-off fraction stays well inside this limit: tick
            // 614 reads back as 1.199 s for 1.2 s.
            EXPECT_NEAR(notes[i].seconds, c.ours[i].seconds, 0.01f) << "event " << i << " is more than a frame off";
        }

        // Our import of the same file: the Fep's metre and bar lines up to the last note-off.
        const int32_t imported = AddTrack(FixtureTrack{}, true);
        // ImportMidiFile takes no track index; it fills the current track, which is the one just
        // added. The exported Fep stays beside it unchanged.
        ASSERT_GE(imported, 0);
        ASSERT_EQ(ImportMidiFile(Wide(path).c_str()), 1) << "our import refused the exported file";
        EXPECT_EQ(DLTracks[imported].timeSigNumerator, 4);
        EXPECT_EQ(DLTracks[imported].timeSigDenominator, 4);
        // The import makes only the bars its notes need, not the Fep's three. The last note-off is
        // at 4 s in the first case and at 2.5 s in the second, and both take two bars of 2 s.
        ASSERT_EQ(DLTracks[imported].barCount, 2u) << "the imported file has other bars than the Fep";
        EXPECT_NEAR(DLTracks[imported].tables->barLineTimes[0], 2.0f, 1e-4f);
        EXPECT_NEAR(DLTracks[imported].tables->barLineTimes[1], 4.0f, 1e-4f);
        // ... and every note the file holds, at its key and times.
        const DLNoteList& importedNotes = DLTracks[imported].noteLists[0];
        uint32_t written = 0;
        for (size_t i = 0; i < c.ours.size(); ++i) {
            if (!c.ours[i].on) continue;
            ++written;
            // Finds the note's end: the next note-off of the same key on the same track. This
            // pairs correctly because the expected events run in time order within a track and no
            // key is struck again before its note-off. The piano's note-on at 1.0 s, for instance,
            // meets the note-off at 1.5 s.
            size_t off = i + 1;
            while (off < c.ours.size() && (c.ours[off].on || c.ours[off].key != c.ours[i].key ||
                                           c.ours[off].track != c.ours[i].track)) {
                ++off;
            }
            ASSERT_LT(off, c.ours.size());
            bool found = false;
            for (uint32_t n = 0; n < importedNotes.count && !found; ++n) {
                const DLNote& note = importedNotes.notes[n];
                // An imported note's pitch is its key number, not a frequency, so it can be
                // compared exactly. The times may differ by one 10 ms frame and a little more for
                // rounding.
                found = note.part.pitch == c.ours[i].key && std::fabs(note.placementStart - c.ours[i].seconds) < 0.011f &&
                        std::fabs(note.placementEnd - c.ours[off].seconds) < 0.011f;
            }
            EXPECT_TRUE(found) << "the import has no note of key " << int(c.ours[i].key) << " from "
                               << c.ours[i].seconds << " to " << c.ours[off].seconds << " s";
        }
        // The search above shows that no note was lost; the equal count shows that none was added.
        EXPECT_EQ(importedNotes.count, written) << "the import holds other notes than the file";
    }
}

// Sixteen ordinary layers and a drum layer ask for one channel more than MIDI's sixteen, so the
// last ordinary layer, "Lp", has to go without a track.
TEST_F(MidiFileExport, FifteenLayerChannelsAroundTheDrumTrackAndAnEmptyFile) {
    FixtureTrack table;
    std::vector<std::u16string> names;
    // Starts from an empty list whatever the record holds by default, so that names[i] belongs to
    // layers[i].
    table.layers.clear();
    for (uint16_t i = 0; i < 16; ++i) {
        table.layers.push_back({static_cast<uint16_t>(100 + i), 0});
        table.notes.push_back(Note(0.1f * i, 0.1f * i + 0.5f, static_cast<uint16_t>(100 + i), 220.0f));
        names.push_back(u"L" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
    }
    table.layers.push_back({31, kLayerClassDrum});
    names.push_back(u"Kick");
    table.notes.push_back(Note(1.0f, 1.1f, 31, 100.0f, true));
    const int32_t track = MakeTrack(table, names, {2.0f, 4.0f});
    ASSERT_GE(track, 0);
    const std::string path = folder + "/many.mid";
    // A range of -1 to -1 exports the whole track.
    ASSERT_EQ(ExportMidiFile(Wide(path).c_str(), kMidiExportPlain, nullptr, track, -1.0f, -1.0f), 1);
    const std::vector<uint8_t> bytes = FileBytes(path);
    ASSERT_GE(bytes.size(), 14u);
    // In a standard MIDI file the header chunk is 14 bytes long and holds the number of tracks at
    // offsets 10 and 11, high byte first. Reading it directly checks the count even without mido.
    EXPECT_EQ(bytes[10] * 256 + bytes[11], 17) << "the track count is not tempo + 15 layers + drums";
    if (haveMido) {
        Lines tracks;
        for (const std::string& line : Mido(path)) {
            if (line.rfind("track ", 0) == 0) tracks.push_back(line.substr(6));
            // Adds the channel to the track named last. Since a layer here has a single note, a
            // track gets one suffix; a second note would add another and fail the comparison.
            if (line.rfind("on ", 0) == 0) {
                std::istringstream words(line.substr(3));
                uint32_t tick = 0, channel = 0;
                words >> tick >> channel;
                tracks.back() += " ch" + std::to_string(channel);
            }
        }
        // Channels count from 0 here, so 9 is General MIDI's percussion channel 10. Ordinary
        // layers skip it, and the drum track stands at that place in the file, between the ninth
        // and tenth layers.
        EXPECT_EQ(tracks, (Lines{"La ch0", "Lb ch1", "Lc ch2", "Ld ch3", "Le ch4", "Lf ch5", "Lg ch6",
                                 "Lh ch7", "Li ch8", "Percussion ch9", "Lj ch10", "Lk ch11", "Ll ch12",
                                 "Lm ch13", "Ln ch14", "Lo ch15"}))
            << "the channels are not 0-8 and 10-14 with the drums on 9 as the tenth track, or the sixteenth layer "
               "was written";
    }

    // No layers: the tempo track alone.
    const int32_t empty = MakeTrack(FixtureTrack{}, {}, {2.0f});
    ASSERT_GE(empty, 0);
    const std::string emptyPath = folder + "/empty.mid";
    ASSERT_EQ(ExportMidiFile(Wide(emptyPath).c_str(), kMidiExportPlain, nullptr, empty, -1.0f, -1.0f), 1);
    const std::vector<uint8_t> emptyBytes = FileBytes(emptyPath);
    ASSERT_GE(emptyBytes.size(), 14u);
    EXPECT_EQ(emptyBytes[10] * 256 + emptyBytes[11], 1) << "a Fep without notes wrote note tracks";
    if (haveMido) {
        // The script prints names and notes only from the second track on, so a lone tempo track
        // leaves just the count.
        EXPECT_EQ(Mido(emptyPath), Lines{"tracks 1"});
    }
}

// Two exports that must fail aim at a file that already exists, which has to keep its three bytes
// through both.
TEST_F(MidiFileExport, CancelOrBadTrackLeavesTheTargetAlone) {
    FixtureTrack table;
    table.layers = {{5, 0}};
    table.notes = {Note(0.0f, 1.0f, 5, 220.0f)};
    const int32_t track = MakeTrack(table, {u"Piano"}, {2.0f});
    ASSERT_GE(track, 0);
    const std::string path = folder + "/old.mid";
    {
        std::FILE* old = std::fopen(path.c_str(), "wb");
        ASSERT_NE(old, nullptr);
        std::fputs("old", old);
        std::fclose(old);
    }
    {
        FixtureKeyState keys;
        // The key is held before the export starts, so the cancel is already pending then. The
        // block ends the key state's life before the next export, which is meant to fail because
        // of its track number instead.
        keys.Hold({53});
        EXPECT_EQ(ExportMidiFile(Wide(path).c_str(), kMidiExportPlain, nullptr, track, -1.0f, -1.0f), 0)
            << "a cancelled export reported success";
    }
    EXPECT_EQ(ExportMidiFile(Wide(path).c_str(), kMidiExportPlain, nullptr, track + 1, -1.0f, -1.0f), 0)
        << "an export of a missing track reported success";
    EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'})) << "the old file was changed";
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << "the temporary file was left behind";
}

// Compares the two variants on one Fep whose first note changes level and pitch half-way, then
// silences its layer.
TEST_F(MidiFileExport, TheExpressiveVariantFollowsLevelAndPitch) {
    FixtureTrack table;
    table.layers = {{5, 0}, {31, kLayerClassDrum}};
    table.notes = {Note(0.0f, 1.0f, 5, 220.0f), Note(0.5f, 0.6f, 31, 100.0f, true), Note(0.5f, 1.0f, 5, 330.0f)};
    const int32_t track = MakeTrack(table, {u"Piano", u"Kick"}, {2.0f});
    ASSERT_GE(track, 0);
    // The first note, quieter than the second, rises a semitone and falls to a quarter of its level
    // half-way, where the second (a little sharp of its key) starts.
    DLNoteData* body = DLTracks[track].noteLists[0].notes[0].part.body;
    const uint16_t loud = 1000;
    const uint16_t soft = 250;
    // The note lasts 1 s, so it has 100 frames of 10 ms, and frame 50 is 0.5 s, or tick 256. The
    // pitch is in Hz, so a semitone is a factor of 2^(1/12).
    for (int32_t t = 0; t < 100; ++t) {
        if (t >= 50) body->pitch[t] = 220.0f * std::pow(2.0f, 1.0f / 12.0f);
        for (uint32_t k = 0; k < body->harmonicCount; ++k) body->harmonics[k]->amplitude[t] = t < 50 ? loud : soft;
    }
    // The level expected for a frame is three times the amplitude set on a harmonic: 3000 for the
    // loud half and 750 for the soft one. Taking the velocities from the exporter's own function
    // keeps the expected lines valid if its curve changes.
    const int velocity = static_cast<int>(MidiVelocityFromLevel(3.0f * loud));
    const int later = static_cast<int>(MidiVelocityFromLevel(3.0f * soft));
    ASSERT_LT(later, velocity) << "the fixture's two levels give one velocity";
    const std::string path = folder + "/expressive.mid";
    ASSERT_EQ(ExportMidiFile(Wide(path).c_str(), kMidiExportExpressive, nullptr, track, -1.0f, -1.0f), 1);
    const std::string plainPath = folder + "/plain.mid";
    ASSERT_EQ(ExportMidiFile(Wide(plainPath).c_str(), kMidiExportPlain, nullptr, track, -1.0f, -1.0f), 1);
    // Skips only after both exports have run, so their success is checked without mido too. The
    // silenced layer's check below is skipped along with the rest.
    if (!haveMido) GTEST_SKIP() << "python3-mido is missing";
    const std::string v = std::to_string(velocity);
    // Key pressure belongs to a key but pitch bend to the whole channel, so two notes sounding
    // together on channel 0 must share one bend, and the louder one sets it. For 330 Hz the pitch
    // is 69 + 12 log2(330/440) = 64.0196, that is key 64 and 1.96 cents, and 1.96 times 40 gives
    // 78.
    EXPECT_EQ(Mido(path, true),
              (Lines{"tracks 3", "track Piano",
                     // the note-on, its pressure equal to its velocity, and the channel's bend at the key
                     "on 0 0 57 " + v, "touch 0 0 57 " + v, "bend 0 0 0",
                     // half-way: the quieter level and a semitone up (100 cents, 40 steps a cent)
                     "touch 256 0 57 " + std::to_string(later), "bend 256 0 4000",
                     // the louder second note takes the bend over: back to the centre, then its own pitch
                     // (330 Hz is 1.96 cents above its key)
                     "bend 256 0 0", "on 256 0 64 127", "touch 256 0 64 127", "bend 256 0 78",
                     "off 512 0 57", "off 512 0 64",
                     // drums stay plain
                     "track Percussion", "on 256 9 35 127", "off 307 9 35"}))
        << "the expressive export does not follow the notes' level and pitch";
    // The first note keeps the velocity of its loud half although its level falls later; in the
    // plain variant nothing after the note-on tells of the change.
    EXPECT_EQ(Mido(plainPath, true),
              (Lines{"tracks 3", "track Piano", "on 0 0 57 " + v, "on 256 0 64 127", "off 512 0 57", "off 512 0 64",
                     "track Percussion", "on 256 9 35 127", "off 307 9 35"}))
        << "the plain export wrote key pressure or pitch bend";

    // A layer turned down to silence keeps its track but sounds no note.
    DLTrackTablesOf(&DLTracks[track])->layers[0].level = -3840;
    // Writes over the earlier plain file, so the piano notes found in it before must be gone. The
    // kick stays, as only the first layer's level was lowered.
    ASSERT_EQ(ExportMidiFile(Wide(plainPath).c_str(), kMidiExportPlain, nullptr, track, -1.0f, -1.0f), 1);
    EXPECT_EQ(Mido(plainPath, true),
              (Lines{"tracks 3", "track Piano", "track Percussion", "on 256 9 35 127", "off 307 9 35"}))
        << "the notes of a silenced layer were written";
}

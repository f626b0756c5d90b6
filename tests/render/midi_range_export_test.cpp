// The MIDI export of a track's range: the whole track, the selection's range with only the selected
// notes (the selected-time-only setting), a given range with or without notes of its own, and the
// remembered path and title of each of the two variants. Every file is read back by mido (when python3
// has it) and by our own MIDI reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/midi_file_export.h"
#include "document/timing/bar_lines.h"
#include "document/notes/note_data.h"
#include "document/notes/note_set.h"
#include "document/track_fixture.h"
#include "notation/midi_file_reading.h"
#include "render/midi_range_export.h"
#include "render/render_file.h"
#include "support/scoped_hook.h"
#include "support/test_files.h"

namespace {

// One note-on read back: its key and track time.
struct NoteOn {
    int key;
    float seconds;
};

void CollectNoteOns(const MidiImportEvent& event, void* context) {
    // A note-on with velocity 0 is a note-off in MIDI, so counting it would list a key again at
    // its end.
    if (event.kind != MidiImportEventKind::NoteOn || event.value == 0) return;
    static_cast<std::vector<NoteOn>*>(context)->push_back({event.key, event.seconds});
}

// mido's note-on keys in file order, one line.
const char kMidoKeys[] =
    "import mido,sys\n"
    "print(' '.join(str(m.note) for t in mido.MidiFile(sys.argv[1]).tracks for m in t "
    "if m.type=='note_on' and m.velocity>0))\n";

// Builds a note on layer 5, which must match the layer in the fixture's table, with one frame for
// each 10 ms. Rounding keeps a quotient just under 100 from losing a frame.
FixtureNote Note(float start, float end, float frequency) {
    FixtureNote note;
    note.start = start;
    note.end = end;
    note.layerId = 5;
    note.fundamental = frequency;
    note.frames = static_cast<int32_t>(std::lround((end - start) / 0.01f));
    return note;
}

// Gives each test a track whose notes 0, 1 and 2 have the keys 57, 45 and 69; the tests export it
// and read the file back. The selection and ExportSelectionSetting are globals, so TearDown has to
// reset them or they would carry over into later tests.
class MidiRangeExport : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        NoteSetsInit();
        savedSelection = *NoteSelectionSet;
        folder = FreshTestFolder("midi_range_export");
        // The exit status is 0 only if python3 runs and can import mido; otherwise the tests rely
        // on our reader alone.
        haveMido = std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") == 0;
        std::FILE* script = std::fopen((folder + "/keys.py").c_str(), "w");
        ASSERT_NE(script, nullptr);
        std::fputs(kMidoKeys, script);
        std::fclose(script);

        // Keys 57, 45 and 69 at 0-1 s, 1-2 s and 3-4 s, on 2 s bars of 4/4.
        FixtureTrack table;
        table.layers = {{5, 0}};
        // The keys follow 69 + 12 log2(f / 440), so 220 Hz gives 57 and 110 Hz gives 45.
        table.notes = {Note(0.0f, 1.0f, 220.0f), Note(1.0f, 2.0f, 110.0f), Note(3.0f, 4.0f, 440.0f)};
        track = AddTrack(table, true);
        ASSERT_GE(track, 0);
        DLTracks[track].timeSigNumerator = 4;
        DLTracks[track].timeSigDenominator = 4;
        DLTracks[track].startTime = 0.0f;
        const float lines[] = {2.0f, 4.0f, 6.0f};
        for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(DLSetBarLine(i, track, lines[i]), 1u);
        DLTracks[track].barCount = 3;
        DLNoteList& list = DLTracks[track].noteLists[0];
        for (uint32_t n = 0; n < list.count; ++n) {
            DLNoteData* body = list.notes[n].part.body;
            const int32_t frames = NoteDataFrameCount(body);
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                // A harmonic keeps its layers one after another in a single array, so frames times
                // layer count reaches all of them.
                for (int32_t t = 0; t < frames * body->layerCounts[k]; ++t) body->harmonics[k]->amplitude[t] = 8000;
            }
        }
    }
    void TearDown() override {
        ExportSelectionSetting = false;
        // The count is cleared rather than put back, so no note index of this test's track stays
        // selected.
        NoteSelectionSet->count = 0;
        NoteSelectionSet->start = savedSelection.start;
        NoteSelectionSet->end = savedSelection.end;
        NoteSelectionSet->track = savedSelection.track;
        NoteSelectionSet->fepId = savedSelection.fepId;
        TrackTableFixture::TearDown();
    }

    // Widens byte by byte, which gives the right path only for ASCII.
    static std::u16string Wide(const std::string& path) { return std::u16string(path.begin(), path.end()); }

    std::vector<NoteOn> OurReader(const std::string& path) {
        std::vector<NoteOn> notes;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        EXPECT_NE(file, nullptr) << "no file was written";
        if (file == nullptr) return notes;
        MidiFileSummary summary;
        // Both reader calls report success as nullptr. The summary must be filled first because
        // the event reader takes it as input.
        EXPECT_EQ(ReadMidiFileSummary(file, &summary), nullptr) << "our reader refused the exported file";
        EXPECT_EQ(PlayMidiFileEvents(file, summary, 1000.0f, CollectNoteOns, &notes), nullptr);
        std::fclose(file);
        return notes;
    }

    // The quotes let file names contain spaces. Error output is joined to the normal output, so a
    // Python message shows up in the failed comparison, and the newline that print adds is
    // stripped before comparing.
    std::string MidoKeys(const std::string& path) {
        std::string out;
        FILE* pipe = popen(("/usr/bin/python3 '" + folder + "/keys.py' '" + path + "' 2>&1").c_str(), "r");
        if (pipe == nullptr) return out;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        EXPECT_EQ(pclose(pipe), 0) << "mido could not read the exported file";
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // A range note set of the track with the given notes and time range.
    NoteSet* Range(const std::vector<uint32_t>& notes, float start, float end) {
        NoteSet* set = NoteSetAppendNew(static_cast<int16_t>(track), 4, false);
        EXPECT_NE(set, nullptr);
        for (uint32_t n : notes) NoteSetAddNote(set, static_cast<uint32_t>(track), n, true, nullptr);
        // The times are written after the notes are added, so the given range stands whatever
        // adding did to it. The caller removes the set by its id.
        set->start = start;
        set->end = end;
        return set;
    }

    ScopedHook<MidiFileWriter> writer{SetMidiFileWriter, ExportMidiFile};
    NoteSet savedSelection{};
    std::string folder;
    bool haveMido = false;
    int32_t track = -1;
};

TEST_F(MidiRangeExport, TheChosenRangeAndNotesReachTheFile) {
    struct Case {
        const char* what;
        bool selectedTimeOnly;
        std::vector<uint32_t> selected;
        bool useRange;
        std::vector<uint32_t> rangeNotes;
        float rangeStart, rangeEnd;
        std::vector<int> keys;
        std::vector<float> starts;
    } cases[] = {
        {"the whole track", false, {1}, false, {}, 0, 0, {57, 45, 69}, {0.0f, 1.0f, 3.0f}},
        {"the selection's range with its notes", true, {1}, false, {}, 0, 0, {45}, {1.0f}},
        {"an empty selection: the whole track with no note", true, {}, false, {}, 0, 0, {}, {}},
        {"a range without notes: its time with every note", false, {}, true, {}, 0.5f, 2.5f, {57, 45}, {0.5f, 1.0f}},
        {"a range with notes: only those", true, {0}, true, {2}, -1.0f, 5.0f, {69}, {3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportSelectionSetting = c.selectedTimeOnly;
        NoteSelectionSet->count = 0;
        for (uint32_t n : c.selected) NoteSetAddNote(NoteSelectionSet, static_cast<uint32_t>(track), n, true, nullptr);
        NoteSet* range = c.useRange ? Range(c.rangeNotes, c.rangeStart, c.rangeEnd) : nullptr;
        const std::string path = folder + "/range.mid";
        ASSERT_NE(FepExportMidiFile(Wide(path).c_str(), -1, range), 0) << "the export failed";
        // The set is removed before the file is checked, so a failed check below cannot leave it
        // behind.
        if (range != nullptr) NoteSetRemove(range->id);
        const std::vector<NoteOn> read = OurReader(path);
        // This has to stop the test, since the loop below indexes the expected lists by the number
        // of notes read.
        ASSERT_EQ(read.size(), c.keys.size()) << "the file holds another number of notes than chosen";
        std::string keys;
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].key, c.keys[i]) << "note " << i << " has the wrong key";
            // The tolerance is one 10 ms frame and a little more.
            EXPECT_NEAR(read[i].seconds, c.starts[i], 0.011f) << "note " << i << " starts elsewhere than chosen";
            keys += (i == 0 ? "" : " ") + std::to_string(c.keys[i]);
        }
        if (haveMido) {
            EXPECT_EQ(MidoKeys(path), keys) << "mido reads other notes than chosen";
        }
    }
}

// FepExportMidiFile remembers under index 1 and FepExportMidiFileAt under index 0, and neither may
// overwrite the other. The title is the file name without its folder and extension.
TEST_F(MidiRangeExport, EachVariantRemembersItsOwnPathOnlyOnSuccess) {
    const std::string whole = folder + "/whole song.mid";
    const std::string notes = folder + "/only notes.mid";
    ASSERT_NE(FepExportMidiFile(Wide(whole).c_str(), track, nullptr), 0);
    ASSERT_NE(FepExportMidiFileAt(Wide(notes).c_str(), track, nullptr), 0);
    EXPECT_EQ(std::u16string(LastMidiExportPath(1)), Wide(whole)) << "the MIDI export forgot its path";
    EXPECT_EQ(std::u16string(LastMidiExportTitle(1)), u"whole song") << "the MIDI export forgot its title";
    EXPECT_EQ(std::u16string(LastMidiExportPath(0)), Wide(notes)) << "the notes export forgot its path";
    EXPECT_EQ(std::u16string(LastMidiExportTitle(0)), u"only notes") << "the notes export forgot its title";

    // The folder is not created, so the file cannot be opened, and the values kept from the first
    // export must survive.
    const std::string nowhere = folder + "/missing folder/lost.mid";
    EXPECT_EQ(FepExportMidiFile(Wide(nowhere).c_str(), track, nullptr), 0) << "a write into no folder succeeded";
    EXPECT_EQ(std::u16string(LastMidiExportPath(1)), Wide(whole)) << "a failed export changed the remembered path";
    EXPECT_EQ(std::u16string(LastMidiExportTitle(1)), u"whole song") << "a failed export changed the title";
}

}  // namespace

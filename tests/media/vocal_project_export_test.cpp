// The vocal-synthesiser project export: the blick timeline, the sweep over a layer's overlapping notes
// (the +3 dB take-over, a note ending within 0.05 s that never takes over, segments snapped to the
// previous one), notes re-timed and read from their rendered copies, percussion left out, selected
// layers, no layers, a frame without frequency, the fixed members and text form of the project, the
// lyrics and syllables, the Fep name made safe for the shared folder, the hand-over to an installed
// edition (a fixture desktop entry) and the import of an exported project. Notes are fixture bodies
// on a track of 2-second 4/4 bars.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "document/note_set_fixture.h"
#include "document/notes/vocal_note_end_times.h"
#include "media/media_export_hooks.h"
#include "media/media_test_files.h"
#include "app/exports/svp_export.h"
#include "media/svp_import.h"
#include "media/svp_import_hooks.h"
#include "media/svp_lyrics.h"
#include "media/svp_project_format.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "support/shown_messages.h"
#include "support/scoped_hook.h"

namespace {

// Each test starts with one Fep, named "Song", and no edition id, so a plain SvpExport() writes
// Song.svp in the shared folder and returns 0. The Fep list and the edition ids are globals that
// outlive a test, so they are cleared on both sides of it.
class VocalProjectExport : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        PrepareMediaFolders();
        ClearShownMessages();
        // The current Fep, whose name the project file takes.
        FepListReset();
        // The order matters: the count is set, the list resized and entry 0 initialised before
        // CurrentFep points at it, because SetFepName writes through that index.
        FepListCount = 1;
        EXPECT_TRUE(FepListResize()) << "the FepList could not grow for the test's Fep";
        EXPECT_TRUE(FepListEntryInit(0)) << "the test's Fep was not initialised";
        CurrentFep = 0;
        SetFepName(u"Song");
        SvpProEditionId[0] = u'\0';
        SvpBasicEditionId[0] = u'\0';
        // A constant seed, so that whatever draws from std::rand gets the same numbers in each
        // run.
        std::srand(7);
    }
    void TearDown() override {
        FepListReset();
        SvpProEditionId[0] = u'\0';
        SvpBasicEditionId[0] = u'\0';
        NoteSetFixture::TearDown();
    }

    // The current track: layers 1 and 7, bar lines every 2 s (120 quarter notes a minute in 4/4), and
    // notes given as (start, end, layer, level of the first harmonic, percussion).
    struct Row {
        // Times are in seconds from the start of the track.
        float start;
        float end;
        uint16_t layer;
        // An amplitude held for the whole note, on the scale whose full level is 32767 in the
        // loudness checks below.
        uint16_t level;
        bool percussion = false;
    };
    // Builds the fixture track first and edits the finished record afterwards. Row i is taken to
    // be note i of the track, so rows should be given in the order the notes will have there.
    // Returns the track's index.
    int32_t AddSungTrack(const std::vector<Row>& rows, std::vector<FixtureLayer> layers = {{1, 0}, {7, 0}}) {
        FixtureTrack table;
        table.layers = layers;
        for (const Row& row : rows) {
            FixtureNote note;
            note.start = row.start;
            note.end = row.end;
            note.layerId = row.layer;
            // Frames are 10 ms long and the half rounds to the nearest count. From 0.6f to 0.62f
            // is 0.01999998 s, or 1.999998 frames, which would be cut to 1 without it.
            note.frames = static_cast<int32_t>((row.end - row.start) / 0.01 + 0.5);
            note.percussion = row.percussion;
            table.notes.push_back(note);
        }
        const int32_t track = AddTrack(table, true);
        DLTrack& record = DLTracks[track];
        // The tables are asked for before record.tables is used below. This is an EXPECT because
        // gtest's ASSERT macros need a function that returns void.
        EXPECT_NE(DLTrackTablesOf(&record), nullptr);
        record.timeSigNumerator = 4;
        record.timeSigDenominator = 4;
        record.barCount = 4;
        // Only the end of each bar is stored, here 2, 4, 6 and 8 s; the start of the first bar at
        // 0 has no entry.
        for (uint32_t i = 0; i < 4; ++i) record.tables->barLineTimes[i] = 2.0f * static_cast<float>(i + 1);
        for (size_t i = 0; i < rows.size(); ++i) {
            DLNote& note = NoteAt(track, static_cast<uint32_t>(i));
            // On the semitone scale where 69 is 440 Hz, an octave lower is 57. The sweep test
            // expects this number back as the exported pitch, with a pitchDelta near 0.
            note.part.pitch = 57.0f;  // 220 Hz
            DLNoteData* body = note.part.body;
            for (int32_t t = 0; t < NoteDataFrameCount(body); ++t) body->harmonics[0]->amplitude[t] = rows[i].level;
        }
        return track;
    }

    // Names the current Fep.
    static void SetFepName(const char16_t* name) { WideCopy(FepListEntries[CurrentFep].name, kFepNameCapacity, name); }

    // Reads the written file back. Exceptions are switched off in the parser, so bad text gives a
    // discarded value instead of a throw; check is_discarded() before using members. The file name
    // follows from the Fep's name, so a renamed Fep needs the argument.
    static SvpJson ExportedProject(const std::string& file = "Song.svp") {
        const std::string path = SharedFolderFile(file);
        const std::vector<uint8_t> bytes = ReadWholeFile(path);
        return SvpJson::parse(std::string(bytes.begin(), bytes.end()), nullptr, false);
    }

};

// Blicks in a quarter note. On the fixture's 120 bpm bars a quarter lasts 0.5 s, so one second is
// 2 * Q and a 10 ms frame is Q / 50 = 14112000.
constexpr int64_t Q = 705600000;

}  // namespace

// Has no fixture behind it, so it empties the track table itself before and after.
TEST(VocalProjectBlicks, TimesAndBarsFollowTheBarLines) {
    DLRemoveAllTracks(1, 0);
    ASSERT_EQ(DLAddTrack(0, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles, kAddTrackInPlace,
                         kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays), 0);
    DLTrack& track = DLTracks[0];
    DLTrackTablesOf(&track);
    track.timeSigNumerator = 4;
    track.timeSigDenominator = 4;
    // One 4/4 bar is four quarters: 4 * 705600000.
    EXPECT_EQ(SvpBarToBlicks(1, 0), 2822400000);
    EXPECT_EQ(SvpTimeToBlicks(0, 1.0), 0) << "without bar lines every time is at 0";
    track.barCount = 2;
    // The bars differ in length on purpose, 2 s and then 1 s, so that a conversion at one fixed
    // tempo fails.
    track.tables->barLineTimes[0] = 2.0f;
    track.tables->barLineTimes[1] = 3.0f;
    struct Row {
        const char* name;
        uint16_t numerator;
        uint16_t denominator;
        double seconds;
        int64_t blicks;
    };
    // A time counts as whole bars plus its share of the bar it falls in. 2.5 s is one bar and half
    // of the next, 1.5 * 4 = 6 quarters. A 6/8 bar has 6 * 4 / 8 = 3 quarters.
    const Row kRows[] = {{"half the first bar", 4, 4, 1.0, 2 * Q},   {"the first bar line", 4, 4, 2.0, 4 * Q},
                         {"half the short second bar", 4, 4, 2.5, 6 * Q}, {"before the start", 4, 4, -1.0, 0},
                         {"3/4 counts three quarters a bar", 3, 4, 2.0, 3 * Q},
                         {"6/8 counts three quarters a bar", 6, 8, 2.0, 3 * Q}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        track.timeSigNumerator = row.numerator;
        track.timeSigDenominator = row.denominator;
        EXPECT_EQ(SvpTimeToBlicks(0, row.seconds), row.blicks);
    }
    // The last row left the track in 6/8, so two bars are 6 quarters, 4233600000 blicks.
    EXPECT_EQ(SvpBarToBlicks(2, 0), 2 * 6 * 2822400000 / 8);
    DLRemoveAllTracks(1, 0);
}

TEST(VocalProjectFormat, FixedMembersColoursIdsAndLyrics) {
    // FF comes first, then red, green and blue in upper-case digits. The import reads the channels
    // back from the same places.
    EXPECT_EQ(SvpColourHex(MakeRGBColor(0x10, 0xab, 0xff)), "FF10ABFF");
    // The form of a random (version 4) UUID: the third group starts with 4 and the fourth with 8,
    // 9, a or b.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::string first = SvpNewUuid();
    EXPECT_TRUE(std::regex_match(first, uuid)) << first;
    EXPECT_NE(SvpNewUuid(), first);
    EXPECT_EQ(SvpDefaultDatabase(7)["version"], "107");
    EXPECT_EQ(SvpDefaultDatabase(4)["version"], "107");
    EXPECT_EQ(SvpDefaultDatabase(1)["version"], "103");
    struct Syllable {
        uint16_t id;
        const char* text;
    };
    for (const Syllable& row : {Syllable{1, "La"}, Syllable{3, "De"}, Syllable{4, "Wow"}, Syllable{7, "Bow"},
                                Syllable{45, "Oo"}, Syllable{2, "Ba"}})
        EXPECT_STREQ(SvpSyllableForInstrument(row.id), row.text);
    // Without the text a lyric is the syllable; with it, words of letters from it.
    SvpLyricsUnload();
    // Whether the text is loaded is state shared between tests, so it is unloaded first and the
    // plain syllable can be relied on here.
    EXPECT_EQ(SvpNextLyric(7), "Bow");
    ASSERT_EQ(SvpLyricsStart(), 1) << "the lyrics resource could not be read";
    for (int i = 0; i < 50; ++i) {
        const std::string word = SvpNextLyric(7);
        // An empty word would pass the letter loop below without a single check.
        ASSERT_FALSE(word.empty());
        // The cast matters because std::isalpha is undefined for a negative char, which a byte of
        // a non-ASCII letter can be.
        for (char c : word) ASSERT_TRUE(std::isalpha(static_cast<unsigned char>(c))) << word;
    }
    const std::string text = SvpProjectText(SvpJson{{"a", 0.0}, {"b", "é"}, {"c", SvpJson::array()}});
    // Pins the text byte for byte: four-space indent, 0.0 keeping its decimal, é as UTF-8 and not
    // as an escape, an empty array on one line and a final line break.
    EXPECT_EQ(text, "{\n    \"a\": 0.0,\n    \"b\": \"é\",\n    \"c\": []\n}\n");
    EXPECT_EQ(SvpProjectFileName(u"a/b"), u"a_b.svp");
    EXPECT_EQ(SvpProjectFileName(u".."), u"");
    EXPECT_EQ(SvpProjectFileName(u"x\ny"), u"x_y.svp");
}

// B is twice A's amplitude, 20 * log10(2) = 6.02 dB, which is over the 3 dB needed. D is far
// louder still, so only its early end can keep it out of the line.
TEST_F(VocalProjectExport, OverlappingNotesShareOneLineByLevel) {
    // Layer 1: A, then B 6 dB louder over A's second half, then D, louder still but ending within
    // 0.05 s of every frame it overlaps. Layer 7: E in bar 2 and a percussion note.
    AddSungTrack({{0.0f, 1.0f, 1, 1000}, {0.5f, 1.5f, 1, 2000}, {0.6f, 0.62f, 1, 30000}, {2.0f, 2.5f, 7, 1000},
                  {2.0f, 2.2f, 7, 30000, true}});
    // 0 tells only that no edition took the file; the project is written all the same and read
    // back next.
    EXPECT_EQ(SvpExport(), 0) << "no edition is installed";
    const SvpJson project = ExportedProject();
    ASSERT_FALSE(project.is_discarded()) << "the project is not JSON";
    std::vector<std::string> keys;
    for (const auto& item : project.items()) keys.push_back(item.key());
    // The order of the members is compared as well as their names, so a JSON type that sorts its
    // keys would fail here.
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "time", "library", "tracks", "renderConfig",
                                              "instantModeEnabled"}));
    EXPECT_EQ(project["version"], 130);
    EXPECT_EQ(project["time"]["meter"][0]["numerator"], 4);
    // One mark for the start of each of the four bars. The second stands at 4 * Q, and four
    // quarters in 2 s make 120 bpm.
    ASSERT_EQ(project["time"]["tempo"].size(), 4u);
    EXPECT_EQ(project["time"]["tempo"][1]["position"], 2822400000);
    EXPECT_NEAR(project["time"]["tempo"][1]["bpm"].get<double>(), 120.0, 1e-3);
    ASSERT_EQ(project["tracks"].size(), 2u);

    const SvpJson& first = project["tracks"][0];
    EXPECT_EQ(first["dispOrder"], 0);
    // The reference finds its group by this id, so both must carry the same one.
    EXPECT_EQ(first["mainRef"]["groupID"], first["mainGroup"]["uuid"]);
    EXPECT_EQ(first["mainRef"]["database"]["version"], "103");
    const SvpJson& notes = first["mainGroup"]["notes"];
    ASSERT_EQ(notes.size(), 2u) << "the line should be A, then B from where it is louder; D never takes over";
    // A's segment is cut where B takes over, so its end gives the switch point.
    const int64_t switchAt = notes[0]["onset"].get<int64_t>() + notes[0]["duration"].get<int64_t>();
    EXPECT_EQ(notes[0]["onset"], 0);
    // The tolerance is one 10 ms frame at 120 bpm. Track -1 stands for the current track.
    EXPECT_NEAR(static_cast<double>(switchAt), static_cast<double>(SvpTimeToBlicks(-1, 0.51)), 14112000.0)
        << "B did not take over at its first frame inside A";
    EXPECT_EQ(notes[1]["onset"].get<int64_t>(), switchAt) << "B's segment does not follow A's";
    EXPECT_EQ(notes[1]["onset"].get<int64_t>() + notes[1]["duration"].get<int64_t>(), 3 * Q) << "B ends at 1.5 s";
    EXPECT_EQ(notes[1]["pitch"], 57);
    // "points" is a flat list of position, value, position, value, so index 1 is the first value.
    // The 151 frames from 0 to 1.5 s make 302 numbers.
    const SvpJson& curves = first["mainGroup"]["parameters"];
    // One sample pair a frame from 0 to 1.5 s (the frame B takes over at may fall one either side, the
    // 10 ms steps being summed as 32-bit floats).
    EXPECT_NEAR(static_cast<double>(curves["pitchDelta"]["points"].size()), 302.0, 2.0);
    EXPECT_EQ(curves["loudness"]["points"].size(), curves["pitchDelta"]["points"].size());
    // 1000 of 32767 is -30.31 dB, and the 5 dB added on export make it -25.31.
    EXPECT_NEAR(curves["loudness"]["points"][1].get<double>(), 20.0 * std::log10(1000.0 / 32767.0) + 5.0, 0.01)
        << "the level of A's first frame";
    EXPECT_NEAR(curves["pitchDelta"]["points"][1].get<double>(), 0.0, 0.01);
    EXPECT_TRUE(curves["tension"]["points"].empty());
    EXPECT_TRUE(project["instantModeEnabled"].get<bool>());

    const SvpJson& second = project["tracks"][1];
    EXPECT_EQ(second["dispOrder"], 1);
    EXPECT_EQ(second["mainRef"]["database"]["version"], "107");
    // The percussion note lies over E at thirty times its level, so it could take the line if the
    // sweep let it in.
    ASSERT_EQ(second["mainGroup"]["notes"].size(), 1u) << "the percussion note was exported";
    // 2 s is the first bar line, four quarters in; E's 0.5 s is one quarter.
    EXPECT_EQ(second["mainGroup"]["notes"][0]["onset"], 4 * Q);
    EXPECT_EQ(second["mainGroup"]["notes"][0]["duration"], Q);
}

// Two exports of one track. The frame without frequency is in layer 1, so instantModeEnabled tells
// whether that layer went out: true while only layer 7 is selected, false once no layer is.
TEST_F(VocalProjectExport, LayersFramesAndFilesAtTheEdges) {
    const int32_t track = AddSungTrack({{0.0f, 0.2f, 1, 1000}, {1.0f, 1.2f, 7, 1000}});
    // A frame without frequency: null in the curve, and no instant mode.
    NoteAt(track, 0).part.body->pitch[3] = 0.0f;
    // Only the selected layer 7 is exported.
    DLTracks[track].tables->layers[1].flags |= kLayerSelected;
    SetFepName(u"a/b");
    SvpExport();
    SvpJson project = ExportedProject("a_b.svp");
    ASSERT_FALSE(project.is_discarded()) << "the Fep \"a/b\" was not written as a_b.svp in the shared folder";
    ASSERT_EQ(project["tracks"].size(), 1u);
    EXPECT_TRUE(project["instantModeEnabled"].get<bool>()) << "layer 1 was exported though not selected";
    // With no layer selected all of them are exported again, and layer 1 is back as the first
    // track.
    DLTracks[track].tables->layers[1].flags &= ~kLayerSelected;
    SetFepName(u"Song");
    SvpExport();
    project = ExportedProject();
    // Frame 3 has its position at index 6 and its value at index 7.
    EXPECT_TRUE(project["tracks"][0]["mainGroup"]["parameters"]["pitchDelta"]["points"][7].is_null());
    EXPECT_FALSE(project["instantModeEnabled"].get<bool>());

    // A Fep whose name cannot be a file: the message, 0.
    SetFepName(u"..");
    EXPECT_EQ(SvpExport(), 0);
    // The return value alone proves nothing here, since a good export without an edition also
    // gives 0. The message tells the two apart.
    EXPECT_EQ(LastShownMessage(), u"Could not save SVP file");
}

TEST_F(VocalProjectExport, NoLayerNoTracksAndAnInstalledEditionOpensTheFile) {
    AddSungTrack({}, {});
    // XDG_DATA_HOME must be set by now, because a std::string cannot be made from a null pointer.
    const std::string applications = std::string(std::getenv("XDG_DATA_HOME")) + "/applications";
    std::filesystem::create_directories(applications);
    // /bin/true succeeds at once and opens nothing, so the hand-over can run without a real
    // program. %f is where a desktop entry receives the file.
    const std::string entry = "[Desktop Entry]\nType=Application\nName=Synth\nExec=/bin/true %f\n";
    WriteWholeFile(applications + "/korvo-test-synth.desktop", std::vector<uint8_t>(entry.begin(), entry.end()));
    // The id is the desktop entry's file name without its ending. u16string::copy writes no
    // terminator, so one is added by hand below.
    std::u16string id = u"korvo-test-synth";
    id.copy(SvpBasicEditionId, id.size());
    SvpBasicEditionId[id.size()] = u'\0';
    EXPECT_EQ(SvpExport(), 1) << "the installed basic edition was not used";
    const SvpJson project = ExportedProject();
    ASSERT_FALSE(project.is_discarded());
    EXPECT_FALSE(project.contains("tracks")) << "a project without layers has a tracks member";
    EXPECT_TRUE(project["time"]["tempo"].is_array());
    EXPECT_EQ(project["renderConfig"]["sampleRate"], 44100);
}

// A round trip: the layer name becomes the track name, which must match the wave file beside the
// project, and the tempo marks must turn back into the bar lines they came from.
TEST_F(VocalProjectExport, AnExportedProjectImportsAtTheSameBarLines) {
    const int32_t track = AddSungTrack({{0.0f, 1.0f, 1, 1000}, {2.5f, 3.0f, 1, 1000}});
    const std::u16string lead = u"Lead Voice";
    lead.copy(DLTracks[track].tables->layers[0].name, lead.size());
    DLTracks[track].tables->layers[1].flags |= kLayerSelected;
    DLTracks[track].tables->layers[0].flags |= kLayerSelected;
    SvpExport();
    const std::string project = SharedFolderFile("Song.svp");
    ASSERT_TRUE(FileIsThere(project));
    // Copied out because the track they belong to is removed before the import.
    const std::vector<float> lines(DLTracks[track].tables->barLineTimes, DLTracks[track].tables->barLineTimes + 4);
    // The project's name, an underscore, then the track name with its space replaced. The layer
    // without a wave file is passed over, so exactly one fep is expected.
    WriteWholeFile(SharedFolderFile("Song_Lead_Voice.wav"), {'R', 'I', 'F', 'F'});

    // No Fep loaded: the import makes one from the project.
    DLRemoveAllTracks(1, 0);
    DLCurrentTrack = -1;
    FepListReset();
    // Static because the hook is a lambda without captures and cannot reach a local variable. It
    // is cleared next, since a repeated run would find the old entries.
    static std::vector<std::vector<float>> endTimes;
    endTimes.clear();
    // Starts from the installed hooks, so only the opening of the wave is replaced.
    SvpImportHooks hooks = InstalledHook(SetSvpImportHooks);
    hooks.openWaveFile = [](const char16_t*, float) {
        endTimes.push_back(VocalNoteEndTimes);
        return true;
    };
    const SvpImportHooks previous = SetSvpImportHooks(hooks);
    EXPECT_EQ(SvpImport(ToUtf16(project).c_str()), 1);
    // Put back before the first ASSERT below, which may leave the test early.
    SetSvpImportHooks(previous);
    ASSERT_EQ(endTimes.size(), 1u) << "the exported track was not fepped";
    const DLTrack* imported = DLTrackRecord(-1);
    ASSERT_NE(imported, nullptr);
    // The export wrote marks at 0, 2, 4 and 6 s. The one at 0 gives no line, and the old fourth
    // line at 8 s had no mark, so three come back.
    ASSERT_EQ(imported->barCount, 3u) << "one bar line per tempo mark after the first";
    for (uint32_t i = 0; i < 3; ++i) EXPECT_NEAR(imported->tables->barLineTimes[i], lines[i], 1e-4) << "bar line " << i;
    ASSERT_EQ(endTimes[0].size(), 2u);
    EXPECT_NEAR(endTimes[0][0], 1.0f, 1e-3) << "the first sung note does not end where its note did";
    EXPECT_NEAR(endTimes[0][1], 3.0f, 1e-3);
    FepListReset();
    VocalNoteEndTimes.clear();
}

TEST_F(VocalProjectExport, NotesAreRetimedAndReadFromTheirRenderedCopies) {
    AddSungTrack({{0.0f, 0.5f, 1, 1000}});
    // Setting empty hooks is a way to read the installed ones. The copy keeps them for restoring
    // while the two hooks under test are replaced.
    MediaExportHooks hooks = SetMediaExportHooks({});
    const MediaExportHooks installed = hooks;
    // The time effects move the note half a second later; its rendered copy is four times as loud.
    hooks.applyTimeEffects = [](DLNote* note, int32_t) {
        note->placementStart = note->start + 0.5f;
        note->placementEnd = note->end + 0.5f;
    };
    // release() gives up the body, so ownership leaves the lambda with *copy. The amplitude of
    // 4000 differs from the note's own 1000 and shows which body was read.
    hooks.renderNoteCopy = [](DLNote* note, int32_t, DLNoteData** copy) -> int32_t {
        BodyPtr body = MakeBody(NoteDataFrameCount(note->part.body), {1}, false, 0.01f, 220.0f);
        for (int32_t t = 0; t < NoteDataFrameCount(body.get()); ++t) body->harmonics[0]->amplitude[t] = 4000;
        *copy = body.release();
        return 1;
    };
    SetMediaExportHooks(hooks);
    SvpExport();
    SetMediaExportHooks(installed);
    const SvpJson project = ExportedProject();
    ASSERT_FALSE(project.is_discarded());
    const SvpJson& group = project["tracks"][0]["mainGroup"];
    ASSERT_EQ(group["notes"].size(), 1u);
    // Moved from 0 to 0.5 s, which is one quarter at 120 bpm; the length stays a quarter.
    EXPECT_EQ(group["notes"][0]["onset"], Q) << "the note was not re-timed before it was exported";
    EXPECT_EQ(group["notes"][0]["duration"], Q);
    // The copy gives -13.27 dB where the note itself would give -25.31, far outside the tolerance.
    EXPECT_NEAR(group["parameters"]["loudness"]["points"][1].get<double>(), 20.0 * std::log10(4000.0 / 32767.0) + 5.0,
                0.01)
        << "the level was not read from the rendered copy";
}

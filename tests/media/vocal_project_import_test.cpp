// The vocal-synthesiser project import: the chain over a project's tracks (a track without its wave
// file passed over, one new named and coloured layer and one fep per track, the pitch guide, the sung
// note ends, one undo step), a new Fep's meter and bar lines against a loaded Fep's, malformed members,
// an unreadable project, a step that finds a fep running, positions at the ends of the 64-bit range,
// and the blick-to-seconds conversion. The fepping task is a fixture that records what each step
// starts; projects are JSON written by the tests.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "document/tracks/layer_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "document/notes/vocal_note_end_times.h"
#include "media/media_test_files.h"
#include "media/svp_import.h"
#include "media/svp_import_hooks.h"
#include "platform/system_string.h"
#include "storage/fep_list.h"
#include "support/shown_messages.h"
#include "support/scoped_hook.h"

namespace {

using Json = nlohmann::ordered_json;
// Lasts half a second at 120 bpm, and also where no tempo mark applies.
constexpr int64_t kQuarter = kSvpBlicksPerQuarter;

// What the fixture fepping task was asked to start.
struct StartedFep {
    std::string wave;
    std::string pitchGuide;  // empty: none
    float startTime;
    // A layer id, not an index; LayerOfId finds the record for it.
    int32_t targetLayer;
    // A copy of VocalNoteEndTimes taken when the wave was opened, since a later step may replace
    // the global.
    std::vector<float> endTimes;
};
// The import announces the target layer and the pitch guide through separate hooks before it opens
// the wave. Both are held here until openWaveFile copies them into a StartedFep. "recording" works
// the other way: a test sets it and the import reads it.
struct ImportRecord {
    std::vector<StartedFep> started;
    int32_t targetLayer = -1;
    std::string pitchGuide;
    int32_t undoSteps = 0;
    int32_t continues = 0;
    bool recording = false;
};
// Global because the hook lambdas capture nothing. SetUp renews it, and the tests with a table of
// rows renew it for each row.
ImportRecord imported;

// Replaces the hooks the tests observe and leaves the others as installed.
SvpImportHooks FixtureHooks() {
    SvpImportHooks hooks = InstalledHook(SetSvpImportHooks);
    hooks.recordingActive = [] { return imported.recording; };
    hooks.storeUndoStep = [] { ++imported.undoSteps; };
    hooks.setTargetLayer = [](int32_t layer) { imported.targetLayer = layer; };
    hooks.raiseContinue = [] { ++imported.continues; };
    hooks.prepareVocalImport = [](const char16_t* path) {
        // A null path means the track has no pitch guide and is recorded as an empty string. It
        // also wipes the guide of the track before.
        imported.pitchGuide = path != nullptr ? WideToUtf8(path) : "";
    };
    hooks.openWaveFile = [](const char16_t* path, float startTime) {
        // The layer and guide are whatever the other hooks received last, so a step that opened
        // the wave too early would be recorded with the previous track's values.
        imported.started.push_back(
            {WideToUtf8(path), imported.pitchGuide, startTime, imported.targetLayer, VocalNoteEndTimes});
        // Reports a started fep, though none runs. The tests play its end by calling
        // SvpImport(nullptr) for the next step.
        return true;
    };
    return hooks;
}

// Takes any JSON value, not just integers, so that a test can write fractions or numbers outside
// the signed range.
Json Note(const Json& onset, const Json& duration) { return Json{{"onset", onset}, {"duration", duration}}; }

Json Track(const std::string& name, const std::string& colour, const Json& notes) {
    return Json{{"name", name}, {"dispColor", colour}, {"mainGroup", Json{{"name", "main"}, {"notes", notes}}}};
}

// A null time or tracks leaves the member out altogether, which is how the tests make a project
// without it.
Json Project(const Json& time, const Json& tracks) {
    Json project{{"version", 130}};
    if (!time.is_null()) project["time"] = time;
    project["library"] = Json::array();
    if (!tracks.is_null()) project["tracks"] = tracks;
    return project;
}

Json Time(int numerator, int denominator, const Json& tempo) {
    return Json{{"meter", Json::array({Json{{"index", 0}, {"numerator", numerator}, {"denominator", denominator}}})},
                {"tempo", tempo}};
}

// The file name matters: the companion files are found by its stem plus the track name, as in
// Song.svp and Song_Back_Up.wav.
std::string WriteProject(const std::string& name, const Json& project) {
    const std::string path = MediaTestPath(name);
    const std::string text = project.dump(4) + "\n";
    WriteWholeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
    return path;
}

// A companion file beside the project (its content does not matter to the import).
std::string Companion(const std::string& name) {
    const std::string path = MediaTestPath(name);
    WriteWholeFile(path, {'R', 'I', 'F', 'F'});
    return path;
}

// Searches by id, and gives null without a track, its tables or a match. The pointer goes into the
// track's own layer table, so look the layer up again after a further import step.
const DLLayer* LayerOfId(int32_t id) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->tables == nullptr) return nullptr;
    for (uint16_t i = 0; i < track->layerCount; ++i)
        if (track->tables->layers[i].id == id) return &track->tables->layers[i];
    return nullptr;
}

class VocalProjectImport : public testing::Test {
protected:
    void SetUp() override {
        PrepareMediaFolders();
        ClearShownMessages();
        imported = ImportRecord{};
        // The hooks returned here are the ones TearDown puts back; without that, later tests would
        // run on the fixture's.
        previous_ = SetSvpImportHooks(FixtureHooks());
        FepListReset();
        DLRemoveAllTracks(1, 0);
        // With no current track the import makes a new Fep; tests that want a loaded one call
        // AddLoadedTrack.
        DLCurrentTrack = -1;
        VocalNoteEndTimes.clear();
        FeppingInProgress = false;
    }
    void TearDown() override {
        SetSvpImportHooks(previous_);
        FepListReset();
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        VocalNoteEndTimes.clear();
        FeppingInProgress = false;
    }

    // A loaded track: 4/4, starting at startTime, with two bar lines.
    static void AddLoadedTrack(float startTime) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(DLAddTrack(0, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles, kAddTrackInPlace,
                             kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays), 0);
        DLTrack& track = DLTracks[0];
        DLTrackTablesOf(&track);
        track.timeSigNumerator = 4;
        track.timeSigDenominator = 4;
        // Project time 0 falls here on the Fep's timeline, so the sung note ends are expected
        // later by this much.
        track.startTime = startTime;
        track.barCount = 2;
        track.tables->barLineTimes[0] = 2.0f;
        track.tables->barLineTimes[1] = 4.0f;
        // Makes the track the current one, which is what has the import add to it instead of
        // making a new Fep.
        DLCurrentTrack = 0;
    }

    SvpImportHooks previous_{};
};

}  // namespace

TEST_F(VocalProjectImport, EachTrackWithItsWaveIsFeppedIntoItsOwnLayerOneAfterTheOther) {
    AddLoadedTrack(0.5f);
    // The notes end after 1 and 3 quarters, at 0.5 s and 1.5 s of project time.
    const Json tracks = Json::array({Track("Lead Vocal", "FF102030", Json::array({Note(0, kQuarter), Note(2 * kQuarter, kQuarter)})),
                                     Track("Harmony", "FF000000", Json::array()),
                                     Track("Back/Up", "102030", Json::array({Note(kQuarter, 2 * kQuarter)}))});
    const Json time = Time(4, 4, Json::array({Json{{"position", 0}, {"bpm", 120.0}}}));
    const std::string project = WriteProject("Song.svp", Project(time, tracks));
    // A space or a slash in a track name becomes an underscore in its file names. "Harmony" gets
    // no file on purpose.
    const std::string lead = Companion("Song_Lead_Vocal.wav");
    const std::string leadPitch = Companion("Song_Lead_Vocal.pitch.txt");
    const std::string back = Companion("Song_Back_Up.wav");

    ASSERT_EQ(SvpImport(ToUtf16(project).c_str()), 1);
    ASSERT_EQ(imported.started.size(), 1u);
    // A copy and not a reference, because the next step adds to the vector and may move its
    // elements.
    const StartedFep first = imported.started[0];
    EXPECT_EQ(first.wave, lead);
    EXPECT_EQ(first.pitchGuide, leadPitch);
    EXPECT_FLOAT_EQ(first.startTime, 0.5f);
    // 0.5 and 1.5 s plus the Fep's start of 0.5 s.
    EXPECT_EQ(first.endTimes, (std::vector<float>{1.0f, 2.0f})) << "the sung note ends are not on the Fep's timeline";
    const DLLayer* leadLayer = LayerOfId(first.targetLayer);
    ASSERT_NE(leadLayer, nullptr) << "the fep does not go into a new layer";
    EXPECT_EQ(std::u16string(leadLayer->name), u"Lead Vocal (AI Vocal)");
    // The channels are 16 bits wide. A byte is widened by 257, so 0x10 is held as 0x1010, and
    // dividing gives the byte back.
    EXPECT_EQ(leadLayer->colour.red / 257, 0x10);
    EXPECT_EQ(leadLayer->colour.green / 257, 0x20);
    EXPECT_EQ(leadLayer->colour.blue / 257, 0x30);
    EXPECT_EQ(imported.undoSteps, 1);
    // The project's own meter and tempo serve only to place its notes when a Fep is already
    // loaded.
    EXPECT_EQ(DLTracks[0].barCount, 2u) << "a loaded Fep's bar lines changed";

    // The fep ended: the next step passes over "Harmony" (no wave) and takes "Back/Up".
    ASSERT_EQ(SvpImport(nullptr), 1);
    ASSERT_EQ(imported.started.size(), 2u);
    const StartedFep second = imported.started[1];
    EXPECT_EQ(second.wave, back);
    EXPECT_EQ(second.pitchGuide, "");
    // The note ends after 3 quarters, 1.5 s, plus the start of 0.5 s. The list holds this track's
    // end alone, not those of the first.
    EXPECT_EQ(second.endTimes, (std::vector<float>{2.0f}));
    EXPECT_NE(second.targetLayer, first.targetLayer);
    const DLLayer* backLayer = LayerOfId(second.targetLayer);
    ASSERT_NE(backLayer, nullptr);
    EXPECT_EQ(std::u16string(backLayer->name), u"Back/Up (AI Vocal)");
    // "102030" lacks the two leading digits, so the layer must not end up with the red and green
    // it seems to spell.
    EXPECT_FALSE(backLayer->colour.red / 257 == 0x10 && backLayer->colour.green / 257 == 0x20)
        << "a six-character colour was taken";
    // One undo step covers the whole chain, stored when the project is opened.
    EXPECT_EQ(imported.undoSteps, 1) << "a continuing step stored an undo step";

    // No track is left: the chain ends.
    ASSERT_EQ(SvpImport(nullptr), 1);
    // The last step still returns 1 though it starts nothing, so the count shows that the chain
    // has ended.
    EXPECT_EQ(imported.started.size(), 2u);
    EXPECT_EQ(imported.targetLayer, -1) << "the end of the chain did not clear the import layer";
}

TEST_F(VocalProjectImport, ANewFepTakesTheProjectMeterAndABarLinePerTempoMark) {
    Json manyMarks = Json::array();
    // One mark at the end of each 2 s bar and none at 0, so the first mark already gives a bar
    // line. There are 28 more than the 3,072 kept.
    for (int i = 0; i < 3100; ++i) manyMarks.push_back(Json{{"position", (i + 1) * 4 * kQuarter}, {"bpm", 120.0}});
    struct Row {
        const char* name;
        Json time;
        uint16_t numerator;
        uint16_t denominator;
        std::vector<float> barLines;  // the first ones
        uint32_t barCount;
    };
    const Row kRows[] = {
        {"3/4 with marks at 0, 3 and 6 quarters (120 then 60 bpm)",
         Time(3, 4, Json::array({Json{{"position", 0}, {"bpm", 120.0}}, Json{{"position", 3 * kQuarter}, {"bpm", 60.0}},
                                 Json{{"position", 6 * kQuarter}, {"bpm", 60.0}}})),
         3, 4, {1.5f, 4.5f}, 2},
        {"no time member: 4/4 without bar lines", Json(), 4, 4, {}, 0},
        {"marks without numbers or with a bpm of 0 are skipped",
         Time(4, 4, Json::array({Json{{"position", "x"}, {"bpm", 120.0}}, Json{{"position", 4 * kQuarter}, {"bpm", 0.0}},
                                 Json{{"position", 4.5 * kQuarter}, {"bpm", 120.0}}})),
         4, 4, {2.5f}, 1},
        {"more than 3,072 marks", Time(4, 4, manyMarks), 4, 4, {2.0f, 4.0f}, 3072},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // SetUp runs once for the whole table, so each row has to clear the Fep, the tracks and
        // the record; otherwise the second row would find a loaded Fep and keep its bar lines.
        FepListReset();
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        imported = ImportRecord{};
        const Json tracks = Json::array({Track("Solo", "", Json::array())});
        const std::string project = WriteProject("Take.svp", Project(row.time, tracks));
        Companion("Take_Solo.wav");
        ASSERT_EQ(SvpImport(ToUtf16(project).c_str()), 1);
        ASSERT_EQ(imported.started.size(), 1u) << "no fep was started";
        const DLTrack* track = DLTrackRecord(-1);
        ASSERT_NE(track, nullptr) << "no Fep was made for the project";
        // The new Fep is named after the project file without its ending.
        EXPECT_EQ(std::u16string(FepListEntries[CurrentFep].name), u"Take");
        EXPECT_EQ(track->timeSigNumerator, row.numerator);
        EXPECT_EQ(track->timeSigDenominator, row.denominator);
        EXPECT_EQ(track->barCount, row.barCount);
        for (size_t i = 0; i < row.barLines.size() && i < track->barCount; ++i)
            EXPECT_NEAR(track->tables->barLineTimes[i], row.barLines[i], 1e-4) << "bar line " << i;
    }
}

TEST_F(VocalProjectImport, MalformedMembersCountAsTheirDefaults) {
    AddLoadedTrack(0.0f);
    // A fractional onset counts as 0; an element that is not an object is skipped; no mainGroup keeps
    // the end times as they were.
    const Json tracks = Json::array({Track("A", "FFFFFFFF", Json::array({Note(1.5 * kQuarter, kQuarter), 7, Note(kQuarter, 0.25)})),
                                     Json{{"name", "B"}}});
    const std::string project = WriteProject("Odd.svp", Project(Json(), tracks));
    Companion("Odd_A.wav");
    Companion("Odd_B.wav");
    ASSERT_EQ(SvpImport(ToUtf16(project).c_str()), 1);
    ASSERT_EQ(imported.started.size(), 1u);
    // The first note counts as starting at 0 and lasts a quarter, so it ends at 0.5 s. The last
    // starts at one quarter, and its duration of 0.25 counts as 0, so it ends there too. The 7
    // between them adds no entry.
    EXPECT_EQ(imported.started[0].endTimes, (std::vector<float>{0.5f, 0.5f}));
    ASSERT_EQ(SvpImport(nullptr), 1);
    ASSERT_EQ(imported.started.size(), 2u);
    EXPECT_EQ(imported.started[1].endTimes, (std::vector<float>{0.5f, 0.5f}))
        << "a track without notes replaced the end times";
}

TEST_F(VocalProjectImport, AStepWaitsForARunningFepAndRefusesAnUnreadableProject) {
    AddLoadedTrack(0.0f);
    const std::string project = WriteProject(
        "Wait.svp", Project(Json(), Json::array({Track("A", "", Json::array()), Track("B", "", Json::array())})));
    Companion("Wait_A.wav");
    Companion("Wait_B.wav");
    ASSERT_EQ(SvpImport(ToUtf16(project).c_str()), 1);
    ASSERT_EQ(imported.started.size(), 1u);

    // The continuing step finds a fep running: it asks to be run again and moves nowhere.
    FeppingInProgress = true;
    // Returns 0 and raises the continue request, with the place in the chain kept.
    EXPECT_EQ(SvpImport(nullptr), 0);
    EXPECT_EQ(imported.continues, 1) << "the chain would stop for good";
    FeppingInProgress = false;
    // A running recording holds the chain back in the same way as a running fep.
    imported.recording = true;
    EXPECT_EQ(SvpImport(nullptr), 0);
    EXPECT_EQ(imported.continues, 2);
    imported.recording = false;
    ASSERT_EQ(SvpImport(nullptr), 1);
    ASSERT_EQ(imported.started.size(), 2u);
    // After two refused steps the next track must be B: neither A again nor the end of the chain.
    EXPECT_NE(imported.started[1].wave.find("Wait_B.wav"), std::string::npos) << "a track was skipped or repeated";

    const std::string broken = MediaTestPath("Broken.svp");
    // A complete object followed by a stray character. The file must be refused as a whole and not
    // read up to the point where it stops making sense.
    WriteWholeFile(broken, {'{', '"', 'v', '"', ':', '1', '}', ' ', 'x'});
    EXPECT_EQ(SvpImport(ToUtf16(broken).c_str()), 0);
    EXPECT_EQ(LastShownMessage(), u"SVP file could not be parsed");
    EXPECT_EQ(SvpImport(ToUtf16(MediaTestPath("Missing.svp")).c_str()), 0);
    // Neither the broken nor the absent file may start a fep.
    EXPECT_EQ(imported.started.size(), 2u);
}

TEST(VocalProjectTimes, BlicksBecomeSecondsUnderTheTempoMarks) {
    const std::vector<SvpTempoMark> none;
    // Four quarters at 120 bpm take 2 s and each later one takes 1 s, so 6 quarters come to 2 + 2
    // = 4 s.
    const std::vector<SvpTempoMark> marks = {{0, 120.0}, {4 * kQuarter, 60.0}};
    // Before its first mark the default of half a second a quarter holds, not that mark's tempo: 3
    // quarters are 2 * 0.5 + 1 = 2 s.
    const std::vector<SvpTempoMark> late = {{2 * kQuarter, 60.0}};
    struct Row {
        const char* name;
        int64_t blicks;
        const std::vector<SvpTempoMark>* tempo;
        float seconds;
    };
    const Row kRows[] = {
        {"no marks: half a second a quarter", 3 * kQuarter, &none, 1.5f},
        {"a fraction of a quarter counts in proportion", kQuarter / 2, &none, 0.25f},
        {"at 120 bpm", 2 * kQuarter, &marks, 1.0f},
        {"after the change to 60 bpm", 6 * kQuarter, &marks, 4.0f},
        {"in the quarter after the change", 4 * kQuarter + kQuarter / 4, &marks, 2.25f},
        {"before the first mark at 2 quarters", kQuarter, &late, 0.5f},
        {"past the first mark", 3 * kQuarter, &late, 2.0f},
        {"zero", 0, &marks, 0.0f},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(SvpBlicksToSeconds(row.blicks, 4, 4, *row.tempo), row.seconds, 1e-5);
        // The same row in 3/4, because seconds depend on the tempo alone and the meter must not
        // enter.
        EXPECT_NEAR(SvpBlicksToSeconds(row.blicks, 3, 4, *row.tempo), row.seconds, 1e-5)
            << "the meter changed the time";
    }
    EXPECT_EQ(SvpParseHexColour(u"FF102030").red / 257, 0x10);
    // Unreadable digits spoil only their own channel: red becomes 0, while green is still read
    // from its place.
    EXPECT_EQ(SvpParseHexColour(u"FFzz2030").green / 257, 0x20);
    EXPECT_EQ(SvpParseHexColour(u"FFzz2030").red, 0);
    EXPECT_EQ(SvpParseHexColour(u"102030").blue, 0);
}

// The range ends some 13 thousand million quarters from 0, so a conversion that walked quarter by
// quarter would hardly finish. Values outside the range are expected to stop at its ends instead
// of wrapping round.
TEST_F(VocalProjectImport, PositionsAtTheEndsOfTheRangeAreReadInOneStepEach) {
    // Half a second a quarter before any mark: the seconds of n blicks from the start without marks.
    const auto plain = [](double blicks) { return blicks / static_cast<double>(kQuarter) * 0.5; };
    // The double nearest to INT64_MAX is 2^63, which is why the rows below can write
    // 9223372036854775808.0 for the same distance.
    const double top = static_cast<double>(INT64_MAX);
    struct Row {
        const char* name;
        Json tempo;          // the "time"/"tempo" member
        Json notes;          // the track's notes
        std::vector<double> endTimes;
        uint32_t barCount;
        double firstBarLine;  // when barCount > 0
    };
    // Sums and positions past the range count as its nearest end, and an end before 0 gives 0 s.
    // The mark at -1e300 counts as one at INT64_MIN: time then runs from there at 60 bpm, one
    // second a quarter, so 2^63 / kQuarter seconds go by before position 0. Seconds too large for
    // a float become FLT_MAX.
    const Row kRows[] = {
        {"a note ending at the last blick", Json::array(), Json::array({Note(INT64_MAX - kQuarter, kQuarter)}), {plain(top)}, 0, 0},
        {"onset and duration whose sum passes the range", Json::array(),
         Json::array({Note(INT64_MAX, INT64_MAX), Note(INT64_MIN, INT64_MIN)}), {plain(top), 0.0}, 0, 0},
        {"an unsigned onset past the signed range", Json::array(),
         Json::array({Note(UINT64_MAX, 0)}), {plain(top)}, 0, 0},
        {"a tempo mark past the 64-bit range", Json::array({Json{{"position", 1e300}, {"bpm", 120.0}}}),
         Json::array({Note(kQuarter, kQuarter)}), {1.0}, 1, plain(top)},
        {"a tempo mark far before the start, then one far after",
         Json::array({Json{{"position", -1e300}, {"bpm", 60.0}}, Json{{"position", 4e18}, {"bpm", 60.0}}}),
         Json::array({Note(2 * kQuarter, kQuarter)}), {3.0 + 9223372036854775808.0 / static_cast<double>(kQuarter)}, 1,
         (9223372036854775808.0 + 4e18) / static_cast<double>(kQuarter)},
        {"a vanishing bpm", Json::array({Json{{"position", 0}, {"bpm", 1e-300}}}),
         Json::array({Note(kQuarter, kQuarter)}), {static_cast<double>(FLT_MAX)}, 0, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // As in the meter test, each row must start without a Fep, or the bar lines of the row
        // before would stay.
        FepListReset();
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        imported = ImportRecord{};
        // Holds no "meter" member, so these rows also show that the tempo is read without one.
        const Json time{{"tempo", row.tempo}};
        const std::string project =
            WriteProject("Far.svp", Project(time, Json::array({Track("Solo", "", row.notes)})));
        Companion("Far_Solo.wav");
        ASSERT_EQ(SvpImport(ToUtf16(project).c_str()), 1);
        ASSERT_EQ(imported.started.size(), 1u) << "a project with far positions was not imported";
        const std::vector<float>& ends = imported.started[0].endTimes;
        ASSERT_EQ(ends.size(), row.endTimes.size()) << "a sung note end was lost";
        for (size_t i = 0; i < ends.size(); ++i) {
            // The tolerance grows with the value, because floats near 6.5 thousand million seconds
            // lie 512 s apart and a fixed one would fail. For an expected 0 it is 0, so that end
            // must be exact.
            EXPECT_NEAR(ends[i], row.endTimes[i], row.endTimes[i] * 1e-6) << "sung note end " << i << " misplaced";
        }
        const DLTrack* track = DLTrackRecord(-1);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->barCount, row.barCount) << "the tempo marks gave the wrong bar lines";
        // The EXPECT above does not stop the test, so the track's own count is checked again
        // before its first bar line is read.
        if (row.barCount > 0 && track->barCount > 0) {
            EXPECT_NEAR(track->tables->barLineTimes[0], row.firstBarLine, row.firstBarLine * 1e-6)
                << "a far tempo mark's bar line is misplaced";
        }
    }
}

// The chord database's three sources on fixture files in a temporary Resources folder and shared
// folder: the binary table's versions and round trip, the JSON voicings and their suffix aliases, the
// CSV rows (computed notes, replacing rows, tokens, short lines), when the shared copy is written, and
// the shipped chord data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "notation/chords/guitar_chord.h"
#include "notation/chords/guitar_chord_database.h"
#include "platform/app_location.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "support/shown_messages.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Runs the chord loader against small source files and compares the resulting voicings field by
// field. The loading tests write their sources into a fresh Resources folder, call a build, merge
// or load function, and read the result from the global GuitarChordTable. MergeAdditionalChords
// edits the table the JSON build left, so the build has to come first. LoadChordDatabase chooses
// among the sources itself and may write GuitarChords.dat into the shared folder, which is why the
// tests also look for that file.
std::string SharedFolder() {
    char16_t path[kFolderPathCapacity];
    GetSharedFolderPath(path, nullptr);
    return WideToUtf8(path);
}

// Binary mode keeps the CSV rows' "\r\n" endings byte for byte. The stream closes on return, so
// the loader can read the file straight away.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Gives one entry per string in string order; an unplayed string appears as note 0 rather than
// being left out.
std::vector<int> Notes(const GuitarChord& chord) {
    std::vector<int> notes;
    for (const GuitarChordString& string : chord.strings) notes.push_back(string.note);
    return notes;
}

std::vector<int> Frets(const GuitarChord& chord) {
    std::vector<int> frets;
    for (const GuitarChordString& string : chord.strings) frets.push_back(string.fret);
    return frets;
}

// Six frets but only five midi numbers: the first string is unplayed (-1) and has no midi entry of
// its own.
const char* kCMajorJson =
    R"({"key":"C","suffix":"major","frets":[-1,3,2,0,1,0],"fingers":[0,3,2,0,1,0],)"
    R"("baseFret":1,"barres":[],"midi":[48,52,55,60,64]})";

// Fingers come before frets in this column order, so the last two fields of a test row must not be
// swapped. The header line itself adds no voicing.
const char* kCsvHeader = "key,suffix,barres,baseFret,fingers,frets\r\n";

}  // namespace

// Gives each test empty sources, no saved shared copy and an empty table. The shared folder is not
// recreated per test, so a copy left by an earlier test has to be deleted, or the checks on
// whether one was written would mean nothing.
class ChordDatabaseFiles : public testing::Test {
protected:
    void SetUp() override {
        InitFolderGlobals();
        resources = FreshTestFolder("chord_resources");
        setenv("KORVO_RESOURCES", resources.c_str(), 1);
        fs::create_directories(SharedFolder());
        fs::remove(SharedCopy());
        GuitarChordTable.clear();
        ClearShownMessages();
    }
    void TearDown() override {
        unsetenv("KORVO_RESOURCES");
        GuitarChordTable.clear();
    }

    fs::path Resource(const char* name) const { return fs::path(resources) / name; }
    fs::path SharedCopy() const { return fs::path(SharedFolder()) / "GuitarChords.dat"; }
    // Takes the array's elements without the brackets; several elements must already be joined by
    // commas.
    void WriteJson(const std::string& elements) { WriteText(Resource("Guitar Chords.json"), "[" + elements + "]"); }
    void WriteCsv(const std::string& rows) { WriteText(Resource("Additional Chords.csv"), kCsvHeader + rows); }

    std::string resources;
};

TEST_F(ChordDatabaseFiles, JsonVoicingsTakeMidiNotesForPlayedStringsAndTranslateSuffixes) {
    // Six elements go in and four voicings come out: the E minor object has no midi array, and
    // [1,2,3] is not an object with the needed arrays.
    WriteJson(std::string(kCMajorJson) +
              R"(,{"key":"Bb","suffix":"minor","frets":[1,3,3,2,1,1],"fingers":[1,3,4,2,1,1],"baseFret":1,"barres":[1],"midi":[41,48,53,56,60,65]})"
              R"(,{"key":"F#","suffix":"mmaj7b5","frets":[2],"fingers":[1],"midi":[42]})"
              R"(,{"key":"A","suffix":"sus4","frets":[-1,0,2,2,3,0],"fingers":[0,0,1,2,3,0],"baseFret":1,"barres":[2,5],"midi":[45,52,57,62,64]})"
              R"(,{"key":"E","suffix":"m","frets":[0,2,2,0,0,0],"fingers":[0,2,3,0,0,0]})"
              R"(,[1,2,3])");
    ASSERT_EQ(BuildChordDatabaseFromJson(), 1);
    ASSERT_EQ(GuitarChordTable.size(), 4u) << "elements without frets, midi and fingers arrays must be skipped";

    const GuitarChord& c = GuitarChordTable[0];
    EXPECT_EQ(c.root, 'C');
    EXPECT_EQ(c.accidental, 0);
    EXPECT_STREQ(c.suffix, "") << "\"major\" is stored as the empty suffix";
    // An unplayed string uses up no midi entry, so 48 goes to the second string. Pairing by index
    // would give 48 to the silent string and shift the rest.
    EXPECT_EQ(Notes(c), (std::vector<int>{0, 48, 52, 55, 60, 64})) << "midi entries belong to played strings only";
    EXPECT_EQ(c.strings[1].finger, 3);
    EXPECT_EQ(c.baseFret, 1);

    struct Case {
        size_t index;
        char root;
        int accidental;
        const char* suffix;
        int barre1, barre2;
    };
    // Barres fill barre1 and then barre2, and a missing one reads 0: [1] gives 1 and 0, [2,5]
    // gives 2 and 5.
    const Case cases[] = {{1, 'B', -1, "m", 1, 0}, {2, 'F', 1, "mM7(b5)", 0, 0}, {3, 'A', 0, "sus4", 2, 5}};
    for (const Case& expected : cases) {
        const GuitarChord& chord = GuitarChordTable[expected.index];
        SCOPED_TRACE(expected.suffix);
        EXPECT_EQ(chord.root, expected.root);
        EXPECT_EQ(chord.accidental, expected.accidental);
        EXPECT_STREQ(chord.suffix, expected.suffix);
        EXPECT_EQ(chord.barre1, expected.barre1);
        EXPECT_EQ(chord.barre2, expected.barre2);
    }
    // A voicing of one fret: the other strings stay unplayed, missing entries read 0.
    EXPECT_EQ(Frets(GuitarChordTable[2]), (std::vector<int>{2, -1, -1, -1, -1, -1}));
    EXPECT_EQ(GuitarChordTable[2].baseFret, 0) << "a missing baseFret must read 0";
}

TEST_F(ChordDatabaseFiles, JsonMendsCutStringsAndTexts) {
    // One voicing with several defects at once: a double flat that counts as a single one, a long
    // suffix, eight frets, one finger, one midi number and a text as base fret. None of them makes
    // the loader drop the voicing.
    WriteJson(R"({"key":"Dbb","suffix":"a-suffix-longer-than-fifteen","frets":[0,1,2,3,4,5,6,7],)"
              R"("fingers":[1],"midi":[40],"baseFret":"three"})");
    ASSERT_EQ(BuildChordDatabaseFromJson(), 1);
    ASSERT_EQ(GuitarChordTable.size(), 1u);
    const GuitarChord& chord = GuitarChordTable[0];
    EXPECT_EQ(chord.root, 'D');
    EXPECT_EQ(chord.accidental, -1);
    EXPECT_STREQ(chord.suffix, "a-suffix-longer") << "the suffix is cut to 15 characters";
    EXPECT_EQ(Frets(chord), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "frets beyond six strings are left out";
    EXPECT_EQ(Notes(chord), (std::vector<int>{40, 0, 0, 0, 0, 0})) << "missing midi entries read 0";
    EXPECT_EQ(chord.strings[1].finger, 0) << "missing finger entries read 0";
    EXPECT_EQ(chord.baseFret, 0) << "a base fret that is not a number reads 0";
}

TEST_F(ChordDatabaseFiles, BadJsonShowsItsMessageAndLeavesTheTableAlone) {
    // Three blank records stand in for an earlier table, so a parser that cleared the table before
    // it failed would be noticed.
    GuitarChordTable.resize(3);
    WriteText(Resource("Guitar Chords.json"), "[{\"key\": \"C\",");
    EXPECT_EQ(BuildChordDatabaseFromJson(), 0);
    EXPECT_EQ(LastShownMessage(), u"Guitar Chords data could not be parsed");
    EXPECT_EQ(GuitarChordTable.size(), 3u) << "a failed parse must not touch the table";

    GuitarChordTable.clear();
    EXPECT_EQ(LoadChordDatabase(), 0) << "bad JSON without a binary table leaves no source";
    EXPECT_TRUE(GuitarChordTable.empty());
    EXPECT_FALSE(fs::exists(SharedCopy())) << "nothing is saved when the JSON cannot be used";

    // Without the file the load still returns 0, but silently; the messages are cleared first
    // because the broken JSON has already shown one.
    fs::remove(Resource("Guitar Chords.json"));
    ClearShownMessages();
    EXPECT_EQ(LoadChordDatabase(), 0);
    EXPECT_EQ(ShownMessageCount(), 0u) << "an absent JSON file is not reported";
}

// A row replaces a voicing although its fingers differ, as the G row shows, while the second C row
// has another base fret and is added. That leaves two JSON voicings plus the base fret 3, /E and
// Eb rows, five in all. The last row has no line ending and must still be read.
TEST_F(ChordDatabaseFiles, CsvRowsComputeNotesReplaceMatchesAndSkipShortLines) {
    WriteJson(std::string(kCMajorJson) +
              R"(,{"key":"G","suffix":"major","frets":[3,2,0,0,0,3],"fingers":[2,1,0,0,0,3],"baseFret":1,"barres":[],"midi":[43,47,50,55,59,67]})");
    WriteCsv("C,major,,1,0 3 2 0 1 0,-1 3 2 0 1 0\r\n"
             "C,major,,3,0 3 2 0 1 0,-1 3 2 0 1 0\r\n"
             "G,major,,1,3 2 0 0 0 4,3 2 0 0 0 3\r\n"
             "C,/E,1 4,1,0 3 2 0 1 0,0 3 x 2 0 1 0\r\n"
             "C,m,1\r\n"
             "Eb,mmaj7,,6,1 0 3 4 2 0,-1 1 3 2 2 -1");
    ASSERT_EQ(BuildChordDatabaseFromJson(), 1);
    ASSERT_EQ(MergeAdditionalChords(), 1);
    ASSERT_EQ(GuitarChordTable.size(), 5u) << "two rows replace JSON voicings, the line of 5 characters is ignored";

    EXPECT_EQ(Notes(GuitarChordTable[0]), (std::vector<int>{0, 48, 52, 55, 60, 64}));
    EXPECT_EQ(GuitarChordTable[1].strings[5].finger, 4) << "the G row corrects the JSON fingers in place";
    const GuitarChord& third = GuitarChordTable[2];
    EXPECT_EQ(third.baseFret, 3);
    // A note is open string + fret + base fret - 1. The second string gives 45 + 3 + 2 = 50, and
    // the strings at fret 0 are raised too: 55 becomes 57.
    EXPECT_EQ(Notes(third), (std::vector<int>{0, 50, 54, 57, 62, 66})) << "base fret 3 raises played strings by 2";
    const GuitarChord& slash = GuitarChordTable[3];
    EXPECT_STREQ(slash.suffix, "/E");
    EXPECT_EQ(slash.barre1, 1);
    EXPECT_EQ(slash.barre2, 4);
    // The row holds seven tokens, but "x" is dropped without taking a place, which leaves exactly
    // six frets.
    EXPECT_EQ(Frets(slash), (std::vector<int>{0, 3, 2, 0, 1, 0})) << "a letter token is not counted as a fret";
    const GuitarChord& minorMajor = GuitarChordTable[4];
    EXPECT_EQ(minorMajor.root, 'E');
    EXPECT_EQ(minorMajor.accidental, -1);
    EXPECT_STREQ(minorMajor.suffix, "mM7");
    // Base fret 6 adds 5 to each played string: 45 + 1 + 5 = 51 and 50 + 3 + 5 = 58. Both outer
    // strings are at -1 and stay 0.
    EXPECT_EQ(Notes(minorMajor), (std::vector<int>{0, 51, 58, 62, 66, 0}));
}

// A token without digits or a sign yields nothing, yet a lone "-" counts as 0. Reading stops at
// the first other character after the digits, so "4-5" gives just 4. The maximum limits how many
// values are written, and the output array here is larger than the largest maximum used.
TEST_F(ChordDatabaseFiles, IntegerListsKeepSignsAndDigitsOfEachToken) {
    struct Case {
        const char* text;
        int maximum;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"-1 3 2 0 1 0", 6, {-1, 3, 2, 0, 1, 0}},
        {"x 3 2", 6, {3, 2}},
        {"3fr 12a b", 6, {3, 12}},
        {"1 2 3 4 5 6 7", 6, {1, 2, 3, 4, 5, 6}},
        {"4-5", 6, {4}},
        {"- 7", 6, {0, 7}},
        {"  ", 6, {}},
        {"1 2 3", 2, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t output[8] = {};
        const int32_t count = ParseIntList(c.text, output, c.maximum);
        EXPECT_EQ(std::vector<int32_t>(output, output + count), c.expected);
    }
}

TEST_F(ChordDatabaseFiles, TheBinaryTableRoundTripsAndIsTheOnlySourceWhenPresent) {
    WriteJson(std::string(kCMajorJson) +
              R"(,{"key":"F#","suffix":"m7b5","frets":[2,0,2,2,1,0],"fingers":[2,0,3,4,1,0],"baseFret":1,"barres":[3,4],"midi":[42,45,52,57,60,64]})");
    WriteCsv("A,mmaj11,,5,1 2 3 4 1 1,1 -1 2 3 1 1\r\n");
    ASSERT_EQ(LoadChordDatabase(), 1);
    ASSERT_TRUE(fs::exists(SharedCopy())) << "a table built from the text sources is saved into the shared folder";
    EXPECT_FALSE(fs::exists(SharedCopy().string() + ".tmp")) << "the temporary copy must be renamed";
    // Copied because the table is global and is cleared and reloaded below.
    const std::vector<GuitarChord> built = GuitarChordTable;
    ASSERT_EQ(built.size(), 3u);

    const std::vector<uint8_t> bytes = FileBytes(SharedCopy().string());
    // The suffixes are stored in translated form: "" takes 0 bytes, "m7(b5)" 6 and "mM11" 4. With
    // the 4-byte header that makes 86 bytes.
    EXPECT_EQ(bytes.size(), 4u + 24u + (24u + 6u) + (24u + 4u)) << "a record is 24 bytes plus its suffix";
    ASSERT_GE(bytes.size(), 4u);
    // The file opens with version 1, and the byte at offset 2 holds the number of voicings, here
    // 3.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 3);

    // Versions 0 and 1 must load alike, so only the first byte is changed and the records stay the
    // same.
    for (uint8_t version : {0, 1}) {
        SCOPED_TRACE(version);
        std::vector<uint8_t> copy = bytes;
        copy[0] = version;
        WriteRawFile(Resource("GuitarChords.dat").string(), copy);
        // With the JSON gone, the one CSV row could not supply three voicings, so a full table
        // proves the binary file was read.
        fs::remove(Resource("Guitar Chords.json"));
        fs::remove(SharedCopy());
        GuitarChordTable.clear();
        ASSERT_EQ(LoadChordDatabase(), 1);
        EXPECT_FALSE(fs::exists(SharedCopy())) << "a table read from the binary file is not saved again";
        ASSERT_EQ(GuitarChordTable.size(), built.size());
        for (size_t i = 0; i < built.size(); ++i) {
            const GuitarChord& a = built[i];
            const GuitarChord& b = GuitarChordTable[i];
            EXPECT_EQ(a.root, b.root);
            EXPECT_EQ(a.accidental, b.accidental);
            EXPECT_STREQ(a.suffix, b.suffix);
            EXPECT_EQ(a.baseFret, b.baseFret);
            EXPECT_EQ(a.barre1, b.barre1);
            EXPECT_EQ(a.barre2, b.barre2);
            EXPECT_EQ(Frets(a), Frets(b));
            EXPECT_EQ(Notes(a), Notes(b));
            for (int s = 0; s < kGuitarStringCount; ++s) EXPECT_EQ(a.strings[s].finger, b.strings[s].finger);
        }
        WriteJson(kCMajorJson);
    }
}

TEST_F(ChordDatabaseFiles, ANewerBinaryTableFallsBackToTheJsonAlone) {
    // A header of version 2 without any records; the version alone must make the loader turn to
    // the JSON.
    WriteRawFile(Resource("GuitarChords.dat").string(), {2, 0, 0, 0});
    WriteJson(kCMajorJson);
    // This G voicing would make the table two long if the CSV were merged, so the size check below
    // can tell.
    WriteCsv("G,major,,1,2 1 0 0 0 3,3 2 0 0 0 3\r\n");
    ASSERT_EQ(LoadChordDatabase(), 1);
    EXPECT_EQ(LastShownMessage(),
              u"GuitarChords.dat is in a newer version than this version of Korvo can open.");
    EXPECT_EQ(GuitarChordTable.size(), 1u) << "the CSV file is not merged after a newer binary table";
    EXPECT_FALSE(fs::exists(SharedCopy())) << "nothing is saved after a newer binary table";
}

// Runs without the fixture, so it sets up the folder globals, restores the environment and empties
// the table itself.
TEST(ShippedChordData, TheBinaryTableHoldsWhatTheTextSourcesBuildAndEveryVoicingSoundsItsChord) {
    const std::string shipped = ResourcesFolderUtf8();
    ASSERT_TRUE(fs::exists(shipped + "/GuitarChords.dat")) << "the build makes the binary chord table";
    InitFolderGlobals();
    ASSERT_EQ(LoadChordDatabase(), 1);
    const std::vector<GuitarChord> fromBinary = GuitarChordTable;

    // The text sources alone, read from a copy without the binary table.
    const std::string copy = FreshTestFolder("shipped_chord_sources");
    fs::copy_file(shipped + "/Guitar Chords.json", copy + "/Guitar Chords.json");
    fs::copy_file(shipped + "/Additional Chords.csv", copy + "/Additional Chords.csv");
    setenv("KORVO_RESOURCES", copy.c_str(), 1);
    // The table still holds the binary voicings here. The build must replace them rather than
    // append, or the sizes compared below would differ.
    ASSERT_EQ(BuildChordDatabaseFromJson(), 1);
    ASSERT_EQ(MergeAdditionalChords(), 1);
    unsetenv("KORVO_RESOURCES");
    ASSERT_EQ(GuitarChordTable.size(), fromBinary.size());
    // Guards against two empty or nearly empty tables passing the comparison.
    ASSERT_GT(fromBinary.size(), 1000u);
    for (size_t i = 0; i < fromBinary.size(); ++i) {
        // Compares the whole suffix buffer, so the bytes after the terminator have to agree as
        // well; a string comparison would stop before them.
        EXPECT_EQ(std::memcmp(GuitarChordTable[i].suffix, fromBinary[i].suffix, kGuitarChordSuffixCapacity), 0);
        EXPECT_EQ(Notes(GuitarChordTable[i]), Notes(fromBinary[i])) << "voicing " << i;
    }

    // Every voicing sounds each pitch class it names (the fifth may be left out of larger chords).
    const std::map<std::string, std::vector<int>> intervals = {
        {"", {0, 4, 7}}, {"m", {0, 3, 7}}, {"7", {0, 4, 7, 10}}, {"m7(b5)", {0, 3, 6, 10}},
        {"mM7", {0, 3, 7, 11}}, {"dim7", {0, 3, 6, 9}}, {"9", {0, 2, 4, 10}}, {"13", {0, 2, 4, 9, 10}}};
    const std::map<char, int> natural = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    std::set<std::string> seen;
    for (const GuitarChord& chord : fromBinary) {
        const auto type = intervals.find(chord.suffix);
        // Suffixes outside the map are not checked at all; the count of seen types at the end
        // makes sure the eight listed ones do occur.
        if (type == intervals.end()) continue;
        seen.insert(chord.suffix);
        // Adding 12 keeps the remainder from going negative: C flat gives (0 - 1 + 12) % 12 = 11.
        const int root = (natural.at(chord.root) + chord.accidental + 12) % 12;
        std::set<int> sounding;
        for (const GuitarChordString& string : chord.strings) {
            // Open strings (fret 0) count as sounding. Unplayed ones must be left out, because
            // their note 0 would otherwise pass as a C.
            if (string.fret >= 0) sounding.insert(string.note % 12);
        }
        for (int interval : type->second) {
            // Only missing pitch classes fail; extra tones are allowed. For E flat minor the root
            // is 3, so 3, 6 and 10 must sound.
            EXPECT_TRUE(sounding.count((root + interval) % 12) == 1)
                << chord.root << int(chord.accidental) << chord.suffix << " lacks interval " << interval;
        }
    }
    EXPECT_EQ(seen.size(), intervals.size()) << "the shipped data lacks a chord type";
    GuitarChordTable.clear();
}

// Message texts: lookup order of the two tables, the key itself for a missing key, cutting to the
// buffer, the tolerant table reader, choosing the table language and classifying the interface
// language. Fixture tables live in data/Resources; the real English tables are checked too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/message_text.h"
#include "platform/strings_file.h"

namespace {

// Follows a message from its table file to the caller's buffer: the reader parses key and text
// pairs, ReadMessageTables loads the tables of one language, and LookupMessage copies the text
// found. The language tests cover the choice of tables, from the environment variables through a
// language code to a table folder or a class number from 1 to 4. The last tests go through the
// program's own tables and scan its sources for keys. Environment variables belong to the whole
// process, so the fixture that changes them restores them after each of its tests.
const std::string kFixtureResources = std::string(KORVO_TEST_DATA_DIR) + "/Resources";

// Capacity must be from 1 to 300: the buffer holds 300 units, and the returned string is built up
// to the terminator, which a capacity of 0 would never write.
std::u16string Lookup(const MessageTables& tables, const char* key, uint32_t capacity = 256) {
    char16_t buffer[300];
    // Filling with '#' makes a missing or late terminator visible as extra characters in the
    // result.
    for (char16_t& unit : buffer) {
        unit = u'#';
    }
    LookupMessage(tables, key, buffer, capacity);
    return std::u16string(buffer);
}

class FixtureTables : public testing::Test {
protected:
    // Naming "en" keeps these tests independent of the machine's language. GoogleTest builds a new
    // fixture object for each test, so the tables are read afresh.
    MessageTables tables = ReadMessageTables(kFixtureResources, "en");
};

TEST_F(FixtureTables, LookUpTheFirstTableThenTheSecondThenTheKey) {
    struct Row {
        const char* key;
        const char16_t* expected;
    };
    // The empty key follows the rule for missing keys: the answer is the key itself, here an empty
    // string.
    const Row rows[] = {
        {"FIX_both", u"from the first table"},
        {"FIX_onlyCommon", u"only in the second table"},
        {"FIX_sameAsKey", u"the second table's text"},  // an answer equal to the key goes on to the next table
        {"FIX_missing", u"FIX_missing"},
        {"", u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(Lookup(tables, row.key), row.expected) << "the message text came from the wrong place";
    }
}

TEST_F(FixtureTables, CutTheTextToTheCapacity) {
    // One unit of the capacity is for the terminator, so 5 leaves room for the four characters
    // "FIX_".
    EXPECT_EQ(Lookup(tables, "FIX_missing", 5), u"FIX_") << "a missing key should be cut to capacity - 1";
    EXPECT_EQ(Lookup(tables, "FIX_both", 9), u"from the") << "a text should be cut to capacity - 1";
    EXPECT_EQ(Lookup(tables, "FIX_both", 1), u"") << "capacity 1 should give an empty string";
    // Called directly because Lookup reads up to a terminator, and with capacity 0 none is
    // written.
    char16_t untouched[2] = {u'#', u'#'};
    LookupMessage(tables, "FIX_both", untouched, 0);
    EXPECT_EQ(untouched[0], u'#') << "capacity 0 must write nothing";
}

TEST_F(FixtureTables, ReadEscapesUtf8AndToleratedLines) {
    EXPECT_EQ(Lookup(tables, "FIX_escapes"), u"say \"hi\"\tthen\\done\nnext \u00E9t\u00E9") << "escapes read wrongly";
    EXPECT_EQ(Lookup(tables, "FIX_utf8raw"), u"caf\u00E9 \u6F22") << "UTF-8 text read wrongly";
    EXPECT_EQ(Lookup(tables, "FIX_afterBroken"), u"read after a broken line")
        << "a broken line hid the line after it";
    // An entry that was not read looks like a missing key, so the lookup answers the key.
    EXPECT_EQ(Lookup(tables, "FIX_broken"), u"FIX_broken") << "a broken entry should not be read";
    EXPECT_EQ(Lookup(tables, "FIX_noSemicolon"), u"no semicolon") << "an entry without ';' was lost";
    EXPECT_EQ(Lookup(tables, "FIX_bare"), u"bare key") << "an unquoted key was not read";
    EXPECT_EQ(Lookup(tables, "FIX_appended"), u"appended text") << "a line appended later should win";
}

TEST(StringsFileReader, ToleratesCommentsAndMissingFiles) {
    StringsTable table;
    // The text packs the awkward cases together: a byte-order mark, a comment over two lines, two
    // entries on one line, and a last entry without a line end. The escape \xBF ends at the slash;
    // a hex digit in that place would be taken into the escape.
    const size_t count = ParseStringsText(
        "\xEF\xBB\xBF/* block\n comment */ \"A\" = \"1\"; // trailing\n\"B\"=\"2\";\"C\" = \"3\";\n"
        "garbage line\n\"D\" = \"4\";",
        &table);
    EXPECT_EQ(count, 4u) << "entries around comments and garbage were lost";
    EXPECT_EQ(table.entries["A"], u"1") << "the entry after a byte-order mark and a comment was lost";
    EXPECT_EQ(table.entries["C"], u"3") << "two entries on one line were not both read";
    EXPECT_EQ(table.entries["D"], u"4") << "the entry after a garbage line was lost";
    StringsTable untouched;
    // A missing file is reported by the result and leaves the table empty.
    EXPECT_FALSE(ReadStringsFile(kFixtureResources + "/none.lproj/Missing.strings", &untouched))
        << "a missing table file should be reported";
    EXPECT_TRUE(untouched.entries.empty()) << "a missing file should leave the table empty";
}

TEST(TableLanguage, UsesTheFirstPreferredLanguageWithTables) {
    struct Row {
        const char* code;
        const char* expected;
    };
    // Region, encoding and the part after '@' do not matter, so "fr_BE@euro" finds the fr tables.
    // A language without tables, such as de here, falls back to en, and so does an empty code.
    const Row rows[] = {
        {"fr", "fr"}, {"fr_FR.UTF-8", "fr"}, {"fr-CA", "fr"}, {"fr_BE@euro", "fr"},
        {"de_DE.UTF-8", "en"}, {"C.UTF-8", "en"}, {"", "en"}, {"en_GB", "en"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(ChooseTableLanguage(kFixtureResources, row.code), row.expected)
            << "the tables of the wrong language were chosen";
    }
    const MessageTables french = ReadMessageTables(kFixtureResources, "fr");
    EXPECT_EQ(Lookup(french, "FIX_both"), u"de la premi\u00E8re table") << "the French table was not used";
    // The second table is not borrowed from English when the chosen language lacks one.
    EXPECT_EQ(Lookup(french, "FIX_onlyCommon"), u"FIX_onlyCommon")
        << "a language without a second table should answer the key";
}

TEST(InterfaceLanguage, ClassifiesLanguageCodes) {
    struct Row {
        const char* code;
        int32_t expected;
    };
    // The classes are 2 for Japanese, 3 for Korean, 4 for Chinese and 1 for the rest. A region
    // part is required, so "ja-JP" gives 2 but "ja" alone gives 1. Matching on the first two
    // letters would be too loose, since "jav_ID" must give 1.
    const Row rows[] = {
        {"ja-JP", 2},   {"ja_JP.UTF-8", 2}, {"jpn_JP", 2}, {"jpn-JP", 2}, {"ja", 1},
        {"ko-KR", 3},   {"ko_KR.UTF-8", 3}, {"kor_KR", 3}, {"kor-KR", 3}, {"ko", 1},
        {"zh-Hans-CN", 4}, {"zh_TW.UTF-8", 4}, {"zho_CN", 4}, {"zho-CN", 4}, {"chi-CN", 4}, {"chi_TW", 4},
        {"zh", 1},      {"en-GB", 1},       {"C.UTF-8", 1}, {"", 1},      {"jav_ID", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(ClassifyUILanguage(row.code), row.expected) << "the language was classified wrongly";
    }
    EXPECT_EQ(ClassifyUILanguage(nullptr), 1) << "no language should count as other";
    // The answer depends on the machine running the test, so just its range and its stability are
    // checked.
    const int32_t first = GetUILanguage();
    EXPECT_GE(first, 1) << "GetUILanguage gave no class";
    EXPECT_LE(first, 4) << "GetUILanguage gave no class";
    EXPECT_EQ(GetUILanguage(), first) << "the interface language changed while running";
}

// Sets the four language variables for one test and puts the old values back afterwards.
class LanguageEnvironment : public testing::Test {
protected:
    // The order matters: saved, wasSet and the parameters of Set all use the same positions.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[4];
    // Kept apart from saved because an unset variable and an empty one are both saved as "", yet
    // must be restored differently.
    bool wasSet[4] = {};

    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            const char* value = std::getenv(kNames[i]);
            wasSet[i] = value != nullptr;
            // Copied into a string because a later setenv may invalidate the pointer that getenv
            // gave.
            saved[i] = value != nullptr ? value : "";
        }
    }
    // GoogleTest also runs this after a failed assertion, so changed variables do not leak into
    // later tests.
    void TearDown() override {
        for (int i = 0; i < 4; ++i) {
            if (wasSet[i]) {
                setenv(kNames[i], saved[i].c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
    }
    // Null removes a variable, while "" sets it to an empty value. All four are written on every
    // call, so nothing remains from the step before.
    void Set(const char* language, const char* all, const char* messages, const char* lang) {
        const char* values[] = {language, all, messages, lang};
        for (int i = 0; i < 4; ++i) {
            if (values[i] == nullptr) {
                unsetenv(kNames[i]);
            } else {
                setenv(kNames[i], values[i], 1);
            }
        }
    }
};

TEST_F(LanguageEnvironment, PreferredLanguageFollowsTheVariablesInOrder) {
    Set("ja_JP:en_US", "ko_KR.UTF-8", "zh_CN.UTF-8", "en_GB.UTF-8");
    EXPECT_EQ(PreferredLanguageCode(), "ja_JP") << "LANGUAGE's first entry should come first";
    // LANGUAGE is a list separated by colons; the leading colon makes its first entry empty, and
    // fr_FR is the next one.
    Set(":fr_FR:en", "ko_KR.UTF-8", nullptr, nullptr);
    EXPECT_EQ(PreferredLanguageCode(), "fr_FR") << "an empty LANGUAGE entry should be skipped";
    Set("", "ko_KR.UTF-8", "zh_CN.UTF-8", "en_GB.UTF-8");
    EXPECT_EQ(PreferredLanguageCode(), "ko_KR.UTF-8") << "LC_ALL should come after LANGUAGE";
    // An empty LC_ALL counts as not set, so the search goes on to LC_MESSAGES.
    Set(nullptr, "", "zh_CN.UTF-8", "en_GB.UTF-8");
    EXPECT_EQ(PreferredLanguageCode(), "zh_CN.UTF-8") << "LC_MESSAGES should come after LC_ALL";
    Set(nullptr, nullptr, nullptr, "ja_JP.UTF-8");
    EXPECT_EQ(PreferredLanguageCode(), "ja_JP.UTF-8") << "LANG should be the last resort";
    // The preferred code keeps its encoding suffix, so the classification has to accept
    // "ja_JP.UTF-8" as it stands.
    EXPECT_EQ(ClassifyUILanguage(PreferredLanguageCode().c_str()), 2) << "ja_JP.UTF-8 should be Japanese";
    Set(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(PreferredLanguageCode(), "") << "no variable should give no language";
}

TEST(ApplicationTables, LoadStringReadsOurEnglishTables) {
    char16_t text[64];
    // The expected texts are the English ones, so these checks need the English tables to be in
    // use.
    LoadString(0, "MGS_QDerror", text, 64);
    EXPECT_EQ(std::u16string(text), u"Error") << "a key of the second table was not found";
    LoadString(0, "MGS_DLdeleting", text, 64);
    EXPECT_EQ(std::u16string(text), u"Deleting...") << "a key of the first table was not found";
    LoadString(0, "MGS_noSuchKey", text, 64);
    EXPECT_EQ(std::u16string(text), u"MGS_noSuchKey") << "a missing key should show itself";
    EXPECT_EQ(LoadAppString("MGS_QDerror", text, 4), 1) << "LoadAppString should answer 1";
    EXPECT_EQ(std::u16string(text), u"Err") << "LoadAppString did not cut to capacity - 1";
}

// Counts the entry lines of a table file: lines that start with a quoted key.
size_t CountEntryLines(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    size_t count = 0;
    while (std::getline(file, line)) {
        // The && binds tighter than ?:, so the whole condition chooses between 1 and 0. One entry
        // is counted per line, so the comparison with the parser needs table files with one entry
        // to a line, starting in the first column.
        count += !line.empty() && line[0] == '"' ? 1 : 0;
    }
    return count;
}

TEST(ApplicationTables, EveryLineOfOurTablesIsReadable) {
    for (const char* table : {"QuendalCommon", "Common"}) {
        SCOPED_TRACE(table);
        const std::string path = std::string(KORVO_SOURCE_DIR) + "/resources/Resources/en.lproj/" + table + ".strings";
        std::ifstream file(path);
        // Without this stop a missing file would pass, because the parser and the line count would
        // both arrive at 0.
        ASSERT_TRUE(file.good()) << "the English table is missing";
        std::stringstream contents;
        contents << file.rdbuf();
        StringsTable parsed;
        EXPECT_EQ(ParseStringsText(contents.str(), &parsed), CountEntryLines(path))
            << "a line of the table cannot be read, so its key would show instead of its text";
    }
}

TEST(ApplicationTables, EveryKeyTheProgramShowsHasAText) {
    // A key missing from both tables reaches the user as the bare key ("ER_DLwaveunsupported"), so every
    // message key written in the sources must have an entry.
    const std::regex keyPattern("\"((?:ER|MGS|WT)_[A-Za-z0-9_]+)\"");
    // A set names a missing key once, however many places use it.
    std::set<std::string> missing;
    size_t keys = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(KORVO_SOURCE_DIR) + "/src")) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        std::ifstream file(entry.path());
        std::stringstream contents;
        contents << file.rdbuf();
        const std::string text = contents.str();
        // The iterator refers to text and keyPattern without copying them, so both must outlive
        // the loop; a temporary string here would leave it dangling.
        for (std::sregex_iterator it(text.begin(), text.end(), keyPattern), end; it != end; ++it) {
            const std::string key = (*it)[1].str();
            char16_t found[512];
            LoadString(0, key.c_str(), found, 512);
            ++keys;
            // Widening character by character is enough because the pattern admits ASCII letters,
            // digits and underscores.
            std::u16string asKey(key.begin(), key.end());
            // A missing key comes back as itself, so equality marks it as missing. An entry whose
            // text equals its key is reported too.
            if (found == asKey) missing.insert(key);
        }
    }
    // Counts uses, not distinct keys. If the scan found no sources, missing would be empty and the
    // test would pass without checking anything.
    EXPECT_GT(keys, 100u) << "the sources were not found";
    std::string list;
    for (const std::string& key : missing) list += " " + key;
    EXPECT_TRUE(missing.empty()) << "keys without a text in the English tables:" << list;
}

}  // namespace

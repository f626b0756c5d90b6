// Path strings: splitting into folder, name and extension; the title of a file without its short
// extension; safe file names; hexadecimal names; shortening; modification stamps.
// Each behaviour is one table of cases; the stamp test writes one file in the temporary home.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/path_strings.h"
#include "platform/system_string.h"
#include "support/temp_home.h"

namespace {

// Checks the path helpers against literal expected strings, mostly as rows of input and answer
// walked by one loop whose trace names the failing row. Most of the helpers write into buffers
// that the test owns, so results are copied into std::u16string to compare text instead of
// addresses. ShortenPath is different: it edits its buffer in place and needs the length as well
// as the ending zero. The stamp test also touches the disk, giving a file a known time before
// reading it back.
struct SplitRow {
    const char16_t* path;
    const char16_t* folder;
    const char16_t* name;
    const char16_t* extension;
};

// In each row folder, name and extension joined give the path back, so no unit is lost. The
// extension starts at the last dot after the last slash: the dot in /a/b.c/d belongs to the
// folder, and .profile is all extension with an empty name.
const SplitRow kSplitRows[] = {
    {u"/a/b/c.d.wav", u"/a/b/", u"c.d", u".wav"},
    {u"/a/b.c/d", u"/a/b.c/", u"d", u""},
    {u".profile", u"", u"", u".profile"},
    {u"../x", u"../", u"x", u""},
    {u"song.flac", u"", u"song", u".flac"},
    {u"/folder/", u"/folder/", u"", u""},
    {u"", u"", u"", u""},
    {u"/x/name.", u"/x/", u"name", u"."},
};

TEST(PathSplit, SplitsFolderNameAndExtension) {
    for (const SplitRow& row : kSplitRows) {
        SCOPED_TRACE(WideToUtf8(row.path));
        // The drive starts as "#", so a call that left it unwritten would fail the check for an
        // empty string.
        char16_t drive[kSplitPathPartCapacity] = {u'#', 0};
        char16_t folder[kSplitPathPartCapacity];
        char16_t name[kSplitPathPartCapacity];
        char16_t extension[kSplitPathPartCapacity];
        _wsplitpath(row.path, drive, folder, name, extension);
        EXPECT_EQ(std::u16string(drive), u"") << "the drive should always be empty";
        EXPECT_EQ(std::u16string(folder), row.folder) << "wrong folder";
        EXPECT_EQ(std::u16string(name), row.name) << "wrong name";
        EXPECT_EQ(std::u16string(extension), row.extension) << "wrong extension";
    }
    char16_t name[kSplitPathPartCapacity];
    // A caller may ask for one part alone; the other three outputs are null here.
    _wsplitpath(u"/a/b.wav", nullptr, nullptr, name, nullptr);
    EXPECT_EQ(std::u16string(name), u"b") << "null outputs should be skipped";
}

TEST(PathSplit, CutsEachPartTo255Units) {
    const std::u16string longName = u"/f/" + std::u16string(400, u'n') + u".wav";
    // Four spare units, filled with # below, show a write beyond the 255 units of text and their
    // ending zero.
    char16_t name[kSplitPathPartCapacity + 4];
    for (char16_t& unit : name) {
        unit = u'#';
    }
    _wsplitpath(longName.c_str(), nullptr, nullptr, name, nullptr);
    EXPECT_EQ(std::u16string(name), std::u16string(255, u'n')) << "the name should be cut to 255 units";
    EXPECT_EQ(name[256], u'#') << "the name was written past its 256 units";
}

TEST(PathSplit, LastComponentAndTitle) {
    const char16_t* path = u"/x/y/take.aiff";
    EXPECT_EQ(std::u16string(PointAfterLastSlash(path)), u"take.aiff") << "the last component is wrong";
    const char16_t* noSlash = u"plain";
    // Both sides are pointers, so this compares addresses: the answer must point into the
    // argument, not to a copy.
    EXPECT_EQ(PointAfterLastSlash(noSlash), noSlash) << "without a / the text itself should be answered";
    const char16_t* leading = u"/root";
    // The only slash is at index 0, which a backward search that stops one unit early would miss.
    EXPECT_EQ(PointAfterLastSlash(leading), leading + 1) << "a / in the first unit was missed";

    struct Row {
        const char16_t* path;
        const char16_t* title;
    };
    // Endings such as .aiff and .mp3 are dropped but the long .fepscript stays. Only the last
    // ending goes, so a.b.mp3 gives a.b.
    const Row rows[] = {
        {u"/x/y/take.aiff", u"take"}, {u"/x/y/README", u"README"}, {u"song.flac", u"song"},
        {u"/s/a.fepscript", u"a.fepscript"}, {u"/s/a.b.mp3", u"a.b"}, {u"/s/.wav", u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.path));
        char16_t title[kPathStringCapacity];
        GetFileTitleNoExt(title, row.path);
        EXPECT_EQ(std::u16string(title), row.title) << "the title without extension is wrong";
    }
}

TEST(PathSplit, SplitAtLastSlash) {
    char16_t folder[kPathStringCapacity];
    char16_t name[kPathStringCapacity];
    SplitPathAtLastSlash(u"/a/b/c.wav", folder, name);
    EXPECT_EQ(std::u16string(folder), u"/a/b") << "the folder should stop before the last /";
    EXPECT_EQ(std::u16string(name), u"c.wav") << "the name should follow the last /";
    // The buffers still hold the first result, so an empty folder here proves that it was written
    // and not just skipped.
    SplitPathAtLastSlash(u"c.wav", folder, name);
    EXPECT_EQ(std::u16string(folder), u"") << "a path without / has no folder";
    EXPECT_EQ(std::u16string(name), u"c.wav") << "a path without / is all name";
}

TEST(SafeFileNames, ReplaceEverythingButLettersDigitsAndAFewMarks) {
    struct Row {
        const char16_t* text;
        const char16_t* safe;
    };
    // Each refused unit becomes one underscore, so the length is kept. Letters outside ASCII pass,
    // but the dot does not, so .wav turns into _wav.
    const Row rows[] = {
        {u"a/b:c?", u"a_b_c_"},
        {u"Take (2) - final_mix", u"Take (2) - final_mix"},
        {u"caf\u00E9 \u6F22.wav", u"caf\u00E9 \u6F22_wav"},
        {u"a\nb*$", u"a_b__"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.text));
        EXPECT_EQ(std::u16string(MakeSafeFileName(row.text)), row.safe) << "the safe name is wrong";
    }
    const std::u16string tooLong(2000, u'x');
    EXPECT_EQ(std::u16string(MakeSafeFileName(tooLong.c_str())).size(), 1023u)
        << "a safe name should hold at most 1023 units";
}

TEST(SafeFileNames, HexNamesAndFileTypes) {
    char16_t hex[5];
    // Values above 65535 are held at ffff instead of wrapping; 65536 cut to 16 bits would read
    // 0000.
    const std::pair<uint32_t, const char16_t*> rows[] = {{0, u"0000"}, {0xab, u"00ab"}, {65535, u"ffff"},
                                                         {65536, u"ffff"}, {0xFFFFFFFF, u"ffff"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        FormatHex4(hex, row.first);
        EXPECT_EQ(std::u16string(hex), row.second) << "the hex name is wrong";
    }
    EXPECT_EQ(FileTypeFromExtension(u"/a/pic.BMP"), 1692) << "BMP type is wrong";
    EXPECT_EQ(FileTypeFromExtension(u"/a/x.OPM"), 315) << "OPM type is wrong";
    EXPECT_EQ(FileTypeFromExtension(u"/a/x.DAT"), 4093) << "DAT type is wrong";
    EXPECT_EQ(FileTypeFromExtension(u"/a/x.bmp"), 0) << "extensions are compared exactly";
    EXPECT_EQ(FileTypeFromExtension(u"/a/BMP"), 0) << "a name without . has no extension";
}

TEST(PathShortening, KeepsTheLastComponent) {
    char16_t path[64];
    const std::u16string longPath = u"/Users/someone/Music/Projects/Song.fep";
    // std::copy takes only the text, so the ending zero has to be set by hand on the next line.
    std::copy(longPath.begin(), longPath.end(), path);
    path[longPath.size()] = 0;
    // The 20 units are 8 of the start (/Users/s), 3 dots and the 9 of /Song.fep.
    ShortenPath(path, longPath.size(), 20);
    EXPECT_EQ(std::u16string(path), u"/Users/s.../Song.fep") << "the path was shortened wrongly";
    EXPECT_EQ(std::u16string(path).size(), 20u) << "the shortened path should fill the maximum";

    const std::u16string longName = u"/a/AVeryLongFileNameIndeed.wav";
    std::copy(longName.begin(), longName.end(), path);
    path[longName.size()] = 0;
    // The last component alone exceeds 12 units, so nothing of the folder stays: 3 dots and the
    // first 9 units of /AVeryLongFileNameIndeed.wav, which loses its extension.
    ShortenPath(path, longName.size(), 12);
    EXPECT_EQ(std::u16string(path), u".../AVeryLon") << "a long last component should be cut";

    const std::u16string fits = u"/a/b.wav";
    std::copy(fits.begin(), fits.end(), path);
    path[fits.size()] = 0;
    ShortenPath(path, fits.size(), 20);
    EXPECT_EQ(std::u16string(path), fits) << "a path within the maximum must not change";
}

TEST(ModificationStamp, IsTheLocalTimeAsDigits) {
    const std::string file = TestHomeFolder() + "/stamped.txt";
    // The temporary stream closes at the end of this statement, so the write is finished before
    // utimes sets the time; a later flush would change it again.
    std::ofstream(file) << "x";
    struct tm local = {};
    local.tm_year = 2023 - 1900;
    local.tm_mon = 6;  // July
    local.tm_mday = 9;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 36;
    // -1 lets mktime decide whether summer time applies. A fixed 0 would move the hour in zones
    // that have it in July.
    local.tm_isdst = -1;
    const time_t when = mktime(&local);
    // utimes takes the access time first and the modification time second; both are set alike.
    const struct timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimes(file.c_str(), times), 0) << "the test could not set the file's time";
    EXPECT_EQ(GetFileModificationStamp(Utf8ToWide(file).c_str()), 20230709140536LL)
        << "the stamp should read yyyyMMddHHmmss in local time";
    EXPECT_EQ(GetFileModificationStamp(u"/no/such/file"), 0) << "a missing file should give 0";
}

}  // namespace

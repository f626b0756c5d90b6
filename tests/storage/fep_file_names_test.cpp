// Project file names of FepList entries: the file a Fep without a path would use, the source copy
// beside the document, and unique names for new Feps that neither an entry nor a file has yet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fep_list_fixture.h"
#include "platform/system_string.h"
#include "document/feps/fep_list_paths.h"
#include "document/feps/fep_naming.h"

namespace {

// Checks the paths given to Feps against real files, since a name can be taken by a list entry or
// by a file on disk. The fixture empties the Feps folder, the Sound Palettes folder and a third
// folder outside both; tests then add entries with AddFep, create files with Touch and compare
// full paths as UTF-8. The functions that propose a name neither add an entry nor create a file,
// so a test must do one of these itself before the next number is expected.
class FepFileNames : public FepListFixture {
protected:
    void SetUp() override {
        FepListFixture::SetUp();
        // Files left by an earlier test would count as taken names and shift the expected numbers,
        // so the folders are deleted and made again empty.
        std::filesystem::remove_all(Folder(GetFepsPath));
        std::filesystem::remove_all(Folder(GetSoundPalettesPath));
        std::filesystem::create_directories(Folder(GetFepsPath));
        std::filesystem::create_directories(Folder(GetSoundPalettesPath));
        otherFolder = TestHomeFolder() + "/elsewhere";
        std::filesystem::remove_all(otherFolder);
        std::filesystem::create_directories(otherFolder);
    }

    // A folder getter's folder as UTF-8, or a file in it.
    static std::string Folder(void (*getter)(char16_t*, const char16_t*), const char16_t* name = nullptr) {
        // Not initialized, because the getter fills it before it is read. With a null name the
        // getter gives the folder alone.
        char16_t path[kFolderPathCapacity];
        getter(path, name);
        return WideToUtf8(path);
    }

    // The temporary stream is destroyed at the end of the statement, which closes the file, so it
    // is on disk before the next line runs.
    static void Touch(const std::string& path) { std::ofstream(path) << "fep"; }

    // Several functions under test return null for "no such Fep" and an empty string for "no
    // file". Giving null its own text keeps the two apart and lets a failed check print it.
    static std::string Text(const char16_t* path) { return path == nullptr ? "(null)" : WideToUtf8(path); }

    // Stands for a folder the user chose: neither the Feps folder nor the Sound Palettes folder.
    std::string otherFolder;
};

// A null argument asks for the default "Fep N" name. Number 1 is taken by an entry and 2 by a
// file, so 3 comes out; it stays free until the entry "fep 3" is added, after which the answer is
// 4.
TEST_F(FepFileNames, NewFepNamesSkipNamesInTheListAndFilesOnDisk) {
    AddFep(u"Fep 1");
    Touch(Folder(GetFepsPath, u"Fep 2.fep"));
    EXPECT_EQ(Text(MakeUniqueFepFileName(nullptr)), Folder(GetFepsPath, u"Fep 3.fep"))
        << "a new Fep took a name already in the list or on disk";
    AddFep(u"fep 3");  // names are compared without regard to case
    EXPECT_EQ(Text(MakeUniqueFepFileName(nullptr)), Folder(GetFepsPath, u"Fep 4.fep"))
        << "a name differing only in case was taken again";
}

// A name between # signs goes to the Sound Palettes folder. The number is put before the closing
// #, giving "#Strings 2#", because a number after it would leave the name without its end
// delimiter.
TEST_F(FepFileNames, PalettesAreNumberedInsideTheirDelimiters) {
    EXPECT_EQ(Text(MakeUniqueFepFileName(u"#Strings#")), Folder(GetSoundPalettesPath, u"#Strings#.fep"))
        << "a free palette name was not placed in the Sound Palettes folder";
    AddFep(u"#Strings#");
    // Here the argument already ends in ".fep"; the extension is not doubled and the number still
    // lands inside the delimiters.
    EXPECT_EQ(Text(MakeUniqueFepFileName(u"#Strings#.fep")), Folder(GetSoundPalettesPath, u"#Strings 2#.fep"))
        << "a taken palette name was not numbered inside its delimiters";
}

// An argument with a folder keeps that folder, and only the file name changes. With "Song.fep" and
// "Song 2.fep" on disk the result is "Song 3.fep" beside them.
TEST_F(FepFileNames, FullPathsStayInTheirFolder) {
    std::u16string free = Utf8ToWide(otherFolder + "/Song.fep");
    EXPECT_EQ(Text(MakeUniqueFepFileName(free.c_str())), otherFolder + "/Song.fep")
        << "a full path that nobody uses was changed";
    Touch(otherFolder + "/Song.fep");
    Touch(otherFolder + "/Song 2.fep");
    EXPECT_EQ(Text(MakeUniqueFepFileName(free.c_str())), otherFolder + "/Song 3.fep")
        << "a taken full path was not numbered in its own folder";
    std::u16string wave = Utf8ToWide(otherFolder + "/Take.wav");
    // The audio file is no obstacle: the name being tested is "Take.wav.fep", which does not
    // exist, so no number is added.
    Touch(otherFolder + "/Take.wav");
    EXPECT_EQ(Text(MakeUniqueFepFileName(wave.c_str())), otherFolder + "/Take.wav.fep")
        << "an audio extension was not kept as part of the name";
}

// The Fep takes the source's name without its extension but goes to the Feps folder, not beside
// the source. "Take.fep" exists there, so the first call gives "Take 2".
TEST_F(FepFileNames, NewFepForASourceFile) {
    Touch(Folder(GetFepsPath, u"Take.fep"));
    std::u16string source = Utf8ToWide(otherFolder + "/Take.wav");
    char16_t out[kFepPathCapacity];
    FepNewFepPath(source.c_str(), out, kFepPathCapacity);
    EXPECT_EQ(Text(out), Folder(GetFepsPath, u"Take 2.fep")) << "a source's Fep did not get a free name";
    // A Fep of another "Take" that still waits for its job has no file yet, but its name is taken.
    AddFep(u"Take 2");
    // The "sub" folder is never created, so the source need not exist for a name to be made. The
    // wide temporary lives until the call has returned, which keeps its c_str() valid.
    FepNewFepPath(Utf8ToWide(otherFolder + "/sub/Take.wav").c_str(), out, kFepPathCapacity);
    EXPECT_EQ(Text(out), Folder(GetFepsPath, u"Take 3.fep")) << "two waiting Feps were given one project file";
}

// Follows one entry through its states: without a path, with a document path, with a source copy,
// and with the document path removed again.
TEST_F(FepFileNames, FilesOfAnEntry) {
    int32_t plain = AddFep(u"Song");
    // This reference stays usable because no entry is added afterwards; growing the list may move
    // the array.
    FepListEntry& entry = FepListEntries[plain];
    EXPECT_EQ(Text(FepFilePathById(entry.fepId)), Folder(GetFepsPath, u"Song.fep"))
        << "a Fep without a path was not placed in the Feps folder";
    std::u16string document = Utf8ToWide(otherFolder + "/Song.fep");
    WideCopy(entry.documentPath, kFepPathCapacity, document.c_str());
    EXPECT_EQ(Text(FepFilePathById(entry.fepId)), otherFolder + "/Song.fep") << "a Fep's own path was not used";

    // The Fep exists but has no source copy name, so the answer is an empty string and not null.
    EXPECT_EQ(Text(FepListSourcePath(entry.fepId)), "") << "a Fep without a source copy was given one";
    WideCopy(entry.sourceCopyName, kFepPathCapacity, u"Song.wav");
    EXPECT_EQ(Text(FepListSourcePath(entry.fepId)), otherFolder + "/Song.wav")
        << "the source copy was not beside the document";
    // A zero in the first element empties the path. The source copy name is still set, so only its
    // folder changes.
    entry.documentPath[0] = 0;
    EXPECT_EQ(Text(FepListSourcePath(entry.fepId)), Folder(GetFepsPath, u"Song.wav"))
        << "without a document folder the source copy was not in the Feps folder";
    // An id without an entry gives null, unlike the empty string for a known Fep without a source
    // copy.
    EXPECT_EQ(FepListSourcePath(kNoFepId), nullptr) << "the id meaning none has a source copy";
    EXPECT_EQ(FepFilePathById(12345678), nullptr) << "an unknown id has a file";
}

// Two different rules keep the files in place. In a Fep's name each slash becomes an underscore
// and the dots stay, so "../../Escape" turns into ".._.._Escape".
TEST_F(FepFileNames, NamesFromAFepListFileCannotLeaveTheirFolder) {
    int32_t index = AddFep(u"../../Escape");
    FepListEntry& entry = FepListEntries[index];
    EXPECT_EQ(Text(FepFilePathById(entry.fepId)), Folder(GetFepsPath, u".._.._Escape.fep"))
        << "a Fep's name led its file out of the Feps folder";
    // A source copy name is cut down to its last part instead: "../../../victim.wav" leaves
    // "victim.wav".
    WideCopy(entry.sourceCopyName, kFepPathCapacity, u"../../../victim.wav");
    EXPECT_EQ(Text(FepListSourcePath(entry.fepId)), Folder(GetFepsPath, u"victim.wav"))
        << "a source copy name led the source copy out of its folder";
    // The last part of ".." is ".." itself, which would name the parent folder, so it is treated
    // as having no source copy.
    WideCopy(entry.sourceCopyName, kFepPathCapacity, u"..");
    EXPECT_EQ(Text(FepListSourcePath(entry.fepId)), "") << "a source copy name of .. named a folder";
}

}  // namespace

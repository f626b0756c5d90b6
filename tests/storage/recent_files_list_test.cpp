// The recent-files list: saving six different projects keeps the last five, newest first; saving one
// already listed moves it to the top without a second copy; the menu shows each as its number and file
// name with extension; paths compare exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "storage/recent_files.h"

namespace {

std::vector<std::string> Listed() {
    std::vector<std::string> paths;
    for (int32_t i = 0; i < RecentFilesList.count; ++i) paths.push_back(WideToUtf8(RecentFilesList.paths[i]));
    return paths;
}

}  // namespace

TEST(RecentFilesList, KeepsTheLastFiveNewestFirstWithoutDuplicates) {
    RecentFilesList = {};
    for (int32_t k = 1; k <= 6; ++k) RecentFilesAdd(Utf8ToWide("/music/song" + std::to_string(k) + ".fep").c_str());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"/music/song6.fep", "/music/song5.fep", "/music/song4.fep",
                                                  "/music/song3.fep", "/music/song2.fep"}))
        << "six saves did not leave the last five, newest first";
    RecentFilesAdd(u"/music/song3.fep");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"/music/song3.fep", "/music/song6.fep", "/music/song5.fep",
                                                  "/music/song4.fep", "/music/song2.fep"}))
        << "a re-save did not move the file to the top once";
    // Paths compare exactly: another case is another file.
    RecentFilesAdd(u"/music/SONG3.fep");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"/music/SONG3.fep", "/music/song3.fep", "/music/song6.fep",
                                                  "/music/song5.fep", "/music/song4.fep"}))
        << "a path differing only in case replaced another file";

    struct Row {
        int32_t index;
        const char* text;
    };
    for (const Row& row : {Row{0, "1 SONG3.fep"}, Row{4, "5 song4.fep"}, Row{5, ""}, Row{-1, ""}}) {
        char16_t text[kRecentFileMenuTextUnits] = {u'x'};
        RecentFileMenuText(row.index, text);
        EXPECT_EQ(WideToUtf8(text), row.text) << "wrong menu text for recent file " << row.index;
    }
    RecentFilesList = {};
}

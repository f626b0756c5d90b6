// Damaged project files (tests/storage/data/project_*): a notation list, a note list or a background
// image that claims more than the rest of the file can hold is refused at once with the open-error
// message, and the open leaves the documents that were there before, and the file, as they were.
#include "storage/project_open_fixture.h"

#include <chrono>
#include <string>
#include <vector>

#include "document/note_access.h"
#include "support/test_files.h"

class DamagedProject : public ProjectOpenFixture {};

TEST_F(DamagedProject, CountsAndSizesPastTheEndAreRefusedAtOnce) {
    struct Row { const char* file; const char* what; };
    const Row kRows[] = {
        {"project_huge_notation_count.fep", "the first notation list claims 2^31 - 16 elements"},
        {"project_huge_second_notation_count.fep", "the second notation list claims 2^31 - 16 elements"},
        {"project_notation_count_past_end.fep", "30 elements claimed, fewer bytes than that left"},
        {"project_note_count_past_end.fep", "four million notes claimed in a 1 KB file"},
        {"project_huge_background_image.fep", "a background image of 4 GB claimed"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        const std::string path = std::string(KORVO_TEST_DATA_DIR) + "/" + row.file;
        const std::vector<uint8_t> before = FileBytes(path);
        ASSERT_FALSE(before.empty()) << "the crafted file is missing";
        Reset();
        const int32_t earlier = AddTrackWithNotes(7, 1);
        ASSERT_GE(earlier, 0);
        ClearShownMessages();

        const auto start = std::chrono::steady_clock::now();
        const int32_t result =
            DLOpenProject(Wide(path).c_str(), -1, false, false, false, 0, 0, true, -1, -1, 0, 0, 0, 0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(result, -1) << "a project with a damaged notation count was opened";
        EXPECT_LT(seconds, 0.5) << "refusing a small damaged project took " << seconds << " s";
        EXPECT_GE(ShownMessageCount(), 1u) << "the user was not told the project cannot be opened";
        uint32_t inUse = 0;
        for (uint32_t t = 0; t < DLNumTracks; ++t) inUse += (DLTracks[t].flags & kTrackSlotInUse) != 0 ? 1 : 0;
        EXPECT_EQ(inUse, 1u) << "the refused open left a half-read track behind";
        EXPECT_EQ(DLTracks[earlier].noteLists[0].count, 7u) << "the document open before changed";
        EXPECT_EQ(FileBytes(path), before) << "opening a damaged project changed the file";
    }
}

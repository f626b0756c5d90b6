// Damaged FepList files (tests/storage/data/feplist_*): counts of entries or FepCuts that the file cannot
// hold and a damaged completion marker are refused at once with the FepList's own message, leave the
// list empty, and leave the file as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "storage/fep_list.h"
#include "storage/fep_list_file.h"
#include "storage/fep_list_fixture.h"
#include "support/shown_messages.h"
#include "support/test_files.h"

namespace {

// The build defines KORVO_TEST_DATA_DIR as a string literal without a closing slash, so one is
// added here.
const std::string kData = std::string(KORVO_TEST_DATA_DIR) + "/";

// Adds nothing to the fixture; it gives these tests their suite name.
class DamagedFepList : public FepListFixture {};

}  // namespace

TEST_F(DamagedFepList, IsRefusedQuicklyWithItsMessageAndKeepsNothing) {
    struct Row { const char* file; const char* what; };
    // In the second row one entry really is present, so a reader that takes entries one by one has
    // something to drop again when the next is missing.
    const Row kRows[] = {
        {"feplist_huge_entry_count.feplist", "a 12-byte header claiming 65,535 entries"},
        {"feplist_entry_count_past_end.feplist", "two entries claimed, one present"},
        {"feplist_cut_count_past_end.feplist", "an entry claiming 255 FepCuts that are not there"},
        {"feplist_damaged_marker.feplist", "a whole list whose completion marker is damaged"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        const std::string path = kData + row.file;
        // Kept for the comparison after the load. The check for empty bytes matters because a
        // missing file could fail to load as well, and the row would then prove nothing about
        // damage.
        const std::vector<uint8_t> before = FileBytes(path);
        ASSERT_FALSE(before.empty()) << "the crafted file is missing";
        // Gives the list an entry before the load, so the count of 0 expected below also shows
        // that a refused load does not keep the earlier list.
        AddFep(u"Earlier");
        // Drops messages from the setup and the row before, so the last message checked below can
        // only come from this load.
        ClearShownMessages();

        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(FepListLoad(Utf8ToWide(path).c_str())) << "a damaged FepList was read as good";
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 0.5) << "refusing a tiny damaged FepList took " << seconds << " s";
        EXPECT_EQ(FepListCount, 0u) << "entries of a refused FepList were kept";
        // A count of 0 alone would not show that the array was released, so the pointer is checked
        // too.
        EXPECT_EQ(FepListEntries, nullptr) << "a refused FepList left its entry array behind";
        EXPECT_EQ(LastShownMessage(), std::u16string(kFepListNotSavedProperly))
            << "the user was not told the FepList cannot be opened";
        EXPECT_EQ(FileBytes(path), before) << "reading a damaged FepList changed the file";
    }
}

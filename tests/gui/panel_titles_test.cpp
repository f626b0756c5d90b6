// The panels' titles: the Feps panel names a FepList file other than the default one, the Layers panel
// shows its short name, the Inputs panel counts what it lists, and a title copies names as they are.
#include <gtest/gtest.h>

#include <string>

#include "gui/gui_panels.h"
#include "gui/panel_titles.h"
#include "storage/fep_list.h"

namespace {

// Checks the title text that PanelTitleText and SetPanelTitleText leave in a panel's header entry
// 1. The fixture keeps three panels of kinds 1, 11 and 14 in its own vector. The first one's title
// depends on the global FepListPath, so a case sets the path before it asks for the title. That
// global is saved before each test and put back after it.
class PanelTitles : public testing::Test {
protected:
    void SetUp() override {
        std::char_traits<char16_t>::copy(savedPath_, FepListPath, kFepPathCapacity);
        for (uint32_t id : {1u, 11u, 14u}) {
            panels_.emplace_back();
            InitPanel(&panels_.back(), id, kPanelSideLeft, 0, kPanelOpen, 240, 420, 0);
        }
    }
    void TearDown() override { std::char_traits<char16_t>::copy(FepListPath, savedPath_, kFepPathCapacity); }
    // The count takes in the terminator, so nothing of a longer earlier path shows after a shorter
    // one. The path must have fewer than kFepPathCapacity units.
    static void SetPath(const std::u16string& path) {
        std::char_traits<char16_t>::copy(FepListPath, path.c_str(), path.size() + 1);
    }
    // Builds the title anew on each call, then reads it back; std::get throws if the entry holds
    // another payload than text.
    static std::u16string TitleOf(GuiPanel& panel) {
        PanelTitleText(&panel);
        return std::get<PanelTextPayload>(panel.header.entries[1].payload).text;
    }
    std::vector<GuiPanel> panels_;
    char16_t savedPath_[kFepPathCapacity]{};
};

TEST_F(PanelTitles, TitlesFollowTheListShownAndTheSelection) {
    const std::u16string feps(PanelKind(1).shortName);
    // The default file name matches in any case, so fEPlIST.fepl adds nothing, while "Songs
    // 2.fepl" loses its folder and extension and follows a dash. An empty path counts as the
    // default.
    struct Case {
        const char16_t* path;
        std::u16string title;
    } cases[] = {
        {u"/home/u/Feps/FepList.fepl", feps},
        {u"/home/u/Feps/fEPlIST.fepl", feps},
        {u"/home/u/Feps/Songs 2.fepl", feps + u" - Songs 2"},
        {u"", feps},
    };
    for (const Case& c : cases) {
        SetPath(c.path);
        EXPECT_EQ(TitleOf(panels_[0]), c.title) << "FepList file " << std::u16string(c.path).size() << " units long";
    }
    EXPECT_EQ(TitleOf(panels_[1]), std::u16string(PanelKind(11).shortName)) << "the Layers panel shows its name";
    EXPECT_EQ(TitleOf(panels_[2]), std::u16string(PanelKind(14).shortName) + u"s")
        << "with no layer selected the Inputs panel's title is its name in the plural";
}

TEST_F(PanelTitles, ATitleCopiesNamesAsTheyAreAndCutsThem) {
    // Used as a format string, this name would have %s and %d replaced instead of shown.
    SetPanelTitleText(&panels_[1], u"100%s %d");
    EXPECT_EQ(std::get<PanelTextPayload>(panels_[1].header.entries[1].payload).text, u"100%s %d")
        << "a name with format marks must be shown as it is";
    const std::u16string longName(300, u'x');
    SetPanelTitleText(&panels_[1], longName.c_str());
    EXPECT_EQ(std::get<PanelTextPayload>(panels_[1].header.entries[1].payload).text.size(), 127u)
        << "a long title is cut to the entry's capacity";
}

}  // namespace

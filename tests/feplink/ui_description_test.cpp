// The view layer's UI descriptions: a template read with its background bitmap resolved, and the files
// that give no template (missing, not well-formed, no template of that name, a template without a size).
#include <gtest/gtest.h>

#include <fstream>

#include "feplink_test_home.h"
#include "vstgui/vstgui_description.h"

using namespace VSTGUI;

namespace {

// Writes small XML texts into the test home and has ReadUIDescriptionTemplate look up a template
// by name, checking either the filled struct or the refusal. One description serves both tests,
// since asking it for a name it lacks is a failure case too. Writing truncates the file, so rows
// can share a path, and the temporary stream is closed before the path is returned to the reader.
std::string WriteDescription(const std::string& name, const std::string& text) {
    const std::string path = FeplinkTestHome() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

// The wanted bitmap and template both come second, so a reader that took the first of either would
// be caught.
const char* const kDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<vstgui-ui-description version="1">
  <bitmaps>
    <bitmap name="other" path="other.png"/>
    <bitmap name="logo" path="Logo#2x.png" scale-factor="2"/>
  </bitmaps>
  <template name="small" class="CViewContainer" size="10, 10"/>
  <template name="view" class="Logo" origin="3, 4" size="768, 445" bitmap="logo"/>
</vstgui-ui-description>
)";

}  // namespace

TEST(UIDescriptionTest, ATemplateIsReadWithItsBackgroundBitmap) {
    const std::string path = WriteDescription("good.uidesc", kDescription);
    UIDescriptionTemplate view{};
    ASSERT_TRUE(ReadUIDescriptionTemplate(path, "view", &view)) << "the template \"view\" was not found";
    EXPECT_EQ(view.viewClass, "Logo");
    EXPECT_EQ(view.size.left, 3);
    EXPECT_EQ(view.size.top, 4);
    // Origin and size are joined into one rectangle: left 3 and width 768 put the right edge at
    // 771.
    EXPECT_EQ(view.size.getWidth(), 768);
    EXPECT_EQ(view.size.getHeight(), 445);
    EXPECT_EQ(view.bitmapFile, "Logo#2x.png") << "the template's bitmap was not resolved to its file";
    EXPECT_EQ(view.bitmapScaleFactor, 2.0);
    UIDescriptionTemplate small{};
    ASSERT_TRUE(ReadUIDescriptionTemplate(path, "small", &small));
    EXPECT_EQ(small.bitmapFile, "") << "a template without a bitmap got one";
}

TEST(UIDescriptionTest, FilesWithoutTheTemplateGiveNone) {
    struct Row {
        const char* what;
        const char* text;  // nullptr: no file
        const char* name;
    };
    // In the second row the template element itself is complete and only the closing tags are
    // missing, so a reader that stopped at the first match would wrongly succeed.
    const Row rows[] = {
        {"missing file", nullptr, "view"},
        {"not well-formed", "<vstgui-ui-description><template name=\"view\" size=\"1, 1\" class=\"A\">", "view"},
        {"no such template", kDescription, "editor"},
        {"template without a size", "<d><template name=\"view\" class=\"A\"/></d>", "view"},
    };
    for (const Row& row : rows) {
        const std::string path = row.text != nullptr ? WriteDescription("bad.uidesc", row.text)
                                                     : FeplinkTestHome() + "/none.uidesc";
        UIDescriptionTemplate result{};
        EXPECT_FALSE(ReadUIDescriptionTemplate(path, row.name, &result)) << row.what;
    }
}

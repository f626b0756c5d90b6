// The pointer cursors: every image pair the generator draws at build time is in the Resources folder at
// 32 and 64 pixels with ink in it, the GUI's and the platform's cursor tables are filled as their tables
// say (and without a window system the table is filled without harm), a pair missing its "_x2" image gives no cursor,
// and the resize, text and hand cursors show the system's own when set.
#include <gtest/gtest.h>

#include <SDL.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/toolkit/gui_cursors.h"
#include "platform/app_location.h"
#include "platform/backing_scale.h"
#include "platform/pointer_cursors.h"
#include "platform/system_string.h"
#include "support/wait_until.h"

namespace {

struct ImageSize {
    bool read = false;
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasInk = false;  // some pixel is not fully transparent
};

ImageSize ReadImage(const std::string& path) {
    ImageSize size;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return size;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return size;
    size.read = true;
    size.width = image.width;
    size.height = image.height;
    for (size_t i = 3; i < pixels.size(); i += 4) size.hasInk = size.hasInk || pixels[i] != 0;
    return size;
}

// Writes a side x side PNG of one opaque colour.
void WriteImage(const std::string& path, uint32_t side) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = side;
    image.height = side;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(side * side * 4, 0xFF);
    ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr), 0)
        << "the test could not write " << path;
}

class PointerCursors : public testing::Test {
protected:
    // The cursors are the X server's: when the test display refuses a connection for a moment (a busy
    // machine), SDL would fall back to a driver without cursors, so the X driver is asked for by name
    // and its start is tried again until the display answers.
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        ASSERT_TRUE(WaitUntil(10.0, [] { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; })) << SDL_GetError();
    }
    void TearDown() override {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        unsetenv("KORVO_RESOURCES");
        BackingScaleX = 1.0f;
        BackingScaleY = 1.0f;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

}  // namespace

TEST(CursorImages, EveryPairIsInTheResourcesAtBothSizes) {
    const std::string folder = ResourcesFolderUtf8() + "/";
    int pairs = 0;
    for (const GuiCursorRow& row : GuiCursorRows) {
        if (row.image == nullptr) continue;
        ++pairs;
        const std::string name = WideToUtf8(row.image);
        SCOPED_TRACE(name);
        const ImageSize normal = ReadImage(folder + name);
        const ImageSize high = ReadImage(folder + name.substr(0, name.size() - 4) + "_x2.png");
        ASSERT_TRUE(normal.read) << "the cursor image is missing from the Resources folder";
        ASSERT_TRUE(high.read) << "the high-resolution cursor image is missing from the Resources folder";
        EXPECT_EQ(normal.width, 32u) << "a cursor image should be 32 pixels wide";
        EXPECT_EQ(normal.height, 32u) << "a cursor image should be 32 pixels high";
        EXPECT_EQ(high.width, 64u) << "a high-resolution cursor image should be 64 pixels wide";
        EXPECT_EQ(high.height, 64u) << "a high-resolution cursor image should be 64 pixels high";
        EXPECT_TRUE(normal.hasInk && high.hasInk) << "a cursor image is blank";
        EXPECT_LT(row.hotSpotX, 32.0f) << "the hot spot lies outside the image";
        EXPECT_LT(row.hotSpotY, 32.0f) << "the hot spot lies outside the image";
    }
    EXPECT_EQ(pairs, 28) << "the cursor table should name 28 image pairs";
}

TEST_F(PointerCursors, LoadingFillsEachTableTheRowNames) {
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        BackingScaleX = scale;
        BackingScaleY = scale;
        EXPECT_TRUE(LoadCursors()) << "loading the cursors always succeeds";
        for (int32_t row = 0; row < kGuiCursorCount; ++row) {
            SCOPED_TRACE(row);
            EXPECT_NE(GuiCursors.normal[row], nullptr) << "a cursor of the normal table did not load";
            if (GuiCursorRows[row].both) {
                EXPECT_EQ(GuiCursors.highResolution[row], GuiCursors.normal[row])
                    << "a cursor for both tables should be the same cursor in each";
            } else {
                EXPECT_EQ(GuiCursors.highResolution[row], nullptr)
                    << "a cursor for normal displays only should not be in the high-resolution table";
            }
        }
    }
}

TEST_F(PointerCursors, APairMissingItsHighResolutionImageGivesNoCursor) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "cursor_pairs";
    std::filesystem::create_directories(folder);
    setenv("KORVO_RESOURCES", folder.c_str(), 1);
    WriteImage((folder / "ptr_test.png").string(), 32);
    std::filesystem::remove(folder / "ptr_test_x2.png");
    EXPECT_EQ(LoadCursorImage(u"ptr_test.png", 4, 4), nullptr) << "a pair without its _x2 image made a cursor";
    EXPECT_EQ(LoadCursorImage(u"ptr_absent.png", 4, 4), nullptr) << "a missing image made a cursor";

    WriteImage((folder / "ptr_test_x2.png").string(), 64);
    for (float scale : {1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(scale);
        BackingScaleX = scale;
        SDL_Cursor* cursor = LoadCursorImage(u"ptr_test.png", 31, 31);
        EXPECT_NE(cursor, nullptr) << "a whole pair should make a cursor, its hot spot at the far corner";
        if (cursor != nullptr) SDL_FreeCursor(cursor);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(PointerCursors, ThePlatformTableHoldsEverySystemAndToolCursor) {
    EXPECT_TRUE(LoadCursors()) << "loading the cursors always succeeds";
    for (int32_t slot = 0; slot < kPlatformCursorCount; ++slot) {
        EXPECT_NE(PlatformCursors[slot], nullptr) << "slot " << slot << " of the platform's cursor table is empty";
    }
    struct Row {
        const char* name;
        SDL_Cursor* (*accessor)();
        PlatformCursorSlot slot;
    };
    const Row rows[] = {
        {"hand", GetHandCursor, kCursorHand},
        {"I-beam", GetIBeamCursor, kCursorText},
        {"left-right", GetResizeLeftRightCursor, kCursorResizeLeftRight},
        {"up-down", GetResizeUpDownCursor, kCursorResizeUpDown},
        {"diagonal", GetResizeDiagonalCursor, kCursorResizeDiagonal},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.accessor(), PlatformCursors[row.slot]) << "the " << row.name << " accessor answers another cursor";
    }
}

TEST_F(PointerCursors, SettingAResizeTextOrHandCursorShowsTheSystemOne) {
    ASSERT_TRUE(LoadCursors()) << "loading the cursors always succeeds";
    struct Row {
        const char* name;
        int32_t row;           // of the GUI's table
        int32_t shownSlot;     // of the platform's table; -1: the cursor itself
    };
    const Row rows[] = {
        {"west-east arrows", 4, kCursorResizeLeftRight},
        {"line west-east", 8, kCursorResizeLeftRight},
        {"line east keeps its own image", 9, -1},
        {"north-south arrows", 5, kCursorResizeUpDown},
        {"the I-beam", 11, kCursorText},
        {"the pointing hand", 10, kCursorHand},
        {"a tool cursor", 0, -1},
        {"the diagonal arrows", 6, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SDL_Cursor* cursor = GuiCursors.normal[row.row];
        ASSERT_NE(cursor, nullptr) << "the cursor did not load";
        SetCursor(cursor);
        EXPECT_EQ(SDL_GetCursor(), row.shownSlot < 0 ? cursor : PlatformCursors[row.shownSlot])
            << "the wrong cursor shows";
        SetCursorObject(cursor);
        EXPECT_EQ(SDL_GetCursor(), cursor) << "setting the cursor object replaced it";
    }
    SetArrowCursor();
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor()) << "the arrow did not come back";
}

TEST(PointerCursorsWithoutWindowSystem, TheDummyDriverFillsTheTableWithoutHarm) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_EQ(LoadPlatformCursors(), 1) << "filling the table always answers 1";
    // Whatever the driver could make, setting, hiding and showing the table's cursors must be safe.
    for (int32_t slot = 0; slot < kPlatformCursorCount; ++slot) SetCursor(PlatformCursors[slot]);
    SetCursor(GetResizeDiagonalCursor());
    HideCursor();
    ShowCursor();
    SetArrowCursor();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("SDL_VIDEODRIVER");
}

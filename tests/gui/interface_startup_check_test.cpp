// The interface start-up check on a real main view under the test display, reading a copy of the skin
// images the build draws: a whole skin passes, makes the three menu windows with their own textures and
// leaves the main view's context current; a missing or altered image ends start-up with its message, no
// menu window and drawing switched off. Also the skin's own promises: every listed image is drawn, and the
// logo and the credits box carry the fingerprints the loader checks.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "gui/frame_drawing.h"
#include "gui/toolkit/gui_context.h"
#include "gui/toolkit/gui_context_index.h"
#include "gui/gui_gl_startup.h"
#include "app/shell/interface_startup_check.h"
#include "gui/main_opengl_view.h"
#include "gui/menu_window.h"
#include "gui/toolkit/skin_textures.h"
#include "platform/main_window_slots.h"
#include "platform/system_string.h"
#include "storage/file_word_checksum.h"
#include "support/shown_messages.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShippedResources = fs::path(KORVO_SOURCE_DIR) / "resources" / "Resources";

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

TEST(SkinImages, EveryListedImageIsDrawnAndTheLogoAndCreditsCarryTheirFingerprints) {
    std::set<std::string> names;
    for (const char* name : kSkinImageNames) {
        ASSERT_NE(name, nullptr) << "the skin list has fewer than " << kSkinImageCount << " images";
        names.insert(name);
        EXPECT_TRUE(fs::is_regular_file(kShippedResources / name)) << "the build did not draw " << name;
    }
    EXPECT_EQ(names.size(), kSkinImageCount) << "a skin image is listed twice";
    for (const char* name : kMenuTextureNames) {
        EXPECT_TRUE(names.count(name) == 1) << "the menu image " << name << " is not a skin image";
    }
    const struct {
        const char* name;
        uint32_t fingerprint;
    } checked[] = {{"Logo.png", kLogoFingerprint}, {"QuendalCredits.png", kCreditsFingerprint}};
    for (const auto& image : checked) {
        const std::u16string path = Wide((kShippedResources / image.name).string());
        EXPECT_EQ(FileWordChecksum(path.c_str()), image.fingerprint)
            << "the drawn " << image.name << " no longer matches the fingerprint the loader checks";
    }
}

// A copy of the skin images and the message texts in a folder of its own, which KORVO_RESOURCES points at.
class InterfaceStartupCheckTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(TestHomeFolder()) / "skin";
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        for (const char* name : kSkinImageNames) fs::copy_file(kShippedResources / name, folder_ / name);
        // The messages' texts are read from the same folder.
        fs::copy(kShippedResources / "en.lproj", folder_ / "en.lproj");
        setenv("KORVO_RESOURCES", folder_.c_str(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("start-up test", 0, 0, 320, 200, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        MainWindowSlots[kMainWindowSlot] = WindowHandleFromSDL(window_);
        view_ = std::make_unique<QDOpenGLView>(window_, 3, nullptr);
        ClearShownMessages();
    }

    void TearDown() override {
        FreeMenuWindows();
        view_.reset();
        MainWindowSlots[kMainWindowSlot] = 0;
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        unsetenv("KORVO_RESOURCES");
        GuiDrawingDisabled = 0;
        RelayoutPending = 0;
        ClearShownMessages();
    }

    bool AnyMenuWindow() const {
        for (int32_t index = 0; index < 3; ++index) {
            if (GuiContextRecord(index)->window != nullptr) return true;
        }
        return false;
    }

    fs::path folder_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<QDOpenGLView> view_;
};

TEST_F(InterfaceStartupCheckTest, AWholeSkinPassesWithThreeMenuWindowsAndTheMainContextCurrent) {
    InterfaceStartupCheck();
    EXPECT_EQ(ShownMessageCount(), 0u) << "a whole skin should start without a message: "
                                       << WideToUtf8(LastShownMessage().c_str());
    EXPECT_EQ(GuiDrawingDisabled, 0) << "a passed check must leave drawing on";
    EXPECT_EQ(GuiGLReady, 1) << "the GUI's GL start-up should have finished";
    EXPECT_EQ(SDL_GL_GetCurrentWindow(), window_) << "the main view's context should be current again";
    EXPECT_EQ(CurrentGuiContextIndex(), 3);
    for (int32_t index = 0; index < 3; ++index) {
        const GuiContext* record = GuiContextRecord(index);
        ASSERT_NE(record->window, nullptr) << "menu window " << index << " was not made";
        EXPECT_FALSE(SDL_GetWindowFlags(record->window->menuWindow()->window) & SDL_WINDOW_SHOWN)
            << "menu window " << index << " should start hidden";
        EXPECT_NE(record->fonts.regular, nullptr) << "menu window " << index << " has no fonts";
        for (size_t slot = 0; slot < kMenuTextureCount; ++slot) {
            const bool stereoPass = slot + kMenuTextureFirstSlot == kMenuStereoPassSlot ||
                                    slot + kMenuTextureFirstSlot == kMenuStereoPassOnSlot;
            EXPECT_EQ(record->textures[slot] != 0, !stereoPass)
                << "menu window " << index << " slot " << slot + kMenuTextureFirstSlot << " ("
                << kMenuTextureNames[slot] << ")";
            EXPECT_NE(record->textures[slot], GuiContextRecord(3)->textures[slot])
                << "menu window " << index << " should keep its own copy of " << kMenuTextureNames[slot];
        }
    }
    // The main view's record holds the drawing set's menu textures; a menu window's context is found by
    // the window the GL context is current on.
    EXPECT_EQ(GuiContextRecord(3)->textures[0], *SkinTextureSlot("Menu.png"));
    SDL_GL_MakeCurrent(GuiContextRecord(1)->window->menuWindow()->window, SDL_GL_GetCurrentContext());
    EXPECT_EQ(CurrentGuiContextIndex(), 1);
    SDL_GL_MakeCurrent(window_, SDL_GL_GetCurrentContext());
}

TEST_F(InterfaceStartupCheckTest, AMissingOrAlteredSkinImageEndsStartUpWithItsMessageAndNoDrawing) {
    const struct {
        const char* image;
        bool remove;  // else a byte is appended, so the fingerprint changes but the PNG still decodes
        const char* message;
    } cases[] = {
        {"Tooltip.png", true, "(error 4524)"},
        {"Logo.png", true, "(error 4524)"},
        {"Logo.png", false, "(stage 3, error 4524, code 1, detail 0): \"Logo\""},
        {"QuendalCredits.png", false, "(stage 3, error 4524, code 1, detail 0): \"QuendalCredits\""},
        {"BlackKeyDown.png", true, "(error 4524)"},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(std::string(damage.image) + (damage.remove ? " removed" : " altered"));
        const fs::path path = folder_ / damage.image;
        if (damage.remove) {
            fs::remove(path);
        } else {
            std::ofstream(path, std::ios::binary | std::ios::app).write("0123456789abcdef", 16);
        }
        InterfaceStartupCheck();
        ASSERT_EQ(ShownMessageCount(), 1u) << "a damaged skin should be told with one message";
        EXPECT_NE(WideToUtf8(LastShownMessage().c_str()).find(damage.message), std::string::npos)
            << "the message should name the failure: " << WideToUtf8(LastShownMessage().c_str());
        EXPECT_EQ(GuiDrawingDisabled, 1) << "a failed check must switch drawing off";
        EXPECT_EQ(GuiGLReady, 0) << "a failed check must free the GUI's GL resources";
        EXPECT_FALSE(AnyMenuWindow()) << "a failed main check must make no menu window";
        EXPECT_EQ(*SkinTextureSlot("Menu.png"), 0u) << "the loaded skin textures must be freed";
        fs::copy_file(kShippedResources / damage.image, path, fs::copy_options::overwrite_existing);
        GuiDrawingDisabled = 0;
        ClearShownMessages();
    }
}

TEST_F(InterfaceStartupCheckTest, OnlyTheThreeMenuWindowTypesCanBeMade) {
    for (int32_t type : {-1, 3, 4}) EXPECT_FALSE(CreateMenuWindow(type)) << "type " << type << " is no menu window";
    EXPECT_FALSE(AnyMenuWindow());
}

}  // namespace

// The interface start-up check (see interface_startup_check.h). Main thread.
#include "app/shell/interface_startup_check.h"

#include <SDL.h>

#include <cstdint>

#include "app/shell/main_window_controller.h"
#include "editor/edit_modes.h"
#include "gui/frame_drawing.h"
#include "gui/gl_context.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/gui_gl_startup.h"
#include "gui/toolkit/texture_exception.h"
#include "platform/message_by_key.h"
#include "platform/path_strings.h"

namespace {

// The codes the messages carry.
constexpr uint32_t kContextCheckPassed = 4507;
constexpr uint32_t kMainTextFailure = 4512;
constexpr uint32_t kMainTextureFailure = 4524;
constexpr uint32_t kFirstMenuWindowFailure = 4527;
constexpr uint32_t kMenuTextureFailure = 4530;
constexpr uint32_t kMenuTextFailure = 4531;
// The stage of the main context's check; the menu windows' stages are their types.
constexpr int32_t kMainStage = 3;

void ShowTextureFailure(int32_t stage, uint32_t code, const QDTextureException& exception) {
    char16_t name[kSplitPathPartCapacity];
    _wsplitpath(exception.path, nullptr, nullptr, name, nullptr);
    ShowMessageByKey(0, "ER_QDopenglfailedtextures", stage, static_cast<int32_t>(code),
                     static_cast<int32_t>(exception.code), static_cast<int32_t>(exception.detail), name);
}

void ShowTextFailure(int32_t stage, uint32_t code, const QDTextException& exception) {
    ShowMessageByKey(0, "ER_QDopenglfailedtext", stage, static_cast<int32_t>(code),
                     static_cast<int32_t>(exception.step), static_cast<int32_t>(exception.error));
}

// The main context's check; false after its message.
bool CheckMainContext() {
    try {
        const uint32_t result = GLCheckExtensions();
        if (result == kContextCheckPassed) return true;
        ShowMessageByKey(0, "ER_QDopenglfailed", static_cast<int32_t>(result));
    } catch (const QDTextureException& exception) {
        ShowTextureFailure(kMainStage, kMainTextureFailure, exception);
    } catch (const QDTextException& exception) {
        ShowTextFailure(kMainStage, kMainTextFailure, exception);
    }
    return false;
}

// Makes the menu windows 0, 1 and 2 in order; false after the message of the first that fails.
bool CreateMenuWindows() {
    for (int32_t type = 0; type < 3; ++type) {
        try {
            if (CreateMenuWindow(type)) continue;
            ShowMessageByKey(0, "ER_QDopenglfailed", static_cast<int32_t>(kFirstMenuWindowFailure) + type);
        } catch (const QDTextureException& exception) {
            ShowTextureFailure(type, kMenuTextureFailure, exception);
        } catch (const QDTextException& exception) {
            ShowTextFailure(type, kMenuTextFailure, exception);
        }
        return false;
    }
    return true;
}

}  // namespace

void InterfaceStartupCheck() {
    bool passed = CheckMainContext();
    SDL_Window* mainWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext mainContext = SDL_GL_GetCurrentContext();
    if (passed) passed = CreateMenuWindows();
    if (mainWindow != nullptr) SDL_GL_MakeCurrent(mainWindow, mainContext);
    if (passed) {
        // The current mode is set anew, so that its ranges and pointer suit the interface just made.
        SetEditMode(EditMode, 0);
        return;
    }
    GuiDrawingDisabled = 1;
    if (QDWindowController* controller = MainWindowController(); controller != nullptr) {
        controller->windowPerformClose();
    }
    FreeGuiResources();
}

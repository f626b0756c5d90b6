// The open and save panels (see file_panels.h). tk_getOpenFile answers a Tcl list of paths with
// -multiple, one path without it, and an empty text when cancelled. Main thread only.
#include "app/dialogs/file_panels.h"

#include <tcl.h>

#include <filesystem>

#include "app/general_settings.h"
#include "app/shell/tk_dialogs.h"
#include "platform/main_queue.h"
#include "platform/pointer_cursors.h"
#include "platform/system_string.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/tk_interpreter.h"
#include "scripting/script_windows.h"
#include "storage/open_file_queue.h"

bool ModalPanelOpen = false;

namespace {

OpenPanelPickerHook picker = nullptr;

// The open picker of Tk: false without a Tk root or on a cancel.
bool TkPickFiles(int32_t mode, const std::string& folder, std::vector<std::string>* files) {
    std::string patterns;
    for (const std::string& type : OpenPanelFileTypes(mode)) patterns += (patterns.empty() ? "." : " .") + type;
    const std::string filter = std::string(mode == kOpenPanelFepList ? "{FepList}" : "{Documents and media}") +
                               " {" + patterns + "}";
    std::vector<std::string> words = {"tk_getOpenFile", "-filetypes", "{" + filter + "}", "-title", "Open"};
    if (!folder.empty()) {
        words.push_back("-initialdir");
        words.push_back(folder);
    }
    if (mode != kOpenPanelFepList) {
        words.push_back("-multiple");
        words.push_back("1");
    }
    std::string answer;
    if (!TkEvaluate(words, &answer) || answer.empty()) return false;
    if (mode == kOpenPanelFepList) {
        files->push_back(answer);
        return true;
    }
    int count = 0;
    const char** items = nullptr;
    if (Tcl_SplitList(nullptr, answer.c_str(), &count, &items) != TCL_OK) return false;
    for (int i = 0; i < count; ++i) files->emplace_back(items[i]);
    Tcl_Free(reinterpret_cast<char*>(items));
    return !files->empty();
}

// Copies text into a settings path of kSettingPathUnits units, cut short when longer.
void StoreFolder(const std::string& folder, char16_t* setting) {
    const std::u16string wide = Utf8ToWide(folder);
    const size_t units = std::min(wide.size(), static_cast<size_t>(kSettingPathUnits - 1));
    std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(units), setting);
    setting[units] = 0;
}

void FinishOpenPanel(int32_t mode, bool chosen, const std::vector<std::string>& files) {
    ModalPanelOpen = false;
    BeginAppCommand(true, false);
    if (chosen) {
        EmptyOpenFileQueue();
        if (mode != kOpenPanelFepList && !files.empty()) {
            StoreFolder(std::filesystem::path(files.front()).parent_path().string(), GlobalSettings.openDirectory);
        }
        for (const std::string& file : files) {
            std::u16string path = Utf8ToWide(file);
            if (path.size() > kOpenFileQueuePathUnits - 1) path.resize(kOpenFileQueuePathUnits - 1);
            bool queued = false;
            bool full = false;
            if (!OpenFileByExtension(path.c_str(), &queued, &full) || full) break;
        }
        // Interim: the main view's mouse-press state is not cleared after the panel.
        if (OpenFileQueue.count > 0) ScheduleOpenQueuedFiles(0);
    }
    SetScriptWindowsVisible(true, true);
    // Interim: the video window is neither hidden nor shown again around the panel.
    EndAppCommand();
}

}  // namespace

std::vector<std::string> OpenPanelFileTypes(int32_t mode) {
    if (mode == kOpenPanelFepList) return {"feplist"};
    return {"fep", "aif", "aiff", "mp3", "wav", "flac", "ogg", "oga", "mid", "m4a", "aac", "mp4", "m4v", "mov", "qt",
            "avi"};
}

OpenPanelPickerHook SetOpenPanelPickerHook(OpenPanelPickerHook hook) {
    const OpenPanelPickerHook previous = picker;
    picker = hook;
    return previous;
}

void FileOpenPanel(int32_t mode, const char16_t* folder) {
    if (ModalPanelOpen) return;
    SetScriptWindowsVisible(false, true);
    const std::string start =
        WideToUtf8(folder != nullptr && folder[0] != 0 ? folder : GlobalSettings.openDirectory);
    SetArrowCursor();
    ModalPanelOpen = true;
    PostToMainQueue([mode, start] {
        std::vector<std::string> files;
        const bool chosen = picker != nullptr ? picker(mode, start, &files) : TkPickFiles(mode, start, &files);
        FinishOpenPanel(mode, chosen, files);
    });
}

void FileSaveAsPanel(int32_t /*mode*/, int32_t /*index*/, bool /*forCut*/, const char16_t* /*proposedName*/) {}

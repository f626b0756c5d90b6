// The open and save panels (see file_panels.h). tk_getOpenFile answers a Tcl list of paths with
// -multiple, one path without it, and an empty text when cancelled; tk_getSaveFile answers the path or
// an empty text and leaves the chosen type's entry in its type variable. Main thread only.
#include "app/dialogs/file_panels.h"
#include "gui/toolkit/main_window_state.h"

#include <tcl.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/dialogs/video_window.h"
#include "app/general_settings.h"
#include "scripting/host/tk_dialogs.h"
#include "document/tracks/track_table.h"
#include "media/flac_export.h"
#include "media/mp3_export.h"
#include "media/ogg_export.h"
#include "platform/editor_setting_values.h"
#include "platform/mouse_tracking.h"
#include "platform/main_queue.h"
#include "platform/message_text.h"
#include "platform/pointer_cursors.h"
#include "platform/required_hook.h"
#include "platform/system_string.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_package.h"
#include "scripting/host/run_loop_timers.h"
#include "scripting/host/tk_interpreter.h"
#include "scripting/events/script_windows.h"
#include "render/midi_range_export.h"
#include "render/render_file.h"
#include "storage/open_file_queue.h"
#include "storage/save_commands.h"


namespace {

// Copies folder into a settings text of capacity units, cut short when longer.
template <size_t capacity>
void StoreFolder(const std::string& folder, char16_t (&setting)[capacity]) {
    const std::u16string wide = Utf8ToWide(folder);
    const size_t units = std::min(wide.size(), capacity - 1);
    std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(units), setting);
    setting[units] = 0;
}

OpenPanelPickerHook picker = nullptr;
SavePanelPickerHook savePicker = nullptr;
constexpr int32_t kSaveModeExport = 9;
constexpr int32_t kSaveModeCopy = 10;
constexpr int32_t kSaveModeFepScript = 13;
constexpr const char* kSaveTypeVariable = "::korvo::save_type";

// The title key of a save type's pop-up entry.
const char* TitleKeyOf(const std::string& type) {
    if (type == "fep") return "FILE_TYPE_FC";
    if (type == "mp3") return "FILE_TYPE_MP3";
    if (type == "flac") return "FILE_TYPE_FLAC";
    if (type == "ogg") return "FILE_TYPE_OGG";
    if (type == "wav") return "FILE_TYPE_W";
    if (type == "fepscript") return "FILE_TYPE_FEPSCRIPT";
    return "FILE_TYPE_MIDI";
}

bool UsesExportFolder(int32_t mode) { return mode == 6 || mode == 7 || mode == kSaveModeExport; }

}  // namespace

bool TkPickSavePath(const SavePanelRequest& request, std::string* path, int32_t* typeIndex) {
    std::string filetypes;
    for (size_t i = 0; i < request.types.size(); ++i) {
        Tcl_Obj* entry = Tcl_NewListObj(0, nullptr);
        Tcl_IncrRefCount(entry);
        Tcl_ListObjAppendElement(nullptr, entry, Tcl_NewStringObj(request.entries[i].c_str(), -1));
        Tcl_ListObjAppendElement(nullptr, entry, Tcl_NewStringObj(("." + request.types[i]).c_str(), -1));
        filetypes += (filetypes.empty() ? "" : " ") + std::string("{") + Tcl_GetString(entry) + "}";
        Tcl_DecrRefCount(entry);
    }
    std::vector<std::string> words = {"tk_getSaveFile", "-title", "Save", "-initialfile", request.name};
    if (!filetypes.empty()) {
        TkEvaluate({"set", kSaveTypeVariable, request.entries.front()}, nullptr);
        words.insert(words.end(), {"-filetypes", filetypes, "-typevariable", kSaveTypeVariable});
    }
    if (!request.folder.empty()) words.insert(words.end(), {"-initialdir", request.folder});
    std::string answer;
    // The panel waits in a nested loop: meanwhile the main window repaints what the panel and its
    // "Files of type" list uncover, and keys or clicks sent to it are dropped, not run once it closes.
    const HeldRunLoopTimers held;
    if (!TkEvaluate(words, &answer) || answer.empty()) return false;
    *path = answer;
    std::string chosen;
    TkEvaluate({"set", kSaveTypeVariable}, &chosen);
    const auto found = std::find(request.entries.begin(), request.entries.end(), chosen);
    *typeIndex = found == request.entries.end() ? 0 : static_cast<int32_t>(found - request.entries.begin());
    return true;
}

namespace {

std::string LowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

void FinishSavePanel(int32_t mode, int32_t index, bool chosen, const std::string& path, int32_t typeIndex) {
    ModalPanelOpen = false;
    BeginAppCommand(true, false);
    if (chosen) {
        const std::string folder = std::filesystem::path(path).parent_path().string();
        if (UsesExportFolder(mode) || mode == kSaveModeCopy) {
            StoreFolder(folder, DLSettings.saveDirectory);
        } else if (mode == kSaveModeFepScript) {
            StoreFolder(folder, DLSettings.fepScriptSaveDirectory);
        } else {
            StoreFolder(folder, GlobalSettings.saveDirectory);
        }
        const std::u16string target = Utf8ToWide(path);
        const std::string extension = LowerExtension(path);
        if (UsesExportFolder(mode)) {
            DLSettings.saveFilter = typeIndex;
            if (extension == "fep" && mode != kSaveModeExport) {
                // The Fep of a track-less request is the current one (-1 resolves to it).
                SaveFepAs(target.c_str(), index, false);
            } else if (extension == "wav") {
                FepRenderToWaveFile(target.c_str(), 0, 0, 0, -1, nullptr);
            } else if (extension == "mp3") {
                Mp3Export(target.c_str(), 0, 0, 0, -1, nullptr);
            } else if (extension == "flac") {
                FlacExport(target.c_str(), 0, 0, 0, -1, nullptr);
            } else if (extension == "ogg") {
                OggExport(target.c_str(), 0, 0, 0, -1, nullptr);
            } else if (extension == "mid") {
                FepExportMidiFile(target.c_str(), DLCurrentTrack, nullptr);
            }
        } else if (mode == kSaveModeCopy) {
            SaveFepCopy(target.c_str(), index);
        } else if (mode == kSaveModeFepScript) {
            // The index of a script export is the script's id.
            ExportFepScriptPackage(target.c_str(), index);
        }
    }
    SetScriptWindowsVisible(true, true);
    VideoWindowShow();
    EndAppCommand();
}

}  // namespace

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
    // As for the save panel: the main window repaints and drops its input while the panel waits.
    const HeldRunLoopTimers held;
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

namespace {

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
        // The press that led to the panel is over: no drag may start from it.
        ResetMouseTracking();
        if (OpenFileQueue.count > 0) ScheduleOpenQueuedFiles(0);
    }
    SetScriptWindowsVisible(true, true);
    VideoWindowShow();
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
    VideoWindowHide();
    const std::string start =
        WideToUtf8(folder != nullptr && folder[0] != 0 ? folder : GlobalSettings.openDirectory);
    SetArrowCursor();
    ModalPanelOpen = true;
    PostToMainQueue([mode, start] {
        std::vector<std::string> files;
        const bool chosen = RequiredHook(picker, "OpenPanelPickerHook")(mode, start, &files);
        FinishOpenPanel(mode, chosen, files);
    });
}

std::vector<std::string> SavePanelFileTypes(int32_t mode) {
    if (mode == 6 || mode == 7) return {"fep", "mp3", "flac", "ogg", "wav", "mid"};
    if (mode == kSaveModeExport) return {"wav", "mp3", "flac", "ogg", "mid"};
    if (mode == kSaveModeCopy) return {"fep"};
    if (mode == kSaveModeFepScript) return {"fepscript"};
    return {};
}

SavePanelPickerHook SetSavePanelPickerHook(SavePanelPickerHook hook) {
    const SavePanelPickerHook previous = savePicker;
    savePicker = hook;
    return previous;
}

int32_t SavePanelExportFormat() {
    switch (DLSettings.saveFilter) {
        case 1: return 2;
        case 2: return 3;
        case 3: return 4;
        default: return 0;
    }
}

namespace {

// Runs the save panel of mode for index (a FepList entry, or the script's id in mode 13) proposing
// the file name of proposed (a path) with the extension of the mode's first type.
void RunSavePanel(int32_t mode, int32_t index, const std::string& proposed) {
    if (ModalPanelOpen) return;
    SetScriptWindowsVisible(false, true);
    VideoWindowHide();
    SavePanelRequest request;
    request.mode = mode;
    request.types = SavePanelFileTypes(mode);
    for (const std::string& type : request.types) {
        char16_t title[256] = {};
        LoadString(0, TitleKeyOf(type), title, 256);
        request.entries.push_back(WideToUtf8(title) + " (*." + type + ")");
    }
    const size_t slash = proposed.rfind('/');
    std::string name = slash == std::string::npos ? proposed : proposed.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    if (!name.empty()) name += "." + (request.types.empty() ? std::string("fep") : request.types.front());
    request.name = name;
    if (UsesExportFolder(mode)) {
        request.folder = WideToUtf8(DLSettings.saveDirectory);
    } else if (mode == kSaveModeCopy) {
        request.folder = slash == std::string::npos ? std::string() : proposed.substr(0, slash);
    } else if (mode == kSaveModeFepScript) {
        request.folder = WideToUtf8(DLSettings.fepScriptSaveDirectory);
    } else {
        request.folder = WideToUtf8(GlobalSettings.saveDirectory);
    }
    SetArrowCursor();
    ModalPanelOpen = true;
    PostToMainQueue([mode, index, request] {
        std::string path;
        int32_t typeIndex = 0;
        const bool chosen = RequiredHook(savePicker, "SavePanelPickerHook")(request, &path, &typeIndex);
        FinishSavePanel(mode, index, chosen && !path.empty(), path, typeIndex);
    });
}

}  // namespace

void FileSaveAsPanel(int32_t mode, int32_t index, bool /*forCut*/, const char16_t* proposedName) {
    RunSavePanel(mode, index, proposedName != nullptr ? WideToUtf8(proposedName) : std::string());
}

void FepScriptSaveAsPanel(int32_t id) {
    RunSavePanel(kSaveModeFepScript, id, WideToUtf8(FepScriptExportFileName.c_str()));
}

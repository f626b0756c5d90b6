// The FepScript editor's tree of scripts and files (see fep_script_tree.h). Sections: the model and
// its entry points, selecting and opening, the context menus, the tree commands, the treeview. Relies
// on the editor's documents and window, the FepScript store, runner and name prompts, the platform's
// files, folders and collation, message boxes and questions, and Tk. Main thread only.
#include "scripting/editor/fep_script_tree.h"

#include <tcl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/collation.h"
#include "platform/file_operations.h"
#include "platform/file_string_io.h"
#include "platform/folder_enumeration.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/shell_operations.h"
#include "platform/system_string.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_name_prompts.h"
#include "scripting/host/fep_script_package.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/tk_interpreter.h"
#include "scripting/host/yes_no_question.h"

// Keeps a model of the scripts and their files, draws it as a Tk treeview and carries out the
// commands of its context menus. Scripts enter and leave the model through the insert and remove
// functions, and ReloadFepScriptTreeView then builds the rows anew. Row names hold the script id
// and file index, which RowItem turns back into model items. Building a context menu stores the
// clicked script and file in the context variables; the chosen action comes back from Tk by name
// and works on those. The model can be filled before there is a window, since the view is attached
// later.
bool FepScriptTreeCommandActive = false;
QDFepScript* FepScriptTreeContextScript = nullptr;
std::u16string FepScriptTreeContextFile;

namespace {

constexpr uint32_t kPathUnits = 1024;
constexpr const char16_t* kWarningMark = u"\u26a0 ";
constexpr const char16_t* kLockMark = u"\U0001f512";
// The file opened as a script's main one. Its name is fixed here, so the rename and delete
// commands refuse it.
constexpr const char16_t* kMainFileName = u"run.py";
// The default names of a new script file stop at "script_254.py".
constexpr int kLastDefaultNumber = 255;
constexpr size_t kQuestionUnits = 384;
// The lock drawn before a locked script's row: '#' body and shackle, '.' clear.
constexpr const char* kLockImageRows[] = {
    "...#####...", "..##...##..", "..#.....#..", "..#.....#..", "..#.....#..", "###########",
    "###########", "#####.#####", "#####.#####", "#####.#####", "###########", "###########",
};
constexpr const char* kLockImage = "::korvo::fse::lock";
constexpr const char* kLockColour = "#d8b048";

// Raises the tree-command flag for a rename, copy or add-file command.
class TreeCommandFlag {
public:
    // The earlier value is saved rather than assumed to be false, so a command run within another
    // leaves the flag raised until the outer one ends.
    TreeCommandFlag() : previous_(FepScriptTreeCommandActive) { FepScriptTreeCommandActive = true; }
    ~TreeCommandFlag() { FepScriptTreeCommandActive = previous_; }
    TreeCommandFlag(const TreeCommandFlag&) = delete;
    TreeCommandFlag& operator=(const TreeCommandFlag&) = delete;

private:
    bool previous_;
};

// Names that differ only in case count as equal; the stable sort and upper_bound below then keep
// them in the order they came.
bool Before(const std::u16string& left, const std::u16string& right) {
    return _wcsicoll(left.c_str(), right.c_str()) < 0;
}

// Built from the script's current name, so a rename must take the old path before it writes the
// new name.
std::u16string ScriptFolderPath(const QDFepScript* script) {
    char16_t path[kPathUnits]{};
    GetFepScriptsPath(path, script->name);
    return path;
}

bool Exists(const std::u16string& path) {
    std::error_code error;
    return std::filesystem::exists(WideToUtf8(path.c_str()), error);
}

std::u16string FileNameOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool EndsWithIgnoringCase(const std::u16string& text, const char16_t* end) {
    const size_t count = std::char_traits<char16_t>::length(end);
    return text.size() >= count && _wcsicoll(text.substr(text.size() - count).c_str(), end) == 0;
}

// Rebuilds the shown name, marks first, and lists the files again. The view does not change until
// ReloadFepScriptTreeView runs.
void UpdateFolder(QDFepScriptEditorTreeViewFolder* folder) {
    const QDFepScript* script = folder->fepScript;
    folder->name.clear();
    if ((script->flags & kFepScriptErrorMark) != 0) folder->name += kWarningMark;
    if ((script->flags & kFepScriptLocked) != 0) folder->name += kLockMark;
    folder->name += script->name;
    ListFepScriptFolder(folder->fepScript, folder);
}

// Compares the shown names, marks included, so UpdateFolder must have run before. Sorting moves
// only the owning pointers, so a pointer from FepScriptTreeFolderOf stays valid.
void SortFolders() {
    auto& folders = FepScriptTreeDataSource()->fepScripts;
    std::stable_sort(folders.begin(), folders.end(),
                     [](const auto& left, const auto& right) { return Before(left->name, right->name); });
}

std::string FolderRow(const QDFepScript* script) { return "s" + std::to_string(script->id); }
// The number is the file's place in the sorted list: script 12 has the folder row "s12", and its
// third file is "s12f2". A file row's name therefore fits only the list it was built from.
std::string FileRow(const QDFepScript* script, size_t index) { return FolderRow(script) + "f" + std::to_string(index); }

std::string Outline() { return FepScriptTreeDataSource()->outlineView; }

std::string Tk(const std::vector<std::string>& words) {
    std::string answer;
    TkEvaluate(words, &answer);
    return answer;
}

// The folder item and file index (npos for the folder row) of a treeview row.
QDFepScriptEditorTreeViewFolder* RowItem(const std::string& row, size_t* fileIndex) {
    *fileIndex = std::string::npos;
    if (row.size() < 2 || row[0] != 's') return nullptr;
    const size_t mark = row.find('f');
    // For "s12f3" the "f" is at 3, so the two characters after "s" give id 12 and the rest gives
    // index 3. The id is looked up in the store, so the row of a script no longer there yields no
    // folder.
    const int32_t id = std::atoi(row.substr(1, mark == std::string::npos ? std::string::npos : mark - 1).c_str());
    QDFepScriptEditorTreeViewFolder* folder = FepScriptTreeFolderOf(FindFepScriptById(id));
    if (folder == nullptr || mark == std::string::npos) return folder;
    const size_t index = static_cast<size_t>(std::atoi(row.substr(mark + 1).c_str()));
    // An index past the list returns null with fileIndex still npos, so callers must test the
    // folder before they take npos to mean a folder row.
    if (index >= folder->files.size()) return nullptr;
    *fileIndex = index;
    return folder;
}

void EnsureLockImage() {
    // The image is separate from the rows and survives their rebuilding, so it is drawn once.
    // has_image is one of the kTreeProcedures, which must be evaluated before this runs.
    if (Tk({"::korvo::fse::has_image", kLockImage}) == "1") return;
    const int32_t width = static_cast<int32_t>(std::char_traits<char>::length(kLockImageRows[0]));
    const int32_t height = static_cast<int32_t>(std::size(kLockImageRows));
    Tk({"image", "create", "photo", kLockImage, "-width", std::to_string(width), "-height", std::to_string(height)});
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Pixels that are not put stay transparent, so just the "#" ones are drawn, one at a
            // time.
            if (kLockImageRows[y][x] != '#') continue;
            Tk({kLockImage, "put", kLockColour, "-to", std::to_string(x), std::to_string(y)});
        }
    }
}

// The text a folder row shows: the lock is drawn as an image, the warning sign stays text.
std::string RowText(const std::u16string& name) {
    std::u16string text = name;
    const size_t lock = text.find(kLockMark);
    // The lock is a surrogate pair, two UTF-16 units, so its measured length is erased; removing
    // one unit would leave half a character.
    if (lock != std::u16string::npos) text.erase(lock, std::char_traits<char16_t>::length(kLockMark));
    return WideToUtf8(text.c_str());
}

// Tcl procedures answering the treeview's lists and flags as plain text.
constexpr const char* kTreeProcedures = R"tcl(
proc ::korvo::fse::tree_selection {t} { join [$t selection] " " }
proc ::korvo::fse::tree_children {t item} { join [$t children $item] " " }
proc ::korvo::fse::tree_clear {t} { $t delete [$t children {}] }
proc ::korvo::fse::tree_is_open {t item} { expr {[$t exists $item] && [$t item $item -open] ? 1 : 0} }
proc ::korvo::fse::has_image {name} { expr {[lsearch -exact [image names] $name] >= 0 ? 1 : 0} }
)tcl";

int TreeSelectCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
    outlineViewSelectionDidChange();
    return TCL_OK;
}

int TreeMenuCommand(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    if (objc < 5) return TCL_OK;
    int values[4] = {0, 0, 0, 0};
    // With no interpreter given, a word that is not a number leaves its value at 0 and sets no Tcl
    // error message.
    for (int index = 0; index < 4; ++index) Tcl_GetIntFromObj(nullptr, objv[index + 1], &values[index]);
    FepScriptTreeContextMenu(values[0], values[1], values[2], values[3]);
    return TCL_OK;
}

int TreeActionCommand(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    if (objc < 2) return TCL_OK;
    BeginAppCommand(true, false);
    FepScriptTreeMenuAction(Tcl_GetString(objv[1]));
    EndAppCommand();
    return TCL_OK;
}

// Connects the model to the editor window's treeview once the window exists.
void AttachTreeView() {
    QDFepScriptEditorTreeViewDataSource* source = FepScriptTreeDataSource();
    // A stored view name means the work is done, so later calls return here. Until the window and
    // the interpreter exist nothing happens, and the next reload or selection tries again.
    if (!source->outlineView.empty() || FepScriptEditorController == nullptr || FepScriptEditorController->outlineView.empty() ||
        TkInterpreter == nullptr) {
        return;
    }
    source->outlineView = FepScriptEditorController->outlineView;
    Tk({"eval", kTreeProcedures});
    Tcl_CreateObjCommand(TkInterpreter, "::korvo::fse::on_tree_select", TreeSelectCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(TkInterpreter, "::korvo::fse::on_tree_menu", TreeMenuCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(TkInterpreter, "::korvo::fse::on_tree_action", TreeActionCommand, nullptr, nullptr);
    // Tk raises this event for selections made by code too, so the handler also runs after
    // SelectFepScriptFileInTree and after a reload that selects a row.
    Tk({"bind", source->outlineView, "<<TreeviewSelect>>", "::korvo::fse::on_tree_select"});
    Tk({"bind", source->outlineView, "<Button-3>", "::korvo::fse::on_tree_menu %x %y %X %Y"});
    Tk({source->outlineView, "configure", "-width", "220"});
    EnsureLockImage();
}

}  // namespace

// ---- The model and its entry points ----

QDFepScriptEditorTreeViewDataSource* FepScriptTreeDataSource() {
    // Allocated once and not freed, so it stays usable while other statics are destroyed at exit.
    static QDFepScriptEditorTreeViewDataSource* source = new QDFepScriptEditorTreeViewDataSource();
    return source;
}

// Compares addresses without reading the script, so it can be asked about one that may be gone.
// The model owns the returned folder, which lives until FepScriptTreeRemove erases it.
QDFepScriptEditorTreeViewFolder* FepScriptTreeFolderOf(const QDFepScript* script) {
    if (script == nullptr) return nullptr;
    for (const auto& folder : FepScriptTreeDataSource()->fepScripts) {
        if (folder->fepScript == script) return folder.get();
    }
    return nullptr;
}

// Subfolders are left out, so the tree has one level of files. Each name is inserted in sorted
// place regardless of case: with "b.py" and "run.py" listed, "Main.py" lands at index 1.
void ListFepScriptFolder(QDFepScript* script, QDFepScriptEditorTreeViewFolder* folder) {
    folder->files.clear();
    const std::u16string path = ScriptFolderPath(script);
    FolderReader* reader = nullptr;
    char16_t name[kFolderEntryNameCapacity];
    uint8_t isFolder = 0;
    while (ReadFolderEntry(path.c_str(), &reader, name, &isFolder) == 1) {
        if (isFolder != 0) continue;
        const std::u16string file(name);
        folder->files.insert(std::upper_bound(folder->files.begin(), folder->files.end(), file, Before), file);
    }
}

// A script already in the tree is only refreshed, so repeated inserts make no second row.
void FepScriptTreeInsert(QDFepScript* script) {
    if (script == nullptr) return;
    if (FepScriptTreeFolderOf(script) != nullptr) {
        FepScriptTreeUpdate(script);
        return;
    }
    auto folder = std::make_unique<QDFepScriptEditorTreeViewFolder>();
    folder->fepScript = script;
    folder->dataSource = FepScriptTreeDataSource();
    UpdateFolder(folder.get());
    FepScriptTreeDataSource()->fepScripts.push_back(std::move(folder));
    SortFolders();
    ReloadFepScriptTreeView();
}

// Leaves the folder at its place among the others; a changed name needs SortFolders as well, which
// FepScriptTreeMenuAction runs for a rename.
void FepScriptTreeUpdate(QDFepScript* script) {
    QDFepScriptEditorTreeViewFolder* folder = FepScriptTreeFolderOf(script);
    if (folder == nullptr) return;
    UpdateFolder(folder);
    ReloadFepScriptTreeView();
}

void FepScriptTreeRemove(QDFepScript* script) {
    auto& folders = FepScriptTreeDataSource()->fepScripts;
    const auto found = std::find_if(folders.begin(), folders.end(), [&](const auto& folder) { return folder->fepScript == script; });
    if (found == folders.end()) return;
    folders.erase(found);
    // The context is a bare pointer, and without this a menu still on screen could act on a
    // removed script.
    if (FepScriptTreeContextScript == script) {
        FepScriptTreeContextScript = nullptr;
        FepScriptTreeContextFile.clear();
    }
    ReloadFepScriptTreeView();
}

void FepScriptTreeInsertAll() {
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) FepScriptTreeInsert(script);
}

void MarkFepScriptError(QDFepScript* script, bool on) {
    if (script == nullptr) return;
    const uint8_t flags = static_cast<uint8_t>(on ? script->flags | kFepScriptErrorMark : script->flags & ~kFepScriptErrorMark);
    // An unchanged mark returns before the folder is read from disk and the rows are rebuilt.
    if (flags == script->flags) return;
    script->flags = flags;
    FepScriptTreeUpdate(script);
}

// ---- Selecting and opening ----

bool SelectFepScriptFileInTree(QDFepScript* script, const char16_t* fileName) {
    if (FepScriptEditorController == nullptr) return false;
    const QDFepScriptEditorTreeViewFolder* folder = FepScriptTreeFolderOf(script);
    if (folder == nullptr) return false;
    const std::u16string name = fileName != nullptr && fileName[0] != u'\0' ? std::u16string(fileName) : kMainFileName;
    const auto found = std::find(folder->files.begin(), folder->files.end(), name);
    if (found == folder->files.end()) return false;
    AttachTreeView();
    const std::string tree = Outline();
    if (!tree.empty()) {
        const std::string row = FileRow(script, static_cast<size_t>(found - folder->files.begin()));
        // The row is tested first because the model may hold a file that has no row. The result is
        // true all the same, as it tells that the file is in the model.
        if (Tk({tree, "exists", row}) == "1") {
            Tk({tree, "item", FolderRow(script), "-open", "1"});
            Tk({tree, "selection", "set", row});
            Tk({tree, "focus", row});
            Tk({tree, "see", row});
        }
    }
    return true;
}

void OpenFepScriptMainFile(QDFepScript* script) {
    if (script == nullptr) return;
    // Opening comes first: selecting needs the editor controller, and the select event would
    // itself open a file that has no document yet.
    OpenFepScriptEditor(script, (ScriptFolderPath(script) + u"/" + kMainFileName).c_str(), -1, -1, nullptr, false);
    SelectFepScriptFileInTree(script, nullptr);
}

void OpenFepScriptFile(QDFepScript* script, const char16_t* fileName) {
    if (script == nullptr) return;
    OpenFepScriptEditor(script, (ScriptFolderPath(script) + u"/" + fileName).c_str(), -1, -1, nullptr, false);
}

// ---- Context menus ----

std::vector<FepScriptTreeMenuItem> constructMenuForItem(QDFepScriptEditorTreeViewFolder* folder, const char16_t* fileName) {
    std::vector<FepScriptTreeMenuItem> items;
    if (folder == nullptr) return items;
    QDFepScript* script = folder->fepScript;
    // Building the menu also sets the target that FepScriptTreeCommand reads once an entry is
    // chosen.
    FepScriptTreeContextScript = script;
    if (fileName == nullptr) {
        // An empty file makes the shared rename and delete commands act on the whole script.
        FepScriptTreeContextFile.clear();
        const std::u16string name(script->name);
        // Only the label follows the state here. The command tests it again, so a script that
        // ended while the menu was up is started, not stopped.
        items.push_back({(script->state == kFepScriptRunning ? u"Stop '" : u"Run '") + name + u"'", "runScript:"});
        items.push_back({});
        items.push_back({u"Add Script File...", "addScriptFile:"});
        items.push_back({});
        items.push_back({(script->flags & kFepScriptLocked) != 0 ? u"Make Editable Copy..." : u"Make Copy...", "duplicateFepScript:"});
        items.push_back({u"Rename...", "renameFepScript:"});
        items.push_back({u"Delete...", "deleteFepScript:"});
        items.push_back({});
        items.push_back({u"Export...", "exportFepScript:"});
        items.push_back({});
        items.push_back({u"Open in Finder", "openInFinder:"});
        return items;
    }
    FepScriptTreeContextFile = ScriptFolderPath(script) + u"/" + fileName;
    if (EndsWithIgnoringCase(FepScriptTreeContextFile, u".py.backup")) {
        items.push_back({u"Recover Backup File", "recoverFile:"});
    } else {
        items.push_back({u"Rename...", "renameFile:"});
    }
    items.push_back({u"Delete", "deleteFile:"});
    return items;
}

bool FepScriptTreeMenuAction(const std::string& action) {
    // Ties an action name to a command number. Script and file actions share 2 for rename and 3
    // for delete, where the context file tells them apart, but they differ in what is refreshed
    // afterwards.
    struct ActionRow {
        const char* action;
        int32_t command;
        bool refreshFolder;  // on success the folder lists its files again
        bool sortFolders;    // on success the folders are sorted again
    };
    static constexpr ActionRow kActions[] = {
        {"openInFinder:", 1, false, false},   {"renameFepScript:", 2, true, true}, {"deleteFepScript:", 3, false, false},
        {"duplicateFepScript:", 4, false, false}, {"runScript:", 5, false, false}, {"addScriptFile:", 6, false, false},
        {"exportFepScript:", 7, false, false}, {"renameFile:", 2, true, false},      {"deleteFile:", 3, true, false},
        {"recoverFile:", 8, true, false},
    };
    for (const ActionRow& row : kActions) {
        if (action != row.action) continue;
        // Taken before the command runs, because removing the script during it clears the context.
        QDFepScript* script = FepScriptTreeContextScript;
        const bool done = FepScriptTreeCommand(row.command);
        // The folder is looked up after the command, which may have removed it. The name is
        // rebuilt first, then sorted, then drawn; in another order the row would be placed or
        // shown by its old name.
        if (done && row.refreshFolder && FepScriptTreeFolderOf(script) != nullptr) UpdateFolder(FepScriptTreeFolderOf(script));
        if (done && row.sortFolders) SortFolders();
        if (done) ReloadFepScriptTreeView();
        return done;
    }
    return false;
}

// ---- The tree commands ----

bool FepScriptTreeCommand(int32_t id) {
    QDFepScript* script = FepScriptTreeContextScript;
    if (script == nullptr || id < 1 || id > 8) return false;
    // A copy, since removing the script during a command clears the global while the functions
    // below still hold the path by reference.
    const std::u16string file = FepScriptTreeContextFile;
    switch (id) {
        case 1:
            ShellOpenFile(ScriptFolderPath(script).c_str());
            return true;
        case 2: {
            // Lives until the return value is worked out, so the flag covers the prompt as well as
            // the rename.
            const TreeCommandFlag flag;
            return RenameFepScriptOrFile(script, file);
        }
        case 3: return DeleteFepScriptOrFile(script, file);
        case 4: {
            const TreeCommandFlag flag;
            return MakeEditableFepScriptCopy(script) != nullptr;
        }
        case 5:
            if (script->state != kFepScriptRunning) {
                StartFepScript(script);
            } else {
                StopFepScript(script, true);
            }
            return true;
        case 6: {
            const TreeCommandFlag flag;
            return !AddFepScriptFile(script).empty();
        }
        case 7:
            ExportFepScriptAs(script);
            return true;
        default: return RecoverFepScriptBackup(script, file.c_str());
    }
}

// Renames the script's folder when file is empty, otherwise that one file. The disk is changed
// first, then the open documents, then the editor title; false means refused, cancelled or failed.
bool RenameFepScriptOrFile(QDFepScript* script, const std::u16string& file) {
    if (script == nullptr) return false;
    if ((script->flags & kFepScriptLocked) != 0) {
        ShowMessage(0,
                    u"This FepScript is locked and cannot be renamed.\n\nTo create an editable copy, right-click its folder and "
                    u"choose Make Editable Copy.",
                    0);
        return false;
    }
    if (file.empty()) {
        const std::u16string name = AskFepScriptName(script, false);
        if (name.empty() || name == script->name) return false;
        const std::u16string oldFolder = ScriptFolderPath(script);
        char16_t newFolder[kPathUnits]{};
        GetFepScriptsPath(newFolder, name.c_str());
        RenameFile(oldFolder.c_str(), newFolder);
        // The disk is asked instead of the call's result: the rename counts only when the old
        // folder is gone and the new one is there.
        if (Exists(oldFolder) || !Exists(newFolder)) {
            ShowMessage(0, u"This FepScript could not be renamed.\n\nThis can happen when one of its files is open in another app.", 0);
            return false;
        }
        // Every open document under the folder follows it, the main file among them.
        const std::u16string oldPrefix = oldFolder + u"/";
        for (FepScriptDocument* record = FepScriptDocumentList; record != nullptr; record = record->next) {
            const std::u16string path(record->path);
            // The slash that ends the prefix keeps a folder "Old2" from matching "Old". With the
            // prefix "/x/Old/", the path "/x/Old/lib.py" keeps its "lib.py" and becomes
            // "/x/New/lib.py".
            if (record->scriptId != static_cast<uint32_t>(script->id) || path.size() <= oldPrefix.size() ||
                _wcsicoll(path.substr(0, oldPrefix.size()).c_str(), oldPrefix.c_str()) != 0) {
                continue;
            }
            RenameScriptDocuments(path.c_str(), (std::u16string(newFolder) + u"/" + path.substr(oldPrefix.size())).c_str());
        }
        // One unit is kept for the terminator. The name is written only after the folder has
        // moved, because ScriptFolderPath follows it from here on.
        const size_t count = std::min<size_t>(name.size(), kFepScriptNameUnits - 1);
        name.copy(script->name, count);
        script->name[count] = u'\0';
        UpdateFepScriptEditorTitle();
        return true;
    }
    if (_wcsicoll(FileNameOf(file).c_str(), kMainFileName) == 0) {
        ShowMessage(0,
                    u"This is the main FepScript file and cannot be renamed.\n\nTo rename the FepScript, right-click its folder "
                    u"and choose Rename from there.",
                    0);
        return false;
    }
    std::u16string renamed = file;
    // The prompt edits the path in place, so an unchanged path is treated like a cancelled prompt.
    if (!AskScriptFileName(&renamed) || renamed == file) return false;
    // A result other than null is a failure; returning here leaves the open documents on their old
    // path.
    if (RenameFile(file.c_str(), renamed.c_str()) != nullptr) return false;
    RenameScriptDocuments(file.c_str(), renamed.c_str());
    UpdateFepScriptEditorTitle();
    return true;
}

bool DeleteFepScriptOrFile(QDFepScript* script, const std::u16string& file) {
    if (script == nullptr) return false;
    const bool locked = (script->flags & kFepScriptLocked) != 0;
    std::u16string question;
    if (!file.empty()) {
        const std::u16string name = FileNameOf(file);
        // A locked script still allows its settings.json to be deleted, whatever the case of the
        // name.
        if (locked && _wcsicoll(name.c_str(), u"settings.json") != 0) {
            ShowMessage(0, u"This file belongs to a locked FepScript and cannot be deleted.", 0);
            return false;
        }
        if (_wcsicoll(name.c_str(), kMainFileName) == 0) {
            ShowMessage(0,
                        u"This is the main FepScript file and cannot be deleted.\n\nTo delete the FepScript, right-click its "
                        u"folder and choose Delete from there.",
                        0);
            return false;
        }
        question = u"Are you sure you want to delete the file '" + name + u"'?";
    } else {
        if (locked) {
            ShowMessage(0, u"This FepScript is locked and cannot be deleted.", 0);
            return false;
        }
        question = u"Are you sure you want to delete FepScript '" + std::u16string(script->name) + u"'?";
    }
    question.resize(std::min(question.size(), kQuestionUnits - 1));
    if (AskYesNo(question.c_str()) != kAnswerYes) return false;
    if (!file.empty()) {
        DeleteFileChecked(file.c_str());
    } else {
        DeleteFolderTree(ScriptFolderPath(script).c_str());
    }
    // The rescan brings the store in line with the disk and may drop the script, so the pointer is
    // not used after it.
    RescanFepScripts(true, nullptr, nullptr);
    return true;
}

// Returns the path of the new file, or an empty string when the script is locked, the prompt is
// cancelled or the file cannot be created.
std::u16string AddFepScriptFile(QDFepScript* script) {
    if (script == nullptr) return {};
    if ((script->flags & kFepScriptLocked) != 0) {
        ShowMessage(0,
                    u"This FepScript is locked and cannot be amended.\n\nTo create an editable copy, right-click its folder and "
                    u"choose Make Editable Copy.",
                    0);
        return {};
    }
    const std::u16string folder = ScriptFolderPath(script);
    std::u16string path = folder + u"/script.py";
    // Counts up until a name is free: with "script.py" and "script_2.py" present it stops at
    // "script_3.py".
    for (int number = 2; Exists(path); ++number) {
        if (number >= kLastDefaultNumber) {
            // No free default name: the prompt starts empty.
            path = folder + u"/.py";
            break;
        }
        path = folder + u"/script_" + Utf8ToWide(std::to_string(number)) + u".py";
    }
    if (!AskScriptFileName(&path)) return {};
    // A new file never replaces an existing one.
    FILE* stream = std::fopen(WideToUtf8(path.c_str()).c_str(), "wbx");
    if (stream == nullptr) return {};
    const std::u16string fileName = FileNameOf(path);
    const std::u16string stem = fileName.substr(0, fileName.find_last_of(u'.'));
    const std::u16string lines[] = {
        u"# " + fileName,
        u"# Additional script file for FepScript '" + std::u16string(script->name) + u"'\n",
        u"# To make visible to another file, add either of these lines near the top of it (without '#'):",
        u"# from ." + stem + u" import *\n",
        u"# from . import " + stem,
    };
    for (const std::u16string& line : lines) WriteLineA(stream, WideToUtf8(line.c_str()).c_str());
    // Closed before the editor opens the file, since lines still buffered would not be on disk
    // yet.
    std::fclose(stream);
    // The rescan may replace the script's record, so the id is carried across it and the script
    // looked up again.
    const int32_t scriptId = script->id;
    RescanFepScripts(true, nullptr, nullptr);
    script = FindFepScriptById(scriptId);
    if (script != nullptr) OpenFepScriptEditor(script, path.c_str(), -1, -1, nullptr, false);
    return path;
}

// ---- The treeview ----

void ReloadFepScriptTreeView() {
    AttachTreeView();
    const std::string tree = Outline();
    if (tree.empty() || Tk({"winfo", "exists", tree}) != "1") return;
    // Deleting the rows loses which folders are open, so this is noted first, by row names that
    // depend only on the script id.
    std::vector<std::string> open;
    for (const auto& folder : FepScriptTreeDataSource()->fepScripts) {
        const std::string row = FolderRow(folder->fepScript);
        if (Tk({"::korvo::fse::tree_is_open", tree, row}) == "1") open.push_back(row);
    }
    // The selected file is selected again by name (its row may have moved).
    size_t selectedIndex = 0;
    const QDFepScriptEditorTreeViewFolder* selectedFolder = RowItem(Tk({"::korvo::fse::tree_selection", tree}), &selectedIndex);
    const std::u16string selectedName =
        selectedFolder != nullptr && selectedIndex != std::string::npos ? selectedFolder->files[selectedIndex] : std::u16string();
    const QDFepScript* selectedScript = selectedFolder != nullptr ? selectedFolder->fepScript : nullptr;
    Tk({"::korvo::fse::tree_clear", tree});
    for (const auto& folder : FepScriptTreeDataSource()->fepScripts) {
        const std::string row = FolderRow(folder->fepScript);
        const bool locked = (folder->fepScript->flags & kFepScriptLocked) != 0;
        const bool wasOpen = std::find(open.begin(), open.end(), row) != open.end();
        Tk({tree, "insert", "", "end", "-id", row, "-text", RowText(folder->name), "-image", locked ? kLockImage : "", "-open",
            wasOpen ? "1" : "0"});
        for (size_t index = 0; index < folder->files.size(); ++index) {
            Tk({tree, "insert", row, "end", "-id", FileRow(folder->fepScript, index), "-text", WideToUtf8(folder->files[index].c_str())});
            if (folder->fepScript == selectedScript && folder->files[index] == selectedName) {
                // Raises the select event once more; the handler does nothing when the file's
                // document is already the current one.
                Tk({tree, "selection", "set", FileRow(folder->fepScript, index)});
            }
        }
    }
}

void outlineViewSelectionDidChange() {
    const std::string tree = Outline();
    if (tree.empty() || FepScriptEditorController == nullptr) return;
    // Tk tells of a selection once it is idle: the row selected for a file the editor opened may be
    // told after the editor was closed (its window withdrawn), which opens nothing.
    if (Tk({"wm", "state", FepScriptEditorController->window}) == "withdrawn") return;
    BeginAppCommand(true, false);
    size_t index = 0;
    QDFepScriptEditorTreeViewFolder* folder = RowItem(Tk({"::korvo::fse::tree_selection", tree}), &index);
    if (folder != nullptr && index != std::string::npos) {
        const std::u16string name = folder->files[index];
        const size_t dot = name.find_last_of(u'.');
        // The last extension decides, and its case counts: "run.py" passes, while "run.py.backup"
        // and "settings.json" open nothing.
        if (dot != std::u16string::npos && name.substr(dot) == u".py") {
            // An open file is only shown: the window is up already, the user picked its row.
            const std::u16string path = ScriptFolderPath(folder->fepScript) + u"/" + name;
            FepScriptDocument* record = ScriptDocumentOfPath(path.c_str());
            if (record == nullptr) {
                OpenFepScriptFile(folder->fepScript, name.c_str());
            } else if (record != CurrentScriptDocument()) {
                ShowScriptDocument(record, true, false);
                RefreshFepScriptEditorView();
            }
        }
    }
    EndAppCommand();
}

QDFepScript* FepScriptTreeRowScript(const std::string& row) {
    size_t index = 0;
    QDFepScriptEditorTreeViewFolder* folder = RowItem(row, &index);
    return folder != nullptr && index == std::string::npos ? folder->fepScript : nullptr;
}

void FepScriptTreeContextMenu(int32_t x, int32_t y, int32_t screenX, int32_t screenY) {
    const std::string tree = Outline();
    if (tree.empty() || FepScriptEditorController == nullptr) return;
    size_t index = 0;
    // Works on the row under the mouse, not the selected one. A click on no row finds no folder,
    // which gives an empty item list and no menu.
    QDFepScriptEditorTreeViewFolder* folder = RowItem(Tk({tree, "identify", "item", std::to_string(x), std::to_string(y)}), &index);
    BeginAppCommand(true, false);
    const std::vector<FepScriptTreeMenuItem> items =
        constructMenuForItem(folder, folder != nullptr && index != std::string::npos ? folder->files[index].c_str() : nullptr);
    EndAppCommand();
    if (items.empty()) return;
    const std::string menu = FepScriptEditorController->window + ".context";
    // The menu has one fixed path, and Tk refuses to create a widget whose path is in use.
    if (Tk({"winfo", "exists", menu}) == "1") Tk({"destroy", menu});
    Tk({"menu", menu, "-tearoff", "0", "-title", "Context"});
    for (const FepScriptTreeMenuItem& item : items) {
        if (item.title.empty()) {
            Tk({menu, "add", "separator"});
        } else {
            // The action is added to the Tcl command unquoted, which works because the names set
            // in constructMenuForItem hold no spaces or Tcl special characters.
            Tk({menu, "add", "command", "-label", WideToUtf8(item.title.c_str()), "-command", "::korvo::fse::on_tree_action " + item.action});
        }
    }
    Tk({"tk_popup", menu, std::to_string(screenX), std::to_string(screenY)});
}

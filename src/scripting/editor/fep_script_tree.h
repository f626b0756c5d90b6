// The FepScript editor's tree of scripts and files: a model of one folder item per installed script
// (sorted by displayed name, ignoring case) with the sorted names of the files in its folder, which
// the store keeps in step through the insert, update and remove entry points and which feeds the
// editor window's ttk treeview; selecting and opening files from it, its context menus, and the tree
// commands (run, add a file, copy, rename, delete, export, open the folder, recover a backup) with
// their naming rules and messages. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct QDFepScript;
struct QDFepScriptEditorTreeViewDataSource;

// Set while a rename, copy or add-file command of the tree runs; the editor window then leaves the
// scripts' Tk windows hidden when it stops being the key window.
extern bool FepScriptTreeCommandActive;

// One script's row: its displayed name ("⚠ " when its error mark is set, then "🔒" when it is locked,
// then its name) and the names of the files of its folder (sub-folders are not listed).
struct QDFepScriptEditorTreeViewFolder {
    QDFepScript* fepScript = nullptr;  // not owned
    std::u16string name;
    std::vector<std::u16string> files;
    QDFepScriptEditorTreeViewDataSource* dataSource = nullptr;
};

// A file's row, made for each request.
struct QDFepScriptEditorTreeViewFile {
    std::u16string name;  // with its extension
    QDFepScriptEditorTreeViewFolder* folder = nullptr;
};

// The tree's model: the folder items in their displayed order, and the treeview that shows them
// (empty until the editor window exists).
struct QDFepScriptEditorTreeViewDataSource {
    std::vector<std::unique_ptr<QDFepScriptEditorTreeViewFolder>> fepScripts;
    std::string outlineView;
};

// The one data source, made on first use.
QDFepScriptEditorTreeViewDataSource* FepScriptTreeDataSource();
// The folder item of a script, or null.
QDFepScriptEditorTreeViewFolder* FepScriptTreeFolderOf(const QDFepScript* script);

// A script joined the installed list, its data changed, or it left the list.
void FepScriptTreeInsert(QDFepScript* script);
void FepScriptTreeUpdate(QDFepScript* script);
void FepScriptTreeRemove(QDFepScript* script);
// Inserts every installed script.
void FepScriptTreeInsertAll();
// Lists the files of the script's folder into the folder item, sorted.
void ListFepScriptFolder(QDFepScript* script, QDFepScriptEditorTreeViewFolder* folder);

// Sets or clears the script's error mark and refreshes its row.
void MarkFepScriptError(QDFepScript* script, bool on);
// Selects the script's file (null or empty: the main file "run.py") in the tree; false when the
// editor does not exist or the tree does not list the file.
bool SelectFepScriptFileInTree(QDFepScript* script, const char16_t* fileName);
// Opens the script's main file in the editor and selects it in the tree.
void OpenFepScriptMainFile(QDFepScript* script);
// Opens the file of that name in the script's folder in the editor.
void OpenFepScriptFile(QDFepScript* script, const char16_t* fileName);

// One item of a context menu: its title (empty for a separator) and its action.
struct FepScriptTreeMenuItem {
    std::u16string title;
    std::string action;  // "runScript:", "renameFile:", ...
};
// The context of the tree commands: set when a context menu is built.
extern QDFepScript* FepScriptTreeContextScript;
extern std::u16string FepScriptTreeContextFile;  // "<script folder>/<file>"; empty for a folder row
// Builds the context menu of a row (folder, and file name for a file row; a null folder is the empty
// area, which has no items and keeps the context) and sets the context.
std::vector<FepScriptTreeMenuItem> constructMenuForItem(QDFepScriptEditorTreeViewFolder* folder, const char16_t* fileName);
// Carries out a context menu item's action on the context, with the tree refreshed after a
// successful rename, delete or recovery. False when nothing was done.
bool FepScriptTreeMenuAction(const std::string& action);

// Carries out tree command 1 to 8 on the context script and file: 1 open the folder, 2 rename,
// 3 delete, 4 copy, 5 run or stop, 6 add a script file, 7 export, 8 recover the backup. False when
// there is no context script, id is outside 1..8 or the command did nothing.
bool FepScriptTreeCommand(int32_t id);
// Renames or deletes the script's folder (file empty) or one of its files, asking and refusing as
// the tree's rules say; true when done.
bool RenameFepScriptOrFile(QDFepScript* script, const std::u16string& file);
bool DeleteFepScriptOrFile(QDFepScript* script, const std::u16string& file);
// Adds a new script file with its five comment lines to the script's folder under a prompted name
// and opens it; the path, or empty when none was made.
std::u16string AddFepScriptFile(QDFepScript* script);

// Fills the editor window's treeview from the model, keeping which folders are expanded.
void ReloadFepScriptTreeView();
// The treeview's selection changed: a ".py" file row opens its file, unless the editor's window is
// withdrawn (closed).
void outlineViewSelectionDidChange();
// The script of a folder row (a treeview item id), or null for a file row or none.
QDFepScript* FepScriptTreeRowScript(const std::string& row);
// Builds and posts the context menu of the row at a point of the treeview (screen point for the menu).
void FepScriptTreeContextMenu(int32_t x, int32_t y, int32_t screenX, int32_t screenY);

// The FepScript editor's documents: one FepScriptDocument per file open in the editor, in a doubly
// linked list; opening the editor on a script's file, showing, closing and renaming documents, the
// shown document and its script, saving with 30-second backups and their recovery, reloading files
// changed on disk, the window title, the editor commands with their menu titles and states, the
// "Show Object Descriptions" flag, and the error annotations. Text moves between files and the text
// view through SendScintilla. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct QDFepScript;
struct TextEditDocument;

// The backup timer: its id and period.
constexpr uint32_t kFepScriptBackupTimerId = 2;
constexpr uint32_t kFepScriptBackupPeriodMs = 30000;
// Units of a document's path, the terminator included.
constexpr uint32_t kScriptDocumentPathUnits = 1024;
// Bits of FepScriptDocument::flags.
constexpr uint8_t kScriptDocumentModified = 1;  // the text left its save point
constexpr uint8_t kScriptDocumentReadOnly = 2;  // the file is a backup (".py.backup")

// One file open in the editor.
struct FepScriptDocument {
    char16_t path[kScriptDocumentPathUnits];  // full path; empty for the initial record
    uint32_t scriptId;                        // the QDFepScript's id; 0 for the initial record
    uint8_t flags;                            // kScriptDocument bits
    TextEditDocument* sciDoc;                 // the text, held by the view while shown
    int32_t firstVisibleLine;                 // view position saved when another document was shown
    int32_t xOffset;
    int32_t anchor;
    int32_t caret;
    uint64_t stamp;                           // the file's modification stamp when last read or written
    uint64_t contentHash;                     // FNV-1a of the file's bytes when last read or written; 0 unknown
    FepScriptDocument* next;
    FepScriptDocument* prev;
};

// The first record of the list (null when none).
extern FepScriptDocument* FepScriptDocumentList;
// "Show Object Descriptions": on at start.
extern bool ShowObjectDescriptions;

// Menu states of FepScriptEditorMenuText.
constexpr int32_t kEditorMenuNormal = 0;
constexpr int32_t kEditorMenuChecked = 1;
constexpr int32_t kEditorMenuUnchecked = 2;
constexpr int32_t kEditorMenuDisabled = 3;
// Units of a menu title, the terminator included.
constexpr uint32_t kEditorMenuTitleUnits = 256;

// Opens the editor window (made the first time, when the backup timer starts too) and, with a script,
// its file path (the main file when path is null or empty). line, column, errorText and showWhitespace
// describe an error to show. Returns true on success; false when the file could not be opened or the
// tree does not list it (the document then stays open).
bool OpenFepScriptEditor(QDFepScript* script, const char16_t* path, int32_t line, int32_t column,
                         const char16_t* errorText, bool showWhitespace);

// Appends the initial record for the view's current document (no script, empty path); a document
// that has a record already keeps that one, which is returned.
FepScriptDocument* AddInitialScriptDocument(TextEditDocument* document);

// Opens a file of script as a document, or shows it when it is open already; null (with a message)
// when the file does not exist or cannot be read.
FepScriptDocument* OpenScriptDocument(QDFepScript* script, const char16_t* path);
// Makes record the shown document, restoring its view position; the shown one keeps its text unless
// closingShown. With updateTitle the title follows and the result says whether the tree lists the
// file; otherwise true.
bool ShowScriptDocument(FepScriptDocument* record, bool updateTitle, bool closingShown);
// The record of a path (compared ignoring case), of a text document, the first record of a script.
FepScriptDocument* ScriptDocumentOfPath(const char16_t* path);
FepScriptDocument* ScriptDocumentOfText(const TextEditDocument* document);
FepScriptDocument* FirstScriptDocument(uint32_t scriptId);

// The record whose document the view shows, or null; its script (looked up by id), or null.
FepScriptDocument* CurrentScriptDocument();
QDFepScript* CurrentDocumentScript();

// Closes the script's documents of path (every one of them when path is null). A shown one gives way
// to a document of another script (the initial one qualifies) or to an empty document.
void CloseScriptDocuments(QDFepScript* script, const char16_t* path);
// Every record on oldPath (compared ignoring case) moves to newPath.
void RenameScriptDocuments(const char16_t* oldPath, const char16_t* newPath);
// Whether any document of the script is modified.
bool ScriptHasModifiedDocument(const QDFepScript* script);

// Saves the shown document's text to record's file, or to its backup ("%s.backup") with toBackup.
// An existing file without a backup is first renamed to its backup; the text goes to a temporary file
// beside the target that is renamed over it. A real save marks the save point, rescans the scripts
// and deletes the backup. False when the file could not be written; shows "Could not save FepScript"
// with showError (never for a backup).
// A file whose bytes changed outside the editor since it was read or written is never overwritten
// unasked: an unmodified document takes the file's text instead (reloaded as one undo step; true,
// nothing written); a modified one asks whether the editor's text replaces the file's, and a No
// writes nothing and keeps the text unsaved (false, no message).
bool SaveFepScriptDocument(FepScriptDocument* record, bool toBackup, bool showError);
// Saves every document of script before it runs or is exported (false when there is none, the
// editor was not made or the script is locked); messages only when it is not running.
bool SaveFepScriptDocuments(QDFepScript* script);
// Saves every modified document without messages, then shows the shown one again.
void SaveAllModifiedScriptDocuments();
// The backup timer's work: backs the shown document up when it is modified.
void FepScriptBackupTimer();
// Reloads the script's documents from their files, each as one undoable step.
void ReloadScriptDocuments(QDFepScript* script);
// Reloads documents whose files changed on disk (both stamps known and different).
void CheckScriptFilesChanged();
// Shows the script document most recently switched away from; whether there is one.
void SwitchToLastScriptDocument();
bool HasLastScriptDocument();
// Recovers a script's file from its backup (asking first when the file exists) and opens it; true
// when recovered.
bool RecoverFepScriptBackup(QDFepScript* script, const char16_t* backupPath);
// Removes the error annotations of the script's documents and its error mark.
void ClearScriptErrorMarks(QDFepScript* script);
// Removes the error annotations and the error position mark of the shown document.
void ClearErrorAnnotations();
// Empties the list: the documents not shown are released. The caller saved them.
void ReleaseScriptDocuments();
// The editor window's title for the shown document: "<script>/<file>" with "*" while a document of
// the script is modified and " (Running)" or " (FepScript not found)", then " - FepScript Editor";
// "FepScript Editor" without a script document.
std::u16string FepScriptEditorTitle();
// Sets the editor window's title from the shown document.
void UpdateFepScriptEditorTitle();
// Carries out an editor command id 1..13.
void FepScriptEditorCommand(int32_t id);
// The menu title (UTF-16, kEditorMenuTitleUnits) and state of an editor command id; ids outside
// 1..13 give an empty title and the normal state.
void FepScriptEditorMenuText(int32_t id, char16_t* title, int32_t* state);

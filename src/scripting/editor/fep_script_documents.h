// The FepScript editor's documents: one FepScriptDocument per file open in the editor, in a doubly
// linked list; opening the editor on a script's file, the shown document and its script, saving,
// the window title, the editor commands with their menu titles and states, the "Show Object
// Descriptions" flag, and the error annotations. Text moves between files and the text view through
// SendScintilla. Main thread only.
#pragma once

#include <cstdint>

struct QDFepScript;
struct TextEditDocument;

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

// Opens the editor window (made the first time) and, with a script, its file path (the main file
// when path is null or empty). line, column, errorText and showWhitespace describe an error to show.
// Returns true on success.
// Interim: the file is not selected in the tree, which lists no scripts yet.
bool OpenFepScriptEditor(QDFepScript* script, const char16_t* path, int32_t line, int32_t column,
                         const char16_t* errorText, bool showWhitespace);

// Appends the initial record for the view's current document (no script, empty path).
FepScriptDocument* AddInitialScriptDocument(TextEditDocument* document);

// The record whose document the view shows, or null; its script (looked up by id), or null.
FepScriptDocument* CurrentScriptDocument();
QDFepScript* CurrentDocumentScript();

// Saves the shown document's text to its file (through a temporary file and a rename) and marks the
// save point. False when the file could not be written; shows "Could not save FepScript" with
// showError.
bool SaveFepScriptDocument(FepScriptDocument* record, bool toBackup, bool showError);
// Saves every document of script (false when there is none or it is locked).
// Interim: only the shown document is saved.
bool SaveFepScriptDocuments(QDFepScript* script);
// Saves every modified document without messages.
// Interim: only the shown document is saved.
void SaveAllModifiedScriptDocuments();
// Reloads documents whose files changed on disk.
// Interim: files changed elsewhere are not noticed yet.
void CheckScriptFilesChanged();
// Shows the script document most recently switched away from; whether there is one.
void SwitchToLastScriptDocument();
bool HasLastScriptDocument();
// Recovers a script's file from its backup; true when recovered.
// Interim: backups are not written yet, so there is nothing to recover.
bool RecoverFepScriptBackup(QDFepScript* script, const char16_t* backupPath);
// Removes the error annotations and the error position mark of the shown document.
void ClearErrorAnnotations();
// Sets the editor window's title from the shown document.
void UpdateFepScriptEditorTitle();
// Carries out an editor command id 1..13.
void FepScriptEditorCommand(int32_t id);
// The menu title (UTF-16, kEditorMenuTitleUnits) and state of an editor command id; ids outside
// 1..13 give an empty title and the normal state.
void FepScriptEditorMenuText(int32_t id, char16_t* title, int32_t* state);

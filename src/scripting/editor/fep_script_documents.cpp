// The FepScript editor's documents (see fep_script_documents.h). Sections: the list and lookups,
// opening and showing, saving, the title, the commands and their menu texts. Relies on the editor
// window (fep_script_editor_window.h) for SendScintilla and the window, the text aids for find, the
// FepScript store and runner, the platform's files, strings and message boxes. Main thread only.
#include "scripting/editor/fep_script_documents.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <filesystem>
#include <vector>

#include "platform/collation.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/path_strings.h"
#include "platform/system_string.h"
#include "platform/timers.h"
#include "scripting/editor/fep_script_call_tips.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/fep_script_text_aids.h"
#include "scripting/editor/fep_script_tree.h"
#include "scripting/editor/script_editor_window.h"
#include "scripting/editor/text_edit_layer.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/yes_no_question.h"

// Head of a doubly linked list in the order of opening. AppendRecord adds at the tail and
// UnlinkRecord takes out and deletes. A record whose document is not shown holds one Scintilla
// reference to it; for the shown document that reference lies with the view. Each switch below has
// to keep this balance.
FepScriptDocument* FepScriptDocumentList = nullptr;
bool ShowObjectDescriptions = true;

namespace {

// The record of a script most recently switched away from; null when none.
FepScriptDocument* LastScriptDocument = nullptr;

// Bytes read or written at a time.
constexpr size_t kTextBlockBytes = 131072;
// Longest selection or word a Find title quotes.
constexpr size_t kQuotedFindBytes = 20;

// Takes signed arguments so that callers can pass positions, lines and flags without casting;
// pointers still go through reinterpret_cast.
intptr_t Send(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0) {
    return SendScintilla(message, static_cast<uintptr_t>(wParam), lParam);
}

// Adds a record at the end of the list. No reference is added to the document here, so the caller
// must already have arranged who holds it.
FepScriptDocument* AppendRecord(uint32_t scriptId, const char16_t* path, TextEditDocument* document) {
    // Value-initialised, so flags, stamp, hash and view state start at zero, and the path stays
    // terminated although copy() writes no terminator.
    FepScriptDocument* record = new FepScriptDocument{};
    if (path != nullptr) {
        const std::u16string text(path);
        text.copy(record->path, std::min<size_t>(text.size(), kScriptDocumentPathUnits - 1));
    }
    record->scriptId = scriptId;
    record->sciDoc = document;
    // link points at the head or at the last record's next field, so the same final assignment
    // serves an empty list and a filled one.
    FepScriptDocument** link = &FepScriptDocumentList;
    FepScriptDocument* previous = nullptr;
    while (*link != nullptr) {
        previous = *link;
        link = &(*link)->next;
    }
    record->prev = previous;
    *link = record;
    return record;
}

// Removes and deletes a record without touching its document: the caller has released the
// document, or the view frees it. Any pointer to the record is dead afterwards, so loops fetch
// next before calling this.
void UnlinkRecord(FepScriptDocument* record) {
    // Cleared first, or the Switch command would later show a deleted record.
    if (LastScriptDocument == record) LastScriptDocument = nullptr;
    if (record->prev != nullptr) record->prev->next = record->next;
    if (record->next != nullptr) record->next->prev = record->prev;
    if (FepScriptDocumentList == record) FepScriptDocumentList = record->next;
    delete record;
}

std::string Utf8Path(const char16_t* path) { return WideToUtf8(path); }

// The error_code form answers false on a file system error instead of throwing.
bool FileExists(const std::u16string& path) {
    std::error_code error;
    return std::filesystem::exists(Utf8Path(path.c_str()), error);
}

// Compares only the tail, ignoring case: for "run.py.backup" and ".py.backup" the last 10 units
// are compared. A text shorter than the ending never matches, which also keeps the subtraction
// from wrapping.
bool EndsWithIgnoringCase(const std::u16string& text, const char16_t* end) {
    const size_t count = std::char_traits<char16_t>::length(end);
    return text.size() >= count && _wcsicoll(text.substr(text.size() - count).c_str(), end) == 0;
}

// Only "/" separates folders here; a path without one is returned whole.
std::u16string FileNameOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool EditorCreated() { return FepScriptEditorController != nullptr; }

// Returns the view's current document without adding a reference. The editor must exist, which
// callers check through EditorCreated.
TextEditDocument* ShownText() { return reinterpret_cast<TextEditDocument*>(Send(SCI_GETDOCPOINTER)); }

// Stores scroll position and selection in the record. They must be read before SCI_SETDOCPOINTER,
// because afterwards the view answers for the new document. A null record, meaning a shown
// document without one, is ignored.
void SaveViewState(FepScriptDocument* record) {
    if (record == nullptr) return;
    record->firstVisibleLine = static_cast<int32_t>(Send(SCI_GETFIRSTVISIBLELINE));
    record->xOffset = static_cast<int32_t>(Send(SCI_GETXOFFSET));
    record->anchor = static_cast<int32_t>(Send(SCI_GETANCHOR));
    record->caret = static_cast<int32_t>(Send(SCI_GETCURRENTPOS));
    // The initial document has script id 0 and so never becomes the target of the Switch command.
    if (record->scriptId != 0) LastScriptDocument = record;
}

// Runs work on each record of a script with its document shown (no title update), then shows the
// document shown before again with a title update. The Switch command's target stays what the user
// made it.
template <typename Work>
void ForEachShownDocumentOf(uint32_t scriptId, bool modifiedOnly, Work work) {
    // Both are remembered because each ShowScriptDocument call below saves the view state of the
    // document it leaves, which also moves LastScriptDocument.
    FepScriptDocument* shown = CurrentScriptDocument();
    FepScriptDocument* last = LastScriptDocument;
    for (FepScriptDocument* record = FepScriptDocumentList; record != nullptr;) {
        FepScriptDocument* next = record->next;
        // Script id 0 stands for the documents of all scripts, not for the initial document that
        // carries id 0 itself.
        const bool chosen = scriptId == 0 ? record->scriptId != 0 : record->scriptId == scriptId;
        if (chosen && record->sciDoc != nullptr && (!modifiedOnly || (record->flags & kScriptDocumentModified) != 0)) {
            // Without a title update the call also skips the tree selection, so the tree does not
            // jump from file to file during the loop. Work can then use plain Send calls, which
            // act on the shown document.
            ShowScriptDocument(record, false, false);
            work(record);
        }
        record = next;
    }
    LastScriptDocument = last;
    // This switch sets LastScriptDocument to the last record worked on, hence the second restore
    // after it.
    if (shown != nullptr) ShowScriptDocument(shown, true, false);
    LastScriptDocument = last;
    UpdateFepScriptEditorTitle();
}

// FNV-1a over bytes, continuing from hash; never 0 (0 stands for "unknown").
constexpr uint64_t kContentHashStart = 14695981039346656037ull;
// The hash carries over from block to block, so the result depends only on the bytes and not on
// where blocks end. That makes hashes from loading, saving and FileContentHash comparable.
uint64_t ContinueContentHash(uint64_t hash, const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}
// A hash that really comes out as 0 becomes 1, since 0 is kept for a file whose content is not
// known.
uint64_t FinishContentHash(uint64_t hash) { return hash == 0 ? 1 : hash; }

// The content hash of the file at path, 0 when it cannot be read.
uint64_t FileContentHash(const char16_t* path) {
    // Binary mode keeps the bytes exactly as stored, as loading and saving do; otherwise equal
    // files could hash differently.
    FILE* file = std::fopen(Utf8Path(path).c_str(), "rb");
    if (file == nullptr) return 0;
    std::vector<char> block(kTextBlockBytes);
    uint64_t hash = kContentHashStart;
    for (;;) {
        const size_t read = std::fread(block.data(), 1, block.size(), file);
        if (read == 0) break;
        hash = ContinueContentHash(hash, block.data(), read);
    }
    // Must be asked before fclose, after which the stream may no longer be used. A read error also
    // ends the loop with a count of 0, so only this tells it from the end of the file.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? 0 : FinishContentHash(hash);
}

// Appends the file to the shown document, which must be record's own, empty and writable. Answers
// false only when the file cannot be opened.
bool LoadScriptDocumentText(FepScriptDocument* record) {
    FILE* file = std::fopen(Utf8Path(record->path).c_str(), "rb");
    if (file == nullptr) return false;
    std::vector<char> block(kTextBlockBytes);
    uint64_t hash = kContentHashStart;
    for (;;) {
        const size_t read = std::fread(block.data(), 1, block.size(), file);
        if (read == 0) break;
        hash = ContinueContentHash(hash, block.data(), read);
        // SCI_ADDTEXT inserts at the caret and moves the caret behind the text, so successive
        // blocks line up in order. The length is passed along, so zero bytes in the file do not
        // cut the text.
        Send(SCI_ADDTEXT, static_cast<intptr_t>(read), reinterpret_cast<intptr_t>(block.data()));
    }
    record->contentHash = std::ferror(file) != 0 ? 0 : FinishContentHash(hash);
    std::fclose(file);
    // CheckScriptFilesChanged compares later stamps with this one to notice changes on disk.
    record->stamp = static_cast<uint64_t>(GetFileModificationStamp(record->path));
    // Marks the text as equal to the file, so that loading does not count as an edit.
    Send(SCI_SETSAVEPOINT);
    return true;
}

// Replaces the shown document's text with its file's, as one undoable step.
void ReloadShownDocument(FepScriptDocument* record) {
    // A read-only document refuses changes, so the state is lifted for the reload and put back at
    // the end. This lets documents of locked scripts and backups be reloaded too.
    const intptr_t readOnly = Send(SCI_GETREADONLY);
    Send(SCI_SETREADONLY, 0);
    // Closes an open completion list or call tip, whose positions refer to the text about to go.
    Send(SCI_CANCEL);
    Send(SCI_BEGINUNDOACTION);
    Send(SCI_CLEARALL);
    LoadScriptDocumentText(record);
    Send(SCI_ENDUNDOACTION);
    Send(SCI_SETREADONLY, readOnly);
}

// Whether record's file holds other bytes than the editor last read or wrote there.
bool ChangedOutside(const FepScriptDocument* record) {
    // With an unknown hash there is nothing to compare, so the file counts as unchanged and the
    // save goes on without a question.
    if (record->contentHash == 0) return false;
    const uint64_t now = FileContentHash(record->path);
    // A file that cannot be read now, for example because it was deleted, also counts as
    // unchanged; the save then writes it anew. Since contents are compared and not times,
    // rewriting the same bytes outside raises no question.
    return now != 0 && now != record->contentHash;
}

// For a save over a file changed outside: true when the editor's text may replace it. An unmodified
// document takes the file's text instead.
bool MayOverwriteChangedFile(FepScriptDocument* record, bool* reloaded) {
    *reloaded = false;
    // Without edits in the editor nothing can be lost, so the file's text wins without asking. The
    // answer is still false because there is nothing left to write; reloaded tells the caller why.
    if ((record->flags & kScriptDocumentModified) == 0) {
        ReloadShownDocument(record);
        *reloaded = true;
        return false;
    }
    const std::u16string question = u"'" + FileNameOf(record->path) +
                                    u"' was changed outside the FepScript editor.\n\nWould you like to replace it "
                                    u"with the editor's text? The changes made outside will be lost.";
    return AskYesNo(question.c_str()) == kAnswerYes;
}

void BackupTimerProc(LoopTimer*, void*) { FepScriptBackupTimer(); }

std::u16string MainFilePath(const QDFepScript* script) {
    char16_t path[kScriptDocumentPathUnits]{};
    GetFepScriptsPath(path, (std::u16string(script->name) + u"/run.py").c_str());
    return path;
}

// The text the Find menu item quotes: the selection, or the word at the caret when nothing is
// selected. Empty when there is neither, and the item is then disabled.
std::string SelectionOrCaretWord() {
    ScriptTextRange range{static_cast<int32_t>(Send(SCI_GETSELECTIONSTART)), static_cast<int32_t>(Send(SCI_GETSELECTIONEND))};
    if (range.end <= range.start) range = WordRangeAtCaret(range);
    if (range.end <= range.start) return std::string();
    // One byte more than the range, for the zero that SCI_GETTEXTRANGE writes after the text.
    std::vector<char> buffer(static_cast<size_t>(range.end - range.start) + 1, '\0');
    TextEditRange textRange{range.start, range.end, buffer.data()};
    Send(SCI_GETTEXTRANGE, 0, reinterpret_cast<intptr_t>(&textRange));
    return std::string(buffer.data());
}

// The title buffer must hold kEditorMenuTitleUnits units; longer text is cut so that the
// terminator always fits.
void CopyTitle(const std::u16string& text, char16_t* title) {
    const size_t count = std::min<size_t>(text.size(), kEditorMenuTitleUnits - 1);
    text.copy(title, count);
    title[count] = u'\0';
}

}  // namespace

// Script id 0 and an empty path mark a document that belongs to no script: path lookups skip it,
// SaveFepScriptDocument refuses it and the title shows only the editor's name.
FepScriptDocument* AddInitialScriptDocument(TextEditDocument* document) {
    // The view is styled again when its window is built after the controller: its document keeps its
    // one record, which the close releases once.
    if (FepScriptDocument* record = ScriptDocumentOfText(document)) return record;
    return AppendRecord(0, u"", document);
}

// Ignores case. OpenScriptDocument relies on this lookup to keep one record per file, so a second
// open shows the existing document with its edits.
FepScriptDocument* ScriptDocumentOfPath(const char16_t* path) {
    for (FepScriptDocument* record = FepScriptDocumentList; record != nullptr; record = record->next) {
        if (record->path[0] != u'\0' && _wcsicoll(record->path, path) == 0) return record;
    }
    return nullptr;
}

// Matches by pointer. Null is a normal answer, for instance for the empty document the view makes
// after the last script's documents are closed.
FepScriptDocument* ScriptDocumentOfText(const TextEditDocument* document) {
    for (FepScriptDocument* record = FepScriptDocumentList; record != nullptr; record = record->next) {
        if (record->sciDoc == document) return record;
    }
    return nullptr;
}

// Records are appended as they are opened, so this is the one opened earliest among those still
// open.
FepScriptDocument* FirstScriptDocument(uint32_t scriptId) {
    for (FepScriptDocument* record = FepScriptDocumentList; record != nullptr; record = record->next) {
        if (record->scriptId == scriptId) return record;
    }
    return nullptr;
}

FepScriptDocument* CurrentScriptDocument() {
    if (!EditorCreated()) return nullptr;
    return ScriptDocumentOfText(ShownText());
}

// Null for the initial document, for a document without a record and for a script that can no
// longer be found.
QDFepScript* CurrentDocumentScript() {
    const FepScriptDocument* record = CurrentScriptDocument();
    if (record == nullptr || record->scriptId == 0) return nullptr;
    return FindFepScriptById(static_cast<int32_t>(record->scriptId));
}

// Switches the view to record's document. The order matters: finish the call, save the old view
// state, settle references, switch, then restore the new view state.
bool ShowScriptDocument(FepScriptDocument* record, bool updateTitle, bool closingShown) {
    if (!EditorCreated() || record == nullptr || record->sciDoc == nullptr) return false;
    TextEditDocument* previous = ShownText();
    // Already shown: returns before any change, so title, tree selection and read-only state stay
    // as they are.
    if (record->sciDoc == previous) return true;
    // The tracked call's positions belong to the document still shown, and finishing the call may
    // edit its text, so this has to come before the switch.
    FinishCallRange();
    FepScriptDocument* shown = ScriptDocumentOfText(previous);
    SaveViewState(shown);
    // The record of the shown document keeps it; a document without a record, or one being closed,
    // is freed when the view lets it go.
    if (shown != nullptr && !closingShown) Send(SCI_ADDREFDOCUMENT, 0, reinterpret_cast<intptr_t>(previous));
    // The view drops its reference to the old document and takes one on the new. The release that
    // follows gives up the one the record held while hidden, leaving the view as sole holder.
    Send(SCI_SETDOCPOINTER, 0, reinterpret_cast<intptr_t>(record->sciDoc));
    Send(SCI_RELEASEDOCUMENT, 0, reinterpret_cast<intptr_t>(record->sciDoc));
    // Restored only now, because setting a new document resets the view's selection and scrolling.
    Send(SCI_SETFIRSTVISIBLELINE, record->firstVisibleLine);
    Send(SCI_SETXOFFSET, record->xOffset);
    Send(SCI_SETANCHOR, record->anchor);
    Send(SCI_SETCURRENTPOS, record->caret);
    if (updateTitle) UpdateFepScriptEditorTitle();
    QDFepScript* script = FindFepScriptById(static_cast<int32_t>(record->scriptId));
    // A document whose script cannot be found is treated as locked, so it can be read but not
    // edited.
    const bool locked = script == nullptr || (script->flags & kFepScriptLocked) != 0;
    Send(SCI_SETREADONLY, locked || (record->flags & kScriptDocumentReadOnly) != 0 ? 1 : 0);
    if (!updateTitle) return true;
    return SelectFepScriptFileInTree(script, FileNameOf(record->path).c_str());
}

// Opens path in a new document, or shows the one already open. Null means failure, after which the
// document shown before is still in the view.
FepScriptDocument* OpenScriptDocument(QDFepScript* script, const char16_t* path) {
    if (script == nullptr || !EditorCreated()) return nullptr;
    if (!FileExists(path)) {
        ShowMessage(0, u"File not found.", 0);
        return nullptr;
    }
    if (FepScriptDocument* open = ScriptDocumentOfPath(path)) {
        ShowScriptDocument(open, true, false);
        return open;
    }
    FinishCallRange();
    TextEditDocument* previous = ShownText();
    FepScriptDocument* shown = ScriptDocumentOfText(previous);
    SaveViewState(shown);
    // Keeps the old document alive through the switch, even one without a record, so that a failed
    // load can go back to it. Each way out below settles this reference.
    Send(SCI_ADDREFDOCUMENT, 0, reinterpret_cast<intptr_t>(previous));
    TextEditDocument* created = reinterpret_cast<TextEditDocument*>(Send(SCI_CREATEDOCUMENT, 1024, 0));
    if (created == nullptr) {
        Send(SCI_RELEASEDOCUMENT, 0, reinterpret_cast<intptr_t>(previous));
        ShowMessage(0, u"Could not create new document in editor.", 0);
        return nullptr;
    }
    Send(SCI_SETDOCPOINTER, 0, reinterpret_cast<intptr_t>(created));
    // Creation gave one reference and the view took another; this drops the first, so the view
    // alone holds the shown document.
    Send(SCI_RELEASEDOCUMENT, 0, reinterpret_cast<intptr_t>(created));
    FepScriptDocument* record = AppendRecord(static_cast<uint32_t>(script->id), path, created);
    SetupPythonLexer();
    // Needs the new document in the view already, as loading writes through the view.
    if (!LoadScriptDocumentText(record)) {
        ShowMessage(0, u"Could not open FepScript", 0);
        // The document shown before the attempt comes back; the new one is freed with it.
        Send(SCI_SETDOCPOINTER, 0, reinterpret_cast<intptr_t>(previous));
        // The view took its own reference on returning, so the extra one from above is given back.
        Send(SCI_RELEASEDOCUMENT, 0, reinterpret_cast<intptr_t>(previous));
        UnlinkRecord(record);
        UpdateFepScriptEditorTitle();
        return nullptr;
    }
    // A document without a record has no owner to keep it, so it is freed here. With a record, the
    // reference stays as the one the record holds while hidden.
    if (shown == nullptr) Send(SCI_RELEASEDOCUMENT, 0, reinterpret_cast<intptr_t>(previous));
    Send(SCI_SETUNDOCOLLECTION, 1);
    // Forgets the insertion of the file's text, so Undo cannot go back to an empty document.
    Send(SCI_EMPTYUNDOBUFFER);
    Send(SCI_GOTOPOS, 0);
    UpdateFepScriptEditorTitle();
    return record;
}

bool OpenFepScriptEditor(QDFepScript* script, const char16_t* path, int32_t line, int32_t column,
                         const char16_t* errorText, bool showWhitespace) {
    // Both states are read before the controller is created, since afterwards they could no longer
    // tell a first open from a later one. The backup timer is therefore started just once per
    // controller.
    const bool firstOpen = !EditorCreated();
    const bool hadWindow = !firstOpen && !FepScriptEditorController->window.empty();
    // Also gives a controller made before the Tk root existed its window.
    if (!CreateFepScriptEditorController()) return false;
    if (firstOpen) SetTimer(0, kFepScriptBackupTimerId, kFepScriptBackupPeriodMs, BackupTimerProc);
    if (firstOpen || (!hadWindow && !FepScriptEditorController->window.empty())) ReloadFepScriptTreeView();
    ShowFepScriptEditorWindow();
    if (script == nullptr) {
        UpdateFepScriptEditorTitle();
        RefreshFepScriptEditorView();
        return true;
    }
    const std::u16string filePath = path != nullptr && path[0] != u'\0' ? std::u16string(path) : MainFilePath(script);
    FepScriptDocument* record = OpenScriptDocument(script, filePath.c_str());
    if (record == nullptr) {
        RefreshFepScriptEditorView();
        return false;
    }
    // The error, annotated under its line (never the first) with its position marked.
    int32_t annotatedLine = -1;
    if (errorText != nullptr && line >= 0) {
        // Keeps the line between 1 and the last one: in a document of 40 lines, 0 becomes 1, 12
        // stays 12 and 90 becomes 39.
        annotatedLine = std::max<int32_t>(1, std::min<int32_t>(static_cast<int32_t>(Send(SCI_GETLINECOUNT)) - 1, line));
        const std::string text = WideToUtf8(errorText);
        Send(SCI_ANNOTATIONSETTEXT, annotatedLine, reinterpret_cast<intptr_t>(text.c_str()));
        Send(SCI_ANNOTATIONSETSTYLE, annotatedLine, 0);
        Send(SCI_ANNOTATIONSETVISIBLE, 1);
        if (column >= 0) {
            Send(SCI_SETINDICATORCURRENT, 8);
            // Column counts bytes from the line's start, and two bytes are marked.
            // ClearErrorAnnotations clears the same indicator number 8, so both must change
            // together.
            Send(SCI_INDICATORFILLRANGE, Send(SCI_POSITIONFROMLINE, annotatedLine) + column, 2);
            Send(SCI_INDICSETSTYLE, 8, INDIC_ROUNDBOX);
            Send(SCI_INDICSETOUTLINEALPHA, 8, 128);
            Send(SCI_INDICSETALPHA, 8, 96);
            // Scintilla colours are written blue, green, red from the high byte down, so this is
            // red.
            Send(SCI_INDICSETFORE, 8, 0x0000ff);
        }
        MarkFepScriptError(script, true);
    }
    if (!SelectFepScriptFileInTree(script, FileNameOf(filePath).c_str())) {
        RefreshFepScriptEditorView();
        return false;
    }
    if (annotatedLine >= 0) Send(SCI_SETFIRSTVISIBLELINE, std::max(0, annotatedLine - 3));
    if (showWhitespace) {
        Send(SCI_SETVIEWWS, 3);
        Send(SCI_SETTABDRAWMODE, 1);
        Send(SCI_SETWHITESPACESIZE, 5);
    } else {
        Send(SCI_SETVIEWWS, 0);
    }
    // The flag stays on the record, so ShowScriptDocument makes the backup read-only again on each
    // later switch.
    if (EndsWithIgnoringCase(filePath, u".py.backup")) record->flags |= kScriptDocumentReadOnly;
    const bool locked = (script->flags & kFepScriptLocked) != 0;
    // Set here as well because a newly opened document did not pass through ShowScriptDocument,
    // and a backup's flag was set only just above.
    Send(SCI_SETREADONLY, locked || (record->flags & kScriptDocumentReadOnly) != 0 ? 1 : 0);
    RefreshFepScriptEditorView();
    return true;
}

// Closes the script's documents, or just the one at path when path is given, without saving. Edits
// not yet written are lost, so callers save first if they want them.
void CloseScriptDocuments(QDFepScript* script, const char16_t* path) {
    if (script == nullptr || !EditorCreated()) return;
    const uint32_t scriptId = static_cast<uint32_t>(script->id);
    for (FepScriptDocument* record = FepScriptDocumentList; record != nullptr;) {
        FepScriptDocument* next = record->next;
        if (record->scriptId != scriptId || record->sciDoc == nullptr ||
            (path != nullptr && _wcsicoll(record->path, path) != 0)) {
            record = next;
            continue;
        }
        if (record->sciDoc != ShownText()) {
            // A hidden document has only its record's reference, so this release frees it.
            Send(SCI_RELEASEDOCUMENT, 0, reinterpret_cast<intptr_t>(record->sciDoc));
        } else {
            FinishCallRange();
            // The replacement is taken from another script, since the remaining documents of this
            // one may be closed by the same loop.
            FepScriptDocument* other = FepScriptDocumentList;
            while (other != nullptr && (other->scriptId == scriptId || other->sciDoc == nullptr)) other = other->next;
            if (other != nullptr) {
                // With closingShown set no reference is added for the old document, so the view
                // frees it on switching. The switch also makes the closing record
                // LastScriptDocument, which UnlinkRecord then clears.
                ShowScriptDocument(other, true, true);
            } else {
                // The view makes an empty document of its own; nothing can be saved from it.
                Send(SCI_SETDOCPOINTER, 0, 0);
                Send(SCI_SETREADONLY, 1);
            }
        }
        UnlinkRecord(record);
        record = next;
    }
    UpdateFepScriptEditorTitle();
    RefreshFepScriptEditorView();
}

// Changes only the stored path; text, undo history and modified state stay. Without this, a later
// save would write to the old path again.
void RenameScriptDocuments(const char16_t* oldPath, const char16_t* newPath) {
    const std::u16string path(newPath);
    for (FepScriptDocument* record = FepScriptDocumentList; record != nullptr; record = record->next) {
        if (record->path[0] == u'\0' || _wcsicoll(record->path, oldPath) != 0) continue;
        const size_t count = std::min<size_t>(path.size(), kScriptDocumentPathUnits - 1);
        path.copy(record->path, count);
        record->path[count] = u'\0';
    }
}

bool ScriptHasModifiedDocument(const QDFepScript* script) {
    if (script == nullptr) return false;
    for (const FepScriptDocument* record = FepScriptDocumentList; record != nullptr; record = record->next) {
        if (record->scriptId == static_cast<uint32_t>(script->id) && (record->flags & kScriptDocumentModified) != 0) return true;
    }
    return false;
}

// Writes the shown document's text, so record must be the one shown; ForEachShownDocumentOf and
// the backup timer see to that. With toBackup the text goes to the ".backup" file and the document
// stays modified.
bool SaveFepScriptDocument(FepScriptDocument* record, bool toBackup, bool showError) {
    if (record == nullptr || record->path[0] == u'\0') return false;
    const std::u16string path(record->path);
    const std::u16string backup = path + u".backup";
    const std::u16string target = toBackup ? backup : path;
    // Only the script file itself is checked; a backup is replaced without a question.
    if (!toBackup && ChangedOutside(record)) {
        bool reloaded = false;
        if (!MayOverwriteChangedFile(record, &reloaded)) {
            if (reloaded) UpdateFepScriptEditorTitle();
            // After a reload the document and its file agree, so this counts as success. False
            // means the user kept the outside version.
            return reloaded;
        }
    }
    // Until the new text is complete, the old one lives on in the backup.
    if (!toBackup && FileExists(path) && !FileExists(backup)) RenameFile(path.c_str(), backup.c_str());
    // The text goes to a side file that is renamed over the target when complete, so a write that
    // breaks off never leaves a half-written target.
    const std::string temporary = Utf8Path(target.c_str()) + ".saving";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        if (showError && !toBackup) ShowMessage(0, u"Could not save FepScript", 0);
        return false;
    }
    const intptr_t length = Send(SCI_GETLENGTH);
    // One extra byte for the zero SCI_GETTEXTRANGE adds; its return value leaves that zero out, so
    // it reaches neither the file nor the hash.
    std::vector<char> block(kTextBlockBytes + 1);
    bool written = true;
    uint64_t hash = kContentHashStart;
    // A text of 300000 bytes is written as 0 to 131072, 131072 to 262144 and 262144 to 300000. An
    // empty document skips the loop and gives an empty file.
    for (intptr_t start = 0; start < length && written; start += static_cast<intptr_t>(kTextBlockBytes)) {
        const intptr_t end = std::min<intptr_t>(length, start + static_cast<intptr_t>(kTextBlockBytes));
        TextEditRange range{start, end, block.data()};
        const intptr_t count = Send(SCI_GETTEXTRANGE, 0, reinterpret_cast<intptr_t>(&range));
        written = std::fwrite(block.data(), 1, static_cast<size_t>(count), file) == static_cast<size_t>(count);
        hash = ContinueContentHash(hash, block.data(), static_cast<size_t>(count));
    }
    // Buffered data may fail only at flush or close, so both results count. The call stands before
    // the && so that the file is closed even after an earlier failure.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    std::error_code error;
    if (written) std::filesystem::rename(temporary, Utf8Path(target.c_str()), error);
    if (!written || error) {
        std::filesystem::remove(temporary, error);
        if (showError && !toBackup) ShowMessage(0, u"Could not save FepScript", 0);
        return false;
    }
    if (toBackup) return true;
    // Hash and stamp now describe what was just written; otherwise the editor's own save would
    // look like a change made outside.
    record->contentHash = FinishContentHash(hash);
    record->stamp = static_cast<uint64_t>(GetFileModificationStamp(record->path));
    Send(SCI_SETSAVEPOINT);
    RescanFepScripts(true, nullptr, nullptr);
    UpdateFepScriptEditorTitle();
    // Removed only after the new file is in place, because until then the backup may hold the only
    // complete text.
    if (FileExists(backup)) std::filesystem::remove(Utf8Path(backup.c_str()), error);
    return true;
}

bool SaveFepScriptDocuments(QDFepScript* script) {
    if (script == nullptr || !EditorCreated() || (script->flags & kFepScriptLocked) != 0) return false;
    Send(SCI_SETVIEWWS, 0);
    // While the script runs, failed saves stay silent instead of opening a message box.
    const bool showError = script->state != kFepScriptRunning;
    // Unmodified documents go through the save too, and so take over the file's text when it was
    // changed outside.
    ForEachShownDocumentOf(static_cast<uint32_t>(script->id), false,
                           [&](FepScriptDocument* record) { SaveFepScriptDocument(record, false, showError); });
    return true;
}

void SaveAllModifiedScriptDocuments() {
    if (!EditorCreated()) return;
    ForEachShownDocumentOf(0, true, [](FepScriptDocument* record) { SaveFepScriptDocument(record, false, false); });
}

// Backs up only the shown document, and only while it has unsaved changes; switching documents for
// others would disturb the user's typing.
void FepScriptBackupTimer() {
    FepScriptDocument* record = CurrentScriptDocument();
    if (record != nullptr && (record->flags & kScriptDocumentModified) != 0) SaveFepScriptDocument(record, true, false);
}

void ReloadScriptDocuments(QDFepScript* script) {
    if (script == nullptr || !EditorCreated()) return;
    ForEachShownDocumentOf(static_cast<uint32_t>(script->id), false, ReloadShownDocument);
}

// Looks for files whose modification stamp moved since the editor last read or wrote them, and
// reloads the documents of their scripts.
void CheckScriptFilesChanged() {
    if (!EditorCreated()) return;
    for (FepScriptDocument* record = FepScriptDocumentList; record != nullptr; record = record->next) {
        if (record->scriptId == 0) continue;
        const uint64_t stamp = static_cast<uint64_t>(GetFileModificationStamp(record->path));
        // A stamp counts only when both 32-bit halves are non-zero: 0x0000000500000000 is passed
        // over, 0x0000000500000007 is compared.
        const auto known = [](uint64_t value) { return (value >> 32) != 0 && (value & 0xffffffffu) != 0; };
        if (!known(stamp) || !known(record->stamp) || stamp == record->stamp) continue;
        QDFepScript* script = FindFepScriptById(static_cast<int32_t>(record->scriptId));
        // Reloads all open documents of the script, which also renews their stamps, so its other
        // changed files do not cause another reload later in this loop.
        if (script != nullptr && (script->flags & kFepScriptLocked) == 0) ReloadScriptDocuments(script);
        // Noted for locked or missing scripts as well, so the same change is not examined again at
        // the next check.
        record->stamp = stamp;
    }
    RefreshFepScriptEditorView();
}

void SwitchToLastScriptDocument() {
    if (LastScriptDocument != nullptr) ShowScriptDocument(LastScriptDocument, true, false);
}

bool HasLastScriptDocument() { return LastScriptDocument != nullptr; }

// Puts a ".backup" file in the place of its script file and opens it. False when the backup is
// missing, the user declines or the old file cannot be removed.
bool RecoverFepScriptBackup(QDFepScript* script, const char16_t* backupPath) {
    if (script == nullptr || backupPath == nullptr || !FileExists(backupPath)) return false;
    const std::u16string backup(backupPath);
    if (backup.size() <= 7) return false;
    // Takes off ".backup", 7 units: "run.py.backup" with 13 units becomes "run.py". The check
    // before it rejects names that would leave nothing.
    const std::u16string target = backup.substr(0, backup.size() - 7);
    if (FileExists(target)) {
        std::u16string question = u"This is a backup of an unsaved '" + FileNameOf(target) +
                                  u"'.\n\nWould you like to recover it, replacing the existing file?";
        question.resize(std::min<size_t>(question.size(), 1151));
        if (AskYesNo(question.c_str()) != kAnswerYes) return false;
        // Closed before the file is replaced, or OpenScriptDocument would find the open record by
        // its path and show the old text.
        CloseScriptDocuments(script, target.c_str());
        DeleteFileChecked(target.c_str());
        if (FileExists(target)) {
            ShowMessage(0,
                        u"The existing file could not be replaced.\n\nPlease restart Korvo and try again.\n\nIf this error "
                        u"reoccurs, please restart your computer and try again.",
                        0);
            return false;
        }
    }
    // After the rename the backup's path no longer exists, so a document open on it must go as
    // well.
    CloseScriptDocuments(script, backup.c_str());
    RenameFile(backup.c_str(), target.c_str());
    // The id is copied before the rescan and the script looked up again after it, so the old
    // pointer is not relied on across the rescan.
    const int32_t scriptId = script->id;
    RescanFepScripts(true, nullptr, nullptr);
    script = FindFepScriptById(scriptId);
    if (script != nullptr) OpenFepScriptEditor(script, target.c_str(), -1, -1, nullptr, false);
    return true;
}

void ClearScriptErrorMarks(QDFepScript* script) {
    if (script == nullptr || !EditorCreated()) return;
    // Annotations and indicators belong to a document, so each one must be shown in turn to be
    // cleared.
    ForEachShownDocumentOf(static_cast<uint32_t>(script->id), false, [&](FepScriptDocument*) {
        ClearErrorAnnotations();
        MarkFepScriptError(script, false);
    });
}

void ClearErrorAnnotations() {
    Send(SCI_ANNOTATIONCLEARALL);
    Send(SCI_SETINDICATORCURRENT, 8);
    Send(SCI_INDICATORCLEARRANGE, 0, Send(SCI_GETLENGTH));
}

// Empties the list. The shown document is left to the view, which holds its reference; releasing
// it here too would free it while still in use.
void ReleaseScriptDocuments() {
    const TextEditDocument* shown = EditorCreated() ? ShownText() : nullptr;
    while (FepScriptDocumentList != nullptr) {
        FepScriptDocument* record = FepScriptDocumentList;
        if (record->sciDoc != nullptr && record->sciDoc != shown) {
            Send(SCI_RELEASEDOCUMENT, 0, reinterpret_cast<intptr_t>(record->sciDoc));
        }
        UnlinkRecord(record);
    }
    LastScriptDocument = nullptr;
}

std::u16string FepScriptEditorTitle() {
    const FepScriptDocument* record = CurrentScriptDocument();
    if (record == nullptr || record->scriptId == 0) return u"FepScript Editor";
    const QDFepScript* script = FindFepScriptById(static_cast<int32_t>(record->scriptId));
    std::u16string title = script != nullptr ? std::u16string(script->name) : std::u16string();
    title += u"/";
    title += FileNameOf(record->path);
    // The star stands for any modified document of the script, so it can appear while the shown
    // file itself is saved.
    if (ScriptHasModifiedDocument(script)) title += u"*";
    if (script == nullptr) {
        title += u" (FepScript not found)";
    } else if (script->state == kFepScriptRunning) {
        title += u" (Running)";
    }
    title += u" - FepScript Editor";
    return title.substr(0, kEditorMenuTitleUnits - 1);
}

void UpdateFepScriptEditorTitle() {
    if (FepScriptEditorController == nullptr) return;
    SetFepScriptEditorTitle(FepScriptEditorTitle().c_str());
}

// The ids are the same as in FepScriptEditorMenuText, so a command added here needs its text
// there. Unknown ids do nothing.
void FepScriptEditorCommand(int32_t id) {
    switch (id) {
        case 1: Send(SCI_UNDO); break;
        case 2: Send(SCI_REDO); break;
        case 3: Send(SCI_CUT); break;
        case 4: Send(SCI_COPY); break;
        case 5: Send(SCI_PASTE); break;
        case 7: Send(SCI_SELECTALL); break;
        case 8: ShowObjectDescriptions = !ShowObjectDescriptions; break;
        case 9: OpenFepScriptObjectTreePdf(); break;
        case 10: {
            QDFepScript* script = CurrentDocumentScript();
            if (script == nullptr) break;
            if (script->state != kFepScriptRunning) {
                StartFepScript(script);
            } else {
                StopFepScript(script, true);
            }
            break;
        }
        case 11: FindInScript(true, 1, false); break;
        case 12: FindInScript(true, 1, true); break;
        case 13: FindInScript(true, -1, true); break;
        default: break;
    }
}

// Fills in a menu item's text and state as they are right now. An unknown id gives an empty title
// and the normal state.
void FepScriptEditorMenuText(int32_t id, char16_t* title, int32_t* state) {
    std::u16string text;
    int32_t result = kEditorMenuNormal;
    const bool selectionEmpty = Send(SCI_GETSELECTIONEMPTY) != 0;
    switch (id) {
        case 1:
            text = u"Undo";
            if (Send(SCI_CANUNDO) == 0) result = kEditorMenuDisabled;
            break;
        case 2:
            text = u"Redo";
            if (Send(SCI_CANREDO) == 0) result = kEditorMenuDisabled;
            break;
        case 3:
            text = u"Cut";
            if (selectionEmpty) result = kEditorMenuDisabled;
            break;
        case 4:
            text = u"Copy";
            if (selectionEmpty) result = kEditorMenuDisabled;
            break;
        case 5:
            text = u"Paste";
            if (Send(SCI_CANPASTE) == 0) result = kEditorMenuDisabled;
            break;
        case 7: text = u"Select All"; break;
        case 8:
            text = u"Show Object Descriptions";
            result = ShowObjectDescriptions ? kEditorMenuChecked : kEditorMenuUnchecked;
            break;
        case 9: text = u"How To Create FepScripts"; break;
        case 10: {
            const QDFepScript* script = CurrentDocumentScript();
            if (script == nullptr) {
                text = u"Run FepScript";
                result = kEditorMenuDisabled;
            } else {
                text = std::u16string(script->state == kFepScriptRunning ? u"Stop" : u"Run") + u" '" + script->name + u"'";
            }
            break;
        }
        case 11: {
            const std::string word = SelectionOrCaretWord();
            // The limit counts UTF-8 bytes, not characters: ten two-byte letters still fit, eleven
            // bring the general text. An empty word also gets that text, with the item disabled.
            text = word.size() >= 1 && word.size() <= kQuotedFindBytes ? u"Find '" + Utf8ToWide(word) + u"'"
                                                                       : u"Find Text Under Cursor";
            if (word.empty()) result = kEditorMenuDisabled;
            break;
        }
        case 12:
        case 13: {
            text = id == 12 ? u"Find Next" : u"Find Previous";
            // A longer search text is left out of the title, but the command stays enabled; only
            // an empty one disables it.
            if (!FindText.empty() && FindText.size() <= kQuotedFindBytes) text += u" '" + Utf8ToWide(FindText) + u"'";
            if (FindText.empty()) result = kEditorMenuDisabled;
            break;
        }
        default: break;
    }
    CopyTitle(text, title);
    *state = result;
}

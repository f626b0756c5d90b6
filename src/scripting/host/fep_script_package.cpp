// The FepScript package (see fep_script_package.h). Names read from a package must be plain: a script
// name that breaks the name rule or is "." or "..", or an entry name that is not a plain file name,
// makes the package unrecognised, so nothing outside the new folder is written. Relies on
// scripting/host/fep_script_store.h for the installed scripts and their versions and on
// scripting/host/yes_no_question.h for the questions. Main thread.
#include "scripting/host/fep_script_package.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/document_changes.h"
#include "gui/toolkit/in_view_menus_close.h"
#include "platform/collation.h"
#include "platform/folders.h"
#include "platform/key_codes.h"
#include "platform/key_state.h"
#include "platform/message_box.h"
#include "platform/message_text.h"
#include "platform/system_string.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/fep_scripts_panel.h"
#include "scripting/host/yes_no_question.h"

namespace {

constexpr uint32_t kPathUnits = 1024;
// Import compares this mark without regard to case, while export writes it exactly as spelled
// here.
constexpr const char16_t* kPackageMagic = u"Quendal FepScript";
constexpr uint16_t kPackageFormat = 1;
// Export stamps this number into each package. Import objects only to a higher one: a package
// marked 2.1 gets the message, one marked 2.0 or lower passes without a word.
constexpr float kScriptingApiVersion = 2.0f;
// Bounds the memory a copy needs whatever the file size: a file of 2,500,000 bytes goes through in
// parts of 1048576, 1048576 and 402848 bytes.
constexpr size_t kCopyChunk = 1048576;
// Capacities of the strings the reader takes, the terminator included.
constexpr uint32_t kMagicUnits = 256;
// Since the terminator counts, the longest entry name that is read has 1023 units.
constexpr uint32_t kEntryNameUnits = 1024;

std::filesystem::path PathOf(const std::u16string& text) { return std::filesystem::path(WideToUtf8(text.c_str())); }

std::u16string ScriptsFolder(const char16_t* name) {
    char16_t folder[kPathUnits];
    GetFepScriptsPath(folder, name);
    return folder;
}

// Closes the file when it goes.
struct FileCloser {
    FILE* file;
    ~FileCloser() {
        if (file != nullptr) std::fclose(file);
    }
};

bool WriteBytes(FILE* file, const void* bytes, size_t size) { return std::fwrite(bytes, 1, size, file) == size; }

// Splitting the value by shifts fixes the byte order in the file regardless of the machine's own:
// 258 (0x102) becomes 02 01 00 00. ReadUInt32 joins the bytes again in the same order.
bool WriteUInt32(FILE* file, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return WriteBytes(file, bytes, sizeof(bytes));
}

// The reader finds the end of a string by its zero unit, as no length is stored, so the two
// closing zero bytes are part of the format: "A" takes the four bytes 41 00 00 00. Units outside
// the basic plane are written as their two surrogates, unchanged.
bool WriteWide(FILE* file, const std::u16string& text) {
    for (const char16_t unit : text) {
        const uint8_t bytes[2] = {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)};
        if (!WriteBytes(file, bytes, 2)) return false;
    }
    const uint8_t zero[2] = {0, 0};
    return WriteBytes(file, zero, 2);
}

bool ReadBytes(FILE* file, void* bytes, size_t size) { return std::fread(bytes, 1, size, file) == size; }

// The top byte is widened to unsigned before its shift, because as a signed int a byte of 0x80 or
// more would be shifted into the sign bit. The value is left untouched when fewer than four bytes
// remain.
bool ReadUInt32(FILE* file, uint32_t* value) {
    uint8_t bytes[4];
    if (!ReadBytes(file, bytes, 4)) return false;
    *value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

// A zero-ended UTF-16LE string of fewer than capacity units; false at the end of the file or when it
// is longer.
bool ReadWide(FILE* file, std::u16string* text, uint32_t capacity) {
    text->clear();
    for (;;) {
        uint8_t bytes[2];
        if (!ReadBytes(file, bytes, 2)) return false;
        const char16_t unit = static_cast<char16_t>(bytes[0] | bytes[1] << 8);
        if (unit == 0) return true;
        // Tested after the zero, so a string that just fits still ends well: with a capacity of 4,
        // three units and the zero are accepted, and a fourth non-zero unit fails.
        if (text->size() + 1 >= capacity) return false;
        text->push_back(unit);
    }
}

// Copies size bytes from one file to the other in chunks.
bool CopyBytes(FILE* from, FILE* to, uint64_t size) {
    // The first part is the largest, since the size only shrinks, so this buffer fits each later
    // part. A size of 0 skips the loop and counts as success.
    std::vector<char> chunk(static_cast<size_t>(std::min<uint64_t>(size, kCopyChunk)));
    while (size > 0) {
        const size_t part = static_cast<size_t>(std::min<uint64_t>(size, kCopyChunk));
        // A short read counts as failure, which is how import notices a package that ends in the
        // middle of a file.
        if (!ReadBytes(from, chunk.data(), part) || !WriteBytes(to, chunk.data(), part)) return false;
        size -= part;
    }
    return true;
}

// A name that names one thing inside a folder: not empty, not "." or "..", and no "/", "\\" or zero
// (a backslash separates folders where the package may have been made or may be unpacked again).
bool IsPlainName(const std::u16string& name) {
    return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"/\\") == std::u16string::npos;
}

void ShowNamed(bool silent, const char16_t* before, const std::u16string& name, const char16_t* after) {
    if (silent) return;
    const std::u16string text = before + name + after;
    ShowMessage(0, text.c_str(), 0);
}

// The format comes from a loaded message text and must ask for at most two floating-point values,
// as both arguments are passed as doubles. Output beyond 511 bytes is cut.
std::u16string Formatted(const char* format, double first, double second) {
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), format, first, second);
    return Utf8ToWide(buffer);
}

// Uses the error code form so that a failure does not throw, and a folder that is not there is no
// error. The outcome is not reported: a caller that depends on the folder being gone must look for
// itself, as import does before its rename.
void RemoveTree(const std::u16string& folder) {
    std::error_code error;
    std::filesystem::remove_all(PathOf(folder), error);
}

}  // namespace

bool ExportFepScriptEntry(FILE* package, const char16_t* scriptFolder, const char16_t* fileName) {
    // Returns success rather than failure, so the walk in ExportFepScriptPackage goes on to the
    // next file.
    if (_wcsicoll(fileName, u"settings.json") == 0) return true;
    const std::u16string path = std::u16string(scriptFolder) + u"/" + fileName;
    FileCloser source{std::fopen(WideToUtf8(path.c_str()).c_str(), "rb")};
    if (source.file == nullptr) return false;
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(PathOf(path), error);
    // The size field has 32 bits, so 4294967295 bytes is the largest entry that can be described;
    // a bigger file fails the export instead of having its size wrapped.
    if (error || size > 0xffffffffu) return false;
    // An entry of size 0 would read as the end marker: empty files are left out.
    if (size == 0) return true;
    // Size, name and bytes follow in the order in which import reads them back; the first write
    // that fails skips the rest.
    return WriteUInt32(package, static_cast<uint32_t>(size)) && WriteWide(package, fileName) &&
           CopyBytes(source.file, package, size);
}

std::u16string FepScriptExportFileName;

void ExportFepScriptAs(const QDFepScript* script) {
    if (script == nullptr) return;
    FepScriptExportFileName = std::u16string(script->name) + u".fepscript";
    AnnounceDocumentChange({DocumentChange::FepScriptExportAsked, -1, -1, script->id});
}

// Writes the header, then one entry for each file that ExportFepScriptEntry accepts, then the end
// marker. Failures are gathered in two flags instead of returning early, so each path after the
// open reaches the one place that closes the file and deletes it if anything went wrong.
bool ExportFepScriptPackage(const char16_t* path, int32_t scriptId) {
    QDFepScript* script = FindFepScriptById(scriptId);
    if (script == nullptr) return false;
    // Saving and rereading the header come before the package is opened, because the entries are
    // copied from the files on disk and the version and name are taken from the script's record.
    SaveFepScriptDocuments(script);
    ReadFepScriptHeader(script, nullptr, InstalledFepScripts);
    const std::string packagePath = WideToUtf8(path);
    FILE* package = std::fopen(packagePath.c_str(), "wb");
    if (package == nullptr) return false;
    const uint16_t format = kPackageFormat;
    const float api = kScriptingApiVersion;
    bool written = WriteWide(package, kPackageMagic) && WriteBytes(package, &format, 2) && WriteBytes(package, &api, 4) &&
                   WriteWide(package, script->version) && WriteWide(package, script->name);
    bool readable = true;
    const std::u16string folder = ScriptsFolder(script->name);
    std::error_code error;
    for (std::filesystem::directory_iterator walk(PathOf(folder), error), end; !error && walk != end;
         walk.increment(error)) {
        std::error_code kind;
        // Subfolders are passed over, as an entry holds a plain file name and has no way to
        // express a path.
        if (walk->is_directory(kind)) continue;
        const std::u16string fileName = Utf8ToWide(walk->path().filename().string());
        // After the first failure the walk continues but adds nothing more, since a partly written
        // entry would make whatever follows unreadable.
        if (readable && written && !ExportFepScriptEntry(package, folder.c_str(), fileName.c_str())) readable = false;
    }
    if (!readable) {
        ShowMessage(0, u"FepScript could not be exported as one of the files could not be accessed.", 0);
    }
    // The zero stands where the next entry's size would be and ends the import loop. It is written
    // only when the entries succeeded.
    written = written && readable && WriteUInt32(package, 0);
    // Closing flushes what is still buffered, so a full disk may show up only here. It stands
    // first in the condition so that the file is closed even when writing had already failed.
    written = std::fclose(package) == 0 && written;
    if (!written) std::remove(packagePath.c_str());
    return written;
}

// Works in three stages: the header is read and checked, an existing copy is weighed against the
// package, and the files are unpacked into a staging folder that is renamed into place. The
// installed folder stays untouched until the entries and the end marker have been read, so a
// truncated package cannot damage it. Failures after the staging folder is made remove it again.
bool ImportFepScriptPackage(const char16_t* path, bool silent) {
    // Read before the messages and questions below can hold things up, since the user may have let
    // go of the key by the time the script is installed.
    const bool controlHeld = IsKeyDown(kVirtualKeyControl, false) != 0;
    if (!silent) CloseInViewMenus(kCloseMenuBarMenus);
    FileCloser package{std::fopen(WideToUtf8(path).c_str(), "rb")};
    if (package.file == nullptr) return false;
    const std::u16string shownName = Utf8ToWide(PathOf(path).filename().string());
    const auto unrecognised = [&]() {
        ShowNamed(silent, u"'", shownName, u"' is not recognized or is corrupted and cannot be opened.");
        return false;
    };

    std::u16string magic;
    if (!ReadWide(package.file, &magic, kMagicUnits) || _wcsicoll(magic.c_str(), kPackageMagic) != 0) {
        return unrecognised();
    }
    uint16_t format = 0;
    float api = 0.0f;
    if (!ReadBytes(package.file, &format, 2) || !ReadBytes(package.file, &api, 4)) return unrecognised();
    // Format 0 is accepted as well and read with the same layout as 1.
    if (format != 0 && format != 1) {
        if (!silent) {
            char16_t text[512];
            LoadString(0, "MGS_QDfepscripttoonew", text, 512);
            ShowMessage(0, text, 0);
        }
        return false;
    }
    // With silent set a newer API version ends the import; otherwise the user sees the message and
    // the import goes on.
    if (api > kScriptingApiVersion) {
        if (silent) return false;
        char16_t format16[512];
        LoadString(0, "MGS_QDnewerfepscriptapi", format16, 512);
        const std::u16string text = Formatted(WideToUtf8(format16).c_str(), api, kScriptingApiVersion);
        ShowMessage(0, text.c_str(), 0);
    }
    std::u16string version;
    std::u16string name;
    // Both texts must be read in this order, the version first. The name is checked before a path
    // is built from it, because that path is later removed and replaced.
    if (!ReadWide(package.file, &version, kFepScriptVersionUnits) || !ReadWide(package.file, &name, kFepScriptNameUnits) ||
        !IsPlainName(name) || !IsValidFepScriptName(name.c_str())) {
        return unrecognised();
    }
    const float packageNumber = FepScriptVersionNumber(version.c_str());
    const std::u16string folder = ScriptsFolder(name.c_str());
    std::error_code error;
    const bool exists = std::filesystem::exists(PathOf(folder), error);
    if (exists) {
        QDFepScript* installed = FindFepScriptByName(name.c_str());
        if (installed != nullptr) {
            ReadFepScriptHeader(installed, nullptr, InstalledFepScripts);
            const float installedNumber = FepScriptVersionNumber(installed->version);
            if (silent) {
                // An equal version is refused too: package 1.2 over installed 1.2 leaves
                // everything as it is.
                if (!(packageNumber > installedNumber)) return false;
            } else if (installedNumber > packageNumber) {
                if ((installed->flags & kFepScriptLocked) != 0) {
                    ShowNamed(false, u"A newer, locked version of '", shownName,
                              u"' already exists, and cannot be overwritten.");
                    return false;
                }
                char buffer[512];
                std::snprintf(buffer, sizeof(buffer),
                              "A newer version (v%.2f) of '%s' (v%.2f) already exists.\n\nAre you sure you would "
                              "like to overwrite it?",
                              installedNumber, WideToUtf8(shownName.c_str()).c_str(), packageNumber);
                if (AskYesNo(Utf8ToWide(buffer).c_str()) != kAnswerYes) return false;
            }
            CloseScriptDocuments(installed, nullptr);
        } else if (!silent) {
            const std::u16string question =
                u"The incomplete folder for '" + shownName + u"' already exists.\n\nWould you like to overwrite it?";
            if (AskYesNo(question.c_str()) != kAnswerYes) return false;
        }
    }

    // The files go into a folder beside the script's, which takes its place only when complete.
    const std::u16string staging = ScriptsFolder(nullptr) + u"/.importing " + name;
    // Clears what an interrupted import of the same name may have left. create_directories returns
    // false for a folder that already exists, so a leftover would otherwise make the next step
    // fail.
    RemoveTree(staging);
    if (!std::filesystem::create_directories(PathOf(staging), error)) {
        if (!silent) {
            const std::u16string text = u"Cannot create the FepScript directory " + folder + u" (" +
                                        Utf8ToWide(std::to_string(error.value())) + u")";
            ShowMessage(0, text.c_str(), 0);
        }
        return false;
    }
    uint32_t size = 0;
    // Each entry's size is read ahead of the loop test, which keeps two endings apart: a size of 0
    // is the proper end, while a failed read clears the flag and is reported as an extraction
    // problem below.
    bool complete = ReadUInt32(package.file, &size);
    while (complete && size != 0) {
        std::u16string entry;
        if (!ReadWide(package.file, &entry, kEntryNameUnits) || !IsPlainName(entry)) {
            RemoveTree(staging);
            return unrecognised();
        }
        FileCloser output{std::fopen(WideToUtf8((staging + u"/" + entry).c_str()).c_str(), "wb")};
        if (output.file == nullptr) {
            ShowNamed(silent, u"There was a problem extracting the contents of '", shownName, u"' (1).");
            RemoveTree(staging);
            return false;
        }
        if (!CopyBytes(package.file, output.file, size)) {
            ShowNamed(silent, u"There was a problem extracting the contents of '", shownName, u"' (2).");
            RemoveTree(staging);
            return false;
        }
        complete = ReadUInt32(package.file, &size);
    }
    if (!complete) {
        ShowNamed(silent, u"There was a problem extracting the contents of '", shownName, u"' (2).");
        RemoveTree(staging);
        return false;
    }
    if (exists) {
        RemoveTree(folder);
        // RemoveTree gives no result, so a file that could not be deleted shows only as a folder
        // still being there.
        if (std::filesystem::exists(PathOf(folder), error)) {
            ShowNamed(silent, u"The existing version of '", shownName, u"' could not be removed.");
            RemoveTree(staging);
            return false;
        }
    }
    // Both folders have the same parent, so this moves the finished tree in one step without
    // copying files. The old folder has to be gone first, as a rename onto a folder with content
    // fails.
    std::filesystem::rename(PathOf(staging), PathOf(folder), error);
    if (error) {
        RemoveTree(staging);
        return false;
    }
    // A silent import ends with the files in place; the rescan, the editor and the panel update
    // belong to the interactive path only.
    if (silent) return true;
    // Must precede the lookup by name below, which would otherwise miss a script that was not
    // installed before.
    RescanFepScripts(true, nullptr, nullptr);
    if (controlHeld || IsFepScriptEditorVisible()) {
        QDFepScript* imported = FindFepScriptByName(name.c_str());
        if (imported == nullptr) {
            ShowMessage(0, u"Cannot find FepScript to edit.", 0);
            return false;
        }
        OpenFepScriptEditor(imported, nullptr, -1, -1, nullptr, false);
    }
    FepScriptsPanelChanged();
    return true;
}

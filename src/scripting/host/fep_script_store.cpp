// The list of installed FepScripts (see fep_script_store.h): the folder scan and merge, the run.py
// header reader, the name rules and the start-up of the store. Relies on platform/folders.h for the
// FepScripts folder, scripting/host/fep_script_runner.h for stops, shortcuts and Vexmoor, and
// scripting/host/fep_script_package.h for the built-in packages. Main thread.
#include "scripting/host/fep_script_store.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/app_folder_tree.h"
#include "platform/collation.h"
#include "platform/file_string_io.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/path_strings.h"
#include "platform/shortcut_text.h"
#include "platform/system_string.h"
#include "scripting/editor/fep_script_tree.h"
#include "scripting/host/fep_script_package.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/python_host.h"

// Keeps a linked list of heap records in step with script folders on disk. A rescan gathers folder
// names; the merge drops records whose folder is gone, appends new ones and then reads every
// header again, each shortcut being checked against the whole list. The same code serves any list
// head, but stopping, locking and tree updates on merge apply only to InstalledFepScripts, which
// the searches walk too. Start-up has a fixed order: packages are imported, the folder is
// rescanned, Vexmoor is opened, and only then are the saved names started.
QDFepScript* InstalledFepScripts = nullptr;
uint32_t FepScriptIdCounter = 1;

namespace {

constexpr uint32_t kPathUnits = 1024;
constexpr size_t kHeaderLineBytes = 1023;
constexpr size_t kCategoryUnits = 31;
// A folder name this long or longer is not a script.
constexpr size_t kLongestScriptFolder = 126;

std::filesystem::path PathOf(const char16_t* text) { return std::filesystem::path(WideToUtf8(text)); }

// Null stands for the user's FepScripts folder. The result is a string of its own, so it outlives
// the local path buffer.
std::u16string FolderOrScripts(const char16_t* folder) {
    if (folder != nullptr) return folder;
    char16_t scripts[kPathUnits];
    GetFepScriptsPath(scripts, nullptr);
    return scripts;
}

// units counts the terminator and must be at least 1, since units - 1 would wrap at 0. A version
// field of 32 units therefore keeps at most 31 units of text.
void CopyCut(char16_t* destination, uint32_t units, const std::u16string& text) {
    const size_t length = std::min<size_t>(text.size(), units - 1);
    std::memcpy(destination, text.data(), length * sizeof(char16_t));
    destination[length] = 0;
}

// Whether the line's key (its leading letters and digits) starts with the header word.
bool KeyIs(const std::string& key, const char* word) {
    // The comparison covers only the word's length and ignores case: "shortcuts" passes for
    // "Shortcut", while "Short" is too short and fails.
    const size_t length = std::strlen(word);
    return key.size() >= length && _strnicoll(key.c_str(), word, length) == 0;
}

// One header line: key, separator of spaces, tabs and ":", value.
void ReadHeaderLine(QDFepScript* instance, const std::string& line, QDFepScript* list) {
    // For "  Level: 2" the key runs from the "L" to the ":", the separators are skipped, and the
    // value "2" gives the level text "Programming Level: 2".
    size_t position = line.find_first_not_of(" \t");
    if (position == std::string::npos) return;
    size_t keyEnd = position;
    while (keyEnd < line.size() && std::isalnum(static_cast<unsigned char>(line[keyEnd])) != 0) ++keyEnd;
    const std::string key = line.substr(position, keyEnd - position);
    const size_t valueStart = line.find_first_not_of(" \t:", keyEnd);
    // A line that starts with punctuation has an empty key, and "Category:" with nothing behind it
    // has no value; both are passed over, so the field stays as ReadFepScriptHeader left it.
    if (key.empty() || valueStart == std::string::npos) return;
    const std::u16string value = Utf8ToWide(line.substr(valueStart));
    if (KeyIs(key, "Description")) {
        instance->description = value;
    } else if (KeyIs(key, "Category")) {
        instance->category = value.substr(0, kCategoryUnits);
    } else if (KeyIs(key, "Shortcut")) {
        std::u16string text = value;
        // The parser packs two numbers: the key code in the upper 32 bits and the modifier mask in
        // the lower 32. Command with Shift gives a lower half of 2 + 4 = 6. A key of 0 means no
        // shortcut.
        const uint64_t shortcut = ParseShortcutText(text.data());
        const int32_t modifiers = static_cast<int32_t>(shortcut & 0xffffffffu);
        const int32_t key32 = static_cast<int32_t>(shortcut >> 32);
        // With start false this is a pure lookup. A reserved shortcut yields the address of
        // FepScriptShortcutTaken, which is not null, so one test refuses both a reserved shortcut
        // and one that another record holds.
        if (key32 != 0 && FepScriptForShortcut(key32, modifiers, false, list) == nullptr) {
            instance->shortcut = {modifiers, key32};
        }
    } else if (KeyIs(key, "Level")) {
        instance->levelText = u"Programming Level: " + value;
    } else if (KeyIs(key, "Version")) {
        CopyCut(instance->version, kFepScriptVersionUnits, value);
    }
}

// The header lines of a run.py: from the text after the first three double quotes to the line that
// holds the next three double quotes (that line included); at most 1,023 bytes a line, leading
// blanks dropped by the line reader.
std::vector<std::string> HeaderLines(const std::string& source) {
    std::vector<std::string> lines;
    const size_t opening = source.find("\"\"\"");
    if (opening == std::string::npos) return lines;
    // Text right behind the opening quotes forms the first line, so a header may begin on the same
    // line as the quotes.
    size_t position = opening + 3;
    // Equality is let through on purpose: a source that ends in a line break adds one last empty
    // line, which ReadHeaderLine ignores, and the loop then breaks.
    while (position <= source.size()) {
        size_t end = source.find_first_of("\r\n", position);
        if (end == std::string::npos) end = source.size();
        // Only the stored copy is cut. The position moves on from the real line end, so the rest
        // of an overlong line is dropped and not read as a line of its own.
        std::string line = source.substr(position, std::min(end - position, kHeaderLineBytes));
        lines.push_back(line);
        if (line.find("\"\"\"") != std::string::npos || end >= source.size()) break;
        // "\r\n" counts as one break, a lone "\r" or "\n" as one too. Without closing quotes the
        // lines run to the end of the source.
        position = end + ((source[end] == '\r' && end + 1 < source.size() && source[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

// Errors are taken through the error code and not thrown: an entry that cannot be examined is
// simply no script.
bool IsScriptFolder(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    if (!entry.is_directory(error)) return false;
    const std::u16string name = Utf8ToWide(entry.path().filename().string());
    // A hidden folder (an unfinished package import among them) cannot be imported as a module.
    if (name.empty() || name.size() > kLongestScriptFolder || name[0] == u'.') return false;
    return std::filesystem::is_regular_file(entry.path() / "run.py", error);
}

bool HasBuiltInPackage(const char16_t* name) {
    char16_t path[kPathUnits];
    GetResourcePath(path, (u"FepScripts/" + std::u16string(name) + u".fepscript").c_str());
    std::error_code error;
    return std::filesystem::is_regular_file(PathOf(path), error);
}

// Works for the head, the middle and the tail. When the head goes, *list moves to the next record,
// which the loop in FreeFepScriptTemplates depends on to reach the end. The record itself is not
// freed here.
void UnlinkRecord(QDFepScript* instance, QDFepScript** list) {
    if (instance->previous != nullptr) {
        instance->previous->next = instance->next;
    } else if (*list == instance) {
        *list = instance->next;
    }
    if (instance->next != nullptr) instance->next->previous = instance->previous;
    instance->next = nullptr;
    instance->previous = nullptr;
}

// Names the status file's block may not start again.
bool NeverRestarted(const char16_t* name) {
    for (const char16_t* excluded : {u"Instrument Palette", u"Note Editor", u"Set Tempo", u"Merge Layers",
                                     u"Sound Palette"}) {
        if (_wcsicoll(name, excluded) == 0) return true;
    }
    return false;
}

}  // namespace

void RescanFepScripts(bool checkIds, const char16_t* folder, QDFepScript** list) {
    const std::u16string root = FolderOrScripts(folder);
    std::vector<std::u16string> names;
    // A folder that cannot be opened leaves names empty, and the merge then removes every record
    // of the list, stopping installed scripts as it goes.
    std::error_code error;
    for (std::filesystem::directory_iterator walk(PathOf(root.c_str()), error), end; !error && walk != end;
         walk.increment(error)) {
        if (IsScriptFolder(*walk)) names.push_back(Utf8ToWide(walk->path().filename().string()));
    }
    MergeFepScriptList(names, checkIds, list != nullptr ? list : &InstalledFepScripts, folder);
}

void MergeFepScriptList(const std::vector<std::u16string>& names, bool checkIds, QDFepScript** list,
                        const char16_t* folder) {
    // The address of the list head tells the installed list from others such as the templates,
    // which get neither the locked flag nor an entry in the tree here.
    const bool installed = list == &InstalledFepScripts;
    for (QDFepScript* record = *list; record != nullptr;) {
        // Fetched before the removal, because RemoveFepScriptRecord frees the record.
        QDFepScript* next = record->next;
        bool found = false;
        for (const std::u16string& name : names) found = found || _wcsicoll(name.c_str(), record->name) == 0;
        if (!found) RemoveFepScriptRecord(record, list);
        record = next;
    }
    // The tail is looked up after the removals; a tail taken earlier could be a freed record.
    QDFepScript* last = *list;
    while (last != nullptr && last->next != nullptr) last = last->next;
    for (const std::u16string& name : names) {
        bool present = false;
        // The walk includes records appended in this same loop, so a name given twice, or twice
        // with different case, makes one record only.
        for (QDFepScript* record = *list; record != nullptr; record = record->next) {
            present = present || _wcsicoll(name.c_str(), record->name) == 0;
        }
        if (present) {
            // A known script keeps its record, and with it its id, state and bindings; only the
            // tree is told.
            if (installed) FepScriptTreeUpdate(FindFepScriptByName(name.c_str()));
            continue;
        }
        // The last id that fits is 8898, as 1100 + 8898 = 9998; a counter at 8899 ends the loop
        // with a message. The sum is made in 64 bits so that it cannot overflow. Records already
        // listed still get their headers read below.
        if (checkIds && kFepScriptCommandBase + static_cast<int64_t>(FepScriptIdCounter) > kFepScriptLastCommand) {
            const std::u16string text = std::u16string(u"Out of FepScript identifiers.\n\nPlease restart Korvo and report error to ") +
                                        kSupportEmailAddress;
            ShowMessage(0, text.c_str(), 0);
            break;
        }
        // The counter only goes up, so the id of a removed record is not given out again. Template
        // records draw from the same counter.
        QDFepScript* record = new QDFepScript{static_cast<int32_t>(FepScriptIdCounter++), kFepScriptIdle};
        // Names from the rescan have at most 126 units and fit uncut. A cut name would no longer
        // equal its folder's name, and the next merge would drop the record.
        CopyCut(record->name, kFepScriptNameUnits, name);
        if (installed && HasBuiltInPackage(record->name)) record->flags |= kFepScriptLocked;
        char16_t runPath[kPathUnits];
        const std::u16string run = FolderOrScripts(folder) + u"/" + name + u"/run.py";
        CopyCut(runPath, kPathUnits, run);
        record->fileTime = GetFileModificationStamp(runPath);
        record->previous = last;
        if (last != nullptr) {
            last->next = record;
        } else {
            *list = record;
        }
        last = record;
    }
    // Headers wait until all records are linked, so a new script's shortcut is checked against the
    // entire list. Of two new scripts asking for the same one, the earlier in the list gets it.
    for (QDFepScript* record = *list; record != nullptr; record = record->next) {
        ReadFepScriptHeader(record, folder, *list);
        if (installed && FepScriptTreeFolderOf(record) == nullptr) FepScriptTreeInsert(record);
    }
}

void ReadFepScriptHeader(QDFepScript* instance, const char16_t* folder, QDFepScript* list) {
    const std::u16string path = FolderOrScripts(folder) + u"/" + instance->name + u"/run.py";
    std::ifstream file(PathOf(path.c_str()), std::ios::binary);
    if (!file) return;
    const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Cleared before reading, so a line deleted from run.py does not leave its old value behind.
    instance->description.clear();
    instance->category.clear();
    instance->levelText.clear();
    // The record's own shortcut has to go before the lines are read: the lookup in ReadHeaderLine
    // would otherwise find this very record and take its shortcut for a conflict.
    instance->shortcut = {};
    for (const std::string& line : HeaderLines(source)) ReadHeaderLine(instance, line, list);
}

// The stop comes first, while the record is still linked and listed in the tree. After the delete,
// pointers to the record are dead; code that has to remember a script can keep its id instead.
void RemoveFepScriptRecord(QDFepScript* instance, QDFepScript** list) {
    if (list == &InstalledFepScripts) StopFepScript(instance, false);
    FepScriptTreeRemove(instance);
    UnlinkRecord(instance, list);
    delete instance;
}

QDFepScript* FindFepScriptByName(const char16_t* name) {
    if (name == nullptr) return nullptr;
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (_wcsicoll(script->name, name) == 0) return script;
    }
    return nullptr;
}

// Ids start at 1, so -1 cannot be mistaken for a script.
int32_t FindFepScriptIdByName(const char16_t* name) {
    const QDFepScript* script = FindFepScriptByName(name);
    return script != nullptr ? script->id : -1;
}

QDFepScript* FindFepScriptById(int32_t id) {
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (script->id == id) return script;
    }
    return nullptr;
}

bool FepBoundByRunningScript(uint32_t fepId) {
    for (const QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        // Entries of a script in any other state do not count, even if its list is not empty.
        if (script->state != kFepScriptRunning) continue;
        for (const uint32_t bound : script->undoDisabled) {
            if (bound == fepId) return true;
        }
    }
    return false;
}

void MarkFepScriptFailed(const char16_t* name) {
    QDFepScript* script = FindFepScriptByName(name);
    // Only the state changes; nothing is torn down here. StopFepScript acts on every state but
    // idle, so a later stop still clears up and returns the script to idle.
    if (script != nullptr) script->state = kFepScriptFailed;
}

// Leading text is skipped up to the first digit, a point included: "beta 12b" gives 12 and ".5"
// gives 5. The result is a plain decimal number, so "1.10" equals "1.1".
float FepScriptVersionNumber(const char16_t* version) {
    if (version == nullptr) return 0.0f;
    const char16_t* start = version;
    while (*start != 0 && (*start < u'0' || *start > u'9')) ++start;
    if (*start == 0) return 0.0f;
    std::string number;
    bool point = false;
    for (const char16_t* unit = start; *unit != 0; ++unit) {
        if (*unit >= u'0' && *unit <= u'9') {
            number += static_cast<char>(*unit);
        } else if (*unit == u'.' && !point) {
            point = true;
            number += '.';
        } else {
            break;
        }
    }
    return std::strtof(number.c_str(), nullptr);
}

// Null is accepted like the empty name, so a caller that needs a name has to test for that itself.
bool IsValidFepScriptName(const char16_t* name) {
    for (const char16_t* unit = name; unit != nullptr && *unit != 0; ++unit) {
        if (std::u16string_view(u"\\/?%*:|\"<>").find(*unit) != std::u16string_view::npos) return false;
    }
    return true;
}

bool IsValidPythonFileName(const char16_t* name) {
    // Empty and null pass here as well. Otherwise "script_2" is accepted, while "2nd_script",
    // "Script" and "my-script" are refused.
    if (name == nullptr || name[0] == 0) return true;
    if (name[0] >= u'0' && name[0] <= u'9') return false;
    for (const char16_t* unit = name; *unit != 0; ++unit) {
        const bool allowed = (*unit >= u'a' && *unit <= u'z') || (*unit >= u'0' && *unit <= u'9') || *unit == u'_';
        if (!allowed) return false;
    }
    return true;
}

bool IsCustomFepScriptName(const char16_t* name) {
    // The answer for Vexmoor changes during a run: once the notice has been shown it counts as
    // custom, and BuildFepScriptCategories then lists it.
    if (_wcsicoll(name, u"Vexmoor") == 0) return FepScriptClosedNoticeShown != 0;
    for (const char16_t* builtIn : {u"Sound Palette", u"Export", u"Replace Instrument", u"Instrument Palette",
                                    u"Set Tempo", u"Merge Layers", u"Note Editor", u"Add Sample",
                                    u"Import Samples", u"Import VST Instrument", u"Replace Sound"}) {
        if (_wcsicoll(name, builtIn) == 0) return false;
    }
    return true;
}

void WriteRunningFepScripts(FILE* file) {
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        // Vexmoor is left out because InstallBuiltInFepScripts opens it on its own.
        if (script->state == kFepScriptRunning && _wcsicoll(script->name, u"Vexmoor") != 0) {
            WriteWideCString(file, script->name);
        }
    }
    // The empty string is the end mark that the reading loop in InstallBuiltInFepScripts stops at,
    // so it is written even when no script runs.
    WriteWideCString(file, u"");
}

void InstallBuiltInFepScripts(FILE* file) {
    if (InstalledFepScripts == nullptr) RescanFepScripts(false, nullptr, nullptr);
    char16_t resources[kPathUnits];
    GetResourcePath(resources, u"FepScripts");
    std::error_code error;
    for (std::filesystem::directory_iterator walk(PathOf(resources), error), end; !error && walk != end;
         walk.increment(error)) {
        if (walk->path().extension() != ".fepscript") continue;
        ImportFepScriptPackage(Utf8ToWide(walk->path().string()).c_str(), true);
    }
    // A second scan picks up folders the imports have added, this time with the id limit in force.
    RescanFepScripts(true, nullptr, nullptr);
    OpenVexmoorScript();
    if (file == nullptr) return;
    char16_t name[kFepScriptNameUnits];
    for (;;) {
        ReadWideCString(file, name, kFepScriptNameUnits);
        if (name[0] == 0) break;
        // Skipped names are still read, one by one, so the file ends up behind the block even when
        // the crash flag keeps every script from starting.
        if (CrashCheckFlag || NeverRestarted(name)) continue;
        QDFepScript* script = FindFepScriptByName(name);
        // A script that was removed since is passed over, and one that is no longer idle, for
        // instance because it was started by another, is not started twice.
        if (script != nullptr && script->state == kFepScriptIdle) StartFepScript(script);
    }
}

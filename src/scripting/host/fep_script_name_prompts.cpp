// Naming FepScripts and their files (see fep_script_name_prompts.h). Relies on the store's name rules
// and rescan, the text prompt, the platform's folders and copies, and the editor's opening. Main
// thread only.
#include "scripting/host/fep_script_name_prompts.h"

#include <filesystem>
#include <system_error>

#include "gui/toolkit/progress_overlay.h"
#include "platform/app_location.h"
#include "platform/collation.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/shell_operations.h"
#include "platform/system_string.h"
#include "scripting/editor/fep_script_documents.h"
#include "platform/wide_string.h"
#include "scripting/host/create_fep_script_dialog.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/fep_script_templates.h"

namespace {

constexpr uint32_t kPathUnits = 1024;
// An exclusive limit, unlike the next one: the checks use >= here, so 127 units pass and 128 do
// not, while a file name of exactly 63 units passes.
constexpr size_t kNameUnitLimit = 128;
constexpr size_t kFileNameUnitLimit = 63;
// Most copies numbered when looking for a free default name.
constexpr int kMostCopyNumbers = 255;

constexpr const char16_t* kBadNameMessage =
    u"Please enter a name between 1 and 63 characters long without any of the following characters:\n\n\\ / ? % * : | \" < >";
constexpr const char16_t* kBadFileNameMessage =
    u"Please enter a filename between 1 and 63 characters long without any of the following characters:\n\n\\ / ? % * : | \" < >";
constexpr const char16_t* kBadPythonFileNameMessage =
    u"Please enter a filename between 1 and 63 characters long, all lower case characters, numbers (as long as it does not "
    u"begin with one) and using _ in place of space.";

std::u16string ScriptFolder(const std::u16string& name) {
    char16_t path[kPathUnits]{};
    GetFepScriptsPath(path, name.c_str());
    return path;
}

// The error_code overload does not throw for file system errors; a path that cannot be examined
// counts as not existing.
bool Exists(const std::u16string& path) {
    std::error_code error;
    return std::filesystem::exists(WideToUtf8(path.c_str()), error);
}

// "." and ".." name no file of the folder; the name rules let them through.
bool IsDotName(const std::u16string& name) { return name == u"." || name == u".."; }

}  // namespace

// An empty result means that there was no instance or that the user cancelled; an accepted name is
// never empty. Nothing is renamed or copied here.
std::u16string AskFepScriptName(const QDFepScript* instance, bool duplicate) {
    if (instance == nullptr) return {};
    const std::u16string current(instance->name);
    std::u16string text = current;
    if (duplicate) {
        text = current + u" - Copy";
        // For "Wave" the proposals are "Wave - Copy", "Wave - Copy (1)", "Wave - Copy (2)" and so
        // on. If even number 255 is taken, it is still proposed, and the check after the prompt
        // turns it down.
        for (int number = 1; Exists(ScriptFolder(text)) && number <= kMostCopyNumbers; ++number) {
            text = current + u" - Copy (" + Utf8ToWide(std::to_string(number)) + u")";
        }
    }
    for (;;) {
        const char16_t* answer = PromptForString(u"Name FepScript:", text.c_str(), nullptr, nullptr, 0);
        if (answer == nullptr) return {};
        // The answer becomes the default text of the next prompt, so after a refusal the user
        // corrects the entry instead of starting over.
        text = answer;
        if (text.empty() || text.size() >= kNameUnitLimit || !IsValidFepScriptName(text.c_str()) || IsDotName(text)) {
            ShowMessage(0, kBadNameMessage, 0);
            continue;
        }
        // Script names are told apart ignoring case, so a folder differing only in case is in use too.
        const QDFepScript* named = FindFepScriptByName(text.c_str());
        // A rename that changes nothing but case, "Wave" to "wave", skips this check, because the
        // script's own folder could otherwise count as a conflict. A duplicate is always checked,
        // since it needs a folder of its own.
        if ((duplicate || _wcsicoll(text.c_str(), current.c_str()) != 0) &&
            (Exists(ScriptFolder(text)) || (named != nullptr && named != instance))) {
            ShowMessage(0, u"That name is already in use.", 0);
            continue;
        }
        return text;
    }
}

// The path is both input and result, and is written only on success; after a cancel it is
// unchanged. The user edits just the stem: "x/tools/my_step.py" with the answer "next_step"
// becomes "x/tools/next_step.py".
bool AskScriptFileName(std::u16string* path) {
    const size_t slash = path->find_last_of(u'/');
    const std::u16string folder = slash == std::u16string::npos ? std::u16string() : path->substr(0, slash);
    const std::u16string fileName = slash == std::u16string::npos ? *path : path->substr(slash + 1);
    // The last dot decides: "data.tar.gz" keeps ".gz" and offers "data.tar" for editing. Without a
    // dot the extension is empty and the whole name is the stem.
    const size_t dot = fileName.find_last_of(u'.');
    const std::u16string extension = dot == std::u16string::npos ? std::u16string() : fileName.substr(dot);
    const std::u16string stem = fileName.substr(0, fileName.size() - extension.size());
    // Ignores case, so ".PY" gets the stricter Python naming rule as well; the extension itself
    // keeps its spelling.
    const bool python = extension.size() == 3 && _wcsicoll(extension.c_str(), u".py") == 0;
    std::u16string text = stem;
    for (;;) {
        const char16_t* answer =
            PromptForString(python ? u"Name Script File (use lower case, and _ in place of space):" : u"Name File:", text.c_str(),
                            nullptr, nullptr, 0);
        if (answer == nullptr) return false;
        text = answer;
        const bool valid = !text.empty() && text.size() <= kFileNameUnitLimit && !IsDotName(text) &&
                           (python ? IsValidPythonFileName(text.c_str()) : IsValidFepScriptName(text.c_str()));
        if (!valid) {
            ShowMessage(0, python ? kBadPythonFileNameMessage : kBadFileNameMessage, 0);
            continue;
        }
        const std::u16string renamed = folder + u"/" + text + extension;
        // An unchanged stem yields the file's own path, which may well exist, so it is accepted
        // without the check.
        if (text != stem && Exists(renamed)) {
            ShowMessage(0, u"That filename is already in use.", 0);
            continue;
        }
        *path = renamed;
        return true;
    }
}

std::u16string AskNewFepScriptName() {
    // The dialog waits in a nested Tk loop, from which this function can be reached again. The
    // inner call then returns an empty name, the same answer as a cancel, and leaves the shared
    // dialog globals alone.
    static bool asking = false;
    if (asking) return {};
    asking = true;
    std::u16string text = UniqueFepScriptName(u"New FepScript");
    std::u16string chosen;
    for (;;) {
        // The dialog takes its default from this global and leaves its answer there, so it has to
        // be filled again before each showing.
        WideCopy(NewFepScriptName, kNewFepScriptNameUnits, text.c_str());
        if (!ShowCreateFepScriptDialog()) break;
        text = NewFepScriptName;
        if (text.empty() || text.size() >= kNameUnitLimit || !IsValidFepScriptName(text.c_str()) || IsDotName(text)) {
            ShowMessage(0, kBadNameMessage, 0);
            continue;
        }
        // Unlike in AskFepScriptName no script is exempt, because a new script has no folder or
        // record yet that could match its own name.
        if (Exists(ScriptFolder(text)) || FindFepScriptByName(text.c_str()) != nullptr) {
            ShowMessage(0, u"That name is already in use.", 0);
            continue;
        }
        chosen = text;
        break;
    }
    // Every way out of the loop is a break, so the flag is cleared on cancel as well as on
    // success; a return inside the loop would block later calls.
    asking = false;
    return chosen;
}

bool NewFepScriptFromTemplate() {
    const std::u16string name = AskNewFepScriptName();
    if (name.empty() || ChosenFepScriptTemplate == nullptr) return false;
    // Tested before the name is read below, as the sentinel points to no record. The name typed in
    // the dialog is not used here; the editor opens without a script.
    if (ChosenFepScriptTemplate == UseExistingTemplate) {
        FreeFepScriptTemplates();
        ChosenFepScriptTemplate = nullptr;
        OpenFepScriptEditor(nullptr, nullptr, -1, -1, nullptr, false);
        return true;
    }
    // Uses the record's own name and not the one shown in the list: a template listed as "Demo"
    // may have the folder "_Demo". The path is a separate string and does not depend on the list
    // afterwards.
    const std::u16string folder =
        Utf8ToWide(ResourcesFolderUtf8() + "/FepScript Templates/") + ChosenFepScriptTemplate->name;
    const QDFepScript* made = DuplicateFepScriptFolder(folder.c_str(), name.c_str());
    // The chosen record belongs to the template list, which goes now.
    FreeFepScriptTemplates();
    ChosenFepScriptTemplate = nullptr;
    return made != nullptr;
}

QDFepScript* MakeEditableFepScriptCopy(QDFepScript* instance) {
    const std::u16string name = AskFepScriptName(instance, true);
    if (name.empty()) return nullptr;
    // The source path is a temporary string that lives until the call has returned, so the copying
    // does not read instance->name again.
    return DuplicateFepScriptFolder(ScriptFolder(instance->name).c_str(), name.c_str());
}

QDFepScript* DuplicateFepScriptFolder(const char16_t* sourceFolder, const char16_t* newName) {
    // The order matters: the folder must be in place before the rescan, and the rescan must run
    // before the lookup can find the new script. A copy that produced no such script shows up as
    // the null lookup below, and the editor is not opened.
    CopyFolderTree(sourceFolder, ScriptFolder(newName).c_str());
    RescanFepScripts(true, nullptr, nullptr);
    QDFepScript* instance = FindFepScriptByName(newName);
    if (instance == nullptr) {
        ShowMessage(0, u"Cannot find FepScript duplicate to edit.", 0);
        return nullptr;
    }
    OpenFepScriptEditor(instance, nullptr, -1, -1, nullptr, false);
    return instance;
}

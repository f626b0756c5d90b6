// Desktop entries: locating "<id>.desktop" in the XDG applications folders, reading its Exec value
// and splitting that into an argument vector with the file in place of its field code.
// No shared state; any thread.
#include "platform/desktop_entry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

std::string DataHome() {
    const char* value = std::getenv("XDG_DATA_HOME");
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] != '\0' ? std::string(home) + "/.local/share" : std::string();
}

std::vector<std::string> ApplicationFolders() {
    std::vector<std::string> folders;
    const std::string dataHome = DataHome();
    if (!dataHome.empty()) {
        folders.push_back(dataHome + "/applications");
    }
    const char* value = std::getenv("XDG_DATA_DIRS");
    const std::string dirs = value != nullptr && value[0] != '\0' ? value : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        if (colon == std::string::npos) {
            colon = dirs.size();
        }
        const std::string dir = dirs.substr(start, colon - start);
        if (!dir.empty() && dir[0] == '/') {  // relative entries are not valid XDG folders
            folders.push_back(dir + "/applications");
        }
        start = colon + 1;
    }
    return folders;
}

// Resolves the string escapes of a desktop-entry value.
std::string UnescapeValue(const std::string& value) {
    std::string result;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        const char escaped = value[++i];
        switch (escaped) {
            case 's': result += ' '; break;
            case 'n': result += '\n'; break;
            case 't': result += '\t'; break;
            case 'r': result += '\r'; break;
            case '\\': result += '\\'; break;
            default:  // kept for the Exec quoting rules, which read their own escapes
                result += '\\';
                result += escaped;
                break;
        }
    }
    return result;
}

// One argument of an Exec line as read: its text and whether a field code was expanded or dropped in
// it (an argument that only held a dropped code disappears).
struct ExecWord {
    std::string text;
    bool quoted = false;
    bool hadFieldCode = false;
};

// Splits exec into words. Returns false for an unclosed quote.
bool SplitExec(const std::string& exec, std::vector<ExecWord>* words, const std::string& file, bool* usedFile) {
    size_t i = 0;
    while (i < exec.size()) {
        while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) {
            ++i;
        }
        if (i >= exec.size()) {
            break;
        }
        ExecWord word;
        while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') {
            if (exec[i] == '"') {
                word.quoted = true;
                ++i;
                while (i < exec.size() && exec[i] != '"') {
                    if (exec[i] == '\\' && i + 1 < exec.size()) {
                        ++i;
                    }
                    word.text += exec[i++];
                }
                if (i >= exec.size()) {
                    return false;
                }
                ++i;  // the closing quote
                continue;
            }
            if (exec[i] == '%' && i + 1 < exec.size()) {
                const char code = exec[i + 1];
                i += 2;
                if (code == '%') {
                    word.text += '%';
                    continue;
                }
                word.hadFieldCode = true;
                if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
                    word.text += file;
                    *usedFile = true;
                }
                continue;
            }
            word.text += exec[i++];
        }
        if (word.text.empty() && word.hadFieldCode && !word.quoted) {
            continue;
        }
        words->push_back(std::move(word));
    }
    return true;
}

}  // namespace

std::string FindDesktopEntry(const std::string& id) {
    if (id.empty() || id[0] == '.' || id.find('/') != std::string::npos) {
        return std::string();
    }
    for (const std::string& folder : ApplicationFolders()) {
        const std::string candidate = folder + "/" + id + ".desktop";
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::string();
}

std::string ReadDesktopEntryExec(const std::string& entryPath) {
    std::ifstream file(entryPath);
    if (!file) {
        return std::string();
    }
    std::string line;
    bool inMainGroup = false;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup || line.compare(0, 4, "Exec") != 0) {
            continue;
        }
        size_t at = 4;
        while (at < line.size() && line[at] == ' ') {
            ++at;
        }
        if (at >= line.size() || line[at] != '=') {
            continue;  // another key that begins with "Exec"
        }
        ++at;
        while (at < line.size() && line[at] == ' ') {
            ++at;
        }
        return UnescapeValue(line.substr(at));
    }
    return std::string();
}

std::vector<std::string> DesktopExecArguments(const std::string& exec, const std::string& file) {
    std::vector<ExecWord> words;
    bool usedFile = false;
    if (!SplitExec(exec, &words, file, &usedFile) || words.empty() || words[0].text.empty()) {
        return {};
    }
    std::vector<std::string> arguments;
    for (ExecWord& word : words) {
        arguments.push_back(std::move(word.text));
    }
    if (!usedFile) {
        arguments.push_back(file);
    }
    return arguments;
}

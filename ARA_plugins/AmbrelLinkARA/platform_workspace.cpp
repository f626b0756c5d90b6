// FepLink's desktop requests: Korvo's desktop entry is found in the XDG applications folders, its Exec line
// split into an argument vector (quotes and field codes as desktop entries write them) and started with
// posix_spawnp; a detached thread reaps the child. The host's identity comes from $GIO_LAUNCHED_DESKTOP_FILE
// or /proc/self/exe. Relies on platform_text.h; no locks.
#include "platform_workspace.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "platform_text.h"

extern char** environ;

namespace {

// The folders searched for desktop entries, most personal first.
std::vector<std::string> ApplicationFolders() {
    std::vector<std::string> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative or empty XDG_DATA_HOME counts as unset and $HOME/.local/share takes its place;
    // when HOME is not absolute either, no personal folder is searched.
    if (dataHome != nullptr && dataHome[0] == '/') {
        folders.push_back(std::string(dataHome) + "/applications");
    } else if (home != nullptr && home[0] == '/') {
        folders.push_back(std::string(home) + "/.local/share/applications");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs != nullptr && dataDirs[0] != 0 ? dataDirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    // The <= bound lets the piece after the last ':' be taken too: for "/a:/b" (size 5) the pieces
    // start at 0 and 3, then start becomes 6 and the loop ends. Empty and relative pieces are
    // dropped.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') {
            folders.push_back(dir + "/applications");
        }
        start = end + 1;
    }
    return folders;
}

// Reads the value of key in the [Desktop Entry] group of the entry at path; false when absent.
bool ReadEntryKey(const std::string& path, const std::string& key, std::string& value) {
    std::ifstream entry(path);
    if (!entry) {
        return false;
    }
    std::string line;
    bool inGroup = false;
    while (std::getline(entry, line)) {
        if (!line.empty() && line[0] == '[') {
            // The flag is set anew at every group header, so an Exec line in a later group such as
            // [Desktop Action new] is not taken for the entry's own.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup || line.compare(0, key.size(), key) != 0) {
            continue;
        }
        size_t at = key.size();
        while (at < line.size() && line[at] == ' ') {
            ++at;
        }
        // Only spaces may stand between the key and '=', so a search for "Name" passes over a
        // translated "Name[de]=" line.
        if (at >= line.size() || line[at] != '=') {
            continue;
        }
        ++at;
        while (at < line.size() && line[at] == ' ') {
            ++at;
        }
        // A key with nothing after '=' still returns true, with an empty value. On a false return
        // value is left as it was.
        value = line.substr(at);
        return true;
    }
    return false;
}

// Splits an Exec value into arguments; the first file or URL field code becomes path, "%%" becomes '%',
// other field codes are dropped. Without a file field code the path is appended.
std::vector<std::string> ExecArguments(const std::string& exec, const std::string& path) {
    // "korvo --open %f" with the path "/a b.wav" gives "korvo", "--open" and "/a b.wav". The path
    // is put in while the Exec text is being split, not before, so its own spaces, quotes and '%'
    // are not interpreted.
    std::vector<std::string> arguments;
    bool pathPlaced = false;
    size_t i = 0;
    while (i < exec.size()) {
        while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) {
            ++i;
        }
        if (i >= exec.size()) {
            break;
        }
        std::string argument;
        bool quoted = false;
        bool hadContent = false;
        bool onlyCode = true;
        while (i < exec.size() && (quoted || (exec[i] != ' ' && exec[i] != '\t'))) {
            const char c = exec[i];
            if (c == '"') {
                quoted = !quoted;
                hadContent = true;
                ++i;
            } else if (c == '\\' && quoted && i + 1 < exec.size()) {
                // Inside quotes a backslash adds the next character as it is, so \" puts a quote
                // mark into the argument without ending the quoted part.
                argument.push_back(exec[i + 1]);
                onlyCode = false;
                i += 2;
            } else if (c == '%' && i + 1 < exec.size()) {
                const char code = exec[i + 1];
                if (code == '%') {
                    argument.push_back('%');
                    onlyCode = false;
                } else if ((code == 'f' || code == 'F' || code == 'u' || code == 'U') && !pathPlaced) {
                    argument += path;
                    pathPlaced = true;
                    onlyCode = false;
                }
                // Both characters of a code are consumed whether or not it added text; a second
                // file or URL code adds nothing because pathPlaced is already set.
                i += 2;
            } else {
                argument.push_back(c);
                onlyCode = false;
                ++i;
            }
        }
        // A word made only of dropped codes, such as "%i", must not reach the program as an empty
        // argument.
        if (!onlyCode || (hadContent && !argument.empty())) {
            arguments.push_back(argument);
        }
    }
    // An empty list stays empty: a path appended to it would become argv[0], the program to start.
    // The caller treats the empty list as failure.
    if (!arguments.empty() && !pathPlaced) {
        arguments.push_back(path);
    }
    return arguments;
}

std::string ExecutableName() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return std::string();
    }
    // readlink writes no terminating zero, so the text's length has to come from n.
    const std::string exe(buffer, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? exe : exe.substr(slash + 1);
}

}  // namespace

bool OpenInMainApplication(const wchar_t* path) {
    if (path == nullptr || path[0] == 0) {
        return false;
    }
    std::string exec;
    bool found = false;
    // The first folder whose entry has an Exec line decides; later folders are not tried even when
    // that line yields no arguments.
    for (const std::string& folder : ApplicationFolders()) {
        if (ReadEntryKey(folder + "/korvo.desktop", "Exec", exec)) {
            found = true;
            break;
        }
    }
    if (!found) {
        return false;
    }
    std::vector<std::string> arguments = ExecArguments(exec, WideToUtf8(path));
    if (arguments.empty()) {
        return false;
    }
    // The pointers lead into the strings of arguments, which must therefore stay unchanged until
    // the spawn call has returned. The closing nullptr marks the end of the vector.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // The p variant looks argv[0] up in PATH when it holds no slash, so the Exec line may name
    // just the program. The child gets this process's environment.
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    // An ended child stays a zombie until it is waited for, and waiting here would block the
    // caller until Korvo exits. The process id is captured by value because this function returns
    // first.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

RunningApplication GetRunningApplication() {
    RunningApplication application;
    const char* launched = std::getenv("GIO_LAUNCHED_DESKTOP_FILE");
    if (launched != nullptr && launched[0] == '/') {
        std::string name;
        // An entry that cannot be read or has no Name is passed over, and the executable's name
        // below serves instead.
        if (ReadEntryKey(launched, "Name", name)) {
            std::string id = launched;
            const size_t slash = id.rfind('/');
            id = id.substr(slash + 1);
            const std::string suffix = ".desktop";
            // The strict > keeps a file named just ".desktop" from becoming an empty identifier;
            // "/usr/share/applications/host.desktop" gives "host".
            if (id.size() > suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0) {
                id.resize(id.size() - suffix.size());
            }
            application.identifier = id;
            application.name = name;
            return application;
        }
    }
    application.identifier = ExecutableName();
    application.name = application.identifier;
    return application;
}

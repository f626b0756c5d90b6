// Running applications (see running_applications.h): the desktop entry's Exec program resolved
// through PATH, compared with each /proc/<pid>/exe; the window search over the window manager's
// client list. Main thread.
#include "media/running_applications.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/desktop_entry.h"
#include "platform/system_string.h"

namespace {

namespace fs = std::filesystem;

// The canonical path of the program an Exec line starts: as written when it holds "/", else the first
// executable file of that name in PATH. Empty when none is found.
std::string ResolveProgram(const std::string& program) {
    std::error_code error;
    if (program.find('/') != std::string::npos) {
        // Canonical paths have their symbolic links resolved, which is what makes them comparable
        // with the link targets under /proc.
        const fs::path path = fs::canonical(program, error);
        return error ? std::string() : path.string();
    }
    const char* search = std::getenv("PATH");
    std::string folders = search != nullptr ? search : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // For "/usr/bin:/bin" (13 characters) start goes 0, 9, 14: the last folder ends at the
    // string's end, and stepping past that end stops the loop.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        // An empty element, or an empty PATH as a whole, is passed over, so the current folder is
        // not searched for it.
        if (folder.empty()) continue;
        const fs::path candidate = fs::path(folder) / program;
        if (fs::is_regular_file(candidate, error)) {
            // A file whose path cannot be resolved does not end the search; the next folder is
            // tried.
            const fs::path path = fs::canonical(candidate, error);
            if (!error) return path.string();
        }
    }
    return {};
}

// The program of the application's desktop entry; empty without an entry or an Exec line.
std::string EntryProgram(const std::string& id) {
    const std::string entry = FindDesktopEntry(id);
    if (entry.empty()) return {};
    // The Exec line is split into arguments and only the first, the program, is used. An entry
    // that starts its application through a launcher therefore yields the launcher's path, and the
    // application is then found only by its file name.
    const std::vector<std::string> arguments = DesktopExecArguments(ReadDesktopEntryExec(entry), std::string());
    return arguments.empty() ? std::string() : ResolveProgram(arguments[0]);
}

// The 32-bit CARDINAL or WINDOW list of a property; empty when the window does not have it.
std::vector<unsigned long> WindowProperty(Display* display, Window window, Atom property, Atom type) {
    std::vector<unsigned long> values;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Reads from the start of the property, at most 65536 32-bit units; a longer list would be cut
    // there.
    if (XGetWindowProperty(display, window, property, 0, 65536, False, type, &actualType, &actualFormat, &count,
                           &remaining, &data) == Success &&
        data != nullptr) {
        // A property of another type still counts as Success in Xlib but delivers no items, so the
        // type is checked as well.
        if (actualType == type && actualFormat == 32) {
            // Xlib hands over format 32 items as an array of long, 8 bytes each on 64-bit Linux,
            // so reading them as 32-bit integers would split every item in two.
            const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
            values.assign(items, items + count);
        }
    }
    // The buffer belongs to Xlib's allocator and is released even when its type did not match;
    // values holds its own copy.
    if (data != nullptr) XFree(data);
    return values;
}

}  // namespace

std::vector<pid_t> ApplicationProcessIds(const char16_t* desktopEntryId) {
    std::vector<pid_t> processes;
    if (desktopEntryId == nullptr || desktopEntryId[0] == u'\0') return processes;
    const std::string id = WideToUtf8(desktopEntryId);
    // May be empty when there is no desktop entry or its program is not found; the comparison by
    // file name below still works then.
    const std::string program = EntryProgram(id);
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only the all-digit names in /proc are processes; others, such as "self" or "meminfo",
        // are skipped.
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::error_code linkError;
        std::string executable = fs::read_symlink(entry.path() / "exe", linkError).string();
        // The link cannot be read for kernel threads, for processes this user may not inspect, or
        // for one that has just ended. Such a process is skipped and the scan goes on.
        if (linkError) continue;
        // Linux adds this suffix to the link target once the executable has been removed or
        // replaced, as an update does to a running program. Cutting it turns "/opt/app/app
        // (deleted)" back into "/opt/app/app", so the process still matches.
        const std::string deleted = " (deleted)";
        if (executable.size() > deleted.size() &&
            executable.compare(executable.size() - deleted.size(), deleted.size(), deleted) == 0)
            executable.resize(executable.size() - deleted.size());
        // Either test is enough: the full path equals the entry's program, or the file name alone
        // equals the id. The emptiness check keeps an unresolved program from matching an empty
        // path.
        if ((!program.empty() && executable == program) || fs::path(executable).filename() == id)
            processes.push_back(static_cast<pid_t>(std::atol(name.c_str())));
    }
    return processes;
}

bool ApplicationIsRunning(const char16_t* desktopEntryId) { return !ApplicationProcessIds(desktopEntryId).empty(); }

bool ActivateWindowOfProcesses(const std::vector<pid_t>& processes) {
    if (processes.empty()) return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const Window root = DefaultRootWindow(display);
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    const Atom processId = XInternAtom(display, "_NET_WM_PID", False);
    const Atom activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    bool activated = false;
    // The window manager keeps this list on the root window. Without such a list the loop has
    // nothing to visit and the result is false.
    for (unsigned long window : WindowProperty(display, root, clientList, XA_WINDOW)) {
        const std::vector<unsigned long> owner = WindowProperty(display, window, processId, XA_CARDINAL);
        // A window that does not state its process id cannot be matched and is passed over.
        if (owner.empty() || std::find(processes.begin(), processes.end(), static_cast<pid_t>(owner[0])) ==
                                 processes.end())
            continue;
        // Zeroed first, so the data fields not set below go out as 0.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = activeWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // the request comes from a pager-like tool, not the application
        event.xclient.data.l[1] = CurrentTime;
        // The message names the target window but goes to the root window; these two masks are
        // what deliver it to the window manager, which listens there.
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        // Means the request was sent; the window manager may still decline it, and no answer is
        // awaited.
        activated = true;
        break;
    }
    XFlush(display);
    XCloseDisplay(display);
    return activated;
}

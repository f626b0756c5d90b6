// One run of the built korvo program (see road_korvo.h): fork and exec with the session's own home and
// environment, windows found by title and process id, an orderly close through the main window.
#include "roads/road_korvo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/temp_home.h"
#include "support/test_files.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// Settings a new user would have answered once: the note about few cores waits for a click in a
// modal box, which would stop every road on a small test machine before it starts.
constexpr const char* kFirstRunSettings = "{\"Show DLLowCoresWarning dialog.\": \"False\"}\n";

// The caches of the libraries korvo runs on (the completion engine's parsed modules, the software
// renderer's compiled shaders) live outside the session's home and are shared by every session of the
// test process, as a user's caches outlast each run: only the first start of a process fills them.
// Nothing of the program's own state is kept there, so each home still starts fresh.
fs::path SharedCacheFolder() { return fs::path(TestHomeFolder()) / "road-caches"; }

void PointEnvironmentAt(const fs::path& home, const fs::path& caches) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CACHE_HOME", caches.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (home / "Desktop").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    setenv("TMPDIR", (home / "tmp").c_str(), 1);
    unsetenv("KORVO_RESOURCES");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (home / "played.raw").c_str(), 1);
}

}  // namespace

KorvoSession::KorvoSession(const std::string& name, const std::vector<std::string>& arguments,
                           const fs::path& reusedHome)
    : home(reusedHome.empty() ? fs::path(FreshTestFolder(name)) : reusedHome) {
    std::error_code ignored;
    for (const char* sub : {".local/share", ".config/Quendal", "Documents", "Desktop", "tmp"}) {
        fs::create_directories(home / sub, ignored);
    }
    // The hand-over socket's folder is private to its user, as a real runtime folder is.
    fs::create_directories(home / "run", ignored);
    fs::permissions(home / "run", fs::perms::owner_all, ignored);
    const fs::path settings = home / ".config/Quendal/Korvo.json";
    if (!fs::exists(settings)) std::ofstream(settings) << kFirstRunSettings;
    const fs::path errors = home / "stderr.txt";
    const fs::path caches = SharedCacheFolder();
    fs::create_directories(caches, ignored);
    child = fork();
    if (child == 0) {
        // A test program that dies (a deadline, a crash) takes its korvo with it, so no window of a
        // lost run is left on the display for the next road to find.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        PointEnvironmentAt(home, caches);
        if (chdir(home.c_str()) != 0) _exit(126);
        const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (file >= 0) {
            dup2(file, 1);
            dup2(file, 2);
        }
        std::vector<char*> argv = {const_cast<char*>("korvo")};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(KORVO_PROGRAM_PATH, argv.data());
        _exit(127);
    }
}

KorvoSession::~KorvoSession() {
    if (child > 0 && IsRunning()) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

bool KorvoSession::IsRunning() {
    if (child <= 0 || exitCode >= 0) return false;
    int status = 0;
    if (waitpid(child, &status, WNOHANG) != child) return true;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

bool KorvoSession::WaitForMainWindow(double seconds) {
    // Shown is enough: a modal box or panel can come up before the first frame, and the main window
    // draws only once it is answered.
    WaitUntil(seconds, [&] { return !IsRunning() || (mainWindow = FindRoadWindow("Korvo", child, true)) != 0; });
    return IsRunning() && mainWindow != 0;
}

bool KorvoSession::WaitForFirstFrame(double seconds) const {
    return WaitUntil(seconds, [&] {
        const RoadPicture picture = GrabRoadWindow(mainWindow);
        for (uint32_t pixel : picture.pixels) {
            if (pixel != picture.pixels.front()) return true;
        }
        return false;
    });
}

RoadWindow KorvoSession::WaitForWindow(const std::string& title, double seconds) const {
    RoadWindow found = 0;
    WaitUntil(seconds, [&] { return (found = FindRoadWindow(title, child)) != 0; });
    return found;
}

bool KorvoSession::Shows(const std::string& title) const { return FindRoadWindow(title, child) != 0; }

bool KorvoSession::KeyInMain(const std::string& keyName, uint32_t modifiers) const {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (!RoadWindowFrame(mainWindow, &x, &y, &width, &height)) return false;
    RoadPointTo(mainWindow, width / 2, height / 2);
    if (!WaitUntil(10.0, [&] { return RoadHasKeyboard(mainWindow); })) return false;
    RoadKey(keyName, modifiers);
    return true;
}

namespace {

// The strip at the bottom of a file panel that holds its file name field.
int FieldStripDifference(const RoadPicture& before, const RoadPicture& now) {
    return before.DifferingPixels(now, 0, before.height * 2 / 3, before.width, before.height);
}

// At most this many pixels of the field strip may differ between two showings of the same text: the
// field's blinking insertion cursor (a line one or two pixels wide) is on in one and off in the other.
constexpr int kInsertionCursorPixels = 60;

}  // namespace

RoadWindow KorvoSession::OpenPanelWithKey(const std::string& keyName, uint32_t modifiers, const std::string& title,
                                          double secondsPerPress) const {
    for (int press = 0; press < 3; ++press) {
        // A panel the press before brought up late takes the keyboard from the main window.
        if (const RoadWindow shown = FindRoadWindow(title, child); shown != 0) return shown;
        if (!KeyInMain(keyName, modifiers)) {
            if (const RoadWindow shown = FindRoadWindow(title, child); shown != 0) return shown;
            return 0;
        }
        if (const RoadWindow shown = WaitForWindow(title, secondsPerPress); shown != 0) return shown;
    }
    return 0;
}

bool KorvoSession::ChooseInFilePanel(const std::string& title, const fs::path& file) const {
    const RoadWindow panel = WaitForWindow(title);
    if (panel == 0) return false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (!RoadWindowFrame(panel, &x, &y, &width, &height)) return false;
    RoadPointTo(panel, width / 2, height / 2);
    if (!WaitUntil(10.0, [&] { return RoadHasKeyboard(panel); })) return false;
    if (PictureWhenStill(panel, 10.0).width == 0) return false;
    // Control-slash selects all the field holds, so the path typed replaces it. A keystroke lost on the
    // way (the keyboard passed on late, a busy program) leaves the field showing another text than the
    // typing before or after it; two typings that agree show the whole path.
    RoadPicture typed;
    for (int typing = 0; typing < 6; ++typing) {
        if (FindRoadWindow(title, child) != panel || !RoadHasKeyboard(panel)) return false;
        RoadKey("slash", kRoadCtrl);
        RoadType(file.string());
        RoadPicture now = PictureWhenStill(panel, 10.0);
        if (now.width == 0) return false;
        if (typed.width != 0 && FieldStripDifference(typed, now) <= kInsertionCursorPixels) {
            RoadKey("Return");
            return WaitUntil(30.0, [&] { return FindRoadWindow(title, child) != panel; });
        }
        typed = std::move(now);
    }
    return false;
}

namespace {

// Whether a process is named Fepper (/proc/<pid>/stat: "pid (name) state ppid ...").
bool IsFepper(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string ignored;
    std::string name;
    return stat >> ignored >> name && name == "(Fepper)";
}

// Whether a Fepper runs among the children of pid, as the kernel lists each thread's children; false in
// *known when the kernel keeps no such lists.
bool FepperAmongChildren(pid_t pid, bool* known) {
    *known = false;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream children(task.path() / "children");
        if (!children) continue;  // a thread that ended meanwhile, or a kernel without the lists
        *known = true;
        std::string child;
        while (children >> child) {
            if (IsFepper(child)) return true;
        }
    }
    return false;
}

}  // namespace

bool KorvoSession::WaitWhileFepping(double seconds) const {
    // A Fepper is a child process of korvo named so. Its threads' lists of children are read where the
    // kernel keeps them (a few small files a look, where scanning every process would keep a core busy
    // through a long fep); else every process' parent is looked at.
    const auto fepping = [&] {
        bool known = false;
        const bool found = FepperAmongChildren(child, &known);
        if (known) return found;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string pid;
            std::string name;
            std::string state;
            pid_t parent = 0;
            if (stat >> pid >> name >> state >> parent && parent == child && name == "(Fepper)") return true;
        }
        return false;
    };
    return WaitUntil(seconds, [&] { return !fepping(); });
}

bool KorvoSession::Close(double seconds) {
    if (!IsRunning()) return true;
    RoadCloseWindow(mainWindow);
    if (WaitUntil(seconds, [&] { return !IsRunning(); })) return true;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    exitCode = 128 + SIGKILL;
    return false;
}

std::string KorvoSession::Errors() const {
    std::ifstream stream(home / "stderr.txt");
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

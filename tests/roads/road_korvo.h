// One run of the built korvo program as a user starts it: a home folder of its own (settings, shared
// folder, documents, the hand-over socket; the caches of the libraries it runs on are shared by the test
// process's sessions), SDL's "disk" audio driver writing what it plays to a file in
// that home, its error stream kept in a file. The session finds the main window, waits on what a user
// would see (windows, pixels, files), and stops the program in order by closing its window; whatever
// still runs when the session ends is killed. Main thread of the test.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "roads/road_display.h"

class KorvoSession {
public:
    // Starts korvo with the arguments. home: an empty name makes a fresh home named after the session;
    // a path reuses that home (a second start of the same user).
    explicit KorvoSession(const std::string& name, const std::vector<std::string>& arguments = {},
                          const std::filesystem::path& home = {});
    ~KorvoSession();
    KorvoSession(const KorvoSession&) = delete;
    KorvoSession& operator=(const KorvoSession&) = delete;

    // Waits until the main window is shown; false when the program ended or the deadline passed first.
    bool WaitForMainWindow(double seconds = 60.0);
    // Waits until the main window has drawn its first frame (more than one colour in it): the program
    // takes keys from then on. False when the deadline passed first.
    bool WaitForFirstFrame(double seconds = 60.0) const;
    RoadWindow MainWindow() const { return mainWindow; }
    // A top-level window of this program by its title, waited for; 0 when it did not appear.
    RoadWindow WaitForWindow(const std::string& title, double seconds = 30.0) const;
    // Whether a top-level window of this program with the title is shown now.
    bool Shows(const std::string& title) const;

    // A key for the main window, once it has the keyboard (the pointer is moved over it first); false
    // when the keyboard never came to it.
    bool KeyInMain(const std::string& keyName, uint32_t modifiers = kRoadNoModifiers) const;
    // Opens a file panel (titled title) with a key of the main window, as a user does: a key pressed while
    // the program was too busy to take it shows nothing, so it is pressed again when no panel came within
    // secondsPerPress (three presses at most). The panel once shown; 0 when none came.
    RoadWindow OpenPanelWithKey(const std::string& keyName, uint32_t modifiers, const std::string& title,
                                double secondsPerPress = 20.0) const;
    // Chooses a file in Tk's open or save panel (titled title) as a user who watches the field does:
    // once the panel shows, holds the keyboard and stands still, selects what the file name field holds
    // and types the whole path over it, until two typings in a row leave the field showing the same (a
    // keystroke lost in one shows as a difference), then confirms. False when the panel did not appear,
    // lost the keyboard to another window, or did not go away.
    bool ChooseInFilePanel(const std::string& title, const std::filesystem::path& file) const;

    // Waits while a Fepper of this program still works (a user waits for the fep to end before quitting,
    // or is asked whether to cancel it); false when one still runs at the deadline.
    bool WaitWhileFepping(double seconds = 120.0) const;
    // Closes the main window as a user does and waits for the program to end; false when it did not
    // end in time (it is killed then).
    bool Close(double seconds = 60.0);
    bool IsRunning();
    // The exit code once ended normally; -1 while running, 128 + signal when killed by one.
    int ExitCode() const { return exitCode; }
    std::string Errors() const;

    pid_t Pid() const { return child; }
    const std::filesystem::path& Home() const { return home; }
    std::filesystem::path Documents() const { return home / "Documents"; }
    std::filesystem::path Shared() const { return home / ".local/share/Quendal/Quendal Shared"; }
    std::filesystem::path PlayedAudio() const { return home / "played.raw"; }

private:
    std::filesystem::path home;
    pid_t child = -1;
    int exitCode = -1;
    RoadWindow mainWindow = 0;
};

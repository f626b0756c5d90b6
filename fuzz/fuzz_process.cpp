// The fuzz targets' process set-up and input files (fuzz_process.h). The home is a folder of its own
// per process, so targets running side by side never share a settings file, shared folder or queue.
#include "fuzz_process.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/global_locks.h"
#include "app/shell_hooks.h"
#include "media/import_prompt.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_string_io.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/system_string.h"
#include "scripting/host/yes_no_question.h"
#include "storage/session_status_hooks.h"

namespace fs = std::filesystem;

namespace {

// Gives the process a throwaway home and fixed answers to whatever the program would ask a user.
// FuzzProcessSetUp builds the single FuzzHome first, because InitFolderGlobals makes its paths
// from the environment variables that the constructor sets, and then installs the hooks and makes
// the locks. The two writers put an input's bytes on disk, and WriteFuzzInput places them under
// that same home. The home and the set-up flag are function statics, so they last for the whole
// process.
struct FuzzHome {
    std::string path;
    pid_t owner = 0;

    FuzzHome() {
        // mkdtemp fills in the X's in place, so this must be a writable array. The pointer it
        // returns leads into this local array, which is why the path is copied into a string
        // below.
        char pattern[] = "/tmp/korvo-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            std::perror("korvo fuzz: cannot make a temporary home");
            std::abort();
        }
        path = made;
        owner = getpid();
        for (const char* sub : {"/.local/share", "/.config", "/Documents", "/Desktop", "/tmp", "/inputs"}) {
            fs::create_directories(path + sub);
        }
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_DATA_HOME", (path + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (path + "/Documents").c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (path + "/Desktop").c_str(), 1);
        setenv("TMPDIR", (path + "/tmp").c_str(), 1);
    }

    ~FuzzHome() {
        // A child started by a reader (a converter, a helper) inherits this object but not the folder.
        if (getpid() != owner) return;
        // The overload with an error code does not throw, as a destructor must not; a failed
        // removal leaves the folder behind.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

FuzzHome& Home() {
    static FuzzHome home;
    return home;
}

void DropMessage(int32_t, const char16_t*, intptr_t) {}

int32_t AnswerNo(const char16_t*) { return kAnswerNo; }

int32_t TakeFirstButton(const char16_t*, const char16_t*, int32_t, const char16_t* const*) { return 1; }

// The status file's stand-in owners (see InstallStandInStatusOwners).
void NoStatusValues(SessionStatusValues*) {}
void NoStatusValuesApplied(const SessionStatusValues*, bool) {}
void NoRunningScripts(FILE* file) { WriteWideCString(file, u""); }
void DropRunningScripts(FILE* file) {
    if (file == nullptr) return;
    char16_t name[256];
    // The name holds nothing until the first read, so the test comes after it. An empty name ends
    // the list, and so does the end of a file cut short.
    do {
        ReadWideCString(file, name, 256);
    } while (name[0] != 0 && !IsEndOfFile(file));
}
bool EmptyPaletteBlock(FILE* file) { return WriteUInt16(file, 0) == nullptr; }
bool RefusePaletteBlock(FILE*, int32_t) { return false; }
void NoStartUpStep() {}

}  // namespace

void InstallStandInStatusOwners() {
    SetSessionStatusHooks({NoStatusValues, NoStatusValuesApplied, NoRunningScripts, DropRunningScripts,
                           EmptyPaletteBlock, RefusePaletteBlock, NoStartUpStep, NoStartUpStep, NoStartUpStep});
}

void FuzzProcessSetUp() {
    static bool done = false;
    if (done) return;
    // Set before the work, so a call made during the set-up returns at once.
    done = true;
    Home();
    InitFolderGlobals();
    InstallShellHooks();
    SetMessageBoxHook(DropMessage);
    SetYesNoAnswerProvider(AnswerNo);
    SetImportPromptHook(TakeFirstButton);
    CreateGlobalLocks();
}

const std::string& FuzzHomeFolder() { return Home().path; }

// Returns the caller's own string by reference, so the result lives no longer than the argument.
// WriteFuzzInput passes a temporary, which lasts until Utf8ToWide has read it.
const std::string& WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
    std::error_code ignored;
    fs::create_directories(fs::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // With size 0 the file is still made, or emptied, and data is not touched, so it may be null.
    if (size > 0) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

std::u16string WriteFuzzInput(const char* name, const uint8_t* data, size_t size) {
    return Utf8ToWide(WriteFuzzFile(Home().path + "/inputs/" + name, data, size));
}

// Holding Ctrl+Shift while Korvo starts discards the stored instrument list and status file: the second
// start-up phase raises the request, and both loaders delete their file before reading it. Without the
// keys both files survive the start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../platform/fixture_key_state.h"
#include "app/shell/application_startup.h"
#include "platform/folders.h"
#include "platform/key_codes.h"
#include "platform/stored_data_reset.h"
#include "platform/system_string.h"
#include "recognition/instrument_list_file.h"
#include "storage/session_status.h"

namespace {

namespace fs = std::filesystem;

// Plants both stored files, runs the second start-up phase under one key combination after another
// and judges the outcome by which files are still on disk. The two path helpers get their
// locations from the program's own path functions, so the test plants and checks the files at the
// paths the program names. The request flag and the files carry over from row to row, so each row
// lowers the flag and plants both files again before pressing keys.
fs::path StatusFile() {
    char16_t path[kFolderPathCapacity];
    SessionStatusPath(path);
    return WideToUtf8(path);
}

fs::path InstrumentList() {
    char16_t path[kFolderPathCapacity];
    InstrumentListPath(path);
    return WideToUtf8(path);
}

void PlaceStoredFiles() {
    fs::create_directories(StatusFile().parent_path());
    // Both streams are temporaries that close at the end of their statement, so the text is on
    // disk before start-up looks for it.
    std::ofstream(StatusFile()) << "stored state";
    std::ofstream(InstrumentList()) << "not an instrument list";
}

}  // namespace

TEST(StoredDataDiscard, CtrlShiftAtStartUpDeletesTheInstrumentListAndTheStatusFile) {
    struct Row {
        const char* name;
        bool ctrl;
        bool shift;
        bool discarded;
    };
    const Row kRows[] = {
        {"no keys", false, false, false},
        {"Shift alone", false, true, false},
        {"Ctrl alone", true, false, false},
        {"Ctrl and Shift", true, true, true},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ResetStoredDataOnStart = 0;
        PlaceStoredFiles();
        {
            // The fixture lives only in this block, so it is gone before the checks and the next
            // row.
            FixtureKeyState keys;
            if (row.ctrl && row.shift) {
                keys.Hold({kVirtualKeyCommand, kVirtualKeyShift});
            } else if (row.ctrl) {
                keys.Hold({kVirtualKeyCommand});
            } else if (row.shift) {
                keys.Hold({kVirtualKeyShift});
            }
            StartupPhase2();
        }
        EXPECT_EQ(fs::exists(StatusFile()), !row.discarded) << "the status file was kept or discarded wrongly";
        if (row.discarded) {
            EXPECT_FALSE(fs::exists(InstrumentList())) << "the stored instrument list was read, not discarded";
        }
    }
    // The flag is global and outlives the test, so it is lowered for whatever runs next in this
    // process.
    ResetStoredDataOnStart = 0;
}

// The scripting side's library under the system's python3 with a fake quendal module (the checks
// live in data/library_check.py): what the application calls is on the module; completion of
// "impor" through jedi; ffmpeg conversions of files named with spaces, quotes and a leading "-"; the
// stand-in separator's progress, then 100 when it ends well and -1 when it fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/test_files.h"

TEST(ScriptLibrary, WorksUnderTheSystemPython) {
    const std::string work = FreshTestFolder("library");
    const std::string command = "/usr/bin/python3 '" + std::string(KORVO_TEST_DATA_DIR) + "/library_check.py' '" +
                                std::string(KORVO_SOURCE_DIR) + "/python' '" + work + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << "the library's checks failed:\n" << output;
}

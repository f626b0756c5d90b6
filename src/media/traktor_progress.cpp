// The Traktor progress file (see traktor_progress.h). Main thread.
#include "media/traktor_progress.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/file_layer.h"
#include "platform/locked_file.h"
#include "platform/message_box.h"

namespace {

// Whether the progress writer has given up once in this run.
bool progressFailureShown = false;

}  // namespace

void TraktorWriteProgress(const char16_t* sourcePath, int32_t value) {
    if (sourcePath == nullptr) return;
    const std::u16string path = std::u16string(sourcePath) + u".progress";
    char line[16];
    // The longest value, -2147483648, takes 11 characters; with CR, LF and the terminator that is
    // 14 of the 16.
    std::snprintf(line, sizeof line, "%d\r\n", value);
    for (int32_t attempt = 0; attempt < kTraktorProgressAttempts; ++attempt) {
        // The first attempt does not wait, so a lock that stays taken holds the calling thread for
        // 49 waits, about 4.9 seconds.
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(kTraktorProgressRetryMilliseconds));
        FILE* file = OpenLockedFile(path.c_str(), 1);
        if (file == nullptr) continue;
        WriteBytes(file, line, std::strlen(line));
        CloseLockedFile(file);
        return;
    }
    if (!progressFailureShown) {
        // Set before the message is shown, so a call made while the message is open cannot raise a
        // second one. A later success does not reset it.
        progressFailureShown = true;
        ShowMessage(0, u"Could not open Traktor progress file.", 0);
    }
}

// The per-thread last-error record of the file layer and the filling of its text from "ER_" keys.
// Relies on platform/message_text.h (LoadString may run on any thread). No locks: each thread has its
// own record.
#include "platform/file_error.h"

#include "platform/message_text.h"

namespace {

thread_local FileErrorRecord threadFileError{};

}  // namespace

FileErrorRecord* LastFileError() { return &threadFileError; }

FileErrorRecord* BeginFileErrorReport() {
    threadFileError.code = 0;
    return &threadFileError;
}

FileErrorRecord* ReportFileError(const char* key) {
    threadFileError.code = 0;
    LoadString(0, key, threadFileError.text, kFileErrorTextCapacity);
    return &threadFileError;
}

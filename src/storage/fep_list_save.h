// Writing the FepList file after the list changed. Main thread.
#pragma once

#include "platform/file_error.h"

// Writes the FepList to path, or, when path is null, to FepListPath (or the default file). refresh
// asks for a panel refresh afterwards. Null on success, else the failure record.
// Interim: the FepList file writer is not built yet; nothing is written and success is reported.
FileErrorRecord* FepListSave(const char16_t* path, bool refresh);

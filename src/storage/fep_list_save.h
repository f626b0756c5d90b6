// Writing the FepList file after the list changed. The file is written whole, as version 19, into
// "<target>.tmp" when the target exists and then renamed over it, so the previous FepList stays whole
// until its replacement is complete; its marker is 0 while it is written and 0x01234567 once the last
// field is in. A stale "<target>.tmp" that cannot be deleted is passed over for "<target>.tmp1" to
// "<target>.tmp7". Relies on storage/fep_list_file_records.h for the records and the platform file layer.
// Main thread.
#pragma once

#include "platform/file_error.h"

// Writes the FepList to path; with a null path to FepListPath when it is set and the file exists, else to
// "FepList.feplist" in the FepLists folder, which then becomes FepListPath. The current entry's
// selection and time range are stored first. An old temporary file is deleted first; the list is
// written through the first temporary name that is free or could be freed so, and the target is never
// written in place. When every temporary name is taken by something that cannot be deleted, the save
// fails with the one open-failure message.
// refresh asks for a panel refresh afterwards. Returns null on success; otherwise the failure record:
// the file did not open (the open-failure message is shown; the old FepList stays), a field
// could not be written (the temporary file is deleted and the old FepList stays), or the close or the
// rename failed.
FileErrorRecord* FepListSave(const char16_t* path, bool refresh);

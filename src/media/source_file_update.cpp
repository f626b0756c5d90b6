// Updating a Fep's source file (see source_file_update.h). Main thread.
#include "media/source_file_update.h"

void FepUpdateSourceFile(int32_t /*fep*/) {}

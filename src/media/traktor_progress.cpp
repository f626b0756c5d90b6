// The Traktor progress file (see traktor_progress.h). Main thread.
#include "media/traktor_progress.h"

void TraktorWriteProgress(const char16_t* /*sourcePath*/, int32_t /*value*/) {}

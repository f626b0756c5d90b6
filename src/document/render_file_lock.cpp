// The render file's lock (see render_file_lock.h).
#include "document/render_file_lock.h"

MutexHandle RenderFileMutex = nullptr;

// The note image cache's mutex (see note_image_cache_lock.h).
#include "document/note_image_cache_lock.h"

MutexHandle NoteImageCacheMutex = nullptr;

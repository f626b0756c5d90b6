// The note image cache's mutex (see note_image_cache_lock.h).
#include "document/notes/note_image_cache_lock.h"

MutexHandle NoteImageCacheMutex = nullptr;

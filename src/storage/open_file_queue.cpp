// The open-file queue (see open_file_queue.h). Main thread.
#include "storage/open_file_queue.h"

OpenFileQueueRecord OpenFileQueue = {};

// Saving the status file (see session_status.h). Main thread.
#include "storage/session_status.h"

FileErrorRecord* SaveSessionStatus() { return nullptr; }

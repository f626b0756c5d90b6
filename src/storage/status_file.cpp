// The values the status file carries for its own layout (the default value slots of new Feps are in
// document/feps/fep_value_slots.cpp). Written by the options and the status-file reader on the main thread.
// See storage/status_file.h.
#include "storage/status_file.h"

SessionStatusCarried StatusCarried = {2, {1, 0, 0, 1}, {0, 0}, 0, {0, 0}, {0, 0, 0, 0}, 0};

void ResetSessionStatusCarried() {
    StatusCarried = SessionStatusCarried{2, {1, 0, 0, 1}, {0, 0}, 0, {0, 0}, {0, 0, 0, 0}, 0};
}

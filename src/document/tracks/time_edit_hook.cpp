// The pass-through of time edits (see time_edit_hook.h).
#include "document/tracks/time_edit_hook.h"

double DLTimeEditHook(double time) {
    return time;
}

// Change-marking suppression (see change_marking.h).
#include "app/change_marking.h"

uint8_t ChangeMarkingSuppressed = 0;

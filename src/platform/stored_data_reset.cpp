// The start-up request to discard the stored data (see stored_data_reset.h). Main thread.
#include "platform/stored_data_reset.h"

uint8_t ResetStoredDataOnStart = 0;

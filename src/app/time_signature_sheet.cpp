// The time-signature sheet (see time_signature_sheet.h). Main thread.
#include "app/time_signature_sheet.h"

uint8_t TimeSigSheetForTrack = 0;

void ShowTimeSignatureSheet() {}

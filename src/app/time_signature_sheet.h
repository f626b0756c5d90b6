// The time-signature sheet, shown over the main window. Main thread.
#pragma once

#include <cstdint>

// 1 when the sheet edits the current track's time signature (the transport's command sets it).
extern uint8_t TimeSigSheetForTrack;

// Shows the time-signature sheet.
// Interim: the sheet is not built; nothing shows.
void ShowTimeSignatureSheet();

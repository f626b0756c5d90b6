// Where a load began, for the loading display: the current track's note and frame counts when a fep
// or capture started. Written on the main thread when the load starts; read by the display.
#pragma once

#include <cstdint>

extern uint32_t LoadStartNoteCount;   // notes of the track when the load began
extern uint32_t LoadStartFrameCount;  // analysis frames of the track when the load began

// With record set, stores the current track's note count and frame count (0 and 0 without a current
// track) as the start of a load. test is not read. Main thread.
// The figures are only kept: the status readout's "Opening" percentage comes from the section
// progress (DLSectionProgress) and reads neither.
void DLResetLoadProgress(int32_t test, bool record);

// The one sheet attached to the main window: the time-signature sheet and the message sheet each record
// how they are ended when they begin, so that a sheet beginning while another is attached ends that one
// first (response 0: nothing applied). Main thread only.
#pragma once

// Ends the sheet attached now, if any, with response 0.
void EndAttachedSheet();
// Records end as the ending of the sheet that begins now (after EndAttachedSheet).
void AttachSheet(void (*end)());
// The sheet with that ending has ended by itself: nothing is attached any more.
void DetachSheet(void (*end)());

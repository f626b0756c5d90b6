// The voices that live input plays through input layers, each holding a render body of the mixer.
// When the mixer frees a render body, the live voice that points at it lets go of it.
// Main thread and the playback thread, under the render-cache lock.
#pragma once

struct DLNoteData;

// Clears the render-body pointer of every live voice that holds renderBody. Null is allowed.
// The live voices are the live notes' rendered blocks (input_layers/live_note_table.h): the live-input
// tick hands each block to the mixer as its note's render body and lets go of it in the same step, so
// no live voice ever points at a render body the mixer frees, and there is nothing to clear.
void DLLiveVoicesForgetRenderBody(const DLNoteData* renderBody);

// The voices that live input plays through input layers, each holding a render body of the mixer.
// When the mixer frees a render body, the live voice that points at it lets go of it.
// Main thread and the playback thread, under the render-cache lock.
#pragma once

struct DLNoteData;

// Clears the render-body pointer of every live voice that holds renderBody. Null is allowed.
// Interim: live input makes no voices yet, so there is nothing to clear.
void DLLiveVoicesForgetRenderBody(const DLNoteData* renderBody);

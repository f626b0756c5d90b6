// Live voices of input layers (see live_voices.h).
#include "render/live_voices.h"

void DLLiveVoicesForgetRenderBody(const DLNoteData* renderBody) { (void)renderBody; }

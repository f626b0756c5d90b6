// The VST3 instrument host (see vst_instrument_host.h). Main thread.
#include "sounds/vst_instrument_host.h"

bool DLInitVstInstrument(const char16_t* /*path*/) { return false; }

bool DLRenderVstInstrumentSamples(char16_t* /*name*/, uint32_t /*pitchFrom*/, uint32_t /*pitchTo*/,
                                  uint32_t /*pitchStep*/, uint32_t /*fepperSetting*/) {
    return false;
}

void QDVSTReset() {}

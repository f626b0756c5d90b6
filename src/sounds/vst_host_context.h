// The host application object plug-ins are initialised with, and the global plugin context: the one
// host application object in use while a hosted plug-in lives (null when none). Main thread.
#pragma once

#include "vst/vst_controller.h"

// The host application as plug-ins see it: named "Korvo", not reference counted (add-reference and
// release answer 1000); it lives as long as its owner.
class VstHostContext final : public Vst::IHostApplication {
public:
    Vst::tresult queryInterface(const Vst::TUID iid, void** object) override;
    uint32_t addRef() override { return 1000; }
    uint32_t release() override { return 1000; }
    Vst::tresult getName(char name[128]) override;
};

// The global plugin context: set while a host object lives, null otherwise.
void SetVstPluginContext(Vst::FUnknown* context);
Vst::FUnknown* VstPluginContext();

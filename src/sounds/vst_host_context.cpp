// The host application object and the global plugin context (see vst_host_context.h). Main thread.
#include "sounds/vst_host_context.h"

#include <cstdio>

namespace {

// Keeps the one application object plug-ins are initialised with, and its answers to them. The
// pointer is raw and uncounted, so its owner must set it to null before that object goes.
Vst::FUnknown* pluginContext = nullptr;

}  // namespace

Vst::tresult VstHostContext::queryInterface(const Vst::TUID iid, void** object) {
    if (Vst::IsInterface<Vst::FUnknown>(iid) || Vst::IsInterface<Vst::IHostApplication>(iid)) {
        *object = static_cast<Vst::IHostApplication*>(this);
        // No addRef is needed here, since the count is fixed.
        return Vst::kResultOk;
    }
    *object = nullptr;
    return Vst::kNoInterface;
}

Vst::tresult VstHostContext::getName(char name[128]) {
    std::snprintf(name, 128, "%s", "Korvo");
    return Vst::kResultOk;
}

void SetVstPluginContext(Vst::FUnknown* context) { pluginContext = context; }

Vst::FUnknown* VstPluginContext() { return pluginContext; }

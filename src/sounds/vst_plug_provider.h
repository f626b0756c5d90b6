// The plug provider: makes and initialises the component of one class of a module's factory and its
// edit controller (the class the component names, or the component itself when it is its own
// controller), and terminates and releases both when it goes. Main thread.
#pragma once

#include <memory>

#include "sounds/vst_module.h"
#include "vst/vst_component.h"
#include "vst/vst_controller.h"

class VstPlugProvider {
public:
    // Makes the component of classInfo and its controller, initialised with the global plugin context.
    // Null when the component cannot be made or initialised; a provider whose controller could not be
    // made has a null controller.
    static std::unique_ptr<VstPlugProvider> Create(const std::shared_ptr<VstModule>& module,
                                                   const Vst::PClassInfo& classInfo);
    ~VstPlugProvider();
    VstPlugProvider(const VstPlugProvider&) = delete;
    VstPlugProvider& operator=(const VstPlugProvider&) = delete;

    Vst::IComponent* component() const { return component_.get(); }
    Vst::IEditController* controller() const { return controller_.get(); }

private:
    VstPlugProvider() = default;
    std::shared_ptr<VstModule> module_;  // kept loaded while its objects live
    Vst::IPtr<Vst::IComponent> component_;
    Vst::IPtr<Vst::IEditController> controller_;
    bool separateController_ = false;
};

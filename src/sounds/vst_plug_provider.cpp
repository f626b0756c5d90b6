// The plug provider (see vst_plug_provider.h). Main thread.
#include "sounds/vst_plug_provider.h"

#include "sounds/vst_host_context.h"

namespace {

// Builds a component and its edit controller from one factory class and takes them down in
// reverse. MakeInstance asks the factory for an object by class and interface id and yields an
// empty pointer on failure. Create needs the component, but still returns a provider when only the
// controller fails.
template <typename I>
Vst::IPtr<I> MakeInstance(Vst::IPluginFactory* factory, const Vst::TUID cid) {
    Vst::TUID iid;
    Vst::TuidFromText(iid, I::kIid);
    void* object = nullptr;
    if (factory->createInstance(cid, iid, &object) != Vst::kResultOk || object == nullptr) return {};
    return Vst::IPtr<I>(static_cast<I*>(object), true);
}

}  // namespace

std::unique_ptr<VstPlugProvider> VstPlugProvider::Create(const std::shared_ptr<VstModule>& module,
                                                         const Vst::PClassInfo& classInfo) {
    if (module == nullptr || module->factory() == nullptr) return nullptr;
    std::unique_ptr<VstPlugProvider> provider(new VstPlugProvider());
    provider->module_ = module;
    Vst::IPluginFactory* factory = module->factory();
    provider->component_ = MakeInstance<Vst::IComponent>(factory, classInfo.cid);
    if (!provider->component_) return nullptr;
    if (provider->component_->initialize(VstPluginContext()) != Vst::kResultOk) {
        // Dropped here so that the destructor does not call terminate on a component that failed
        // to initialise.
        provider->component_.reset();
        return nullptr;
    }
    Vst::TUID controllerCid;
    if (provider->component_->getControllerClassId(controllerCid) == Vst::kResultOk) {
        provider->controller_ = MakeInstance<Vst::IEditController>(factory, controllerCid);
        if (provider->controller_ && provider->controller_->initialize(VstPluginContext()) != Vst::kResultOk) {
            provider->controller_->terminate();
            provider->controller_.reset();
        }
        provider->separateController_ = true;
    } else {
        Vst::IEditController* own = Vst::QueryInterface<Vst::IEditController>(provider->component_.get());
        // This is the component's own interface, so separateController_ stays false and terminate
        // runs once, through the component.
        provider->controller_ = Vst::IPtr<Vst::IEditController>(own, true);
    }
    return provider;
}

// The controller goes first; module_ is declared first and so destroyed last, after both objects
// are released.
VstPlugProvider::~VstPlugProvider() {
    if (controller_ && separateController_) controller_->terminate();
    controller_.reset();
    if (component_) component_->terminate();
    component_.reset();
}

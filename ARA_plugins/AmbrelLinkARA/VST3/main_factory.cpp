// FepLink's ARA main factory; see main_factory.h. Any thread.
#include "main_factory.h"

#include "factory_config.h"

Vst::tresult AmbrelLinkARAMainFactory::queryInterface(const Vst::TUID iid, void** object) {
    if (Vst::IsInterface<ARA::IMainFactory>(iid) || Vst::IsInterface<Vst::FUnknown>(iid)) {
        // The caller's reference is counted before the pointer is handed out; a refused id leaves
        // the count alone and sets the pointer to null.
        addRef();
        *object = static_cast<ARA::IMainFactory*>(this);
        return Vst::kResultOk;
    }
    *object = nullptr;
    return Vst::kNoInterface;
}

uint32_t AmbrelLinkARAMainFactory::release() {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

// The record belongs to the process, so it stays valid after this object's last release.
const ARA::ARAFactory* AmbrelLinkARAMainFactory::getFactory() { return FepLinkARAFactory(); }

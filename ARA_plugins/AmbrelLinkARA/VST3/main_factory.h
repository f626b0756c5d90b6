// FepLink's ARA main factory: the object of the module's "ARA Main Factory Class", which hands the
// workstation the ARA factory. Its reference count is atomic; it goes at the last release.
#pragma once

#include <atomic>

#include "ara_vst3.h"

class AmbrelLinkARAMainFactory final : public ARA::IMainFactory {
public:
    AmbrelLinkARAMainFactory() = default;
    virtual ~AmbrelLinkARAMainFactory() = default;

    // Answers IMainFactory and FUnknown (adding a reference), nothing else.
    Vst::tresult queryInterface(const Vst::TUID iid, void** object) override;
    uint32_t addRef() override { return ++references_; }
    uint32_t release() override;
    const ARA::ARAFactory* getFactory() override;

private:
    std::atomic<uint32_t> references_{1};
};

// How the ARA-style layer meets the VST3-style layer: the main-factory class a module's factory offers
// (it hands out the ARA factory) and the entry-point interfaces of a plug-in's audio processor (the ARA
// factory, and binding the processor to a document controller in roles). Header-only; the ids are this
// layer's own 16-character texts. The binding calls run on the host's main thread.
#pragma once

#include "ara_factory.h"
#include "vst/vst_base.h"

namespace ARA {

namespace PlugIn {
class PlugInExtension;
}

// The category of the main-factory class in a module's factory.
constexpr const char* kARAMainFactoryClass = "ARA Main Factory Class";

// The object a module's main-factory class makes.
class IMainFactory : public Vst::FUnknown {
public:
    static constexpr const char* kIid = "kara.IMainFctry.";
    virtual const ARAFactory* getFactory() = 0;

protected:
    ~IMainFactory() = default;
};

// The first generation's entry point of a processor: the ARA factory, and binding without roles.
class IPlugInEntryPoint : public Vst::FUnknown {
public:
    static constexpr const char* kIid = "kara.IEntryPnt1.";
    virtual const ARAFactory* getFactory() = 0;
    // Binds the processor to controller; plug-ins of the second generation answer no binding (nullptr).
    virtual PlugIn::PlugInExtension* bindToDocumentController(PlugIn::DocumentController* controller) = 0;

protected:
    ~IPlugInEntryPoint() = default;
};

// The second generation's entry point: binding in roles (ara_plugin_extension.h); nullptr when refused.
class IPlugInEntryPoint2 : public Vst::FUnknown {
public:
    static constexpr const char* kIid = "kara.IEntryPnt2.";
    virtual const ARAFactory* getFactory() = 0;
    virtual PlugIn::PlugInExtension* bindToDocumentControllerWithRoles(PlugIn::DocumentController* controller,
                                                                       RoleFlags knownRoles,
                                                                       RoleFlags assignedRoles) = 0;

protected:
    ~IPlugInEntryPoint2() = default;
};

}  // namespace ARA

// The plug-in factory of the VST3-style interface layer: what a module offers (its vendor and its
// classes, each with a 128-bit id, cardinality, category, name, subcategories and versions) and how an
// instance of a class is made. A module is a shared object exporting GetPluginFactory; on Linux a
// ".vst3" folder holds it as Contents/x86_64-linux/<name>.so. Header-only.
#pragma once

#include "vst/vst_base.h"

namespace Vst {

// The category of classes that make sound: instruments and effects with a component and processor.
constexpr const char* kVstAudioEffectClass = "Audio Module Class";
// The category of edit controller classes.
constexpr const char* kVstComponentControllerClass = "Component Controller Class";
// The cardinality of a class that may have many instances.
constexpr int32_t kManyInstances = 0x7FFFFFFF;
// The layer's version as classes report it in sdkVersion.
constexpr const char* kVstVersionString = "KorvoVst 1.0";

// The vendor of a module's factory.
struct PFactoryInfo {
    char vendor[64];  // zero-ended UTF-8
    char url[256];
    char email[128];
    int32_t flags;  // unused, 0
};

// One class a factory can make.
struct PClassInfo {
    TUID cid;                // the class id
    int32_t cardinality;     // kManyInstances
    char category[32];       // kVstAudioEffectClass, kVstComponentControllerClass, ...
    char name[64];           // the class's display name, zero-ended UTF-8
    char subCategories[128]; // '|'-separated, e.g. "Instrument|Synth"
    char version[64];        // the class's own version text
    char sdkVersion[64];     // the layer version it was built with (kVstVersionString)
};

// The factory of a module: its vendor, its classes in order, and instances of them.
class IPluginFactory : public FUnknown {
public:
    static constexpr const char* kIid = "kvst.IPlugFactry";
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t countClasses() = 0;
    // kInvalidArgument for an index outside 0..countClasses()-1.
    virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
    // Makes an instance of class cid and answers its interface iid (with one reference) in *object.
    virtual tresult createInstance(const TUID cid, const TUID iid, void** object) = 0;

protected:
    ~IPluginFactory() = default;
};

// The one entry of a module: its factory with a reference for the caller (null when it has none).
using GetFactoryProc = IPluginFactory* (*)();
constexpr const char* kGetFactoryProcName = "GetPluginFactory";

}  // namespace Vst

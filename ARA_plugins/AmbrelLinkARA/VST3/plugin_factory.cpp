// FepLink's module factory; see plugin_factory.h. The factory is made once (static initialisation,
// thread-safe); its count is atomic; instances are made on the host's main thread.
#include "plugin_factory.h"

#include <atomic>
#include <cstdio>

#include "ara_vst3.h"
#include "class_ids.h"
#include "edit_controller.h"
#include "factory_config.h"
#include "main_factory.h"
#include "processor.h"

using namespace Vst;

namespace {

constexpr int32_t kUnicodeFactoryFlag = 16;  // the factory's texts are Unicode (UTF-8)

struct ClassEntry {
    const char* cid;
    const char* category;
    const char* subCategories;
};

// The position here is the index getClassInfo takes. createInstance does not read this table, so a
// new class needs both an entry here and a branch there.
constexpr ClassEntry kClasses[] = {
    {kFepLinkProcessorCid, kVstAudioEffectClass, "Fx|OnlyARA"},
    {kFepLinkControllerCid, kVstComponentControllerClass, ""},
    {kFepLinkMainFactoryCid, ARA::kARAMainFactoryClass, ""},
};

// A text too long for the field is cut and still ends in a zero: a field of 4 bytes holds 3
// characters. Passing the text through "%s" keeps a percent sign in it from being read as a
// format.
void CopyText(char* target, size_t size, const char* text) { std::snprintf(target, size, "%s", text); }

class FepLinkFactory final : public IPluginFactory {
public:
    tresult queryInterface(const TUID iid, void** object) override {
        if (IsInterface<FUnknown>(iid) || IsInterface<IPluginFactory>(iid)) {
            addRef();
            *object = static_cast<IPluginFactory*>(this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    // The factory lives for the process: the count is kept but never ends it.
    uint32_t addRef() override { return ++references_; }
    // The count stops at 1: from 3 it goes to 2, from 1 it stays 1. Nothing is deleted, because
    // the object is a static and not from the heap.
    uint32_t release() override { return references_ > 1 ? --references_ : 1; }

    tresult getFactoryInfo(PFactoryInfo* info) override {
        if (info == nullptr) return kInvalidArgument;
        *info = PFactoryInfo{};
        CopyText(info->vendor, sizeof info->vendor, "Quendal");
        CopyText(info->url, sizeof info->url, kQuendalWebAddress);
        CopyText(info->email, sizeof info->email, kQuendalEmailAddress);
        info->flags = kUnicodeFactoryFlag;
        return kResultOk;
    }
    // Taken from the table, so the count and the index check in getClassInfo follow when an entry
    // is added.
    int32_t countClasses() override { return static_cast<int32_t>(std::size(kClasses)); }
    tresult getClassInfo(int32_t index, PClassInfo* info) override {
        // With three entries the valid indexes are 0 to 2; a refused call leaves info unwritten.
        if (info == nullptr || index < 0 || index >= countClasses()) return kInvalidArgument;
        const ClassEntry& entry = kClasses[index];
        *info = PClassInfo{};
        TuidFromText(info->cid, entry.cid);
        info->cardinality = kManyInstances;
        CopyText(info->category, sizeof info->category, entry.category);
        CopyText(info->name, sizeof info->name, "FepLink");
        CopyText(info->subCategories, sizeof info->subCategories, entry.subCategories);
        CopyText(info->version, sizeof info->version, "4.9.4.0");
        CopyText(info->sdkVersion, sizeof info->sdkVersion, "VST 3.7.5");
        return kResultOk;
    }
    tresult createInstance(const TUID cid, const TUID iid, void** object) override {
        *object = nullptr;
        FUnknown* made = nullptr;
        if (TuidEqual(cid, kFepLinkProcessorCid)) {
            made = static_cast<IComponent*>(new AmbrelLinkARAProcessor());
        } else if (TuidEqual(cid, kFepLinkControllerCid)) {
            made = static_cast<IEditController*>(new AmbrelLinkEditController());
        } else if (TuidEqual(cid, kFepLinkMainFactoryCid)) {
            made = new AmbrelLinkARAMainFactory();
        } else {
            // The caller's pointer is already null here, and no object has been made.
            return kInvalidArgument;
        }
        // The controller and the main factory start with a count of 1. A successful query raises
        // it to 2 and the release below leaves 1, the caller's. If the interface is refused, the
        // release takes the count to 0 and the object deletes itself, so nothing leaks.
        const tresult result = made->queryInterface(iid, object);
        made->release();
        return result;
    }

private:
    // Starts at 0, unlike the counts of the classes made here, because FepLinkPluginFactory adds a
    // reference for every caller, the first included.
    std::atomic<uint32_t> references_{0};
};

}  // namespace

IPluginFactory* FepLinkPluginFactory() {
    static FepLinkFactory factory;
    // Every call returns the same object and counts one more reference, which the caller gives
    // back with release.
    factory.addRef();
    return &factory;
}

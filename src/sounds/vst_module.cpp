// Loading plug-in modules (see vst_module.h). Main thread.
#include "sounds/vst_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

// Turns a plug-in path into a loaded module with its factory and class list. VstModuleBinaryPath
// picks the shared object: /p/Foo.vst3 gives /p/Foo.vst3/Contents/x86_64-linux/Foo.so, while a
// path that is no such directory comes back as given. Create then opens it, finds the factory and
// copies the class records; leaving early destroys the half-built module, whose destructor closes
// the handle.
std::string VstModuleBinaryPath(const std::string& path) {
    std::filesystem::path folder(path);
    while (!folder.empty() && !folder.has_filename()) folder = folder.parent_path();
    std::error_code error;
    if (folder.extension() != ".vst3" || !std::filesystem::is_directory(folder, error)) return path;
    const std::string name = folder.stem().string();
    return (folder / "Contents" / "x86_64-linux" / (name + ".so")).string();
}

std::shared_ptr<VstModule> VstModule::Create(const std::string& path, std::string* error) {
    std::shared_ptr<VstModule> module(new VstModule());
    module->path_ = VstModuleBinaryPath(path);
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps
    // the module's symbols from binding into others.
    module->handle_ = dlopen(module->path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module->handle_ == nullptr) {
        const char* reason = dlerror();
        if (error != nullptr) *error = reason != nullptr ? reason : "the module could not be opened";
        return nullptr;
    }
    auto getFactory =
        reinterpret_cast<Vst::GetFactoryProc>(dlsym(module->handle_, Vst::kGetFactoryProcName));
    if (getFactory == nullptr) {
        if (error != nullptr) *error = "the module exports no plug-in factory";
        return nullptr;
    }
    Vst::IPluginFactory* offered = getFactory();
    // Ask the factory for the layer's own interface: one made for another binary interface refuses it.
    Vst::IPluginFactory* factory = Vst::QueryInterface<Vst::IPluginFactory>(offered);
    if (offered != nullptr) offered->release();
    if (factory == nullptr) {
        if (error != nullptr) *error = "the module's factory is not of this interface";
        return nullptr;
    }
    module->factory_ = Vst::IPtr<Vst::IPluginFactory>(factory, true);
    const int32_t count = factory->countClasses();
    for (int32_t i = 0; i < count; ++i) {
        Vst::PClassInfo info{};
        // A class without readable info is skipped, so positions in classes_ can differ from the
        // factory's indexes.
        if (factory->getClassInfo(i, &info) != Vst::kResultOk) continue;
        info.category[sizeof info.category - 1] = 0;
        info.name[sizeof info.name - 1] = 0;
        module->classes_.push_back(info);
    }
    return module;
}

VstModule::~VstModule() {
    classes_.clear();
    // Releasing the factory runs code inside the shared object, so it must happen before dlclose.
    factory_.reset();
    if (handle_ != nullptr) dlclose(handle_);
}

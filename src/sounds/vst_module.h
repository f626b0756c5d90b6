// A loaded plug-in module of the VST3-style interface layer (ARA_plugins/interfaces/vst/): the shared
// object opened with dlopen (a ".vst3" folder's Contents/x86_64-linux/<name>.so, or the file itself),
// its factory and its class list. The module stays loaded while a VstModule refers to it; a module built
// for another binary interface (whose factory answers none of the layer's ids) is refused. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vst/vst_factory.h"

class VstModule {
public:
    // Opens the module at path (UTF-8): null with a reason in *error when it cannot be opened, exports
    // no factory, or its factory is not of this interface layer.
    static std::shared_ptr<VstModule> Create(const std::string& path, std::string* error);
    ~VstModule();
    VstModule(const VstModule&) = delete;
    VstModule& operator=(const VstModule&) = delete;

    Vst::IPluginFactory* factory() const { return factory_.get(); }
    // The factory's classes in its order.
    const std::vector<Vst::PClassInfo>& classInfos() const { return classes_; }
    // The shared object's path.
    const std::string& path() const { return path_; }

private:
    VstModule() = default;
    void* handle_ = nullptr;
    Vst::IPtr<Vst::IPluginFactory> factory_;
    std::vector<Vst::PClassInfo> classes_;
    std::string path_;
};

// The shared object inside a ".vst3" folder at path (<path>/Contents/x86_64-linux/<name>.so, name being
// the folder's name without ".vst3"), or path itself when it is no such folder.
std::string VstModuleBinaryPath(const std::string& path);

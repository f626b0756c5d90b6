// The exported entries of the FepLink.vst3 module: GetPluginFactory, and the module's entry and exit,
// which a host calls around its use of the module (nothing to set up or end: the factory is made on first
// use and the view creator registered when the module is loaded). Host's main thread.
#include "plugin_factory.h"

extern "C" {

__attribute__((visibility("default"))) Vst::IPluginFactory* GetPluginFactory() { return FepLinkPluginFactory(); }

__attribute__((visibility("default"))) bool ModuleEntry(void*) { return true; }

__attribute__((visibility("default"))) bool ModuleExit() { return true; }

}  // extern "C"

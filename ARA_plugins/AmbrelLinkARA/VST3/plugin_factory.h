// FepLink's module factory: vendor "Quendal" with the maker's addresses, and three classes named
// "FepLink": the audio processor, the edit controller and the ARA main factory. Built by the first
// GetPluginFactory of the process and kept for it; reference counted.
#pragma once

#include "vst/vst_factory.h"

// The module's factory with one reference added for the caller.
Vst::IPluginFactory* FepLinkPluginFactory();

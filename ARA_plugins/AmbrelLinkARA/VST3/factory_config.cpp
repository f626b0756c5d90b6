// FepLink's ARA-style factory: the one configuration and the record the host reads; see factory_config.h.
// Built on first use (static initialisation, thread-safe); controllers are made on the host's main thread.
#include "factory_config.h"

#include "document_controller.h"

ARA::PlugIn::DocumentController* AmbrelLinkARAFactoryConfig::createDocumentController(
    const ARA::HostInstance& host) const {
    // Each call makes a new controller that the caller owns and hands back through
    // destroyDocumentController.
    return new AmbrelLinkARADocumentController(host);
}

void AmbrelLinkARAFactoryConfig::destroyDocumentController(ARA::PlugIn::DocumentController* controller) const {
    // Deletes through the base pointer, which needs the base's virtual destructor; null does
    // nothing.
    delete controller;
}

namespace {

const AmbrelLinkARAFactoryConfig& Config() {
    // Being local to the function, it is built at the first call, so it does not depend on the
    // order in which other files' statics are initialised.
    static const AmbrelLinkARAFactoryConfig config;
    return config;
}

ARA::ARAFactory MakeFactory() {
    const AmbrelLinkARAFactoryConfig& config = Config();
    // The values are given by position and must keep the order of the record's fields. The two
    // lambdas capture nothing and reach the configuration through Config().
    return ARA::ARAFactory{
        config.getLowestSupportedApiGeneration(),
        config.getHighestSupportedApiGeneration(),
        config.getFactoryID(),
        config.getPlugInName(),
        config.getManufacturerName(),
        config.getInformationURL(),
        config.getVersion(),
        config.getDocumentArchiveID(),
        config.getCompatibleDocumentArchiveIDs(),
        config.getAnalyzeableContentTypes(),
        config.getSupportedPlaybackTransformationFlags(),
        config.supportsStoringAudioFileChunks(),
        [](const ARA::HostInstance& host) { return Config().createDocumentController(host); },
        [](ARA::PlugIn::DocumentController* controller) { Config().destroyDocumentController(controller); },
    };
}

}  // namespace

const ARA::ARAFactory* FepLinkARAFactory() {
    // Callers all get a pointer to this one record and must not delete it.
    static const ARA::ARAFactory factory = MakeFactory();
    return &factory;
}

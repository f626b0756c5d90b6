// The ARA-style factory of a plug-in: what the host learns before it makes a document controller (the
// API generations, identifiers, names, archive identifiers it can restore, the content it analyses, the
// playback transformations it supports) and the calls that make and end document controllers. A plug-in
// describes itself with one FactoryConfig made once per process; its ARAFactory record lives as long.
#pragma once

#include <string>
#include <vector>

#include "ara_host_interfaces.h"

namespace ARA {

namespace PlugIn {
class DocumentController;
}

using PlaybackTransformationFlags = uint32_t;

// The record the host reads: a snapshot of a FactoryConfig.
struct ARAFactory {
    int lowestSupportedApiGeneration;
    int highestSupportedApiGeneration;
    std::string factoryID;
    std::string plugInName;
    std::string manufacturerName;
    std::string informationURL;
    std::string version;
    std::string documentArchiveID;
    std::vector<std::string> compatibleDocumentArchiveIDs;
    std::vector<ContentType> analyzeableContentTypes;
    PlaybackTransformationFlags supportedPlaybackTransformationFlags;
    bool supportsStoringAudioFileChunks;
    // Makes a document controller for the host's instance; ends one the same factory made.
    PlugIn::DocumentController* (*createDocumentControllerWithDocument)(const HostInstance& host);
    void (*destroyDocumentController)(PlugIn::DocumentController* controller);
};

namespace PlugIn {

// A plug-in's description of its factory; getFactory() builds the record once from the getters.
class FactoryConfig {
public:
    virtual ~FactoryConfig() = default;
    virtual int getLowestSupportedApiGeneration() const = 0;
    virtual int getHighestSupportedApiGeneration() const = 0;
    virtual std::string getFactoryID() const = 0;
    virtual std::string getPlugInName() const = 0;
    virtual std::string getManufacturerName() const = 0;
    virtual std::string getInformationURL() const = 0;
    virtual std::string getVersion() const = 0;
    virtual std::string getDocumentArchiveID() const = 0;
    virtual std::vector<std::string> getCompatibleDocumentArchiveIDs() const = 0;
    virtual std::vector<ContentType> getAnalyzeableContentTypes() const = 0;
    virtual PlaybackTransformationFlags getSupportedPlaybackTransformationFlags() const = 0;
    virtual bool supportsStoringAudioFileChunks() const = 0;
    virtual DocumentController* createDocumentController(const HostInstance& host) const = 0;
    virtual void destroyDocumentController(DocumentController* controller) const = 0;
};

}  // namespace PlugIn
}  // namespace ARA

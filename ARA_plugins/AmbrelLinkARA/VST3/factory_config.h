// FepLink's ARA-style factory: its description (API generations 3 to 5, the maker's identifiers and
// addresses, the archive identifiers of both archive versions, content type 10, no playback
// transformations) and the making of its document controllers. One configuration and one factory record
// per process, made on first use.
#pragma once

#include "ara_factory.h"

// The maker's identifiers and addresses.
constexpr const char* kFepLinkFactoryID = "com.quendal.feplink.arafactory";
constexpr const char* kFepLinkArchiveIDVersion1 = "com.quendal.feplink.araarchive.version1";
constexpr const char* kFepLinkArchiveIDVersion2 = "com.quendal.feplink.araarchive.version2";
constexpr const char* kQuendalWebAddress = "https://www.quendal.example";
constexpr const char* kQuendalEmailAddress = "support@quendal.example";

class AmbrelLinkARAFactoryConfig : public ARA::PlugIn::FactoryConfig {
public:
    int getLowestSupportedApiGeneration() const override { return 3; }
    int getHighestSupportedApiGeneration() const override { return 5; }
    std::string getFactoryID() const override { return kFepLinkFactoryID; }
    std::string getPlugInName() const override { return "FepLink"; }
    std::string getManufacturerName() const override { return "Quendal Ltd"; }
    std::string getInformationURL() const override { return kQuendalWebAddress; }
    std::string getVersion() const override { return "6.4.1"; }
    std::string getDocumentArchiveID() const override { return kFepLinkArchiveIDVersion2; }
    std::vector<std::string> getCompatibleDocumentArchiveIDs() const override {
        return {kFepLinkArchiveIDVersion1, kFepLinkArchiveIDVersion2};
    }
    std::vector<ARA::ContentType> getAnalyzeableContentTypes() const override { return {10}; }
    ARA::PlaybackTransformationFlags getSupportedPlaybackTransformationFlags() const override { return 0; }
    bool supportsStoringAudioFileChunks() const override { return false; }
    // A new AmbrelLinkARADocumentController for the host's instance; ended through its virtual destructor.
    ARA::PlugIn::DocumentController* createDocumentController(const ARA::HostInstance& host) const override;
    void destroyDocumentController(ARA::PlugIn::DocumentController* controller) const override;
};

// The ARA factory record of the process, built from the one AmbrelLinkARAFactoryConfig on first use.
const ARA::ARAFactory* FepLinkARAFactory();

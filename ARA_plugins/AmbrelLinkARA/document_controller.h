// FepLink's document controller: one per ARA document. It mirrors the document with FepLink's model
// objects, decides when each playback region's host audio is exported to its region file (pending regions,
// export tasks and their reaping), opens region files in Korvo on a click, keeps renderers out of the
// document graph while the host edits it (the render gate), tells the host at every model update that all
// content changed, and answers content queries for its one content type, 10, which only starts exports.
// Host's main thread for everything except the render gate (audio threads) and the logs (any thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ara_document_controller.h"
#include "model_objects.h"
#include "platform_folders.h"

class TestAnalysisTask;

constexpr ARA::ContentType kFepLinkContentType = 10;  // the one analysable content type: starts exports
// Content-update flags of an audio source at every model update: signal, timing, tuning and harmonic
// scopes unchanged (the notes changed).
constexpr ARA::ContentUpdateFlags kFepLinkSourceUpdateFlags =
    ARA::kContentUpdateSignalScopeUnchanged | ARA::kContentUpdateTimingScopeUnchanged |
    ARA::kContentUpdateTuningScopeUnchanged | ARA::kContentUpdateHarmonicScopeUnchanged;

class AmbrelLinkARADocumentController : public ARA::PlugIn::DocumentController {
public:
    // Makes "Quendal/Quendal Shared/ARATemp" in the user's Application Support folder (failures ignored)
    // and becomes currentController.
    explicit AmbrelLinkARADocumentController(const ARA::HostInstance& host);
    // Waits for every export task first; clears currentController when it points here.
    ~AmbrelLinkARADocumentController() override;

    // The view's click: opens every region file that exists in Korvo and queues the export of the others.
    void openRegionsInMainApp();
    void queueRegionExport(AmbrelLinkARAPlaybackRegion* region);
    void startExportTask(AmbrelLinkARAPlaybackRegion* region);
    // Waits for the region's export (if any) to finish, then drops its task.
    void cancelExportTask(AmbrelLinkARAPlaybackRegion* region);
    // Drops finished tasks (waiting up to 5 s for each) and marks their regions exportDone.
    void reapFinishedTasks();
    TestAnalysisTask* findExportTask(const AmbrelLinkARAPlaybackRegion* region) const;

    // The render gate. enterRenderGate and leaveRenderGate run on audio threads around a render pass;
    // closeRenderGate (spins until no renderer is inside) and openRenderGate on the host's main thread.
    bool enterRenderGate();
    void leaveRenderGate();
    void closeRenderGate();
    void openRenderGate();

    // "feplink.log" in ARATemp (the hosting workstation) and entries of "ARAlog"; any thread.
    void writeFepLinkLog();
    void appendLog(const char* message);
    void appendLog(const std::string& message);
    void appendLog(const void* pointer);

    bool isAnalysisIncomplete(const ARA::PlugIn::AudioSource* audioSource, ARA::ContentType type);
    void requestAnalysis(ARA::PlugIn::AudioSource* audioSource, const std::vector<ARA::ContentType>& types);
    bool storeArchive(ARA::PlugIn::HostArchiveWriter* writer, const ARA::PlugIn::StoreObjectsFilter* filter);
    bool restoreArchive(ARA::PlugIn::HostArchiveReader* reader, const ARA::PlugIn::RestoreObjectsFilter* filter);

    wchar_t regionFilePrefix[kWidePathChars];  // ARATemp folder + "/[From FepLink]"
    wchar_t sharedFolder[kWidePathChars];      // Application Support + "/Quendal/Quendal Shared"
    std::vector<AmbrelLinkARAPlaybackRegion*> pendingRegions;     // each at most once, in queueing order
    std::list<std::unique_ptr<TestAnalysisTask>> exportTasks;     // at most one per region
    std::atomic<bool> renderersMayAccess{true};
    std::atomic<int32_t> renderersInside{0};

protected:
    ARA::PlugIn::AudioSource* doCreateAudioSource(ARA::PlugIn::Document* document, ARA::HostRef hostRef) override;
    ARA::PlugIn::AudioModification* doCreateAudioModification(
        ARA::PlugIn::AudioSource* audioSource, ARA::HostRef hostRef,
        const ARA::PlugIn::AudioModification* clonedFrom) override;
    ARA::PlugIn::PlaybackRegion* doCreatePlaybackRegion(ARA::PlugIn::AudioModification* modification,
                                                        ARA::HostRef hostRef) override;
    void willBeginEditing() override;
    void didEndEditing() override;
    void notifyModelUpdates() override;
    bool doStoreObjectsToArchive(ARA::PlugIn::HostArchiveWriter* writer,
                                 const ARA::PlugIn::StoreObjectsFilter* filter) override;
    bool doRestoreObjectsFromArchive(ARA::PlugIn::HostArchiveReader* reader,
                                     const ARA::PlugIn::RestoreObjectsFilter* filter) override;
    void didAddPlaybackRegionToAudioModification(ARA::PlugIn::AudioModification* modification,
                                                 ARA::PlugIn::PlaybackRegion* region) override;
    void willDestroyPlaybackRegion(ARA::PlugIn::PlaybackRegion* region) override;
    void willEnableAudioSourceSamplesAccess(ARA::PlugIn::AudioSource* audioSource, bool enable) override;
    void didEnableAudioSourceSamplesAccess(ARA::PlugIn::AudioSource* audioSource, bool enable) override;
    bool doIsAudioSourceContentAvailable(const ARA::PlugIn::AudioSource* audioSource, ARA::ContentType type) override;
    ARA::ContentGrade doGetAudioSourceContentGrade(const ARA::PlugIn::AudioSource* audioSource,
                                                   ARA::ContentType type) override;
    bool doIsAudioSourceContentAnalysisIncomplete(const ARA::PlugIn::AudioSource* audioSource,
                                                  ARA::ContentType type) override;
    void doRequestAudioSourceContentAnalysis(ARA::PlugIn::AudioSource* audioSource,
                                             const std::vector<ARA::ContentType>& types) override;
    int doGetProcessingAlgorithmsCount() override { return 0; }
    ARA::PlugIn::PlaybackRenderer* doCreatePlaybackRenderer() override;

private:
    void removePending(const AmbrelLinkARAPlaybackRegion* region);
    // Starts the export of every pending region whose audio source has sample access (of audioSource only,
    // when given); the others stay pending.
    void startPendingExports(const ARA::PlugIn::AudioSource* audioSource);
};

// The controller constructed last (the view acts on it); nullptr when it has gone. Host's main thread.
extern AmbrelLinkARADocumentController* currentController;

// The ARA-style document controller base: the entry points the host calls for one document (the editing
// cycle, model updates, archives, creation and destruction of model objects, sample access, content
// queries), the document graph it owns, the host's interfaces, content-changed notifications queued and
// merged per object until the next model-update call, and the hooks a plug-in's controller overrides.
// Host misuse goes to the assertion hook (ara_debug.h) and the call goes on where it safely can.
// Every entry point runs on the host's main thread.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "ara_model_objects.h"

namespace ARA::PlugIn {

class HostArchiveReader;
class HostArchiveWriter;
class PlaybackRenderer;

// The audio modifications a store covers (in this order); a null filter stores the whole document.
struct StoreObjectsFilter {
    std::vector<const AudioModification*> audioModifications;
};

// Archived persistent IDs and the document's audio modifications they restore into; a null filter
// restores each archived ID into the modification with the same ID.
struct RestoreObjectsFilter {
    std::vector<std::pair<std::string, std::string>> audioModificationIDs;  // archived ID, current ID
};

class DocumentController {
public:
    explicit DocumentController(const HostInstance& host);
    virtual ~DocumentController();
    DocumentController(const DocumentController&) = delete;
    DocumentController& operator=(const DocumentController&) = delete;

    // Entry points of the host.
    void beginEditing();
    void endEditing();
    // The host's notifyModelUpdates: the plug-in's notifyModelUpdates hook, then the queued
    // content-changed notifications go to the host.
    void hostNotifyModelUpdates();
    bool storeObjectsToArchive(HostRef archiveWriter, const StoreObjectsFilter* filter);
    bool restoreObjectsFromArchive(HostRef archiveReader, const RestoreObjectsFilter* filter);
    void updateDocumentProperties(const DocumentProperties& properties);
    MusicalContext* createMusicalContext(HostRef hostRef, const MusicalContextProperties& properties);
    void destroyMusicalContext(MusicalContext* musicalContext);
    RegionSequence* createRegionSequence(HostRef hostRef, const RegionSequenceProperties& properties);
    void destroyRegionSequence(RegionSequence* regionSequence);
    AudioSource* createAudioSource(HostRef hostRef, const AudioSourceProperties& properties);
    void updateAudioSourceProperties(AudioSource* audioSource, const AudioSourceProperties& properties);
    void enableAudioSourceSamplesAccess(AudioSource* audioSource, bool enable);
    void deactivateAudioSourceForUndoHistory(AudioSource* audioSource, bool deactivate);
    void destroyAudioSource(AudioSource* audioSource);
    AudioModification* createAudioModification(AudioSource* audioSource, HostRef hostRef,
                                               const AudioModificationProperties& properties);
    AudioModification* cloneAudioModification(AudioModification* source, HostRef hostRef,
                                              const AudioModificationProperties& properties);
    void deactivateAudioModificationForUndoHistory(AudioModification* modification, bool deactivate);
    void destroyAudioModification(AudioModification* modification);
    PlaybackRegion* createPlaybackRegion(AudioModification* modification, RegionSequence* sequence,
                                         HostRef hostRef, const PlaybackRegionProperties& properties);
    void destroyPlaybackRegion(PlaybackRegion* region);
    bool isAudioSourceContentAvailable(AudioSource* audioSource, ContentType type);
    ContentGrade getAudioSourceContentGrade(AudioSource* audioSource, ContentType type);
    bool isAudioSourceContentAnalysisIncomplete(AudioSource* audioSource, ContentType type);
    void requestAudioSourceContentAnalysis(AudioSource* audioSource, const std::vector<ContentType>& types);
    int getProcessingAlgorithmsCount();
    void updateAudioSourceContent(AudioSource* audioSource, ContentUpdateFlags flags);
    void updateMusicalContextContent(MusicalContext* musicalContext, ContentUpdateFlags flags);

    // For the plug-in.
    Document* getDocument() { return &document_; }
    const HostInstance& getHostInstance() const { return host_; }
    bool isHostEditingDocument() const { return editing_; }
    // Queue a content-changed notification; several for one object merge (the unchanged scopes of all of
    // them) and go to the host at the end of the next hostNotifyModelUpdates.
    void notifyAudioSourceContentChanged(AudioSource* audioSource, ContentUpdateFlags flags);
    void notifyAudioModificationContentChanged(AudioModification* modification, ContentUpdateFlags flags);
    void notifyPlaybackRegionContentChanged(PlaybackRegion* region, ContentUpdateFlags flags);
    // The modifications a store covers, and the modification an archived ID restores into (or nullptr).
    std::vector<const AudioModification*> getAudioModificationsToStore(const StoreObjectsFilter* filter);
    AudioModification* getAudioModificationToRestoreStateWithID(const RestoreObjectsFilter* filter,
                                                                const std::string& archivedID);

    // Role binding (ara_plugin_extension.h): a renderer made through doCreatePlaybackRenderer, and its end.
    PlaybackRenderer* createPlaybackRenderer();
    void destroyPlaybackRenderer(PlaybackRenderer* renderer);

protected:
    // Object factories; the defaults make the plain classes.
    virtual MusicalContext* doCreateMusicalContext(Document* document, HostRef hostRef);
    virtual RegionSequence* doCreateRegionSequence(Document* document, HostRef hostRef);
    virtual AudioSource* doCreateAudioSource(Document* document, HostRef hostRef);
    virtual AudioModification* doCreateAudioModification(AudioSource* audioSource, HostRef hostRef,
                                                         const AudioModification* clonedFrom);
    virtual PlaybackRegion* doCreatePlaybackRegion(AudioModification* modification, HostRef hostRef);
    virtual PlaybackRenderer* doCreatePlaybackRenderer();

    // Hooks around the host's calls; the defaults do nothing (or answer "nothing").
    virtual void willBeginEditing() {}
    virtual void didEndEditing() {}
    virtual void notifyModelUpdates() {}
    virtual bool doStoreObjectsToArchive(HostArchiveWriter* writer, const StoreObjectsFilter* filter);
    virtual bool doRestoreObjectsFromArchive(HostArchiveReader* reader, const RestoreObjectsFilter* filter);
    virtual void didAddPlaybackRegionToAudioModification(AudioModification*, PlaybackRegion*) {}
    virtual void willDestroyPlaybackRegion(PlaybackRegion*) {}
    virtual void willDestroyAudioModification(AudioModification*) {}
    virtual void willEnableAudioSourceSamplesAccess(AudioSource*, bool) {}
    virtual void didEnableAudioSourceSamplesAccess(AudioSource*, bool) {}
    virtual bool doIsAudioSourceContentAvailable(const AudioSource*, ContentType) { return false; }
    virtual ContentGrade doGetAudioSourceContentGrade(const AudioSource*, ContentType) {
        return kContentGradeInitial;
    }
    virtual bool doIsAudioSourceContentAnalysisIncomplete(const AudioSource*, ContentType) { return false; }
    virtual void doRequestAudioSourceContentAnalysis(AudioSource*, const std::vector<ContentType>&) {}
    virtual int doGetProcessingAlgorithmsCount() { return 0; }
    virtual void doUpdateAudioSourceContent(AudioSource*, ContentUpdateFlags) {}
    virtual void doUpdateMusicalContextContent(MusicalContext*, ContentUpdateFlags) {}

private:
    template <typename T>
    bool Owns(const std::vector<std::unique_ptr<T>>& list, const T* object) const;
    void DestroyEverything();

    HostInstance host_;
    Document document_;
    bool editing_ = false;
    std::vector<std::unique_ptr<MusicalContext>> musicalContexts_;
    std::vector<std::unique_ptr<RegionSequence>> regionSequences_;
    std::vector<std::unique_ptr<AudioSource>> audioSources_;
    std::vector<std::unique_ptr<AudioModification>> audioModifications_;
    std::vector<std::unique_ptr<PlaybackRegion>> playbackRegions_;
    std::vector<PlaybackRenderer*> renderers_;  // owned by their plug-in extensions
    // Queued content-changed notifications, first queued first sent; flags merged with AND.
    std::vector<std::pair<AudioSource*, ContentUpdateFlags>> changedAudioSources_;
    std::vector<std::pair<AudioModification*, ContentUpdateFlags>> changedModifications_;
    std::vector<std::pair<PlaybackRegion*, ContentUpdateFlags>> changedRegions_;
};

}  // namespace ARA::PlugIn

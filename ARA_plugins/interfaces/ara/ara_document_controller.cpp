// The ARA-style document controller base: the host's entry points checked against the document graph,
// the graph's ownership and links, the queue of content-changed notifications and the plug-in's hooks; see
// ara_document_controller.h. Main thread only.
#include "ara_document_controller.h"

#include <algorithm>

#include "ara_debug.h"
#include "ara_host_readers.h"
#include "ara_playback_renderer.h"

namespace ARA::PlugIn {

namespace {

// Drops the pointer from a list of links without deleting the object. A pointer that is not in the
// list changes nothing.
template <typename T>
void Remove(std::vector<T*>& list, const T* object) {
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

// Deletes the object by erasing its owning pointer, so the destroy methods call it last, when no
// link or queue entry refers to the object.
template <typename T>
void Release(std::vector<std::unique_ptr<T>>& list, const T* object) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [object](const std::unique_ptr<T>& owned) { return owned.get() == object; }),
               list.end());
}

// Keeps at most one entry per object. Repeated changes are joined with AND, so a flag survives
// only if each queued call set it: 0b0110 and then 0b0011 leaves 0b0010.
template <typename T>
void Queue(std::vector<std::pair<T*, ContentUpdateFlags>>& queue, T* object, ContentUpdateFlags flags) {
    for (auto& entry : queue) {
        if (entry.first == object) {
            entry.second &= flags;
            return;
        }
    }
    queue.emplace_back(object, flags);
}

// Must run before the object is released; otherwise hostNotifyModelUpdates would call getHostRef
// on a deleted object.
template <typename T>
void Forget(std::vector<std::pair<T*, ContentUpdateFlags>>& queue, const T* object) {
    queue.erase(std::remove_if(queue.begin(), queue.end(), [object](const auto& entry) { return entry.first == object; }),
                queue.end());
}

}  // namespace

// Compares addresses only and never reads through object, so a pointer the host kept after a
// destroy can still be tested. Null counts as not owned. The search is linear in the number of
// objects.
template <typename T>
bool DocumentController::Owns(const std::vector<std::unique_ptr<T>>& list, const T* object) const {
    return object != nullptr && std::any_of(list.begin(), list.end(),
                                            [object](const std::unique_ptr<T>& owned) { return owned.get() == object; });
}

DocumentController::DocumentController(const HostInstance& host) : host_(host), document_(this) {}

DocumentController::~DocumentController() { DestroyEverything(); }

// Goes from the objects that point to others toward those pointed at: regions, then modifications,
// then sources. Unlike the single destroy methods it calls none of this class's willDestroy hooks.
// A second call finds the lists empty and does nothing.
void DocumentController::DestroyEverything() {
    playbackRegions_.clear();
    audioModifications_.clear();
    audioSources_.clear();
    regionSequences_.clear();
    musicalContexts_.clear();
    // These are plain pointers to the sources deleted above, so they must go too.
    document_.audioSources_.clear();
}

// A repeated begin is reported but still carried out. editing_ is a flag and not a counter, so one
// endEditing closes any number of begins. It is set before the hook, which therefore runs inside
// the cycle.
void DocumentController::beginEditing() {
    ARA_VALIDATE(!editing_, "!isHostEditingDocument()");
    editing_ = true;
    willBeginEditing();
}

void DocumentController::endEditing() {
    ARA_VALIDATE(editing_, "isHostEditingDocument()");
    // Cleared before the hook, so didEndEditing already runs outside the cycle.
    editing_ = false;
    didEndEditing();
}

void DocumentController::hostNotifyModelUpdates() {
    // The plug-in's hook comes first, so that changes it queues here reach the host in this same
    // call.
    notifyModelUpdates();
    HostModelUpdate* update = host_.modelUpdate;
    if (update != nullptr) {
        // The host's callbacks must not lead back to a notify or destroy method of this
        // controller: that would change the vector being walked.
        for (const auto& [source, flags] : changedAudioSources_) {
            update->notifyAudioSourceContentChanged(source->getHostRef(), flags);
        }
        for (const auto& [modification, flags] : changedModifications_) {
            update->notifyAudioModificationContentChanged(modification->getHostRef(), flags);
        }
        for (const auto& [region, flags] : changedRegions_) {
            update->notifyPlaybackRegionContentChanged(region->getHostRef(), flags);
        }
    }
    // Emptied even when the host gave no update interface, so that entries do not pile up.
    changedAudioSources_.clear();
    changedModifications_.clear();
    changedRegions_.clear();
}

bool DocumentController::storeObjectsToArchive(HostRef archiveWriter, const StoreObjectsFilter* filter) {
    // The writer lives on the stack for this call only, so the hook must not keep its address.
    HostArchiveWriter writer(this, archiveWriter);
    return doStoreObjectsToArchive(&writer, filter);
}

bool DocumentController::restoreObjectsFromArchive(HostRef archiveReader, const RestoreObjectsFilter* filter) {
    // Only reports: the restore goes ahead outside an editing cycle as well.
    ARA_VALIDATE(editing_, "restoreObjectsFromArchive outside an editing cycle");
    HostArchiveReader reader(this, archiveReader);
    return doRestoreObjectsFromArchive(&reader, filter);
}

// The default stores nothing and reports success, for a plug-in without state of its own.
bool DocumentController::doStoreObjectsToArchive(HostArchiveWriter*, const StoreObjectsFilter*) { return true; }

bool DocumentController::doRestoreObjectsFromArchive(HostArchiveReader*, const RestoreObjectsFilter*) { return true; }

void DocumentController::updateDocumentProperties(const DocumentProperties& properties) {
    document_.properties_ = properties;
}

// The hook returns a plain pointer that the controller then owns and deletes, so an override must
// return a new, non-null object. The properties are assigned after construction, so a constructor
// cannot read the host's values yet. The other create methods follow the same pattern.
MusicalContext* DocumentController::createMusicalContext(HostRef hostRef, const MusicalContextProperties& properties) {
    MusicalContext* context = doCreateMusicalContext(&document_, hostRef);
    context->properties_ = properties;
    musicalContexts_.emplace_back(context);
    return context;
}

void DocumentController::destroyMusicalContext(MusicalContext* musicalContext) {
    // No early return is needed for an unknown context: Release compares addresses only and then
    // finds nothing to erase.
    ARA_VALIDATE(Owns(musicalContexts_, musicalContext), "destroyMusicalContext of an unknown context");
    Release(musicalContexts_, musicalContext);
}

RegionSequence* DocumentController::createRegionSequence(HostRef hostRef, const RegionSequenceProperties& properties) {
    RegionSequence* sequence = doCreateRegionSequence(&document_, hostRef);
    sequence->properties_ = properties;
    regionSequences_.emplace_back(sequence);
    return sequence;
}

void DocumentController::destroyRegionSequence(RegionSequence* regionSequence) {
    if (!Owns(regionSequences_, regionSequence)) {
        ARA_VALIDATE(false, "destroyRegionSequence of an unknown sequence");
        return;
    }
    ARA_VALIDATE(regionSequence->playbackRegions_.empty(), "regionSequence->getPlaybackRegions().empty()");
    // Regions may outlive their sequence. Clearing their link keeps destroyPlaybackRegion from
    // later reaching into the deleted sequence.
    for (PlaybackRegion* region : regionSequence->playbackRegions_) {
        region->regionSequence_ = nullptr;
    }
    Release(regionSequences_, regionSequence);
}

AudioSource* DocumentController::createAudioSource(HostRef hostRef, const AudioSourceProperties& properties) {
    AudioSource* source = doCreateAudioSource(&document_, hostRef);
    source->properties_ = properties;
    audioSources_.emplace_back(source);
    // A source is held twice: audioSources_ owns it, and the document's list of plain pointers
    // sets the order in which getAudioModificationsToStore walks. Both must change together.
    document_.audioSources_.push_back(source);
    return source;
}

void DocumentController::updateAudioSourceProperties(AudioSource* audioSource, const AudioSourceProperties& properties) {
    if (!Owns(audioSources_, audioSource)) {
        ARA_VALIDATE(false, "updateAudioSourceProperties of an unknown audio source");
        return;
    }
    // Replaces the whole set of properties, so the host must pass every value and not only the
    // changed ones.
    audioSource->properties_ = properties;
}

void DocumentController::enableAudioSourceSamplesAccess(AudioSource* audioSource, bool enable) {
    if (!Owns(audioSources_, audioSource)) {
        ARA_VALIDATE(false, "enableAudioSourceSamplesAccess of an unknown audio source");
        return;
    }
    // The flag changes between the two hooks: the first still sees the old access state, the
    // second the new one.
    willEnableAudioSourceSamplesAccess(audioSource, enable);
    audioSource->sampleAccessEnabled_ = enable;
    didEnableAudioSourceSamplesAccess(audioSource, enable);
}

// An unknown source is ignored without a report. Only the flag changes; the source keeps its links
// and its modifications.
void DocumentController::deactivateAudioSourceForUndoHistory(AudioSource* audioSource, bool deactivate) {
    if (Owns(audioSources_, audioSource)) {
        audioSource->deactivated_ = deactivate;
    }
}

void DocumentController::destroyAudioSource(AudioSource* audioSource) {
    if (!Owns(audioSources_, audioSource)) {
        ARA_VALIDATE(false, "destroyAudioSource of an unknown audio source");
        return;
    }
    // The host should have destroyed the modifications already. If it has not, this is reported
    // and they are destroyed here, so none is left pointing to a deleted source.
    ARA_VALIDATE(audioSource->audioModifications_.empty(), "audioSource->getAudioModifications().empty()");
    // Each call takes its modification out of this very vector, so the loop looks at back() afresh
    // and holds no iterator. It ends only because every modification linked here is also in
    // audioModifications_.
    while (!audioSource->audioModifications_.empty()) {
        destroyAudioModification(audioSource->audioModifications_.back());
    }
    // The queue entry and the document's link go first; Release then deletes the source.
    Forget(changedAudioSources_, audioSource);
    Remove(document_.audioSources_, audioSource);
    Release(audioSources_, audioSource);
}

AudioModification* DocumentController::createAudioModification(AudioSource* audioSource, HostRef hostRef,
                                                               const AudioModificationProperties& properties) {
    if (!Owns(audioSources_, audioSource)) {
        ARA_VALIDATE(false, "createAudioModification for an unknown audio source");
        return nullptr;
    }
    // The null last argument tells the hook that this is a new modification and not a clone.
    AudioModification* modification = doCreateAudioModification(audioSource, hostRef, nullptr);
    modification->properties_ = properties;
    audioModifications_.emplace_back(modification);
    audioSource->audioModifications_.push_back(modification);
    return modification;
}

AudioModification* DocumentController::cloneAudioModification(AudioModification* source, HostRef hostRef,
                                                              const AudioModificationProperties& properties) {
    if (!Owns(audioModifications_, source)) {
        ARA_VALIDATE(false, "cloneAudioModification of an unknown audio modification");
        return nullptr;
    }
    // The clone belongs to the same audio source as the original. The hook gets the original so
    // that it can copy its state, while the properties come from the host's call.
    AudioModification* clone = doCreateAudioModification(source->getAudioSource(), hostRef, source);
    clone->properties_ = properties;
    // The link serves only during creation. Kept longer, it would dangle once the original is
    // destroyed.
    clone->clonedFrom_ = nullptr;
    audioModifications_.emplace_back(clone);
    source->getAudioSource()->audioModifications_.push_back(clone);
    return clone;
}

void DocumentController::deactivateAudioModificationForUndoHistory(AudioModification* modification, bool deactivate) {
    if (Owns(audioModifications_, modification)) {
        modification->deactivated_ = deactivate;
    }
}

void DocumentController::destroyAudioModification(AudioModification* modification) {
    if (!Owns(audioModifications_, modification)) {
        ARA_VALIDATE(false, "destroyAudioModification of an unknown audio modification");
        return;
    }
    ARA_VALIDATE(modification->playbackRegions_.empty(), "audioModification->getPlaybackRegions().empty()");
    // Works like the loop in destroyAudioSource: destroyPlaybackRegion removes each region from
    // this vector.
    while (!modification->playbackRegions_.empty()) {
        destroyPlaybackRegion(modification->playbackRegions_.back());
    }
    // The hook runs after the regions are gone but while the modification is still linked to its
    // source, so an override can still use both.
    willDestroyAudioModification(modification);
    Forget(changedModifications_, modification);
    // Needs the modification alive to reach its source, so it must come before Release.
    Remove(modification->getAudioSource()->audioModifications_, modification);
    Release(audioModifications_, modification);
}

PlaybackRegion* DocumentController::createPlaybackRegion(AudioModification* modification, RegionSequence* sequence,
                                                         HostRef hostRef, const PlaybackRegionProperties& properties) {
    if (!Owns(audioModifications_, modification)) {
        ARA_VALIDATE(false, "createPlaybackRegion for an unknown audio modification");
        return nullptr;
    }
    PlaybackRegion* region = doCreatePlaybackRegion(modification, hostRef);
    region->properties_ = properties;
    playbackRegions_.emplace_back(region);
    // The sequence is optional: with a null or unknown one the region is still created, without a
    // sequence link and without a report.
    if (Owns(regionSequences_, sequence)) {
        region->regionSequence_ = sequence;
        sequence->playbackRegions_.push_back(region);
    }
    modification->playbackRegions_.push_back(region);
    // Called last, when the properties and the links on both sides are in place for the hook to
    // read.
    didAddPlaybackRegionToAudioModification(modification, region);
    return region;
}

void DocumentController::destroyPlaybackRegion(PlaybackRegion* region) {
    if (!Owns(playbackRegions_, region)) {
        ARA_VALIDATE(false, "destroyPlaybackRegion of an unknown playback region");
        return;
    }
    // Takes the region out of each renderer that still holds it, so that no renderer keeps a
    // pointer to a deleted region. The reference held is not used again after the removal.
    for (PlaybackRenderer* renderer : renderers_) {
        const auto& held = renderer->getPlaybackRegions();
        if (std::find(held.begin(), held.end(), region) != held.end()) {
            ARA_VALIDATE(false, "destroyPlaybackRegion of a region still assigned to a renderer");
            renderer->removePlaybackRegion(region);
        }
    }
    // The hook sees the region with its sequence and modification links intact; they are undone
    // only afterwards.
    willDestroyPlaybackRegion(region);
    Forget(changedRegions_, region);
    // Null when the region was made without a sequence or when its sequence was destroyed first.
    if (region->regionSequence_ != nullptr) {
        Remove(region->regionSequence_->playbackRegions_, region);
    }
    Remove(region->audioModification_->playbackRegions_, region);
    Release(playbackRegions_, region);
}

// The content queries share one pattern: an unknown source is reported and gets a neutral answer
// without reaching the plug-in's hook, so overrides can count on a source that this controller
// owns.
bool DocumentController::isAudioSourceContentAvailable(AudioSource* audioSource, ContentType type) {
    if (!Owns(audioSources_, audioSource)) {
        ARA_VALIDATE(false, "isAudioSourceContentAvailable of an unknown audio source");
        return false;
    }
    return doIsAudioSourceContentAvailable(audioSource, type);
}

ContentGrade DocumentController::getAudioSourceContentGrade(AudioSource* audioSource, ContentType type) {
    if (!Owns(audioSources_, audioSource)) {
        ARA_VALIDATE(false, "getAudioSourceContentGrade of an unknown audio source");
        // The fallback for an unknown source is the initial grade, since the return type has no
        // error value.
        return kContentGradeInitial;
    }
    return doGetAudioSourceContentGrade(audioSource, type);
}

bool DocumentController::isAudioSourceContentAnalysisIncomplete(AudioSource* audioSource, ContentType type) {
    if (!Owns(audioSources_, audioSource)) {
        ARA_VALIDATE(false, "isAudioSourceContentAnalysisIncomplete of an unknown audio source");
        return false;
    }
    return doIsAudioSourceContentAnalysisIncomplete(audioSource, type);
}

void DocumentController::requestAudioSourceContentAnalysis(AudioSource* audioSource,
                                                           const std::vector<ContentType>& types) {
    if (!Owns(audioSources_, audioSource)) {
        ARA_VALIDATE(false, "requestAudioSourceContentAnalysis of an unknown audio source");
        return;
    }
    doRequestAudioSourceContentAnalysis(audioSource, types);
}

int DocumentController::getProcessingAlgorithmsCount() { return doGetProcessingAlgorithmsCount(); }

// Content updates for an unknown object are dropped without an assertion, unlike the queries
// above.
void DocumentController::updateAudioSourceContent(AudioSource* audioSource, ContentUpdateFlags flags) {
    if (Owns(audioSources_, audioSource)) {
        doUpdateAudioSourceContent(audioSource, flags);
    }
}

void DocumentController::updateMusicalContextContent(MusicalContext* musicalContext, ContentUpdateFlags flags) {
    if (Owns(musicalContexts_, musicalContext)) {
        doUpdateMusicalContextContent(musicalContext, flags);
    }
}

// Only queues the change; the host hears of it at its next hostNotifyModelUpdates. Ownership is
// not checked here, so the caller must pass a live object of this controller.
void DocumentController::notifyAudioSourceContentChanged(AudioSource* audioSource, ContentUpdateFlags flags) {
    Queue(changedAudioSources_, audioSource, flags);
}

void DocumentController::notifyAudioModificationContentChanged(AudioModification* modification,
                                                               ContentUpdateFlags flags) {
    Queue(changedModifications_, modification, flags);
}

void DocumentController::notifyPlaybackRegionContentChanged(PlaybackRegion* region, ContentUpdateFlags flags) {
    Queue(changedRegions_, region, flags);
}

std::vector<const AudioModification*> DocumentController::getAudioModificationsToStore(
    const StoreObjectsFilter* filter) {
    // A filter's list is returned as it stands, in the host's order and without an ownership
    // check.
    if (filter != nullptr) {
        return filter->audioModifications;
    }
    std::vector<const AudioModification*> all;
    // Without a filter the result is grouped by source, in the order in which the sources were
    // created.
    for (const AudioSource* source : document_.audioSources_) {
        for (const AudioModification* modification : source->getAudioModifications()) {
            all.push_back(modification);
        }
    }
    return all;
}

// Maps an archived ID to a modification of the current document. With a filter pair of "A" and
// "B", state archived under "A" goes to the modification whose ID is now "B". Without a filter the
// archived ID itself is looked up.
AudioModification* DocumentController::getAudioModificationToRestoreStateWithID(const RestoreObjectsFilter* filter,
                                                                                const std::string& archivedID) {
    std::string currentID = archivedID;
    if (filter != nullptr) {
        const auto& ids = filter->audioModificationIDs;
        const auto found = std::find_if(ids.begin(), ids.end(), [&](const auto& pair) { return pair.first == archivedID; });
        // With a filter, an ID it does not list is not to be restored; null tells the caller to
        // skip that state.
        if (found == ids.end()) {
            return nullptr;
        }
        currentID = found->second;
    }
    // The first match in creation order wins if two modifications share an ID.
    for (const std::unique_ptr<AudioModification>& modification : audioModifications_) {
        if (modification->getPersistentID() == currentID) {
            return modification.get();
        }
    }
    return nullptr;
}

PlaybackRenderer* DocumentController::createPlaybackRenderer() {
    PlaybackRenderer* renderer = doCreatePlaybackRenderer();
    // A plain pointer, kept so that destroyPlaybackRegion can reach every renderer. The renderer
    // lives until it is passed to destroyPlaybackRenderer.
    renderers_.push_back(renderer);
    return renderer;
}

void DocumentController::destroyPlaybackRenderer(PlaybackRenderer* renderer) {
    // Unlisted before it is deleted, so that a later destroyPlaybackRegion does not visit freed
    // memory. A null renderer passes through both steps without effect.
    Remove(renderers_, renderer);
    delete renderer;
}

// Default factories follow, for plug-ins that need no classes of their own. An override must also
// allocate with new, because the owning lists release their objects with delete.
MusicalContext* DocumentController::doCreateMusicalContext(Document* document, HostRef hostRef) {
    return new MusicalContext(document, hostRef);
}

RegionSequence* DocumentController::doCreateRegionSequence(Document* document, HostRef hostRef) {
    return new RegionSequence(document, hostRef);
}

AudioSource* DocumentController::doCreateAudioSource(Document* document, HostRef hostRef) {
    return new AudioSource(document, hostRef);
}

// clonedFrom is null for a new modification. An override that copies state must do so during this
// call, as cloneAudioModification clears the link right afterwards.
AudioModification* DocumentController::doCreateAudioModification(AudioSource* audioSource, HostRef hostRef,
                                                                 const AudioModification* clonedFrom) {
    return new AudioModification(audioSource, hostRef, clonedFrom);
}

PlaybackRegion* DocumentController::doCreatePlaybackRegion(AudioModification* modification, HostRef hostRef) {
    return new PlaybackRegion(modification, hostRef);
}

// Not held by an owning list: destroyPlaybackRenderer deletes the result, so an override must use
// new here too.
PlaybackRenderer* DocumentController::doCreatePlaybackRenderer() { return new PlaybackRenderer(this); }

}  // namespace ARA::PlugIn

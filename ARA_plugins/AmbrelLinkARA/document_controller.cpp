// FepLink's document controller: folders at construction, the hooks on the host's calls, pending regions
// and export tasks, the render gate, model-update notifications and the content queries of type 10; see
// document_controller.h. Relies on the ARA-style layer, the export task and the platform layer.
#include "document_controller.h"

#include <algorithm>
#include <cstdio>

#include "platform_files.h"
#include "playback_renderer.h"
#include "region_archive.h"
#include "platform_workspace.h"
#include "test_analysis_task.h"

AmbrelLinkARADocumentController* currentController = nullptr;

namespace {

// Copies text into a wide path buffer, cut to kWidePathChars - 1 characters.
void CopyPath(wchar_t* buffer, const std::wstring& text) {
    // The buffer must hold kWidePathChars characters. One place is reserved for the terminator, so
    // longer text is cut rather than written past the end.
    const size_t n = std::min(text.size(), static_cast<size_t>(kWidePathChars - 1));
    text.copy(buffer, n);
    buffer[n] = 0;
}

// Visits the regions of every modification of the source. The cast holds because
// doCreatePlaybackRegion makes each region an AmbrelLinkARAPlaybackRegion. Each region list is
// copied before its walk.
template <typename Visit>
void ForEachRegionOf(const ARA::PlugIn::AudioSource* audioSource, Visit visit) {
    for (ARA::PlugIn::AudioModification* modification : audioSource->getAudioModifications()) {
        const std::vector<ARA::PlugIn::PlaybackRegion*> regions = modification->getPlaybackRegions();
        for (ARA::PlugIn::PlaybackRegion* region : regions) {
            visit(static_cast<AmbrelLinkARAPlaybackRegion*>(region));
        }
    }
}

// Tests by really opening the file, so one that exists but cannot be read counts as missing.
bool FileOpensForReading(const wchar_t* path) {
    FILE* file = OpenFileWide(path, L"rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

}  // namespace

AmbrelLinkARADocumentController::AmbrelLinkARADocumentController(const ARA::HostInstance& host)
    : DocumentController(host) {
    currentController = this;
    wchar_t folder[kWidePathChars] = {0};
    GetAppSupportFolder(folder);
    // The path grows one level at a time and each folder is made before the one inside it.
    // sharedFolder is copied before ARATemp is appended, so it names the parent of the region
    // files' folder.
    std::wstring path = std::wstring(folder) + L"/Quendal";
    MakeFolder(path.c_str());
    path += L"/Quendal Shared";
    MakeFolder(path.c_str());
    CopyPath(sharedFolder, path);
    path += L"/ARATemp";
    MakeFolder(path.c_str());
    // This is the start of a file name, not a folder: appending " lostregion.wav" gives
    // "ARATemp/[From FepLink] lostregion.wav".
    CopyPath(regionFilePrefix, path + L"/" + L"[From FepLink]");
}

AmbrelLinkARADocumentController::~AmbrelLinkARADocumentController() {
    // Tasks go first because they hold pointers to regions and their exports must have ended
    // before the rest of the controller is torn down.
    exportTasks.clear();
    pendingRegions.clear();
    // With controllers A and then B constructed, destroying A must leave the pointer on B.
    if (currentController == this) {
        currentController = nullptr;
    }
}

void AmbrelLinkARADocumentController::openRegionsInMainApp() {
    for (ARA::PlugIn::AudioSource* audioSource : getDocument()->getAudioSources()) {
        // Sources that the host keeps only for its undo history are not part of the visible
        // document, so their regions are neither opened nor exported.
        if (audioSource->isDeactivatedForUndoHistory()) {
            continue;
        }
        ForEachRegionOf(audioSource, [this](AmbrelLinkARAPlaybackRegion* region) {
            const wchar_t* path = region->getWavePath();
            if (FileOpensForReading(path)) {
                OpenInMainApplication(path);
            } else {
                queueRegionExport(region);
            }
        });
    }
}

// Ends in one of three ways: nothing when a task already exists, a task at once when the host is
// not editing and samples are readable, or a place in pendingRegions. Waiting regions are started
// by didEndEditing or didEnableAudioSourceSamplesAccess. Calling it repeatedly for the same region
// is harmless.
void AmbrelLinkARADocumentController::queueRegionExport(AmbrelLinkARAPlaybackRegion* region) {
    if (findExportTask(region) != nullptr) {
        return;
    }
    if (!isHostEditingDocument() && region->getAudioSource()->isSampleAccessEnabled()) {
        startExportTask(region);
        return;
    }
    if (std::find(pendingRegions.begin(), pendingRegions.end(), region) == pendingRegions.end()) {
        pendingRegions.push_back(region);
    }
}

void AmbrelLinkARADocumentController::startExportTask(AmbrelLinkARAPlaybackRegion* region) {
    // There is no check for an existing task here. queueRegionExport looks first, and
    // startPendingExports takes the region off the pending list right after starting it, which
    // keeps it to one task per region.
    exportTasks.push_back(std::make_unique<TestAnalysisTask>(region));
}

void AmbrelLinkARADocumentController::cancelExportTask(AmbrelLinkARAPlaybackRegion* region) {
    for (auto task = exportTasks.begin(); task != exportTasks.end(); ++task) {
        if ((*task)->getRegion() == region) {
            (*task)->wait();
            // Erasing invalidates the iterator, so the loop must end here; one task per region
            // makes the first match enough.
            exportTasks.erase(task);
            return;
        }
    }
}

void AmbrelLinkARADocumentController::reapFinishedTasks() {
    for (auto task = exportTasks.begin(); task != exportTasks.end();) {
        // The region is marked through the task, so this has to happen before the task is erased.
        // erase returns the next element, which is why the loop header does not advance.
        if ((*task)->isDone()) {
            (*task)->getRegion()->exportDone = true;
            task = exportTasks.erase(task);
        } else {
            ++task;
        }
    }
}

TestAnalysisTask* AmbrelLinkARADocumentController::findExportTask(const AmbrelLinkARAPlaybackRegion* region) const {
    for (const std::unique_ptr<TestAnalysisTask>& task : exportTasks) {
        if (task->getRegion() == region) {
            return task.get();
        }
    }
    return nullptr;
}

// Audio threads call this before touching the document graph. True obliges the caller to call
// leaveRenderGate; after false it must not, since the count has already been taken back.
bool AmbrelLinkARADocumentController::enterRenderGate() {
    // Counting in before reading the flag is essential. Checked the other way round, a renderer
    // could see the gate open, closeRenderGate could then read a count of 0 and return, and the
    // renderer would still walk into a graph being edited.
    ++renderersInside;
    if (!renderersMayAccess.load()) {
        --renderersInside;
        return false;
    }
    return true;
}

void AmbrelLinkARADocumentController::leaveRenderGate() { --renderersInside; }

void AmbrelLinkARADocumentController::closeRenderGate() {
    // The flag is cleared before the wait so that no new renderer can stay inside. Once the count
    // reads 0, the graph can be changed until openRenderGate. Calling this from inside a render
    // pass would spin forever.
    renderersMayAccess.exchange(false);
    while (renderersInside.load() != 0) {
        // Renderers leave within one render pass.
    }
}

void AmbrelLinkARADocumentController::openRenderGate() { renderersMayAccess.exchange(true); }

bool AmbrelLinkARADocumentController::isAnalysisIncomplete(const ARA::PlugIn::AudioSource* audioSource,
                                                           ARA::ContentType) {
    // Reaping is what sets exportDone, so it precedes the check below. While the host edits,
    // finished tasks are left alone and their regions still count as incomplete.
    if (!isHostEditingDocument()) {
        reapFinishedTasks();
    }
    // One region without exportDone is enough to make the source incomplete; a source without
    // regions is complete.
    bool incomplete = false;
    ForEachRegionOf(audioSource, [&incomplete](AmbrelLinkARAPlaybackRegion* region) {
        incomplete = incomplete || !region->exportDone;
    });
    return incomplete;
}

void AmbrelLinkARADocumentController::requestAnalysis(ARA::PlugIn::AudioSource* audioSource,
                                                      const std::vector<ARA::ContentType>&) {
    // Marks regions whose export has finished, so the loop passes over them and queues only the
    // rest.
    reapFinishedTasks();
    ForEachRegionOf(audioSource, [this](AmbrelLinkARAPlaybackRegion* region) {
        if (!region->exportDone) {
            queueRegionExport(region);
        }
    });
}

// Writes the number of modifications, then for each its persistent id, its region count and one
// entry per region. An entry is 0, or 1 followed by start, end and the file. restoreArchive reads
// the same fields in the same order, so both must change together.
bool AmbrelLinkARADocumentController::storeArchive(ARA::PlugIn::HostArchiveWriter* writer,
                                                   const ARA::PlugIn::StoreObjectsFilter* filter) {
    reapFinishedTasks();
    RegionArchiveWriter archive(writer);
    const std::vector<const ARA::PlugIn::AudioModification*> modifications = getAudioModificationsToStore(filter);
    const size_t count = modifications.size();
    archive.writeInt64(count);
    for (size_t i = 0; i < count; ++i) {
        // With 4 modifications this reports 0, 0.25, 0.5 and 0.75, and the call after the loop
        // reports 1. A count of 0 never reaches the division.
        archive.progress(static_cast<float>(i) / static_cast<float>(count));
        const ARA::PlugIn::AudioModification* modification = modifications[i];
        archive.writeString(modification->getPersistentID());
        archive.writeInt64(modification->getPlaybackRegions().size());
        for (ARA::PlugIn::PlaybackRegion* base : modification->getPlaybackRegions()) {
            auto* region = static_cast<AmbrelLinkARAPlaybackRegion*>(base);
            // A region without a file, or whose file cannot be opened, is stored as a bare 0. The
            // entry is still needed because the region count has already been written.
            FILE* file = region->hasFile.load() ? OpenFileWide(region->getWavePath(), L"rb") : nullptr;
            archive.writeInt64(file != nullptr ? 1 : 0);
            if (file == nullptr) continue;
            archive.writeInt64(static_cast<uint64_t>(region->getStartInAudioModificationSamples()));
            archive.writeInt64(static_cast<uint64_t>(region->getEndInAudioModificationSamples()));
            archive.writeFile(file);
            std::fclose(file);
        }
    }
    archive.progress(1.0f);
    return !archive.failed();
}

// Walks the entries written by storeArchive and puts each stored file back at the path of the
// region with the same bounds. Every loop also tests the reader's state, so a damaged count cannot
// keep it running after a read has failed.
bool AmbrelLinkARADocumentController::restoreArchive(ARA::PlugIn::HostArchiveReader* reader,
                                                     const ARA::PlugIn::RestoreObjectsFilter* filter) {
    RegionArchiveReader archive(reader);
    const uint64_t count = archive.readInt64();
    for (uint64_t i = 0; i < count && archive.state() == RegionArchiveReader::kGood; ++i) {
        archive.progress(static_cast<float>(i) / static_cast<float>(count));
        const std::string id = archive.readString();
        // An id from a failed read must not be used for the lookup.
        if (archive.state() != RegionArchiveReader::kGood) break;
        ARA::PlugIn::AudioModification* modification = getAudioModificationToRestoreStateWithID(filter, id);
        const uint64_t regions = archive.readInt64();
        // Regions are stored without ids of their own, so a differing region count means the entry
        // does not fit this modification.
        if (modification == nullptr || regions != modification->getPlaybackRegions().size()) {
            // An entry nothing restores into is read past.
            for (uint64_t r = 0; r < regions && archive.state() == RegionArchiveReader::kGood; ++r) {
                // A 0 has no further fields. Otherwise start, end and the length with its data
                // must all be consumed, or the next entry would be read from the wrong position.
                if (archive.readInt64() == 0) continue;
                archive.readInt64();
                archive.readInt64();
                archive.skip(archive.readInt64());
            }
            continue;
        }
        for (uint64_t r = 0; r < regions && archive.state() == RegionArchiveReader::kGood; ++r) {
            if (archive.readInt64() == 0) continue;
            const auto start = static_cast<int64_t>(archive.readInt64());
            const auto end = static_cast<int64_t>(archive.readInt64());
            AmbrelLinkARAPlaybackRegion* match = nullptr;
            // Bounds are compared as exact sample numbers and the first equal region wins. Version
            // 1 archives are compared with playback positions, converted at the source's sample
            // rate, and the others with positions inside the audio modification.
            for (ARA::PlugIn::PlaybackRegion* base : modification->getPlaybackRegions()) {
                const ARA::SampleRate rate = base->getAudioSource()->getSampleRate();
                const bool same = archive.version() == 1
                                      ? base->getStartInPlaybackSamples(rate) == start &&
                                            base->getEndInPlaybackSamples(rate) == end
                                      : base->getStartInAudioModificationSamples() == start &&
                                            base->getEndInAudioModificationSamples() == end;
                if (same) {
                    match = static_cast<AmbrelLinkARAPlaybackRegion*>(base);
                    break;
                }
            }
            std::wstring path;
            if (match != nullptr) {
                path = match->getWavePath();
                // Waits for a running export of this region, so it cannot still be writing while
                // the archived file is put at the same path. Dropping the pending entry as well
                // keeps a later export from replacing the restored audio.
                cancelExportTask(match);
                pendingRegions.erase(std::remove(pendingRegions.begin(), pendingRegions.end(), match),
                                     pendingRegions.end());
                match->hasFile = true;
            } else {
                // The file data has to be read from the archive even when no region matches, so it
                // goes to a fixed name. A later unmatched entry uses the same name.
                path = std::wstring(regionFilePrefix) + L" lostregion.wav";
            }
            archive.readFileTo(path.c_str());
        }
    }
    archive.progress(1.0f);
    return archive.state() == RegionArchiveReader::kGood;
}

ARA::PlugIn::AudioSource* AmbrelLinkARADocumentController::doCreateAudioSource(ARA::PlugIn::Document* document,
                                                                              ARA::HostRef hostRef) {
    return new AmbrelLinkARAAudioSource(document, hostRef);
}

ARA::PlugIn::AudioModification* AmbrelLinkARADocumentController::doCreateAudioModification(
    ARA::PlugIn::AudioSource* audioSource, ARA::HostRef hostRef, const ARA::PlugIn::AudioModification* clonedFrom) {
    return new AmbrelLinkARAAudioModification(audioSource, hostRef, clonedFrom);
}

ARA::PlugIn::PlaybackRegion* AmbrelLinkARADocumentController::doCreatePlaybackRegion(
    ARA::PlugIn::AudioModification* modification, ARA::HostRef hostRef) {
    return new AmbrelLinkARAPlaybackRegion(modification, hostRef);
}

ARA::PlugIn::PlaybackRenderer* AmbrelLinkARADocumentController::doCreatePlaybackRenderer() {
    return new AmbrelLinkARAPlaybackRenderer(this);
}

// The gate closes before the host changes the graph and stays closed until didEndEditing, so
// renderers are turned away during the whole edit.
void AmbrelLinkARADocumentController::willBeginEditing() { closeRenderGate(); }

void AmbrelLinkARADocumentController::didEndEditing() {
    openRenderGate();
    // Starts what was queued during the edit; nullptr means regions of every source, though those
    // without sample access keep waiting.
    startPendingExports(nullptr);
}

void AmbrelLinkARADocumentController::notifyModelUpdates() {
    // Finished exports are collected only outside an edit, as in isAnalysisIncomplete.
    if (!isHostEditingDocument()) {
        reapFinishedTasks();
    }
    for (ARA::PlugIn::AudioSource* audioSource : getDocument()->getAudioSources()) {
        // The source is reported with narrower flags than its modifications and regions, which are
        // announced as wholly changed on each update.
        notifyAudioSourceContentChanged(audioSource, kFepLinkSourceUpdateFlags);
        for (ARA::PlugIn::AudioModification* modification : audioSource->getAudioModifications()) {
            notifyAudioModificationContentChanged(modification, ARA::kContentUpdateEverythingChanged);
            for (ARA::PlugIn::PlaybackRegion* region : modification->getPlaybackRegions()) {
                notifyPlaybackRegionContentChanged(region, ARA::kContentUpdateEverythingChanged);
            }
        }
    }
}

bool AmbrelLinkARADocumentController::doStoreObjectsToArchive(ARA::PlugIn::HostArchiveWriter* writer,
                                                              const ARA::PlugIn::StoreObjectsFilter* filter) {
    return storeArchive(writer, filter);
}

bool AmbrelLinkARADocumentController::doRestoreObjectsFromArchive(ARA::PlugIn::HostArchiveReader* reader,
                                                                  const ARA::PlugIn::RestoreObjectsFilter* filter) {
    return restoreArchive(reader, filter);
}

void AmbrelLinkARADocumentController::didAddPlaybackRegionToAudioModification(
    ARA::PlugIn::AudioModification* modification, ARA::PlugIn::PlaybackRegion* region) {
    auto* ours = static_cast<AmbrelLinkARAPlaybackRegion*>(region);
    const wchar_t* path = ours->getWavePath();
    if (path[0] != 0) {
        // The modification keeps its own copy of the path, which does not depend on the region
        // staying alive.
        static_cast<AmbrelLinkARAAudioModification*>(modification)->regionFiles.emplace_back(path);
    }
    // A file left at this path by an earlier export or restore is taken as the finished export, so
    // requestAnalysis does not queue the region again.
    if (FileOpensForReading(path)) {
        ours->hasFile = true;
        ours->exportDone = true;
    }
}

// Tasks and pendingRegions hold plain pointers to the region. Both must let go before it is
// destroyed, and a running export is waited for.
void AmbrelLinkARADocumentController::willDestroyPlaybackRegion(ARA::PlugIn::PlaybackRegion* region) {
    auto* ours = static_cast<AmbrelLinkARAPlaybackRegion*>(region);
    cancelExportTask(ours);
    removePending(ours);
}

void AmbrelLinkARADocumentController::willEnableAudioSourceSamplesAccess(ARA::PlugIn::AudioSource* audioSource,
                                                                         bool enable) {
    // Exports need the source's samples, so those in progress must end before access is withdrawn.
    // This comes before the gate closes, so renderers are not shut out while the exports finish.
    if (!enable) {
        ForEachRegionOf(audioSource, [this](AmbrelLinkARAPlaybackRegion* region) { cancelExportTask(region); });
    }
    // During an edit willBeginEditing has already closed the gate, and didEndEditing will reopen
    // it.
    if (!isHostEditingDocument()) {
        closeRenderGate();
    }
}

void AmbrelLinkARADocumentController::didEnableAudioSourceSamplesAccess(ARA::PlugIn::AudioSource* audioSource,
                                                                        bool enable) {
    // Opening the gate here during an edit would let renderers into a graph that is still
    // changing. didEndEditing opens it later and also starts the exports this access allows.
    if (isHostEditingDocument()) {
        return;
    }
    openRenderGate();
    if (enable) {
        startPendingExports(audioSource);
    }
}

bool AmbrelLinkARADocumentController::doIsAudioSourceContentAvailable(const ARA::PlugIn::AudioSource*,
                                                                      ARA::ContentType type) {
    // No content is offered for any type, type 10 included; asking for type 10 serves only to
    // collect finished exports.
    if (type == kFepLinkContentType) {
        reapFinishedTasks();
    }
    return false;
}

ARA::ContentGrade AmbrelLinkARADocumentController::doGetAudioSourceContentGrade(
    const ARA::PlugIn::AudioSource* audioSource, ARA::ContentType type) {
    // As the availability above is false, the grade comes out as kContentGradeInitial, but a query
    // for type 10 still reaps tasks through this call.
    return doIsAudioSourceContentAvailable(audioSource, type) ? ARA::kContentGradeInitial + 1
                                                               : ARA::kContentGradeInitial;
}

bool AmbrelLinkARADocumentController::doIsAudioSourceContentAnalysisIncomplete(
    const ARA::PlugIn::AudioSource* audioSource, ARA::ContentType type) {
    return isAnalysisIncomplete(audioSource, type);
}

void AmbrelLinkARADocumentController::doRequestAudioSourceContentAnalysis(
    ARA::PlugIn::AudioSource* audioSource, const std::vector<ARA::ContentType>& types) {
    requestAnalysis(audioSource, types);
}

void AmbrelLinkARADocumentController::removePending(const AmbrelLinkARAPlaybackRegion* region) {
    pendingRegions.erase(std::remove(pendingRegions.begin(), pendingRegions.end(), region), pendingRegions.end());
}

void AmbrelLinkARADocumentController::startPendingExports(const ARA::PlugIn::AudioSource* audioSource) {
    // Works on a copy because removePending erases from pendingRegions during the loop, which
    // would invalidate iterators into it.
    const std::vector<AmbrelLinkARAPlaybackRegion*> waiting = pendingRegions;
    for (AmbrelLinkARAPlaybackRegion* region : waiting) {
        // When access was enabled for one source, only its regions are considered and the others
        // keep their place in the queue.
        if (audioSource != nullptr && region->getAudioSource() != audioSource) {
            continue;
        }
        if (region->getAudioSource()->isSampleAccessEnabled()) {
            startExportTask(region);
            removePending(region);
        }
    }
}

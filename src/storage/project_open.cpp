// Opening a project file in its modes (see project_open.h).
// Main thread. Lock order: the edit lock (edit mutex, then render-cache mutex) for the whole read of a
// document that drawing or playback may be reading; nothing else is taken here.
#include "storage/project_open.h"

#include <cstdio>
#include <memory>
#include <new>

#include "document/document_title.h"
#include "document/document_changes.h"
#include "platform/message_box.h"
#include "platform/message_by_key.h"
#include "document/selection/edit_lock.h"
#include "document/tracks/track_commands.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_document_info.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "document/layers_panel_add_list.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/segmentation/drum_layer_pass.h"
#include "document/progress_overlay.h"
#include "storage/undo_dirty_flag.h"
#include "platform/clocks.h"
#include "platform/debug_log_text.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/message_text.h"
#include "platform/path_strings.h"
#include "platform/wide_format.h"
#include "storage/palette_block.h"
#include "storage/fep_list.h"
#include "document/feps/fep_name_kinds.h"
#include "storage/project_file_reader.h"
#include "storage/project_open_backup.h"
#include "storage/project_open_fixups.h"
#include "storage/project_open_layers.h"

int32_t DLLastOpenedVersion = 0;

namespace {

// The read buffer of a project file.
constexpr uint32_t kOpenBufferBytes = 67108864;
constexpr uint32_t kProgressTextUnits = 256;

uint32_t DivideOrZero(uint32_t a, uint32_t b) { return b == 0 ? 0 : a / b; }

// One track the open placed a body in.
struct PlacedTrack {
    int32_t track;
    uint32_t mergeBase;       // first note of list 0 that came from the file
    bool addedByOpen;         // the open put the track into the table (removed again on failure)
    OpenLayerPlacement layers;
};

// Everything one open knows and holds; released in one place whatever the outcome.
struct OpenSession {
    // What was asked.
    const char16_t* path;
    int32_t entry;
    bool keepTempFiles;
    bool restore;
    bool freeSlot;
    int32_t headerEntry;
    int32_t target;           // the given target, or the one made or chosen by the open
    bool targetGiven;         // a target track existed after the clearing step
    bool merge;
    bool showProgress;
    bool full;                // not a header-only read
    int32_t createdTrack = -1;       // the empty current track a new document was read into
    int32_t currentBeforeOpen = -1;
    // What happened.
    bool locked = false;
    bool progressBegun = false;
    bool opensCurrent = false;
    int32_t version = 0;
    uint32_t trackCount = 0;
    uint32_t currentBody = 0;
    uint32_t placedCount = 0;
    PlacedTrack placed[kMaxTracks];
    uint32_t startTime = 0;
    FILE* file = nullptr;

    void Lock() {
        EditLock();
        locked = true;
    }

    // Closes the file, releases the lock and the overlay.
    void Finish() {
        if (file != nullptr) CloseFile(file);
        file = nullptr;
        if (locked) EditUnlock();
        locked = false;
        if (progressBegun) EndProgress();
        progressBegun = false;
    }

    // Takes out the tracks this open put into the table, newest first, and gives the current track
    // back when it was the new document's. A caller's target keeps what was read into it.
    void RemoveAddedTracks() {
        for (uint32_t i = placedCount; i-- > 0;) {
            if (placed[i].addedByOpen) RemoveTrack(placed[i].track);
        }
        if (createdTrack >= 0) {
            bool removedAlready = false;
            for (uint32_t i = 0; i < placedCount; ++i) {
                removedAlready |= placed[i].track == createdTrack && placed[i].addedByOpen;
            }
            if (!removedAlready) RemoveTrack(createdTrack);
            if (DLCurrentTrack == createdTrack) {
                DLCurrentTrack = DLResolveTrack(currentBeforeOpen) == currentBeforeOpen ? currentBeforeOpen : -1;
            }
        }
        placedCount = 0;
    }

    static void RemoveTrack(int32_t track) {
        if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return;
        // The last slot closes up; a slot in the middle stays counted and free, so that the tracks
        // after it keep their indexes for the documents that refer to them.
        const bool last = static_cast<uint32_t>(track) + 1 == DLNumTracks;
        DLRemoveTrack(static_cast<uint32_t>(track), last ? 1 : 0);
    }
};

// The first counted slot without a track, else the position after the last.
uint32_t FirstFreeSlot() {
    for (uint32_t slot = 0; slot < DLNumTracks; ++slot) {
        if ((DLTracks[slot].flags & kTrackSlotInUse) == 0) return slot;
    }
    return DLNumTracks;
}

// DLAddTrack's keepTempFiles argument for the session.
uint32_t TempFilesArgument(const OpenSession& session) {
    return session.keepTempFiles ? kAddTrackKeepTempFiles : kAddTrackDeleteTempFiles;
}

int32_t PlaceTrack(uint32_t k, uint32_t lists, void* context) {
    OpenSession& session = *static_cast<OpenSession*>(context);
    if (session.placedCount >= kMaxTracks) return -1;
    int32_t track = -1;
    bool added = false;
    if (session.freeSlot && !session.targetGiven) {
        track = DLAddTrack(FirstFreeSlot(), lists, kAddTrackKeepFormat, TempFilesArgument(session), kAddTrackInPlace,
                           kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays);
        if (track >= 0) DLTrackPrepareAnalysis(track, 1, kAnalysisModeDefault);
        added = true;
    } else if (!session.targetGiven) {
        track = DLAddTrack(DLNumTracks, lists, kAddTrackKeepFormat, TempFilesArgument(session), kAddTrackInsert,
                           kAddTrackNoFlags, static_cast<int32_t>(k), kAddTrackFreshArrays);
        added = true;
    } else if (session.restore) {
        DLCurrentTrack = session.target;
        track = DLAddTrack(static_cast<uint32_t>(session.target), lists, kAddTrackKeepFormat,
                           TempFilesArgument(session), kAddTrackInPlace, kAddTrackKeepAudioTrack, kAddTrackUnused,
                           kAddTrackKeepArrays);
    } else {
        // Read into the target as it is; it takes a second list when the file brings one.
        track = DLTrackRecord(session.target) != nullptr ? session.target : -1;
        if (track >= 0 && DLTracks[track].listCount < lists) DLTracks[track].listCount = static_cast<uint8_t>(lists);
        added = session.target == session.createdTrack;
    }
    if (track < 0) return -1;
    if (track == DLCurrentTrack || DLResolveTrack(-1) < 0) session.opensCurrent = true;
    PlacedTrack& placed = session.placed[session.placedCount++];
    placed.track = track;
    placed.mergeBase = session.merge ? DLTracks[track].noteLists[0].count : 0;
    placed.addedByOpen = added;
    OpenLayerPlacementBegin(&placed.layers, session.version, session.restore, session.merge, placed.mergeBase);
    session.currentBody = k;
    return track;
}

bool PlaceLayer(uint32_t track, uint32_t slot, uint16_t storedId, void* context) {
    OpenSession& session = *static_cast<OpenSession*>(context);
    if (session.placedCount == 0) return false;
    return OpenPlaceLayer(track, slot, storedId, &session.placed[session.placedCount - 1].layers);
}

void TakeHeader(uint32_t k, const ProjectTrackHeader& header, int32_t version, void* context) {
    OpenSession& session = *static_cast<OpenSession*>(context);
    session.trackCount = k + 1;
    session.version = version;
    if (session.full) return;
    // Header 0 belongs to the Fep, header k to its FepCut k - 1; headers past the cuts are dropped.
    const FepListEntry* entry = FepListEntryAt(session.headerEntry);
    if (entry == nullptr || static_cast<int32_t>(k) > entry->cutCount) return;
    FepStoreDocumentInfo(session.headerEntry, static_cast<int32_t>(k) - 1, HeaderKeySet(header.startKey),
                         HeaderKeySet(header.endKey), header.name, header.cutAttribute, header.sourceCopyName,
                         header.fingerprint, header.duration, header.tempo, header.tempoCopy);
}

bool RestoreViewNow(void* context) { return static_cast<OpenSession*>(context)->opensCurrent; }

void ShowNoteProgress(uint32_t list, uint32_t listCount, uint32_t note, uint32_t noteCount, void* context) {
    const OpenSession& session = *static_cast<OpenSession*>(context);
    SetProgress(OpenProgressPercent(session.currentBody, session.trackCount, list, listCount, note, noteCount),
                nullptr, false);
}

void ShowOpeningProgress(OpenSession& session) {
    char16_t name[kSplitPathPartCapacity];
    _wsplitpath(session.path, nullptr, nullptr, name, nullptr);
    char16_t format[kProgressTextUnits];
    LoadAppString("MGS_DLopeningf", format, kProgressTextUnits);
    char16_t text[kProgressTextUnits];
    fb_swprintf(text, kProgressTextUnits, format, name);
    if (!session.showProgress) return;
    BeginProgress(text, 0, 0, 0, true, session.entry);
    SetProgress(0, nullptr, false);
    session.progressBegun = true;
}

// Shows why the reading core stopped. Preamble refusals and a too-new version are shown only for a full
// open; a refusal inside the file is shown always.
void ShowReadFailure(const OpenSession& session, const ProjectReadResult& result) {
    switch (result.status) {
    case kProjectReadTooNew:
        if (session.full) {
            char16_t text[kMessageByKeyUnits];
            LoadAppString("MGS_QDfeptoonew", text, kMessageByKeyUnits);
            ShowMessage(0, text, 0);
        }
        return;
    case kProjectReadTooManyTracks:
        ShowMessageByKey(0, "ER_QDTooManyTracksInODL");
        return;
    case kProjectReadCorrupt:
        if (result.version == 0 && !session.full) return;
        ShowMessageByKey(0, "ER_DLODLOpenError");
        return;
    default:
        ShowMessageByKey(0, "ER_DLODLOpenError");
        return;
    }
}

// The drum-layer pass runs on documents of a valid entry with a source, when nothing asked to skip it.
bool RebuildsSampledNotes(const OpenSession& session, bool noSampleRebuild) {
    const FepListEntry* entry = session.entry >= 0 ? FepListEntryAt(session.entry) : nullptr;
    if (entry == nullptr || noSampleRebuild || session.merge || session.trackCount == 0) return false;
    if (FepListIsBuiltInPalette(session.entry, nullptr, true)) return false;
    return entry->sourcePath[0] != 0;
}

// Steps after a good read of a document that is not a restored snapshot.
void FinishGoodRead(OpenSession& session, const ProjectReadResult& result, bool noSampleRebuild) {
    int32_t tracks[kMaxTracks];
    for (uint32_t i = 0; i < session.placedCount; ++i) tracks[i] = session.placed[i].track;
    if (RebuildsSampledNotes(session, noSampleRebuild)) {
        for (uint32_t i = 0; i < session.placedCount; ++i) DLTrackRebuildSampledNotes(tracks[i], 0, -1.0);
    }
    for (uint32_t i = 0; i < session.placedCount; ++i) {
        OpenFixOldNoteValues(static_cast<uint32_t>(tracks[i]), session.placed[i].mergeBase, result.version);
    }
    if (session.full) DLLastOpenedVersion = result.version;
    OpenShareFirstAudioTrack(tracks, session.placedCount, result.version);
    if (!session.opensCurrent) return;
    NoteSelectionClear(kClearCollapseRange, kClearRefresh, kClearEndEffectEdit);
    AnnounceDocumentChange({DocumentChange::CurrentDocumentRead, -1, -1, kDocumentReadWhole});
}

// Per body, after the whole read: layer upkeep, effect keys, and a stored audio track of 0 read into a
// target standing for the target itself.
void FinishBodies(OpenSession& session) {
    for (uint32_t i = 0; i < session.placedCount; ++i) {
        const PlacedTrack& placed = session.placed[i];
        OpenLayerPlacementEnd(&placed.layers, static_cast<uint32_t>(placed.track));
        DLRemapTrackCombos(placed.track);
        if (session.targetGiven && !session.restore && DLTracks[placed.track].audioTrack == 0) {
            DLTracks[placed.track].audioTrack = static_cast<uint16_t>(placed.track);
        }
    }
}

int32_t Fail(OpenSession& session) {
    session.RemoveAddedTracks();
    session.Finish();
    return -1;
}

}  // namespace

bool OpenSpaceIsEnough(uint64_t freeBytes, uint64_t fileLength) {
    const uint64_t needed = fileLength > UINT64_MAX - kOpenSpareBytes ? UINT64_MAX : fileLength + kOpenSpareBytes;
    return freeBytes >= needed;
}

int32_t OpenProgressPercent(uint32_t k, uint32_t trackCount, uint32_t list, uint32_t listCount, uint32_t note,
                            uint32_t noteCount) {
    const uint32_t n = trackCount;
    const uint32_t percent = DivideOrZero(DivideOrZero(list * 100, n), listCount) + DivideOrZero(k * 100, n) +
                             DivideOrZero(DivideOrZero(DivideOrZero(note * 100, n), noteCount), listCount);
    return static_cast<int32_t>(percent);
}

int32_t DLOpenProject(const char16_t* path, int32_t entryIndex, bool snapshotOnly, bool keepTempFiles,
                      bool restore, int32_t /*reserved1*/, int32_t /*reserved2*/, bool freeSlot,
                      int32_t headerEntry, int32_t targetTrack, uint8_t keepIds, uint8_t merge,
                      uint8_t showProgress, uint8_t noSampleRebuild) {
    if (path == nullptr || path[0] == 0) return -1;
    // The session holds a record per possible track: it lives on the heap, not the stack.
    std::unique_ptr<OpenSession> owner(new (std::nothrow) OpenSession{});
    if (owner == nullptr) return -1;
    OpenSession& session = *owner;
    session.path = path;
    session.entry = entryIndex;
    session.keepTempFiles = keepTempFiles;
    session.restore = restore;
    session.freeSlot = freeSlot;
    session.headerEntry = headerEntry;
    session.target = targetTrack;
    session.merge = merge != 0;
    session.showProgress = showProgress != 0;
    session.full = headerEntry < 0;
    session.currentBeforeOpen = DLCurrentTrack;

    // A new document: an empty current track to read into.
    if (session.full && !freeSlot && targetTrack < 0 && !restore && !keepTempFiles) {
        if (!DLNewTrack(DLNumTracks, kNewTrackKeepParent)) return -1;
        session.target = DLCurrentTrack;
        session.createdTrack = DLCurrentTrack;
    }
    // When the whole document goes, playback stops and every track is freed before the edit lock is
    // taken: the transport's locks rank before the edit lock. The reset holds the edit lock itself.
    if (session.target < 0 && session.full && !freeSlot && !restore) {
        AnnounceDocumentChange({DocumentChange::WholeDocumentReplacing, -1, -1, keepTempFiles ? 1 : 0});
        ClearUndoDirtyFlag();
    }
    // Playback and drawing read the current and the playing document: they wait while it is replaced.
    const bool otherTrack = session.target >= 0 && session.target != DLCurrentTrack &&
                            session.target != FepCutServicePlayingTrack();
    if (session.full && !restore && !(freeSlot && session.target < 0) && !otherTrack) session.Lock();
    if (session.target < 0 && session.full && !freeSlot && restore) {
        session.target = DLCurrentTrack;
        AnnounceDocumentChange({DocumentChange::DocumentTrackReplacing, session.target, -1, keepTempFiles ? 1 : 0});
    }
    session.targetGiven = session.target >= 0;
    if (session.full && !freeSlot && !session.merge) DLTrackPrepareAnalysis(-1, restore ? 0 : 1, kAnalysisModeDefault);
    if (!restore) OfferProjectBackup(path);

    session.file = OpenFile(path, kFileModeRead, true, kOpenBufferBytes);
    if (session.file == nullptr) return Fail(session);
    if (session.full && !restore) ShowOpeningProgress(session);
    if (session.full) {
        const int64_t length = GetFileLength(session.file);
        if (!OpenSpaceIsEnough(GetFreeDiskSpace(nullptr), length > 0 ? static_cast<uint64_t>(length) : 0)) {
            ShowMessageByKey(0, "ER_DLdiscsptoolow");
            return Fail(session);
        }
        if (!restore && !keepTempFiles) GetFileTitleNoExt(CurrentDocumentTitle, path);
    }
    session.startTime = GetTime100ths();

    ProjectReadRequest request{snapshotOnly, restore, keepIds != 0, false, PlaceLayer, &session};
    request.placeTrack = PlaceTrack;
    request.trackContext = &session;
    request.takeHeader = TakeHeader;
    request.headerContext = &session;
    request.headersOnly = !session.full;
    request.singleTrack = session.full && session.targetGiven;
    request.merge = session.merge;
    request.restoreViewNow = RestoreViewNow;
    request.viewContext = &session;
    if (session.progressBegun) {
        request.progress = ShowNoteProgress;
        request.progressContext = &session;
    }
    const ProjectReadResult result = ReadProjectLayout(session.file, request);
    if (result.status != kProjectReadDone) {
        ShowReadFailure(session, result);
        return Fail(session);
    }
    if (!session.full) {
        session.Finish();
        if (!restore) DeleteProjectBackup(path);
        return 0;
    }
    FinishBodies(session);
    if (!session.targetGiven && !restore) {
        if (!result.isBackup) SetCurrentDocumentPath(path);
        SetDocumentTitles(path);
    }
    CloseFile(session.file);
    session.file = nullptr;
    char16_t line[64];
    fb_swprintf(line, 64, u"Open took %f secs.\n", static_cast<double>(GetTime100ths() - session.startTime) / 100.0);
    DebugLogText(line);

    if (!restore) FinishGoodRead(session, result, noSampleRebuild != 0);
    if (restore && session.opensCurrent) {
        AnnounceDocumentChange({DocumentChange::CurrentDocumentRead, -1, -1, kDocumentReadRestored});
    }
    if (session.locked) EditUnlock();
    session.locked = false;
    if (!restore) {
        if (!session.targetGiven && session.opensCurrent && DLResolveTrack(-1) >= 0) LayersPanelSetAddListCollapsed(true);
        DeleteProjectBackup(path);
    }
    const int32_t first = session.placedCount > 0 ? session.placed[0].track : -1;
    session.Finish();
    return first;
}

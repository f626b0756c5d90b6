// The block hand-over (see block_handover.h): a list of per-block records, newest first, each holding
// the stages its block has published. Every access goes through DLHandoverMutex (a recursive platform
// mutex, made with its rank by the start-up routine); readers poll every 30 ms with it released. Records are owned by the list
// and freed by the successor block (DLHandoverFree) or by the engine's stop. A freed record keeps its
// buffers among the spare records and the next block's record is made from them, so the lists are
// allocated (and their pages first touched) once rather than per block; the open tracks' points sit in
// one buffer of the record, grown when a block hands on more of them.
#include "engine/analysis/block_handover.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/track_support.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/wake_signal.h"
#include "engine/segmentation/event_regions.h"
#include "engine/segmentation/segmentation_drivers.h"
#include "platform/task.h"

MutexHandle DLHandoverMutex = nullptr;

struct DLHandoverRecord {
    uint32_t blockIndex;
    uint32_t sectionKey;
    uint32_t stage;
    uint32_t peakFrameCount;
    DLSpectralPeak* peaks;   // (DLLookaheadFrames + 1) x 512
    uint16_t* peakCounts;    // DLLookaheadFrames + 1
    uint32_t peakFrames;     // room of the two above, in frames
    int32_t bandFrameCount[2];       // stage 2, stage 5
    DLBandRecord* bandLists[2];      // (DLHistoryFrames + DLLookaheadFrames) x 464 each
    uint16_t* bandCounts[2];
    uint32_t bandFrames;             // room of the band lists, in frames
    DLSegRegion* carried[2];
    uint32_t carriedCount[2];
    uint8_t* noteWindow;             // windowEntries x noteEntryBytes
    uint32_t noteCount;
    uint8_t noteWindowWritten;       // the window holds a publication (else it is cleared when lent)
    uint32_t windowEntries;          // M, fixed at creation
    uint32_t noteEntryBytes;
    DLPartialTrack* tracks;          // trackCapacity records, trackCount in use
    uint32_t trackCount;
    uint32_t trackCapacity;
    DLPartialPoint* points;          // the published tracks' points, one after the other
    size_t pointCapacity;
    size_t pointBytesReady;          // the leading bytes of the point buffer made resident so far
    DLHandoverRecord* previous;
    DLHandoverRecord* next;
};

namespace {

DLHandoverRecord* gList = nullptr;
// Records whose block was freed, kept with their buffers for the next blocks' records (linked by next).
// Never more than the list held at once; emptied at the engine's stop.
DLHandoverRecord* gSpare = nullptr;
std::map<const DLBlockState*, DLHandoverWorkerFields>& Bindings() {
    static std::map<const DLBlockState*, DLHandoverWorkerFields> bindings;
    return bindings;
}

// The start-up routine has made the mutex with its rank; a program that skipped it gets an unranked
// one on the first wait.
MutexHandle* Mutex() { return &DLHandoverMutex; }

void Lock() { WaitForMutex(Mutex(), kWaitForever); }
void Unlock() { ReleaseMutex(Mutex()); }

// Moves a record (held under the mutex) to a stage, lets go of the mutex and wakes the blocks waiting
// for their predecessor.
void PublishStage(DLHandoverRecord* r, uint32_t stage) {
    r->stage = stage;
    Unlock();
    DLHandoverWake.Notify();
}

// The worker's bound fields; false when it is not bound. Takes the mutex briefly.
bool FieldsOf(const DLBlockState* worker, DLHandoverWorkerFields* out) {
    if (worker == nullptr) return false;
    Lock();
    const auto it = Bindings().find(worker);
    const bool found = it != Bindings().end();
    if (found) *out = it->second;
    Unlock();
    return found;
}

DLHandoverRecord* Find(uint32_t blockIndex, uint32_t sectionKey) {
    for (DLHandoverRecord* r = gList; r != nullptr; r = r->next) {
        if (r->blockIndex == blockIndex && r->sectionKey == sectionKey) return r;
    }
    return nullptr;
}

constexpr size_t kPageBytes = 4096;

size_t PointBytes(size_t points) { return (points * sizeof(DLPartialPoint) + kPageBytes - 1) / kPageBytes * kPageBytes; }

// Gives the record's point buffer room for at least wanted points: a page mapping of its own, grown by
// the kernel moving its pages (mremap), so the points a block wrote are neither copied nor faulted in
// again, and no freed buffer stays resident in the C library's heap. False, the buffer as it was, when
// memory runs out.
bool GrowPoints(DLHandoverRecord* r, size_t wanted) {
    const size_t bytes = PointBytes(wanted);
    void* grown = r->points == nullptr
                      ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                      : mremap(r->points, PointBytes(r->pointCapacity), bytes, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) return false;
    r->points = static_cast<DLPartialPoint*>(grown);
    r->pointCapacity = bytes / sizeof(DLPartialPoint);
    return true;
}

void DeleteBuffers(DLHandoverRecord* r) {
    delete[] r->peaks;
    delete[] r->peakCounts;
    for (uint32_t s = 0; s < 2; ++s) {
        delete[] r->bandLists[s];
        delete[] r->bandCounts[s];
    }
    delete[] r->noteWindow;
    delete[] r->tracks;
    if (r->points != nullptr) munmap(r->points, PointBytes(r->pointCapacity));
}

void Unlink(DLHandoverRecord* r) {
    if (r->previous != nullptr) r->previous->next = r->next;
    if (r->next != nullptr) r->next->previous = r->previous;
    if (gList == r) gList = r->next;
    r->previous = r->next = nullptr;
}

// Takes a record out of the list and keeps it, with its buffers, among the spare records; what it
// published is forgotten and its carried regions are released.
void FreeRecord(DLHandoverRecord* r) {
    for (uint32_t s = 0; s < 2; ++s) {
        DLCarriedRegionsFree(r->carried[s], r->carriedCount[s]);
        r->carried[s] = nullptr;
        r->carriedCount[s] = 0;
    }
    Unlink(r);
    r->next = gSpare;
    gSpare = r;
}

void DeleteSpares() {
    while (gSpare != nullptr) {
        DLHandoverRecord* next = gSpare->next;
        DeleteBuffers(gSpare);
        delete gSpare;
        gSpare = next;
    }
}

// A record for the current geometry: a spare one of the same sizes (its buffers kept, its counts and
// stages reset), or a new one. Null when memory runs out. Call with the mutex held.
DLHandoverRecord* TakeRecord(uint32_t peakFrames, uint32_t bandFrames, uint32_t windowEntries, uint32_t entryBytes) {
    while (gSpare != nullptr) {
        DLHandoverRecord* r = gSpare;
        gSpare = r->next;
        if (r->peakFrames == peakFrames && r->bandFrames == bandFrames && r->windowEntries == windowEntries &&
            r->noteEntryBytes == entryBytes) {
            DLHandoverRecord reset{};
            reset.peaks = r->peaks;
            reset.peakCounts = r->peakCounts;
            for (uint32_t s = 0; s < 2; ++s) {
                reset.bandLists[s] = r->bandLists[s];
                reset.bandCounts[s] = r->bandCounts[s];
            }
            reset.noteWindow = r->noteWindow;
            reset.tracks = r->tracks;
            reset.trackCapacity = r->trackCapacity;
            reset.points = r->points;
            reset.pointCapacity = r->pointCapacity;
            reset.pointBytesReady = r->pointBytesReady;
            *r = reset;
            return r;
        }
        DeleteBuffers(r);
        delete r;
    }
    DLHandoverRecord* r = new (std::nothrow) DLHandoverRecord();
    if (r == nullptr) return nullptr;
    // The lists are written before they are read (the counts are cleared when the record is made, the
    // note window when it is published or first lent), so none is cleared here.
    r->peaks = new (std::nothrow) DLSpectralPeak[static_cast<size_t>(peakFrames) * kMaxFramePeaks];
    r->peakCounts = new (std::nothrow) uint16_t[peakFrames];
    bool ok = r->peaks != nullptr && r->peakCounts != nullptr;
    for (uint32_t s = 0; s < 2; ++s) {
        r->bandLists[s] = new (std::nothrow) DLBandRecord[static_cast<size_t>(bandFrames) * kMaxFrameBandRecords];
        r->bandCounts[s] = new (std::nothrow) uint16_t[bandFrames];
        ok = ok && r->bandLists[s] != nullptr && r->bandCounts[s] != nullptr;
    }
    const size_t windowBytes = std::max<size_t>(1, static_cast<size_t>(windowEntries) * entryBytes);
    r->noteWindow = new (std::nothrow) uint8_t[windowBytes];
    ok = ok && r->noteWindow != nullptr;
    if (!ok) {
        DeleteBuffers(r);
        delete r;
        return nullptr;
    }
    // Every publication writes the note window in full.
    DLPopulateWrittenRange(r->noteWindow, windowBytes);
    return r;
}

void PutHistory(DLBlockState* worker, uint32_t which, uint32_t stage, int32_t upTo, DLSegRegion* buffer,
                uint32_t count) {
    DLHandoverRecord* r = DLHandoverLockOwn(worker);
    if (r == nullptr) {
        // No record to own it: the buffer would be lost, so it is released here.
        DLCarriedRegionsFree(buffer, count);
        return;
    }
    const int32_t s = worker->endFrame - static_cast<int32_t>(DLHistoryFrames);
    int32_t frames = upTo > s ? upTo - s : 0;
    frames = std::min(frames, static_cast<int32_t>(r->bandFrames));
    int32_t copied = 0;
    for (int32_t i = 0; i < frames; ++i) {
        const int64_t slot = static_cast<int64_t>(worker->endFrame) - worker->firstFrame + i;
        if (slot < 0 || slot >= static_cast<int64_t>(worker->bandRingSlots)) break;
        const uint16_t n = std::min<uint16_t>(worker->bandRecordCounts[slot], kMaxFrameBandRecords);
        r->bandCounts[which][i] = n;
        std::memcpy(r->bandLists[which] + static_cast<size_t>(i) * kMaxFrameBandRecords,
                    worker->bandRecords + static_cast<size_t>(slot) * kMaxFrameBandRecords, sizeof(DLBandRecord) * n);
        copied = i + 1;
    }
    r->bandFrameCount[which] = copied;
    DLCarriedRegionsFree(r->carried[which], r->carriedCount[which]);
    r->carried[which] = buffer;
    r->carriedCount[which] = count;
    // Stage 0 keeps the record's stage: the history is in place but not yet published.
    PublishStage(r, stage == 0 ? r->stage : stage);
}

int32_t GetHistory(DLBlockState* worker, uint32_t which, uint32_t stage, DLSegRegion** buffer, uint32_t* count) {
    *buffer = nullptr;
    *count = 0;
    DLHandoverRecord* p = DLHandoverWaitPrevious(worker, stage);
    const int32_t first = static_cast<int32_t>(worker->firstFrame);
    if (p == nullptr) return first;
    const int32_t frames = p->bandFrameCount[which];
    for (int32_t i = 0; i < frames && static_cast<uint32_t>(i) < worker->bandRingSlots; ++i) {
        const uint16_t n = p->bandCounts[which][i];
        worker->bandRecordCounts[i] = n;
        std::memcpy(worker->bandRecords + static_cast<size_t>(i) * kMaxFrameBandRecords,
                    p->bandLists[which] + static_cast<size_t>(i) * kMaxFrameBandRecords, sizeof(DLBandRecord) * n);
    }
    *buffer = p->carried[which];
    *count = p->carriedCount[which];
    Unlock();
    return std::max(first, first - static_cast<int32_t>(DLHistoryFrames) + frames);
}

}  // namespace

void DLHandoverBindWorker(const DLBlockState* worker, const DLHandoverWorkerFields& fields) {
    Lock();
    Bindings()[worker] = fields;
    Unlock();
}

void DLHandoverUnbindWorker(const DLBlockState* worker) {
    Lock();
    Bindings().erase(worker);
    Unlock();
}

bool DLHandoverWorkerFieldsOf(const DLBlockState* worker, DLHandoverWorkerFields* out) {
    return FieldsOf(worker, out);
}

uint32_t DLHandoverNoteWindowEntries() {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || !(track->timeStep > 0.0)) return 0;
    return static_cast<uint32_t>(0.2 / track->timeStep + 0.5001);
}

bool DLHandoverCreate(DLBlockState* worker) {
    DLHandoverWorkerFields fields{};
    if (!FieldsOf(worker, &fields)) return false;
    const uint32_t peakFrames = DLLookaheadFrames + 1;
    const uint32_t bandFrames = DLHistoryFrames + DLLookaheadFrames;
    const uint32_t windowEntries = DLHandoverNoteWindowEntries();
    Lock();
    DLHandoverRecord* r = TakeRecord(peakFrames, bandFrames, windowEntries, fields.noteEntryBytes);
    if (r == nullptr) {
        Unlock();
        return false;
    }
    r->blockIndex = fields.blockIndex;
    r->sectionKey = fields.sectionKey;
    r->peakFrames = peakFrames;
    r->bandFrames = bandFrames;
    r->windowEntries = windowEntries;
    r->noteEntryBytes = fields.noteEntryBytes;
    r->noteCount = r->windowEntries;
    // A block that publishes a later stage without its peaks or band history hands out empty lists.
    std::fill(r->peakCounts, r->peakCounts + peakFrames, static_cast<uint16_t>(0));
    for (uint32_t s = 0; s < 2; ++s) std::fill(r->bandCounts[s], r->bandCounts[s] + bandFrames, static_cast<uint16_t>(0));
    r->next = gList;
    if (gList != nullptr) gList->previous = r;
    gList = r;
    Unlock();
    return true;
}

void DLHandoverFree(DLBlockState* worker) {
    DLHandoverWorkerFields fields{};
    if (worker != nullptr) {
        if (!FieldsOf(worker, &fields)) return;
        if (fields.blockIndex == fields.sectionFirstBlock) return;
    }
    Lock();
    DLHandoverRecord* r = gList;
    while (r != nullptr) {
        DLHandoverRecord* next = r->next;
        if (worker == nullptr || (r->blockIndex == fields.blockIndex - 1 && r->sectionKey == fields.sectionKey)) {
            FreeRecord(r);
        }
        r = next;
    }
    if (worker == nullptr) DeleteSpares();
    Unlock();
}

DLHandoverRecord* DLHandoverWaitPrevious(DLBlockState* worker, uint32_t k) {
    DLHandoverWorkerFields fields{};
    if (!FieldsOf(worker, &fields)) return nullptr;
    if (fields.blockIndex == fields.sectionFirstBlock) return nullptr;
    for (;;) {
        const uint64_t ticket = DLHandoverWake.Ticket();
        Lock();
        DLHandoverRecord* r = Find(fields.blockIndex - 1, fields.sectionKey);
        if (r != nullptr && r->stage >= k) return r;
        Unlock();
        // A predecessor abandoned by a stop may never publish; the block then goes on as one without
        // a predecessor and is itself dropped before it is stored.
        if (FeppingStopRequested.load() != 0) return nullptr;
        DLHandoverWake.WaitAfter(ticket, kFeppingWaitLimitMs);
    }
}

DLHandoverRecord* DLHandoverLockOwn(DLBlockState* worker) {
    DLHandoverWorkerFields fields{};
    if (!FieldsOf(worker, &fields)) return nullptr;
    Lock();
    DLHandoverRecord* r = Find(fields.blockIndex, fields.sectionKey);
    if (r == nullptr) Unlock();
    return r;
}

void DLHandoverPutBandHistory(DLBlockState* worker, int32_t upToFrame, DLSegRegion* buffer, uint32_t count) {
    PutHistory(worker, 0, 2, upToFrame, buffer, count);
}

void DLHandoverPutSegmentHistory(DLBlockState* worker, int32_t upToFrame, DLSegRegion* buffer, uint32_t count) {
    PutHistory(worker, 1, 5, upToFrame, buffer, count);
}

void DLHandoverKeepSegmentHistory(DLBlockState* worker, int32_t upToFrame, DLSegRegion* buffer, uint32_t count) {
    PutHistory(worker, 1, 0, upToFrame, buffer, count);
}

int32_t DLHandoverGetBandHistory(DLBlockState* worker, DLSegRegion** buffer, uint32_t* count) {
    return GetHistory(worker, 0, 2, buffer, count);
}

int32_t DLHandoverGetSegmentHistory(DLBlockState* worker, DLSegRegion** buffer, uint32_t* count) {
    return GetHistory(worker, 1, 5, buffer, count);
}

void DLHandoverPutPeakFrames(DLBlockState* worker, int32_t fromFrame, int32_t toFrame) {
    DLHandoverWorkerFields fields{};
    if (!FieldsOf(worker, &fields)) return;
    DLHandoverRecord* r = DLHandoverLockOwn(worker);
    if (r == nullptr) return;
    int32_t n = std::max(0, toFrame - fromFrame);
    n = std::min(n, static_cast<int32_t>(r->peakFrames));
    r->peakCounts[0] = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t slot = static_cast<int64_t>(fromFrame) + i - worker->firstFrame;
        uint16_t count = 0;
        if (slot >= 0 && fields.peaks != nullptr && fields.peakCounts != nullptr) {
            count = std::min<uint16_t>(fields.peakCounts[slot], kMaxFramePeaks);
            std::memcpy(r->peaks + static_cast<size_t>(i) * kMaxFramePeaks,
                        fields.peaks + static_cast<size_t>(slot) * kMaxFramePeaks, sizeof(DLSpectralPeak) * count);
        }
        r->peakCounts[i] = count;
    }
    r->peakFrameCount = static_cast<uint32_t>(n);
    PublishStage(r, 3);
}

int32_t DLHandoverGetPeakFrames(DLBlockState* worker, DLSpectralPeak** firstPeaks, uint32_t* firstCount) {
    *firstPeaks = nullptr;
    *firstCount = 0;
    DLHandoverWorkerFields fields{};
    FieldsOf(worker, &fields);
    DLHandoverRecord* p = DLHandoverWaitPrevious(worker, 3);
    const int32_t first = static_cast<int32_t>(worker->firstFrame);
    if (p == nullptr) return first;
    *firstPeaks = p->peaks;
    *firstCount = p->peakCounts[0];
    for (uint32_t j = 1; j < p->peakFrameCount; ++j) {
        if (fields.peaks == nullptr || fields.peakCounts == nullptr) break;
        fields.peakCounts[j - 1] = p->peakCounts[j];
        std::memcpy(fields.peaks + static_cast<size_t>(j - 1) * kMaxFramePeaks,
                    p->peaks + static_cast<size_t>(j) * kMaxFramePeaks, sizeof(DLSpectralPeak) * p->peakCounts[j]);
    }
    const int32_t result = first + static_cast<int32_t>(p->peakFrameCount) - 1;
    Unlock();
    return result;
}

void DLHandoverPutNoteWindow(DLBlockState* worker, void* window, uint32_t count) {
    DLHandoverRecord* r = DLHandoverLockOwn(worker);
    if (r == nullptr) return;
    if (count == 0 && window == nullptr) {
        r->noteCount = 0;
        PublishStage(r, 4);
        return;
    }
    const size_t bytes = r->noteEntryBytes;
    uint8_t* entries = static_cast<uint8_t*>(window);
    if (entries == nullptr || bytes == 0) {
        // Nothing to copy: the successor reads an empty window of the record's M entries.
        std::memset(r->noteWindow, 0, static_cast<size_t>(r->windowEntries) * bytes);
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t from = static_cast<uint64_t>(i) + DLLookaheadFrames;
            if (from < count) {
                std::memmove(entries + i * bytes, entries + from * bytes, bytes);
            } else {
                std::memset(entries + i * bytes, 0, bytes);
            }
        }
        // The window size was fixed when the record was made: copy M entries whatever count an
        // earlier (empty) publication left in the record; a shorter caller window is zero-filled.
        const uint32_t copy = std::min(r->windowEntries, count);
        std::memcpy(r->noteWindow, entries, copy * bytes);
        std::memset(r->noteWindow + copy * bytes, 0, (r->windowEntries - copy) * bytes);
    }
    r->noteWindowWritten = 1;
    r->noteCount = count;
    PublishStage(r, 4);
}

void DLHandoverGetNoteWindow(DLBlockState* worker, void** window, uint32_t* count) {
    *window = nullptr;
    *count = 0;
    DLHandoverRecord* p = DLHandoverWaitPrevious(worker, 4);
    if (p == nullptr) return;
    // A predecessor past stage 4 that never published its window lends M empty entries.
    if (p->noteWindowWritten == 0) {
        std::memset(p->noteWindow, 0, static_cast<size_t>(p->windowEntries) * p->noteEntryBytes);
        p->noteWindowWritten = 1;
    }
    *window = p->noteWindow;
    *count = p->noteCount;
    Unlock();
}

void DLHandoverPutOpenTracks(DLBlockState* worker) {
    DLHandoverWorkerFields fields{};
    if (!FieldsOf(worker, &fields)) return;
    DLHandoverRecord* r = DLHandoverLockOwn(worker);
    if (r == nullptr) return;
    // The predecessor's open tracks were copied into this block's runs when its groups began and
    // nothing reads them again, so this record takes over the predecessor's written buffers and
    // leaves it its own: a section keeps one set of track and point buffers in use, not two.
    if (fields.blockIndex != fields.sectionFirstBlock) {
        DLHandoverRecord* p = Find(fields.blockIndex - 1, fields.sectionKey);
        if (p != nullptr && p->stage >= 6) {
            std::swap(r->tracks, p->tracks);
            std::swap(r->trackCapacity, p->trackCapacity);
            std::swap(r->points, p->points);
            std::swap(r->pointCapacity, p->pointCapacity);
            std::swap(r->pointBytesReady, p->pointBytesReady);
            p->trackCount = 0;
        }
    }
    r->trackCount = 0;
    const int64_t middle = static_cast<int64_t>(worker->firstFrame) + worker->run.blockFrames / 2;
    const int64_t blockFrames = worker->run.blockFrames;
    // First the tracks that go on and their points, then one buffer each for them, then the copies.
    struct Kept {
        uint32_t track;
        int64_t dropped;  // leading points left out
        int64_t points;
    };
    std::vector<Kept> kept;
    size_t totalPoints = 0;
    for (uint32_t i = 0; i < fields.openTrackCount && fields.openTracks != nullptr; ++i) {
        const DLPartialTrack& t = fields.openTracks[i];
        if ((t.flags & kTrackClosed) != 0) continue;
        if (!DLTrackIsKeptAtBlockEnd(worker, &t)) continue;
        const int64_t s = t.startFrame;
        const int64_t e = s + t.pointCount;
        if (!(worker->endFrame > s && middle <= e)) continue;
        if (kept.size() >= kMaxHandoverTracks) continue;
        const int64_t d0 = std::min<int64_t>(0, s - blockFrames);
        const int64_t points = static_cast<int64_t>(t.pointCount) + d0;
        // A track that ends before frame DLBlockFrames would keep no point at all.
        if (points <= 0) continue;
        kept.push_back({i, -d0, points});
        totalPoints += static_cast<size_t>(points);
    }
    // Grown with room to spare (pages never written cost nothing), so a record made again seldom
    // grows twice.
    if (kept.size() > r->trackCapacity) {
        delete[] r->tracks;
        const size_t capacity = std::min<size_t>(kMaxHandoverTracks, std::max(kept.size(), 2 * static_cast<size_t>(r->trackCapacity)));
        r->tracks = new (std::nothrow) DLPartialTrack[capacity];
        r->trackCapacity = r->tracks != nullptr ? static_cast<uint32_t>(capacity) : 0;
    }
    if (totalPoints > r->pointCapacity) GrowPoints(r, std::max(totalPoints, 2 * r->pointCapacity));
    // Without the memory for them no track is handed on.
    if (r->trackCapacity >= kept.size() && r->pointCapacity >= totalPoints) {
        // The points are written from the buffer's start on: the pages no earlier copy made resident
        // are made so in one call (the grown part's pages moved with it).
        const size_t pointBytes = totalPoints * sizeof(DLPartialPoint);
        if (pointBytes > r->pointBytesReady) {
            DLPopulateWrittenRange(reinterpret_cast<unsigned char*>(r->points) + r->pointBytesReady,
                                   pointBytes - r->pointBytesReady);
            r->pointBytesReady = PointBytes(totalPoints);
        }
        size_t at = 0;
        for (const Kept& k : kept) {
            const DLPartialTrack& t = fields.openTracks[k.track];
            DLPartialPoint* copy = r->points + at;
            at += static_cast<size_t>(k.points);
            std::memcpy(copy, t.points + k.dropped, sizeof(DLPartialPoint) * static_cast<size_t>(k.points));
            DLPartialTrack& out = r->tracks[r->trackCount++];
            out = t;
            out.points = copy;
            out.pointCount = static_cast<uint16_t>(k.points);
            out.startFrame = static_cast<int16_t>(t.startFrame + k.dropped - blockFrames);
        }
    }
    PublishStage(r, 6);
}

void DLHandoverGetOpenTracks(DLBlockState* worker, DLPartialTrack** tracks, uint32_t* count) {
    *tracks = nullptr;
    *count = 0;
    DLHandoverRecord* p = DLHandoverWaitPrevious(worker, 6);
    if (p == nullptr) return;
    *tracks = p->tracks;
    *count = p->trackCount;
    Unlock();
}

bool DLHandoverOpenTracksReady(DLBlockState* worker) {
    DLHandoverWorkerFields fields{};
    if (!FieldsOf(worker, &fields) || fields.blockIndex == fields.sectionFirstBlock) return true;
    if (FeppingStopRequested.load() != 0) return true;
    Lock();
    const DLHandoverRecord* r = Find(fields.blockIndex - 1, fields.sectionKey);
    const bool ready = r != nullptr && r->stage >= 6;
    Unlock();
    return ready;
}

uint32_t DLHandoverStage(DLBlockState* worker) {
    DLHandoverRecord* r = DLHandoverLockOwn(worker);
    if (r == nullptr) return 0;
    const uint32_t stage = r->stage;
    Unlock();
    return stage;
}

uint32_t DLHandoverRecordCount() {
    Lock();
    uint32_t n = 0;
    for (DLHandoverRecord* r = gList; r != nullptr; r = r->next) ++n;
    Unlock();
    return n;
}

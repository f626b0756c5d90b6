// The whole project file layout read into tracks (see project_file_reader.h).
// Main thread.
#include "storage/project_file_reader.h"

#include "document/tracks/track_table.h"
#include "platform/byte_order_io.h"
#include "storage/palette_block.h"
#include "storage/project_file_format.h"
#include "storage/project_view_state.h"

namespace {

// Places and reads body k; false when refused.
bool ReadBody(FILE* file, uint32_t k, int32_t flagsWord, const ProjectReadRequest& request,
              ProjectReadResult* result) {
    // The list count opens the body and is read first because placing the track needs it.
    const uint32_t lists = ReadProjectListCount(file, result->version);
    const int32_t track = request.placeTrack != nullptr
                              ? request.placeTrack(k, lists, request.trackContext)
                              : DLAddTrack(DLNumTracks, lists, kAddTrackKeepFormat, kAddTrackKeepTempFiles,
                                           kAddTrackInPlace, kAddTrackNoFlags, static_cast<int32_t>(k),
                                           kAddTrackFreshArrays);
    // A refused placement leaves the rest of the body unread, so the file position is of no
    // further use to the caller.
    if (track < 0 || DLTrackRecord(track) == nullptr) {
        result->status = kProjectReadNoTrack;
        return false;
    }
    if (result->firstTrack < 0) result->firstTrack = track;
    // The track is counted before its body is read, so one whose body turns out corrupt is still
    // included in tracksPlaced and firstTrack.
    ++result->tracksPlaced;
    DLTracks[track].flags &= static_cast<uint8_t>(~kTrackFlagCutClear);
    const ProjectBodyReadMode mode{result->version, flagsWord, !result->isBackup, request.restore,
                                   request.keepIds, request.merge, request.placeLayer, request.placerContext,
                                   request.progress, request.progressContext};
    if (ReadProjectTrackBody(file, static_cast<uint32_t>(track), lists, mode) == 0) {
        result->status = kProjectReadCorrupt;
        return false;
    }
    return true;
}

}  // namespace

ProjectReadResult ReadProjectLayout(FILE* file, const ProjectReadRequest& request) {
    // The status starts as corrupt, so each return below that sets no other status reports that: a
    // bad magic, a version below 40, a track count out of range or a failed view state.
    ProjectReadResult result{kProjectReadCorrupt, 0, false, 0, -1, 0};
    ProjectPreamble preamble{};
    const ProjectPreambleResult accepted = ReadProjectPreamble(file, request.snapshotOnly, &preamble);
    if (accepted == kPreambleTooNew) result.status = kProjectReadTooNew;
    if (accepted != kPreambleAccepted) return result;
    result.version = preamble.version;
    result.isBackup = preamble.isBackup;
    // The block stands before the headers, so its combos are merged into the table even for a
    // headersOnly request.
    if (!DLReadPaletteBlock(file, result.version)) {
        result.status = kProjectReadPaletteRefused;
        return result;
    }
    const int32_t count = ReadInt32(file);
    const int32_t flagsWord = ReadInt32(file);
    // This test precedes the range check, so with singleTrack a negative or huge count gives
    // kProjectReadTooManyTracks, not kProjectReadCorrupt.
    if (request.singleTrack && count != 1) {
        result.status = kProjectReadTooManyTracks;
        return result;
    }
    // The sign is tested before the cast. A count of 0 passes: both loops are skipped and
    // firstTrack stays -1.
    if (count < 0 || static_cast<uint32_t>(count) > kMaxTracks) return result;
    result.trackCount = static_cast<uint32_t>(count);
    for (uint32_t k = 0; k < result.trackCount; ++k) {
        // The header lives for one pass of the loop, so a sink must copy what it wants to keep.
        ProjectTrackHeader header;
        ReadProjectTrackHeader(file, &header, result.version, k);
        if (request.takeHeader != nullptr) request.takeHeader(k, header, result.version, request.headerContext);
    }
    if (request.headersOnly) {
        result.status = kProjectReadDone;
        return result;
    }
    // By now the sink has received every header, so placeTrack can rely on all of them. Bodies
    // follow one another without stored offsets here, so a refused one ends the whole read.
    for (uint32_t k = 0; k < result.trackCount; ++k) {
        if (!ReadBody(file, k, flagsWord, request, &result)) return result;
    }
    const bool restoreView =
        request.restoreViewNow != nullptr ? request.restoreViewNow(request.viewContext) : request.restoreView;
    // The view state is read even when it is not restored. A failure here reports corrupt although
    // all the tracks are already in place.
    if (ReadProjectViewState(file, result.version, result.trackCount, restoreView) == 0) return result;
    if (!request.restore && !request.merge) SkipProjectTrailer(file, result.version);
    result.status = kProjectReadDone;
    return result;
}

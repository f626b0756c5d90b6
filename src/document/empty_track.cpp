// A new empty current track (see empty_track.h). Main thread.
#include "document/empty_track.h"

#include "platform/message_by_key.h"
#include "document/selection.h"
#include "document/track_table.h"

namespace {

// One slot is always kept free, so a new document never takes the last slot that loading needs.
constexpr uint32_t kMostTracksBeforeNew = kMaxTracks - 1;

}  // namespace

bool DLCreateEmptyTrack(int32_t position, int32_t /*reserved1*/, int32_t /*reserved2*/, int32_t /*reserved3*/) {
    if (DLNumTracks >= kMostTracksBeforeNew) {
        ShowMessageByKey(0, "MGS_DLMaxTracksReached");
        return false;
    }
    const uint32_t at = position < 0 || static_cast<uint32_t>(position) > DLNumTracks
                            ? DLNumTracks
                            : static_cast<uint32_t>(position);
    const int32_t track = DLAddTrack(at, kAddTrackOneList, kAddTrackResetFormat, kAddTrackDeleteTempFiles,
                                     at < DLNumTracks ? kAddTrackInsert : kAddTrackInPlace, kAddTrackNoFlags,
                                     kAddTrackUnused, kAddTrackFreshArrays);
    if (track < 0) return false;
    DLCurrentTrack = track;
    CurrentNoteIndex = -1;
    SecondNoteIndex = -1;
    return true;
}

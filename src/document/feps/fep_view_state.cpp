// The view state kept in the FepList record of a document (see fep_view_state.h). A document's
// fields are reached through its entry and, for a cut number above 0, its FepCut. Main thread;
// FepStoreViewState takes EditMutex (recursive) itself.
#include "document/feps/fep_view_state.h"

#include "document/selection/edit_lock.h"
#include "document/feps/fep_list_queries.h"
#include "document/feps/fep_list_table.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_owner.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"
#include "document/feps/fep_list_selection.h"
#include "document/view_ranges.h"

namespace {

// The current entry and its current cut (-1 for the Fep itself); false without a current entry or
// when the current cut is missing.
bool CurrentRecord(FepListEntry** entry, int32_t* cut) {
    // Index -1 asks for the current entry, so the record found here is the one that CurrentFep
    // names in the store calls further down.
    FepListEntry* current = FepListEntryAt(-1);
    if (current == nullptr) return false;
    // currentCut counts from 1 and keeps 0 for the Fep itself, so subtracting 1 gives an index
    // into cuts: 3 becomes cuts[2], and 0 becomes -1, which passes the bounds test below and
    // selects the entry's own fields.
    const int32_t shown = static_cast<int32_t>(current->currentCut) - 1;
    if (shown >= 0 && (current->cuts == nullptr || shown >= current->cutCount)) return false;
    *entry = current;
    *cut = shown;
    return true;
}

// The view start and time zoom fields of a document; false for a bad index or a cut number above
// the cut count.
bool ViewFields(int32_t fep, int32_t cutNumber, float** start, float** scale) {
    FepListEntry* entry = FepListEntryAt(fep);
    if (entry == nullptr) return false;
    // Any negative cut number, not just -1, falls back to the cut the entry shows.
    const int32_t cut = cutNumber < 0 ? entry->currentCut : cutNumber;
    // Cut numbers are one-based, so a number equal to cutCount is still valid: with 2 cuts, number
    // 2 reads cuts[1] and 3 is refused.
    if (cut > entry->cutCount) return false;
    if (cut == 0) {
        *start = &entry->viewStart;
        *scale = &entry->viewScale;
        return true;
    }
    if (entry->cuts == nullptr) return false;
    *start = &entry->cuts[cut - 1].viewStart;
    *scale = &entry->cuts[cut - 1].viewScale;
    return true;
}

// The horizontal scale shared by the conversions below: zoom 1 gives 32 pixels per second, zoom 4
// gives 128.
float PixelsPerSecond() {
    return ViewZoomX * 32.0f;
}

}  // namespace

void FepStoreViewState(uint32_t keepSelection) {
    FepListEntry* entry = nullptr;
    int32_t cut = -1;
    if (!CurrentRecord(&entry, &cut)) return;
    EditLockGuard lock;
    if (keepSelection == 0) {
        if (cut < 0) {
            FepListStoreSelection(CurrentFep);
            FepListStoreSelectionRange(CurrentFep);
        } else {
            // cut is the zero-based index from CurrentRecord here, not the one-based cut number
            // the public functions take.
            FepCutStoreSelection(CurrentFep, cut);
            FepCutStoreSelectionRange(CurrentFep, cut);
        }
    }
    const float pixelsPerSecond = PixelsPerSecond();
    // A zero zoom would make the division below meaningless. The selection has already been stored
    // by now, so only the view start keeps its old value.
    if (pixelsPerSecond <= 0.0f) return;
    // With zoom 4, a scroll offset of 640 pixels is stored as 640 / 128 = 5 seconds, so the stored
    // start does not depend on later zoom changes.
    const float start = ViewScrollX / pixelsPerSecond;
    if (cut < 0) {
        entry->viewStart = start;
    } else {
        entry->cuts[cut].viewStart = start;
    }
}

int32_t FepTrackOf(int32_t fep, int32_t cutNumber) {
    const FepListEntry* entry = FepListEntryAt(fep);
    if (entry == nullptr) return -1;
    const int32_t cut = cutNumber < 0 ? entry->currentCut : cutNumber;
    if (cut > entry->cutCount) return -1;
    // The stored track is returned unchecked, so a negative result can also come from a valid
    // document that has no track loaded.
    if (cut == 0) return entry->track;
    return entry->cuts == nullptr ? -1 : entry->cuts[cut - 1].track;
}

float FepViewStart(int32_t fep, int32_t cutNumber) {
    float* start = nullptr;
    float* scale = nullptr;
    return ViewFields(fep, cutNumber, &start, &scale) ? *start : -1.0f;
}

float FepViewScale(int32_t fep, int32_t cutNumber) {
    float* start = nullptr;
    float* scale = nullptr;
    return ViewFields(fep, cutNumber, &start, &scale) ? *scale : -1.0f;
}

void FepSetViewStart(int32_t fep, int32_t cutNumber, float seconds) {
    float* start = nullptr;
    float* scale = nullptr;
    if (ViewFields(fep, cutNumber, &start, &scale)) *start = seconds;
}

void FepSetViewScale(int32_t fep, int32_t cutNumber, float zoom) {
    float* start = nullptr;
    float* scale = nullptr;
    if (ViewFields(fep, cutNumber, &start, &scale)) *scale = zoom == 0.0f ? 4.0f : zoom;
}

// Changes the stored view start only; neither ViewZoomX nor the stored zoom is touched. At zoom 2,
// an offset of 256 pixels becomes 256 / 64 = 4 seconds.
void SetTimeZoom(float pixelOffset) {
    const float pixelsPerSecond = PixelsPerSecond();
    if (pixelsPerSecond <= 0.0f) return;
    FepSetViewStart(-1, -1, pixelOffset / pixelsPerSecond);
}

float TimeToScrollPixels(float seconds) {
    return seconds * PixelsPerSecond();
}

float FepGetDuration(uint32_t fepId, uint8_t* loaded) {
    int32_t index = -1;
    int32_t cut = -1;
    FepListFindById(fepId, &index, &cut);
    const FepListEntry* entry = FepListEntryAt(index);
    // The index test is needed as well as the null test: an id that is not found leaves index at
    // -1, which FepListEntryAt resolves to the current entry, and its duration would be returned
    // for the wrong document.
    if (index < 0 || entry == nullptr) return 0.0f;
    // Only 1 is ever written, so the caller must clear the flag first. The entry's track decides
    // it even when the id names a cut.
    if (loaded != nullptr && entry->track >= 0) *loaded = 1;
    if (cut >= 0 && entry->cuts != nullptr && cut < entry->cutCount) return entry->cuts[cut].duration;
    return entry->duration;
}

void FepStoreDurationAndTempo() {
    FepListEntry* entry = nullptr;
    int32_t cut = -1;
    if (!CurrentRecord(&entry, &cut)) return;
    // CurrentRecord has already checked cut against cuts and cutCount, so the array can be indexed
    // directly.
    const int32_t track = cut < 0 ? entry->track : entry->cuts[cut].track;
    if (track < 0 || DLTrackRecord(track) == nullptr) return;
    const float duration = static_cast<float>(DLTrackDuration(track));
    const float tempo = DLTrackTempo(track);
    if (cut < 0) {
        entry->duration = duration;
        entry->tempo = tempo;
        // Only the entry has a second tempo field to keep equal; the cut branch below writes a
        // single one.
        entry->tempoCopy = tempo;
        return;
    }
    entry->cuts[cut].duration = duration;
    entry->cuts[cut].tempo = tempo;
}

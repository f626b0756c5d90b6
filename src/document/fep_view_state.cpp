// The view state kept in the FepList record of the shown document (see fep_view_state.h). The Fep's
// and the cut's fields are reached through the current entry and its current cut. Main thread.
#include "document/fep_view_state.h"

#include "document/track_extent.h"
#include "document/track_table.h"
#include "document/track_tempo.h"
#include "storage/fep_list.h"
#include "storage/fep_list_selection.h"

namespace {

// The current entry and its current cut (-1 for the Fep itself); false without a current entry or
// when the current cut is missing.
bool CurrentRecord(FepListEntry** entry, int32_t* cut) {
    FepListEntry* current = FepListEntryAt(-1);
    if (current == nullptr) return false;
    const int32_t shown = static_cast<int32_t>(current->currentCut) - 1;
    if (shown >= 0 && (current->cuts == nullptr || shown >= current->cutCount)) return false;
    *entry = current;
    *cut = shown;
    return true;
}

}  // namespace

void FepStoreViewState(uint32_t flags) {
    FepListEntry* entry = nullptr;
    int32_t cut = -1;
    if (!CurrentRecord(&entry, &cut)) return;
    if ((flags & 1) != 0) return;
    if (cut < 0) {
        FepListStoreSelection(CurrentFep);
        FepListStoreSelectionRange(CurrentFep);
        return;
    }
    FepCutStoreSelection(CurrentFep, cut);
    FepCutStoreSelectionRange(CurrentFep, cut);
}

void FepSetViewScale(float timeZoom) {
    FepListEntry* entry = nullptr;
    int32_t cut = -1;
    if (!CurrentRecord(&entry, &cut)) return;
    if (cut < 0) {
        entry->timeZoom = timeZoom;
        return;
    }
    entry->cuts[cut].timeZoom = timeZoom;
}

void FepStoreDurationAndTempo() {
    FepListEntry* entry = nullptr;
    int32_t cut = -1;
    if (!CurrentRecord(&entry, &cut)) return;
    const int32_t track = cut < 0 ? entry->track : entry->cuts[cut].track;
    if (track < 0 || DLTrackRecord(track) == nullptr) return;
    const float duration = static_cast<float>(DLTrackDuration(track));
    const float tempo = DLTrackTempo(track);
    if (cut < 0) {
        entry->duration = duration;
        entry->tempo = tempo;
        entry->tempoCopy = tempo;
        return;
    }
    entry->cuts[cut].duration = duration;
    entry->cuts[cut].tempo = tempo;
}

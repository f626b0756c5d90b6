// The frequency range per display mode of a document (see fep_view_display.h): the FepList record's
// fields (storage/), the editing view's display mode, default range and pitch-column cache. Main thread.
#include "editor/fep_view_display.h"

#include "document/view_ranges.h"
#include "editor/edit_modes.h"
#include "editor/view/pitch_column_cache.h"
#include "storage/fep_list.h"

namespace {

// The document's frequency pair of the view's current display mode; null for a bad index or cut number.
int32_t* FrequencyPair(int32_t fep, int32_t cutNumber) {
    FepListEntry* entry = FepListEntryAt(fep);
    if (entry == nullptr) return nullptr;
    const int32_t cut = cutNumber < 0 ? entry->currentCut : cutNumber;
    if (cut > entry->cutCount) return nullptr;
    const bool mode64 = EditMode == kEditModeUnpitched;
    if (cut == 0) return mode64 ? entry->scrollB : entry->scrollA;
    if (entry->cuts == nullptr) return nullptr;
    return mode64 ? entry->cuts[cut - 1].scrollB : entry->cuts[cut - 1].scrollA;
}

}  // namespace

void FepSetPitchRange(int32_t fep, int32_t cutNumber, float low, float high) {
    int32_t* pair = FrequencyPair(fep, cutNumber);
    if (pair == nullptr) return;
    pair[0] = static_cast<int32_t>(low);
    pair[1] = static_cast<int32_t>(high);
    FlushPitchColumnCache();
}

void FepPitchRange(int32_t fep, int32_t cutNumber, float* low, float* high) {
    ViewStartFrequencyRange(low, high);
    const int32_t* pair = FrequencyPair(fep, cutNumber);
    if (pair == nullptr) return;
    if (pair[0] != 0) *low = static_cast<float>(pair[0]);
    if (pair[1] != 0) *high = static_cast<float>(pair[1]);
}

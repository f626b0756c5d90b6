// Setting the reveal mark of a Fep or FepCut for the FepList panel. Relies on storage/fep_list.h and
// document/panel_refresh.h. Main thread. See document/feps/fep_reveal_mark.h.
#include "document/feps/fep_reveal_mark.h"

#include "document/feps/fep_list_table.h"
#include "document/panel_refresh.h"

void FepMarkModified(int32_t entryIndex, int32_t cutNumber) {
    FepListEntry* entry = FepListEntryAt(entryIndex);
    if (entry == nullptr) {
        return;
    }
    if (cutNumber == -1) {
        cutNumber = entry->currentCut;
    }
    FepCutEntry* cut = cutNumber > 0 ? FepListCutAt(entryIndex, cutNumber - 1) : nullptr;
    if (cut != nullptr) {
        cut->flags |= kFepCutRevealMark;
    } else {
        entry->flags |= kFepRevealMark;
    }
    RequestPanelRefresh();
}

// The Fepper's idle pump (see fepper_idle.h). Relies on the poll, the helper processes, the
// pre-separation job and stem steps, the FepList and the interim services of the document model, the
// scripting host, the media import and the renderer. Main thread.
#include "app/fepper/fepper_idle.h"

#include <cstdint>
#include <vector>

#include "platform/message_box.h"
#include "editor/edit_gesture.h"
#include "document/feps/fep_view_hooks.h"
#include "engine/fepper/fepper_entry_fields.h"
#include "app/fepper/fepper_helpers.h"
#include "app/fepper/fepper_poll.h"
#include "app/fepper/fepper_separation.h"
#include "app/fepper/fepper_stem_merge.h"
#include "engine/fepping/fepping_state.h"
#include "media/svp_import.h"
#include "platform/clocks.h"
#include "platform/collation.h"
#include "render/pending_note_pitches.h"
#include "script_api/application_script_services.h"
#include "document/feps/fep_list_table.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_locks.h"
#include "document/feps/fep_list_queries.h"

namespace {

constexpr uint32_t kNoFep = 0x7FFFFFFF;

// A pre-separation that reported an error is forgotten, so later ones can start; unless the error came
// from a cancel, its Fep is removed and the user told.
void HandleSeparationFailure() {
    const uint32_t fepId = FepperSeparationFep;
    FepperSeparationFailed.store(false);
    FepperSeparationDone.store(false);
    FepperSeparationJob = 0;
    FepperSeparationFep = kNoFep;
    if (FepperSeparationCancelled.exchange(false)) return;
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(fepId, &entry, &cut);
    if (entry >= 0) {
        FepListRemoveFep(entry, kRemoveFepThroughUnload, kRemoveFepDropJobs, kRemoveFepWholeEntry, kRemoveFepKeepFiles);
    }
    ShowMessage(0, kFepperSeparationFailed, 0);
}

// Step 9: queued pre-separations start once the clock has passed their stamp.
void StartQueuedSeparations() {
    if (FepperQueuedStamp != 0 && FepperHundredthsSince(FepperQueuedStamp, GetTime100ths()) == 0) return;
    if (FepperQueuedFourStem != kNoFep && FepperSeparationJob == 0) {
        FepperStartSeparation(FepperSeparationInput, FepperQueuedFourStem, 4);
    }
    if (FepperQueuedSixStem != kNoFep && FepperSeparationJob == 0) {
        FepperStartSeparation(FepperSeparationInput, FepperQueuedSixStem, 6);
    }
}

// Step 11: a finished Fep asked to open becomes current when nothing is open, or when a workstation
// handed it over, unless a FepScript waits for it. The index to activate, or -1; the request is used up.
int32_t TakeOpenRequest() {
    const FepListEntry* entry = FepListEntryAt(FepperOpenRequest);
    int32_t open = -1;
    if (FepperOpenRequest >= 0 && entry != nullptr && !FepperHandlerWaits(*entry)) {
        const bool handedOver = _wcsnicoll(entry->name, u"[From Pro Tools]", 16) == 0 ||
                                _wcsnicoll(entry->name, u"[From FepLink]", 14) == 0;
        if (CurrentFep < 0 || handedOver) open = FepperOpenRequest;
    }
    FepperOpenRequest = -1;
    return open;
}

// One FepScript handler that is due, with the Fep it is for.
struct DueHandler {
    uint32_t scriptId;
    uint32_t token;
    uint32_t fepId;
};

// Step 12: every finished Fep whose FepScript handler is due gives up its handler to be run.
std::vector<DueHandler> TakeDueHandlers() {
    std::vector<DueHandler> due;
    for (uint32_t i = 0; i < FepListCount; ++i) {
        FepperEntryRuntime fields = FepperEntryFields(FepListEntries[i]);
        if (fields.handlerDue == 0) continue;
        due.push_back({fields.scriptId, fields.handlerToken, FepListEntries[i].fepId});
        fields.handlerDue = 0;
        fields.handlerToken = 0;
        FepperSetEntryFields(FepListEntries[i], fields);
    }
    return due;
}

}  // namespace

void FepperIdle() {
    if (DLEditInProgress()) return;
    FepperPollQueue();
    if (FepperSeparationFailed.load()) {
        HandleSeparationFailure();
        return;
    }
    const int32_t requested = FepperProcessRequest.load();
    if (requested != 0) FepperEnsureHelpers(requested);
    FepperMergeFinished();
    if (LayerFepFinished.exchange(0) != 0) SvpImport(nullptr);
    DLRefreshPendingNotePitches();

    LockFepList();
    StartQueuedSeparations();
    FepperPlaceStemsOnly();
    const int32_t open = TakeOpenRequest();
    const std::vector<DueHandler> due = TakeDueHandlers();
    ReleaseMutex(&FepListMutex);
    // Opening a Fep loads its document and a handler runs script code; both take the documents lock,
    // which ranks before the FepList lock, so they run once it is released.
    if (open >= 0) FepViewActivate(open, -1, 0);
    for (const DueHandler& call : due) CallFepperDoneCallback(call.scriptId, call.token, call.fepId);
}

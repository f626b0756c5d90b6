// The services the data model's document code reaches through document/feps/fep_view_hooks.h (see
// fep_view_services.h): the FepList's pruning (storage/), the input's busy test and live input (audio_io/),
// the video window's seek (app/dialogs/video_window.h) and making a document current (app/activation/); and
// the answers to the change records that rename the video window and mark the Layers panel. Main thread.
#include "app/fep_view_services.h"

#include <vector>

#include "app/activation/fep_activation.h"
#include "app/dialogs/video_window.h"

#include "audio_io/capture_counters.h"
#include "audio_io/input_layers/input_layer_commands.h"

#include "document/document_changes.h"
#include "document/feps/fep_list_table.h"
#include "document/feps/fep_view_hooks.h"
#include "recognition/layer_new_mark.h"
#include "document/layers_panel_add_list.h"
#include "editor/view/view_pointer_state.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_lookup.h"
#include "document/feps/fep_list_paths.h"
#include "document/feps/fep_name_kinds.h"

namespace {

bool InputBusy() {
    return DLCheckInputBusy(1, -1);
}

// The video window is titled after the renamed entry.
void TitleVideoAfterRename(const DocumentChangeRecord& record) {
    const FepListEntry* entry = FepListEntryAt(record.fep);
    if (entry != nullptr) VideoWindowSetTitle(entry->name);
}

// The listeners this program's root added, kept so that a second install replaces them.
std::vector<DocumentChangeListenerId> listeners;

void Listen(DocumentChange change, void (*answer)(const DocumentChangeRecord&)) {
    listeners.push_back(ListenToDocumentChanges(change, answer));
}

}  // namespace

void InstallFepViewServices() {
    FepViewHooks hooks{};
    hooks.pruneMissingFeps = FepListPruneFinished;
    hooks.seekVideo = VideoWindowSeek;
    hooks.inputBusy = InputBusy;
    hooks.stopLiveInputIfActive = DLStopInputLayersIfActive;
    hooks.activate = FepActivate;
    SetFepViewHooks(hooks);
    for (const DocumentChangeListenerId id : listeners) StopListeningToDocumentChanges(id);
    listeners.clear();
    Listen(DocumentChange::FepVideoRenamed, TitleVideoAfterRename);
    Listen(DocumentChange::FepListBegun, [](const DocumentChangeRecord&) { LayerRequestReveal(0); });
    // The Layers panel's Master row shows what the recording goes to.
    Listen(DocumentChange::InputLayerRecordingArmed,
           [](const DocumentChangeRecord&) { LayersPanelSetAddListCollapsed(true); });
}

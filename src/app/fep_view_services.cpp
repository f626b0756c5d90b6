// The services the data model's document code reaches through document/fep_view_hooks.h (see
// fep_view_services.h): the editing view's zoom and scroll (editor/), the FepList's
// lookups, files and pruning (storage/), the input's busy test and live input (audio_io/), the video
// window (app/dialogs/video_window.h) and making a document current (app/activation/). Main thread.
#include "app/fep_view_services.h"

#include "app/activation/fep_activation.h"
#include "app/dialogs/video_window.h"

#include "audio_io/capture_counters.h"
#include "audio_io/input_layers/input_layer_commands.h"

#include "document/fep_view_hooks.h"
#include "recognition/layer_new_mark.h"
#include "document/layers_panel_add_list.h"
#include "editor/view_pointer_state.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_lookup.h"
#include "document/fep_list_paths.h"
#include "document/fep_name_kinds.h"

namespace {

float ViewZoom() {
    return ViewZoomX;
}

float ViewScroll() {
    return ViewScrollX;
}

bool InputBusy() {
    return DLCheckInputBusy(1, -1);
}

void SetInstrumentsMasterFlag() {
    LayersPanelSetAddListCollapsed(true);
}

}  // namespace

void InstallFepViewServices() {
    FepViewHooks hooks{};
    hooks.timeZoom = ViewZoom;
    hooks.scrollOffset = ViewScroll;
    hooks.pruneMissingFeps = FepListPruneFinished;
    hooks.seekVideo = VideoWindowSeek;
    hooks.titleVideo = VideoWindowSetTitle;
    hooks.inputBusy = InputBusy;
    hooks.stopLiveInputIfActive = DLStopInputLayersIfActive;
    hooks.setInstrumentsMasterFlag = SetInstrumentsMasterFlag;
    hooks.markFirstLayer = [] { LayerRequestReveal(0); };
    hooks.activate = FepActivate;
    SetFepViewHooks(hooks);
}

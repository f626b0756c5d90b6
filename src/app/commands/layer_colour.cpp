// A layer's display colour (see layer_colour.h). Relies on document/note_visibility.h for the layer
// lookup, document/edit_lock.h, the group refresh and the layer commands' panel rebuild. Main thread.
#include "app/commands/layer_colour.h"

#include "app/commands/layer_commands.h"
#include "document/document_changes.h"
#include "document/edit_lock.h"
#include "document/layer_record.h"
#include "document/note_groups_refresh.h"
#include "document/note_visibility.h"
#include "document/track_command_hooks.h"
#include "document/track_table.h"

void DLSetLayerColour(uint16_t layerId, RGBColor colour, bool storeUndo) {
    if (DLFindLayerRecord(layerId, -1) == nullptr) return;
    if (storeUndo) TrackCommandStoreUndoStep();
    {
        EditLockGuard lock;
        DLLayer* layer = DLFindLayerRecord(layerId, -1);
        if (layer != nullptr) layer->colour = colour;
    }
    NoteGroupsRefresh(-1, false);
    AnnounceDocumentChange({DocumentChange::NoteImagesStale});
    LayerCommandRebuildPanels(true);
    AnnounceDocumentChange({DocumentChange::TrackChanged, DLCurrentTrack});
}

// A layer's display colour (see layer_colour.h). Relies on document/notes/note_visibility.h for the layer
// lookup, document/selection/edit_lock.h, the group refresh and the layer commands' panel rebuild. Main thread.
#include "app/commands/layer_colour.h"

#include "app/commands/layer_commands.h"
#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_groups_refresh.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_table.h"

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

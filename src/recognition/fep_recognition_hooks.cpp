// The recognition steps that end a file fep (see fep_recognition_hooks.h).
#include "recognition/fep_recognition_hooks.h"

#include "document/tracks/track_table.h"
#include "recognition/track_stems.h"

void DLAssignStemsToLayers(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    DLTrackTables* tables = DLTrackTablesOf(record);
    if (tables == nullptr) return;
    DLResetStems(track);
    for (uint32_t i = 0; i < record->layerCount; ++i) LayerAssignStem(&tables->layers[i]);
}

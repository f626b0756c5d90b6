// The recognition steps that end a file fep (see fep_recognition_hooks.h).
#include "recognition/fep_recognition_hooks.h"

#include <cstring>

#include "document/edit_lock.h"
#include "document/note_data.h"
#include "document/note_record.h"
#include "document/track_table.h"

uint32_t DLRecogniseInstruments(uint32_t firstSwitch, uint32_t secondSwitch) {
    // Interim: no timbre matching yet; the notes keep the layers they have.
    (void)firstSwitch;
    (void)secondSwitch;
    return 1;
}

void DLClearNoteLayers() {
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return;
    EditLockGuard lock;
    DLNoteList& list = track->noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNoteData* body = list.notes[i].part.body;
        if (body != nullptr) std::memset(body->layerBlock, 0, sizeof(body->layerBlock));
    }
}

void DLAssignStemsToLayers(int32_t track) {
    // Interim: stem assignment is not built.
    (void)track;
}

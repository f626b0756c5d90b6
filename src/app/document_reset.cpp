// Resetting the document state (see document_reset.h). Main thread.
#include "app/document_reset.h"

#include "document/track_table.h"

bool ResetAllDocuments(int32_t /*reserved*/, bool keepTempFiles) {
    DLRemoveAllTracks(keepTempFiles ? 1 : 0, 0);
    DLCurrentTrack = -1;
    return true;
}

void ResetDocument(bool keepTempFiles, bool /*stopScripts*/, int32_t /*reserved*/, int32_t track) {
    if (track == -1) ResetAllDocuments(0, keepTempFiles);
}

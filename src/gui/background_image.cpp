// The background image of a Fep (see background_image.h). The new file is read whole before anything
// of the old image is touched, so a failed read keeps the Fep's image.
#include "gui/background_image.h"

#include <cstdio>
#include <cstdlib>

#include "document/document_changes.h"
#include "document/tracks/track_change_mark.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_table.h"
#include "editor/view/view_after_restore.h"
#include "gui/toolkit/png_textures.h"
#include "platform/file_layer.h"
#include "platform/message_box.h"
#include "storage/fep_list.h"
#include "storage/undo_change_set.h"

namespace {

// The whole file in a malloc-family buffer, or null when it is missing, empty or cannot be read.
uint8_t* ReadWholeFile(const char16_t* path, uint32_t* size) {
    FILE* file = _wfopen(path, u"rb");
    if (file == nullptr) return nullptr;
    uint8_t* bytes = nullptr;
    long length = 0;
    // A failed seek leaves length at 0 and a failed ftell gives -1, so both are refused by the
    // length > 0 test below, just like an empty file.
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
        // A short read counts as failure: if 900 of 1000 bytes arrive, the buffer is freed and
        // null is returned.
        if (bytes != nullptr && std::fread(bytes, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) {
            std::free(bytes);
            bytes = nullptr;
        }
    }
    std::fclose(file);
    *size = bytes != nullptr ? static_cast<uint32_t>(length) : 0;
    return bytes;
}

// Pointer and size are reset together, so a second call only frees null, which does nothing. The
// buffer must come from the malloc family, as ReadWholeFile's does.
void FreeImageBytes(DLTrack* track) {
    std::free(track->backgroundImage);
    track->backgroundImage = nullptr;
    track->backgroundImageSize = 0;
}

}  // namespace

bool SetBackgroundImage(const char16_t* path) {
    DLTrack* track = DLTrackRecord(-1);
    const FepListEntry* entry = FepListEntryAt(-1);
    if (track == nullptr || entry == nullptr) {
        ShowMessage(0, u"First open the Fep to add the background image to.", 0);
        return false;
    }
    if (entry->currentCut != 0) {
        ShowMessage(0, u"Background images can only be added to the main Fep, not Fepples or FepCuts.", 0);
        return false;
    }
    // Starts at 0 because ReadWholeFile leaves size unwritten when the file cannot be opened.
    uint32_t size = 0;
    uint8_t* bytes = path != nullptr ? ReadWholeFile(path, &size) : nullptr;
    if (bytes == nullptr) return false;
    // Stored only after the read succeeded, so a failed load adds no undo step, and before the old
    // bytes are freed.
    DLStoreUndoStep(nullptr, 0, -1, 0, 0);
    // Looked up again so that nothing below relies on the earlier pointer outliving the undo call.
    track = DLTrackRecord(-1);
    FreeImageBytes(track);
    // The track takes ownership of the buffer here; FreeImageBytes releases it later.
    track->backgroundImage = bytes;
    track->backgroundImageSize = size;
    ReloadBackgroundTexture();
    DLTrackMarkChanged(0, -1);
    return true;
}

void RemoveBackgroundImage(int32_t trackIndex) {
    const int32_t t = DLResolveTrack(trackIndex);
    if (t < 0) return;
    DLStoreUndoStep(nullptr, 0, t, 0, 0);
    // The texture is dropped only when the current track loses its image; for another track only
    // the stored bytes go.
    if (t == DLCurrentTrack) DeleteBackgroundTexture();
    FreeImageBytes(&DLTracks[t]);
    AnnounceDocumentChange({DocumentChange::TrackChanged, t});
}

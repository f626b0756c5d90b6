// Refreshing the note groups of a track (see note_groups_refresh.h). Main thread.
#include "document/note_groups_refresh.h"

#include "document/note_group_tree.h"
#include "editor/note_image_cache.h"

void NoteGroupsRefresh(int32_t track, bool redraw) {
    NoteGroupsMarkChanged(track);
    if (redraw) NoteImageCacheClear(-1, true);
}

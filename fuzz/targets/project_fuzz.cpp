// Fuzz target: a project file (".fep") opened as the new current document, as File > Open does (the
// backup offer, answered No, the reading core, layer placement and the after-open fix-ups), then
// loaded into a free slot of the track table, as a FepList entry's load does (the road a file of a Fep
// and its FepCuts takes). Every track and FepList entry an open made is removed before the next.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include "document/tracks/track_table.h"
#include "platform/app_folder_tree.h"
#include "storage/fep_list.h"
#include "storage/project_open.h"

KORVO_FUZZ_TARGET(project) {
    FuzzProcessSetUp();
    static const bool folders = (CreateAppFolders(0), true);
    (void)folders;
    const std::u16string path = WriteFuzzInput("input.fep", data, size);
    DLOpenProject(path.c_str(), -1, false, false, false, 0, 0, false, -1, -1, 0, 0, 0, 0);
    DLRemoveAllTracks(1, 0);
    DLCurrentTrack = -1;
    FepListReset();
    DLOpenProject(path.c_str(), -1, false, false, false, 0, 0, true, -1, -1, 0, 0, 0, 0);
    DLRemoveAllTracks(1, 0);
    DLCurrentTrack = -1;
    FepListReset();
    return 0;
}

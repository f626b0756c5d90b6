// Fuzz target: the two short reads of a project file: the header-only read that names a FepList entry
// and its FepCuts from the file's track headers (a FepList entry whose document is not loaded), and the
// snapshot form ("Backup") read into a free slot of the track table, as a start-up restore does.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include <cstdlib>

#include "document/feps/fep_cuts.h"
#include "document/tracks/track_table.h"
#include "platform/app_folder_tree.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "storage/project_open.h"

namespace {

// One FepList entry with one FepCut, neither loaded, for the header-only read to name.
bool MakeEntryWithCut() {
    FepListCount = 1;
    if (!FepListResize() || !FepListEntryInit(0)) return false;
    FepListEntry& entry = FepListEntries[0];
    entry.cuts = static_cast<FepCutEntry*>(std::calloc(1, sizeof(FepCutEntry)));
    if (entry.cuts == nullptr) return false;
    entry.cutCount = 1;
    FepCutEntryInit(&entry.cuts[0], 0);
    WideCopy(entry.cuts[0].name, kFepCutNameCapacity, u"Cut");
    return true;
}

}  // namespace

KORVO_FUZZ_TARGET(snapshot) {
    FuzzProcessSetUp();
    static const bool folders = (CreateAppFolders(0), true);
    (void)folders;
    const std::u16string path = WriteFuzzInput("input.fep", data, size);
    if (MakeEntryWithCut()) {
        DLOpenProject(path.c_str(), -1, false, false, false, 0, 0, false, 0, -1, 0, 0, 0, 0);
    }
    FepListReset();
    DLOpenProject(path.c_str(), -1, true, true, false, 0, 0, true, -1, -1, 0, 0, 0, 1);
    DLRemoveAllTracks(1, 0);
    DLCurrentTrack = -1;
    FepListReset();
    return 0;
}

// Fuzz target: a FepList file read into the FepList (the entries, their FepCuts and the completion
// marker), as opening a FepList does; the list is emptied again before the next input.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include "document/tracks/track_table.h"
#include "storage/fep_list.h"
#include "storage/fep_list_file.h"

KORVO_FUZZ_TARGET(fep_list) {
    FuzzProcessSetUp();
    const std::u16string path = WriteFuzzInput("input.feplist", data, size);
    FepListLoad(path.c_str());
    FepListReset();
    DLRemoveAllTracks(1, 0);
    DLCurrentTrack = -1;
    return 0;
}

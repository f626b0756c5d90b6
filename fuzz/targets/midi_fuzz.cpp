// Fuzz target: a standard MIDI file opened as a new Fep: the new Fep, then the file's metre, tempo, bars
// and notes read into its track and the Fep saved. The documents are cleared before the next input.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include "app/midi_file_import.h"
#include "document/tracks/track_table.h"
#include "platform/app_folder_tree.h"
#include "storage/fep_list.h"

KORVO_FUZZ_TARGET(midi) {
    FuzzProcessSetUp();
    static const bool folders = (CreateAppFolders(0), true);
    (void)folders;
    const std::u16string path = WriteFuzzInput("input.mid", data, size);
    if (PrepareMidiImport(path.c_str()) == 1) ImportMidiFile(path.c_str());
    DLRemoveAllTracks(1, 0);
    DLCurrentTrack = -1;
    FepListReset();
    return 0;
}

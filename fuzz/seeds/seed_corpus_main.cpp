// The seed corpus generator: writes the small valid files every fuzz target starts from into
// <corpus>/<target>/ (fuzz/corpus/ in the tree, where they are committed). Run it after a format
// changes: `build/fuzz/fuzz_seed_corpus fuzz/corpus`. It runs in a temporary home of its own
// (fuzz_process.h), so the writers that write into the shared folder touch nothing of the user's.
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz_process.h"
#include "platform/app_folder_tree.h"
#include "seeds/seed_corpus.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    FuzzProcessSetUp();
    CreateAppFolders(0);
    // The program's file layer takes absolute paths.
    const std::string corpus = std::filesystem::absolute(argv[1]).string();
    const struct {
        const char* target;
        void (*write)(const std::string& folder);
    } kSeeds[] = {
        {"project", WriteProjectSeeds},         {"snapshot", WriteSnapshotSeeds},
        {"fep_list", WriteFepListSeeds},        {"fepper_queue", WriteFepperQueueSeeds},
        {"wave", WriteWaveSeeds},               {"mp3", WriteMp3Seeds},
        {"flac", WriteFlacSeeds},               {"ogg", WriteOggSeeds},
        {"media_import", WriteMediaImportSeeds}, {"midi", WriteMidiSeeds},
        {"svp", WriteSvpSeeds},                 {"fepscript", WriteFepScriptSeeds},
        {"device_ini", WriteDeviceIniSeeds},    {"settings", WriteSettingsSeeds},
        {"status_file", WriteStatusFileSeeds},  {"strings", WriteStringsSeeds},
        {"timbre_data", WriteTimbreDataSeeds},  {"instrument_list", WriteInstrumentListSeeds},
        {"guide_file", WriteGuideFileSeeds},    {"chord_data", WriteChordDataSeeds},
        {"region_archive", WriteRegionArchiveSeeds},
    };
    for (const auto& seed : kSeeds) {
        const std::string folder = corpus + "/" + seed.target;
        std::filesystem::create_directories(folder);
        seed.write(folder);
        std::printf("%s: seeds written\n", seed.target);
    }
    return 0;
}

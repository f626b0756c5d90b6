// Fuzz target: the chord database's three sources in a Resources folder of the fuzz home. The input's
// first byte chooses the source the rest of it becomes: 0 "GuitarChords.dat" (the built table), 1
// "Guitar Chords.json" (the voicings), 2 "Additional Chords.csv" (merged over an empty JSON table).
#include "fuzz_process.h"
#include "fuzz_target.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "notation/chords/guitar_chord.h"
#include "notation/chords/guitar_chord_database.h"

KORVO_FUZZ_TARGET(chord_data) {
    FuzzProcessSetUp();
    if (size == 0) return 0;
    const std::string resources = FuzzHomeFolder() + "/chord_resources";
    static const bool pointed = (setenv("KORVO_RESOURCES", resources.c_str(), 1), true);
    (void)pointed;
    std::error_code ignored;
    std::filesystem::remove_all(resources, ignored);
    std::filesystem::create_directories(resources, ignored);
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    switch (data[0] % 3) {
        case 0:
            WriteFuzzFile(resources + "/GuitarChords.dat", rest, restSize);
            break;
        case 1:
            WriteFuzzFile(resources + "/Guitar Chords.json", rest, restSize);
            break;
        default:
            WriteFuzzFile(resources + "/Guitar Chords.json", reinterpret_cast<const uint8_t*>("[]"), 2);
            WriteFuzzFile(resources + "/Additional Chords.csv", rest, restSize);
            break;
    }
    LoadChordDatabase();
    GuitarChordTable.clear();
    return 0;
}

// The chord database builder: a build-time program that reads "Guitar Chords.json" and
// "Additional Chords.csv" from a Resources folder with the program's own loader and writes the table
// as "GuitarChords.dat" with its own writer, so the shipped program reads the binary table first.
// Usage: korvo_chord_database_builder <Resources folder> <output file>. Single-threaded.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "notation/chords/guitar_chord.h"
#include "notation/chords/guitar_chord_database.h"
#include "platform/system_string.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <Resources folder> <output file>\n", argv[0]);
        return 2;
    }
    setenv("KORVO_RESOURCES", argv[1], 1);
    if (BuildChordDatabaseFromJson() == 0) {
        std::fprintf(stderr, "the chord data in %s could not be read\n", argv[1]);
        return 1;
    }
    MergeAdditionalChords();
    const std::u16string output = Utf8ToWide(argv[2]);
    if (!WriteChordDatabaseFile(output.c_str())) {
        std::fprintf(stderr, "%s could not be written\n", argv[2]);
        return 1;
    }
    std::printf("%zu voicings written to %s\n", GuitarChordTable.size(), argv[2]);
    return 0;
}

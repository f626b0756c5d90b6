// What a saved project holds, read back with the program's own project reader (storage/): the notes of
// its first track (time, pitch, layer), its layers and its bar lines, copied out so the track table is
// emptied again before the road goes on. Main thread of the test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct SavedNote {
    float startSeconds;
    float endSeconds;
    float pitch;          // fractional MIDI number
    uint16_t layerId;     // the layer the note sits on; 65535 = layer 0
    bool isPercussion;
};

struct SavedProject {
    bool isRead = false;             // false: the file is missing or its reader refused it
    uint32_t trackCount = 0;
    std::vector<SavedNote> notes;    // list 0 of the first track, in the file's order
    std::vector<uint16_t> layerIds;  // the first track's layers
    std::vector<std::string> layerNames;
    std::vector<float> barLineSeconds;  // bar lines 1..barCount
};

SavedProject ReadSavedProject(const std::filesystem::path& file);

// The saved project files (".fep") anywhere below folder, oldest first.
std::vector<std::filesystem::path> SavedProjectsBelow(const std::filesystem::path& folder);

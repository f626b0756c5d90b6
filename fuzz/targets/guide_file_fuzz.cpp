// Fuzz target: a pitch guide file ("time,frequency" lines) loaded for the fep of a current track with a
// time step of 1/64 s and 100,000 analysed frames (about 26 minutes); the guide is cleared afterwards.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include "document/tracks/track_table.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/guide_frequencies.h"

KORVO_FUZZ_TARGET(guide_file) {
    FuzzProcessSetUp();
    const std::u16string path = WriteFuzzInput("input.pitch.txt", data, size);
    DLNumTracks = 1;
    DLCurrentTrack = 0;
    DLTracks[0].flags = kTrackSlotInUse;
    DLTracks[0].timeStep = 1.0 / 64.0;
    DLTracks[0].frameCount = 100000;
    FeppingSourceDuration = 0.0f;
    DLLoadGuideFrequencies(path.c_str());
    DLLoadGuideFrequencies(nullptr);
    DLTracks[0].flags = 0;
    DLTracks[0].timeStep = 0.0;
    DLTracks[0].frameCount = 0;
    DLNumTracks = 0;
    DLCurrentTrack = -1;
    return 0;
}

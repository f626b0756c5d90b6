// The fep options (see fepping_options.h).
#include "engine/fepping_options.h"

#include "document/tracks/track_table.h"

// These defaults describe a normal fep of the whole file. The note count taken before a fep
// appends anything equals the index its first new note will get, so it must be taken first.
uint8_t FepRecogniseInstruments = 1;
float FepRangeStart = -1.0f;
float FepRangeEnd = -1.0f;
int32_t FepFirstNewNote = -1;
int16_t FepTargetLayer = -1;
bool FepQueued = false;
uint16_t FepAnalysisMode = 0;
bool FeppingPitchSplitOverride = true;

void FepOptionsTakeFirstNewNote() {
    const DLTrack* track = DLTrackRecord(-1);
    FepFirstNewNote = track != nullptr ? static_cast<int32_t>(track->noteLists[0].count) : 0;
}

bool FeppingSplitsAtPitchChanges() { return FeppingPitchSplitOverride; }

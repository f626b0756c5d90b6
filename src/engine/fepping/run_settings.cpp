// The run record and its geometry (see run_settings.h). Relies on the track table, the analysis
// parameters, the analysed channel slots and the fep options.
#include "engine/fepping/run_settings.h"

#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/fepping_options.h"

DLRunSettings DLWorkerRun;
DLRunSettings DLCurrentRun;

void DLRunSettingsTakeGeometry(DLRunSettings* run) {
    if (run == nullptr) return;
    const DLTrack* track = DLTrackRecord(-1);
    run->sampleRate = track != nullptr ? track->sourceFormat.sampleRate : 0;
    run->frameSize = track != nullptr ? track->frameSize : 0;
    run->blockFrames = DLBlockFrames;
    run->overlapFrames = DLOverlapFrames;
    DLAnalysedFrequencyRange(run->sampleRate, &run->lowestFrequency, &run->highestFrequency);
    run->channelGroups = AnalysisChannelSlots >= 3 ? 3 : 1;
    run->rangeStart = FepRangeStart;
    run->rangeEnd = FepRangeEnd;
}

// The whole project file layout written in order: preamble, Sound Palette block (storage/palette_block.h),
// track count and note-data flags word, one header per track (handed on to the FepList as well), the
// bodies (storage/project_track_body.h), the view state and, in the full form, the trailer
// (storage/project_view_state.h). DLSaveProject (storage/project_save.h) chooses the tracks and the
// file. The file belongs to the calling thread; the caller holds the edit lock.
#pragma once

#include <cstdint>
#include <cstdio>

struct ProjectTrackHeader;

// Called before every 16th note with the percentage of the file written so far.
using ProjectWriteProgress = void (*)(int32_t percent, void* context);

// Which form is written.
struct ProjectWriteForm {
    bool backupMagic;   // "Backup" and the 13 filler bytes in place of "ODLProject"
    bool snapshot;      // the undo store's form: palette block u16 0, no note-data records, zero keys,
                        // stored fingerprints unchanged, no trailer
};

// The progress percentage at note j (of n) of list l (of L) of listed track i (of N):
// i x 100 / N + (l x 100 / N) / L + ((j x 100 / N) / n) / L, every division an integer division that
// gives 0 for a zero divisor.
int32_t ProjectProgressPercent(uint32_t i, uint32_t n, uint32_t l, uint32_t listCount, uint32_t j,
                               uint32_t noteCount);

// Fills header k of track in the table: duration, keys (zeros in the snapshot form), cut attribute, tempo
// twice, source copy name (header 0 of a Fep's own track), fingerprint (headers 1 and up: the FepCut's,
// recomputed and stored back unless snapshot) and name; then, when the track has an owner, hands the
// values to the FepList (FepStoreDocumentInfo).
void FillProjectTrackHeader(ProjectTrackHeader* header, uint32_t track, uint32_t k, bool snapshot);

// Writes the whole layout for the count tracks of the table listed in tracks, in that order; the
// palette block is the one of tracks[0] (or of no track when count is 0). progress may be null.
// Returns 1, or 0 when a field could not be written.
int32_t WriteProjectLayout(FILE* file, const uint32_t* tracks, uint32_t count, const ProjectWriteForm& form,
                           ProjectWriteProgress progress, void* progressContext);

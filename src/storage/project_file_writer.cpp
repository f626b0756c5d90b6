// The whole project file layout (see project_file_writer.h).
// The file belongs to the calling thread; the caller holds the edit lock.
#include "storage/project_file_writer.h"

#include <cstring>

#include "document/feps/fep_document_info.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_owner.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"
#include "platform/byte_order_io.h"
#include "platform/wide_string.h"
#include "document/key_estimation.h"
#include "storage/palette_block.h"
#include "document/tracks/track_content_hash.h"
#include "storage/fep_list.h"
#include "document/notes/note_data_record.h"
#include "storage/project_file_format.h"
#include "storage/project_track_body.h"
#include "storage/project_view_state.h"
#include "platform/record_fields.h"

namespace {

// A zero divisor gives 0 here, so an empty track list, note list or list set adds nothing to the
// percentage instead of dividing by zero.
uint32_t Divide(uint32_t a, uint32_t b) { return b == 0 ? 0 : a / b; }

// Carries the listed track's place to the body writer's progress calls.
struct BodyProgress {
    // Not null whenever ForwardProgress runs, because WriteProjectLayout passes ForwardProgress on
    // only when it was given a callback.
    ProjectWriteProgress progress;
    void* context;
    uint32_t trackOrdinal;
    uint32_t trackCount;
};

// Adapts the body writer's four list and note numbers to the caller's single percentage. The
// context must be the BodyProgress that WriteProjectLayout keeps on its stack for the track being
// written.
void ForwardProgress(uint32_t list, uint32_t listCount, uint32_t note, uint32_t noteCount, void* context) {
    const auto* body = static_cast<const BodyProgress*>(context);
    body->progress(ProjectProgressPercent(body->trackOrdinal, body->trackCount, list, listCount, note, noteCount),
                   body->context);
}

}  // namespace

int32_t ProjectProgressPercent(uint32_t i, uint32_t n, uint32_t l, uint32_t listCount, uint32_t j,
                               uint32_t noteCount) {
    // Each term divides the share of the level above it. With i = 1 of 4 tracks, l = 1 of 2 lists
    // and j = 5 of 10 notes: 25 + 25 / 2 = 12 + (125 / 10 = 12) / 2 = 6, which gives 43. Every
    // division rounds down, so the sum can lag the exact value (43.75 here).
    const uint32_t percent = Divide(i * 100, n) + Divide(Divide(l * 100, n), listCount) +
                             Divide(Divide(Divide(j * 100, n), noteCount), listCount);
    return static_cast<int32_t>(percent);
}

void FillProjectTrackHeader(ProjectTrackHeader* header, uint32_t track, uint32_t k, bool snapshot) {
    // Zero is the stored value of whatever is not filled below: the keys of a snapshot, the
    // attribute of a track without a cut, the fingerprint of header 0. A track without a record
    // keeps an all-zero header.
    std::memset(header, 0, sizeof *header);
    const DLTrack* record = DLTrackRecord(static_cast<int32_t>(track));
    if (record == nullptr) return;
    int32_t entry = -1;
    int32_t cut = -1;
    DLTrackOwner(&entry, &cut, static_cast<int32_t>(track));
    header->duration = static_cast<float>(DLTrackDuration(static_cast<int32_t>(track)));
    // A snapshot skips the key estimate and leaves both keys at zero.
    if (!snapshot) DLEstimateStartEndKey(static_cast<int32_t>(track), header->startKey, header->endKey);
    FepCutEntry* cutRecord = cut >= 0 ? FepListCutAt(entry, cut) : nullptr;
    if (cutRecord != nullptr) header->cutAttribute = cutRecord->tags;
    header->tempo = DLTrackTempo(static_cast<int32_t>(track));
    header->tempoCopy = header->tempo;
    const FepListEntry* owner = FepListEntryAt(entry);
    // A negative cut with a valid entry means the Fep's own track; only the first header carries
    // its source copy name.
    if (k == 0 && owner != nullptr && entry >= 0 && cut < 0) {
        WideCopy(header->sourceCopyName, kSourceCopyNameUnits, owner->sourceCopyName);
    }
    if (k >= 1 && cutRecord != nullptr) {
        // The full form also changes the FepCut: the new hash is stored there first, and the
        // header then copies it. A snapshot copies the hash already stored.
        if (!snapshot) cutRecord->fingerprint = static_cast<int64_t>(DLTrackContentHash(static_cast<int32_t>(track)));
        header->fingerprint = cutRecord->fingerprint;
    }
    WideCopy(header->name, kHeaderNameUnits, record->name);
    if (entry < 0) return;
    // Comes last because it passes on the finished header fields. A track without an owner has
    // returned by now with its header complete.
    FepStoreDocumentInfo(entry, cut, HeaderKeySet(header->startKey), HeaderKeySet(header->endKey), header->name,
                         header->cutAttribute, header->sourceCopyName, k == 0 ? 0 : header->fingerprint,
                         header->duration, header->tempo, header->tempoCopy);
}

int32_t WriteProjectLayout(FILE* file, const uint32_t* tracks, uint32_t count, const ProjectWriteForm& form,
                           ProjectWriteProgress progress, void* progressContext) {
    // Collects failures for the whole layout; once failed is set nothing here clears it, so later
    // successful writes cannot turn the result back to 1.
    FieldWriter out{file};
    if (WriteProjectPreamble(file, form.backupMagic) == 0) out.failed = true;
    if (form.snapshot) {
        out.U16(0);
    } else if (DLWritePaletteBlock(file, count > 0 ? static_cast<int32_t>(tracks[0]) : -1) == 0) {
        out.failed = true;
    }
    out.I32(static_cast<int32_t>(count));
    out.I32(kNoteDataFlagsWord);
    // All headers precede the first body. This loop goes on after a failed write, so the FepList
    // still receives the values of every listed track that has an owner.
    for (uint32_t k = 0; k < count; ++k) {
        ProjectTrackHeader header;
        FillProjectTrackHeader(&header, tracks[k], k, form.snapshot);
        if (WriteProjectTrackHeader(file, &header, k) == 0) out.failed = true;
    }
    // Unlike the header loop, this one stops at the first failure, which spares the remaining
    // bodies.
    for (uint32_t i = 0; i < count && !out.failed; ++i) {
        BodyProgress body{progress, progressContext, i, count};
        if (WriteProjectTrackBody(file, tracks[i], form.snapshot, kNoteDataFlagsWord,
                                  progress != nullptr ? ForwardProgress : nullptr, &body) == 0) {
            out.failed = true;
        }
    }
    if (WriteProjectViewState(file, count) == 0) out.failed = true;
    if (!form.snapshot && WriteProjectTrailer(file) == 0) out.failed = true;
    return out.Result();
}

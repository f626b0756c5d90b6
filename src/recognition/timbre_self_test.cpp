// The self-test and rebuild of the timbre store (see timbre_self_test.h). Main thread.
#include "recognition/timbre_self_test.h"

#include <cstdlib>
#include <vector>

#include "document/notes/note_data.h"
#include "platform/file_layer.h"
#include "platform/file_string_io.h"
#include "platform/folders.h"
#include "platform/mouse_tracking.h"
#include "platform/wide_format.h"
#include "recognition/instrument_training.h"
#include "recognition/instrument_types.h"
#include "recognition/layer_candidates.h"
#include "recognition/timbre_match_note.h"
#include "recognition/timbre_store.h"

namespace {

// Type ids the accumulators cover.
constexpr uint32_t kSelfTestTypes = 1024;
// Units of one formatted block of the report.
constexpr uint32_t kReportBlockUnits = 512;
// The two type ids that RebuildTimbreStore holds back to the second pass within each level.
constexpr uint32_t kVoice = 1;
constexpr uint32_t kFemaleVoice = 2;

// Running sums indexed by type id. The sums are divided by count only when the report is made, so
// a type with count 0 must be skipped there.
struct Accumulators {
    std::vector<float> match = std::vector<float>(kSelfTestTypes, 0.0f);
    std::vector<float> mismatch = std::vector<float>(kSelfTestTypes, 0.0f);
    std::vector<uint32_t> count = std::vector<uint32_t>(kSelfTestTypes, 0);
};

// Scores of the group's own type and of the best other type in the note's candidate list.
void AccumulateGroup(uint32_t index, Accumulators& totals) {
    TimbreGroup& group = *TimbreGroupTable[index];
    // Passing the group's own index leaves it out of the search; otherwise the note would be
    // compared with the descriptions made from itself. The call must come before the candidate
    // list is read.
    TimbreMatchNote(group.sourceNote, static_cast<int32_t>(index));
    const NoteLayerEntry* list = group.sourceNote->layerBlock;
    if (list[0].layerId == 0 || list[0].layerId == kEmptyCandidate) return;
    // Real scores taken from the list replace -1, which stands for "not met yet". For a group of
    // type 7 and a list of 7 (0.8), 3 (0.6), 9 (0.5), match becomes 0.8, mismatch 0.6, and the
    // loop stops at the second entry.
    float match = -1.0f;
    float mismatch = -1.0f;
    for (uint32_t e = 0; e < kNoteLayerEntryCount; ++e) {
        const uint16_t id = list[e].layerId;
        if (id == 0 || id == kEmptyCandidate) break;
        if (id == group.typeId) {
            if (match < 0.0f) match = CandidateScore(list[e]);
        } else if (mismatch < 0.0f) {
            mismatch = CandidateScore(list[e]);
        }
        if (match >= 0.0f && mismatch >= 0.0f) break;
    }
    // Also drops notes whose own type was not in the list, as match is then still -1. The type id
    // test keeps the three vector accesses below in range.
    if (!(match > 0.0f) || group.typeId >= kSelfTestTypes) return;
    totals.match[group.typeId] += match;
    // A note without a rival type adds nothing here but is still counted, so it lowers the mean:
    // mismatches of 0.4 and none average 0.2.
    if (mismatch > 0.0f) totals.mismatch[group.typeId] += mismatch;
    totals.count[group.typeId] += 1;
}

}  // namespace

FileErrorRecord* TimbreSelfTest() {
    BeginBusyCursor();
    Accumulators totals;
    // Marks must be cleared before the first match, because a marked group can be left out of the
    // search and would distort the scores.
    TimbreStoreClearMarks();
    for (uint32_t i = 0; i < TimbreGroupTableCount; ++i) {
        if (TimbreGroupTable[i] != nullptr && TimbreGroupTable[i]->sourceNote != nullptr) AccumulateGroup(i, totals);
    }
    double overallMatch = 0.0;
    double overallMismatch = 0.0;
    uint32_t types = 0;
    // Takes the mean of the type means, so each type weighs the same however many notes it has:
    // ten notes at 0.9 and one of another type at 0.5 give 0.7. Id 0 is skipped because it stands
    // for no type.
    for (uint32_t t = 1; t < kSelfTestTypes; ++t) {
        if (totals.count[t] == 0) continue;
        overallMatch += totals.match[t] / totals.count[t];
        overallMismatch += totals.mismatch[t] / totals.count[t];
        ++types;
    }
    if (types > 0) {
        overallMatch /= types;
        overallMismatch /= types;
    }
    char16_t path[kFolderPathCapacity];
    GetSharedFolderPath(path, u"InstSelfTest.txt");
    FILE* file = OpenFile(path, kFileModeWrite, true, 0);
    if (file == nullptr) {
        EndBusyCursor();
        return nullptr;
    }
    char16_t block[kReportBlockUnits];
    fb_swprintf(block, kReportBlockUnits, u"Number of notes taught: %d\r\n", static_cast<int>(TimbreGroupTableCount));
    WriteWideLine(file, block);
    fb_swprintf(block, kReportBlockUnits, u"Number of timbre descriptions: %d\r\n\r\n",
                static_cast<int>(TimbreDescriptionCount));
    WriteWideLine(file, block);
    fb_swprintf(block, kReportBlockUnits,
                u"Overall ratio: %.4f\r\nOverall match score: %.3f\r\nOverall mismatch score: %.3f\r\n\r\n",
                overallMatch / overallMismatch, overallMatch, overallMismatch);
    WriteWideLine(file, block);
    // Stops at the size of the built-in type table, which supplies the names. Types with higher
    // ids count only in the overall scores above.
    for (uint32_t t = 1; t < kBuiltInTypeSlots; ++t) {
        if (totals.count[t] == 0 || InstrumentTypeTable[t] == nullptr) continue;
        const double match = totals.match[t] / totals.count[t];
        const double mismatch = totals.mismatch[t] / totals.count[t];
        fb_swprintf(block, kReportBlockUnits, u"%s\r\n-\r\nRatio: %.4f\r\nMatch score: %.3f\r\nMismatch score: %.3f\r\n\r\n",
                    InstrumentTypeTable[t]->name, match / mismatch, match, mismatch);
        WriteWideLine(file, block);
    }
    FileErrorRecord* closed = CloseFile(file);
    EndBusyCursor();
    return closed;
}

// Works from private copies, because emptying the store destroys the notes it must be taught from
// again. The order is fixed: copy everything, empty the store, teach, free the copies, then test.
FileErrorRecord* RebuildTimbreStore() {
    BeginBusyCursor();
    // The group is a plain member copy that keeps type, level and start time; note is a separate
    // deep copy that this function owns and must free.
    struct Snapshot {
        TimbreGroup group;
        DLNoteData* note;
    };
    std::vector<Snapshot> snapshot;
    for (uint32_t i = 0; i < TimbreGroupTableCount; ++i) {
        Snapshot entry{*TimbreGroupTable[i], nullptr};
        if (TimbreGroupTable[i]->sourceNote != nullptr) {
            NoteDataCopy(TimbreGroupTable[i]->sourceNote, &entry.note, false, false, false, 0, nullptr, true, -1.0f,
                         -1.0f, true);
        }
        // The copied pointer still refers to the store's own note, which TimbreStoreFreeAll is
        // about to delete.
        entry.group.sourceNote = nullptr;
        snapshot.push_back(entry);
    }
    TimbreStoreFreeAll();
    // Each level scans the whole snapshot twice, first for other types and then for voices, so
    // store order is kept within each pass. The unsigned counter ends the loop on reaching 0.
    for (uint32_t level = 5; level >= 1; --level) {
        for (const bool voices : {false, true}) {
            for (Snapshot& entry : snapshot) {
                const bool voice = entry.group.typeId == kVoice || entry.group.typeId == kFemaleVoice;
                if (entry.group.level != level || voice != voices || entry.note == nullptr) continue;
                // TimbreTeach has no type parameter, so the type is handed over in entry 0 of the
                // note and must be written before the call. The copied entry may hold another id,
                // since matching renews the candidates.
                entry.note->layerBlock[0].layerId = static_cast<uint16_t>(entry.group.typeId);
                TimbreTeach(entry.group.startTime, entry.note, static_cast<uint8_t>(level), nullptr);
            }
        }
    }
    for (Snapshot& entry : snapshot) {
        if (entry.note == nullptr) continue;
        // Destroying releases what the note holds, and delete then releases the record itself;
        // both are needed, in this order.
        DLNoteDataDestroy(entry.note);
        delete entry.note;
    }
    // The self-test begins and ends a busy cursor of its own, so this one is closed first.
    EndBusyCursor();
    return TimbreSelfTest();
}

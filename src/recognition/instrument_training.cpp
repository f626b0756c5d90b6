// Teaching the timbre store and undoing it (see instrument_training.h). Main thread.
#include "recognition/instrument_training.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "document/document_changes.h"
#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/status_hooks.h"
#include "platform/wide_format.h"
#include "recognition/fep_recognition_hooks.h"
#include "recognition/note_features.h"
#include "recognition/timbre_data_file.h"
#include "recognition/timbre_description.h"
#include "recognition/timbre_store.h"
#include "recognition/timbre_store_match.h"
#include "recognition/training_hooks.h"

namespace {

// Window lengths of a teach, seconds: the longest tried first, the shortest tried last.
constexpr double kLongestWindowSeconds = 0.05;
// With a time step of 0.01 s, WindowFrames turns the two limits into 5 and 2 frames. TeachWindows
// then tries 5, halves to 2, and stops because the next half, 1, is below the shortest.
constexpr double kShortestWindowSeconds = 0.02;

// max(1, trunc(seconds / step + 0.5)).
int32_t WindowFrames(double seconds, double step) {
    // The negated test also catches a NaN step, which a plain step <= 0 would let through to the
    // division.
    if (!(step > 0.0)) return 1;
    const double frames = std::trunc(seconds / step + 0.5);
    return frames < 1.0 ? 1 : static_cast<int32_t>(frames);
}

// The time step of the teach: the current track's, else the body's own.
double TeachTimeStep(const DLNoteData* body) {
    // The index is tested first because a negative DLCurrentTrack must not reach DLTracks.
    if (DLCurrentTrack >= 0 && DLTracks[DLCurrentTrack].timeStep > 0.0) return DLTracks[DLCurrentTrack].timeStep;
    return body->timeStep;
}

// Copies text into the group's name, cut to fit.
void CopyGroupName(char16_t* destination, const char16_t* text) {
    uint32_t i = 0;
    // Stopping one unit early leaves room for the terminator written after the loop.
    for (; i + 1 < kTimbreGroupNameUnits && text[i] != 0; ++i) destination[i] = text[i];
    destination[i] = 0;
}

bool SameName(const char16_t* a, const char16_t* b) {
    uint32_t i = 0;
    // The loop stops at the first difference, at the end of a, or at the last unit a stored name
    // can have.
    for (; i + 1 < kTimbreGroupNameUnits && a[i] != 0 && a[i] == b[i]; ++i) {
    }
    // Reaching the last unit counts as equal, so a document name that CopyGroupName had to cut
    // still matches the full name it came from.
    return a[i] == b[i] || i + 1 == kTimbreGroupNameUnits;
}

// The group of an earlier teach of the same note: same note byte, start time and document.
int32_t FindTaughtGroup(const TimbreStore& store, uint8_t note, float startTime, const char16_t* name) {
    for (uint32_t i = 0; i < store.groupCount; ++i) {
        const TimbreGroup* group = store.groups[i];
        // The start time is compared exactly, so a repeated teach is recognised only when the
        // caller passes the identical float. The lowest matching index wins.
        if (group != nullptr && group->note == note && group->startTime == startTime && SameName(group->name, name)) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Releases a body made by the rendered-copy hook or NoteDataCopy.
void FreeBody(DLNoteData* body) {
    if (body == nullptr) return;
    // Destroy releases what the body holds; the struct itself still has to be deleted afterwards.
    DLNoteDataDestroy(body);
    delete body;
}

// Makes a new group in the store; -1 (after the message) when the table is full or memory fails.
int32_t AddGroup(TimbreStore& store, const TimbreDescription& query, uint8_t level, float startTime,
                 const char16_t* name, const DLNoteData* copy) {
    if (store.groupCount >= store.groupCapacity) {
        ShowMessage(0, u"Out of space to store new timbre group descriptions", 0);
        return -1;
    }
    // Zeroed memory matters here: sourceNote stays null unless a copy is kept below, and mark
    // starts at 0.
    auto* group = static_cast<TimbreGroup*>(std::calloc(1, sizeof(TimbreGroup)));
    if (group == nullptr) return -1;
    group->level = level;
    group->typeId = query.layerId;
    group->note = query.note;
    CopyGroupName(group->name, name);
    group->startTime = startTime;
    if (level != 0) {
        DLNoteData* kept = nullptr;
        // A failed copy is tolerated. The group is still added, only without its source note.
        if (NoteDataCopy(copy, &kept, false, false, false, 0, nullptr, true, -1.0f, -1.0f, true) == 1) {
            group->sourceNote = kept;
        }
    }
    store.groups[store.groupCount] = group;
    // Returns the index just filled, which is the count before it grows. AddDescription stores
    // this index in the descriptions.
    return static_cast<int32_t>(store.groupCount++);
}

// Adds the description under the group; false (after the message) when the table is full.
bool AddDescription(TimbreStore& store, const TimbreDescription& query, int32_t group) {
    if (store.descriptionCount >= store.descriptionCapacity) {
        ShowMessage(0, u"Out of space to store new timbre descriptions", 0);
        return false;
    }
    auto* stored = static_cast<TimbreDescription*>(std::calloc(1, sizeof(TimbreDescription)));
    if (stored == nullptr) return false;
    stored->count = query.count;
    // Only count values are copied from each array; the rest of the stored arrays stay zero from
    // calloc.
    std::memcpy(stored->amplitude, query.amplitude, sizeof(float) * query.count);
    std::memcpy(stored->phase, query.phase, sizeof(float) * query.count);
    stored->inharmonicityRatio = query.inharmonicityRatio;
    // The link is an index, not a pointer. Groups must therefore keep their positions, which holds
    // because teaching appends at the end and TrainingUndo removes from the end.
    stored->groupIndex = group;
    store.descriptions[store.descriptionCount++] = stored;
    return true;
}

// Steps 3 to 5 of a teach over the rendered copy. Returns whether the store changed.
bool TeachWindows(TimbreStore& store, DLNoteData* copy, float startTime, uint8_t level, double step) {
    float low = 0.0f;
    float high = 0.0f;
    NoteEnergyBand(copy, &low, &high);
    const int32_t longest = WindowFrames(kLongestWindowSeconds, step);
    const int32_t shortest = WindowFrames(kShortestWindowSeconds, step);
    if (shortest > longest) return false;
    const char16_t* name = TrainingDocumentName();
    bool describedAny = false;
    int32_t group = -1;
    bool changed = false;
    // Tries one window length over the whole note and halves it only if no window of that length
    // could be described. Once describedAny is set, the current pass still finishes, but no
    // shorter one starts.
    for (int32_t w = longest; !describedAny && w >= shortest && w > 0; w /= 2) {
        int32_t f = copy->firstFrame;
        // A window must lie wholly before endFrame. A note shorter than w gets no pass at this
        // length and falls through to the next half.
        while (f <= copy->endFrame - w) {
            TimbreDescription query{};
            if (!BuildTimbreDescription(low, high, &query, copy, &f, w)) {
                // A failed window moves on by one frame, while a described one moves on by its
                // full length, so that described windows do not overlap.
                f += 1;
                continue;
            }
            // Looked up only at the first described window, because the note byte comes from the
            // query. For a note already taught, nothing is added: its group is relabelled and the
            // teach ends.
            if (!describedAny && store.groupCount > 0) {
                const int32_t earlier = FindTaughtGroup(store, query.note, startTime, name);
                if (earlier >= 0) {
                    store.groups[earlier]->typeId = query.layerId;
                    store.groups[earlier]->level = level;
                    return true;
                }
            }
            // Set even when the store already matches the window well, so a familiar note does not
            // trigger a pass with shorter windows.
            describedAny = true;
            // The match runs against the store as it stands now, including descriptions added by
            // earlier windows of this same note.
            const float match =
                TimbreStoreMatch(query, nullptr, -1, nullptr, nullptr, nullptr, false, &store, -1, true);
            if (match < kTeachNewDescriptionBelow) {
                // The group is made only when the first description needs it, so a note the store
                // already matches throughout leaves no empty group behind.
                if (group < 0) {
                    group = AddGroup(store, query, level, startTime, name, copy);
                    if (group < 0) return changed;
                    changed = true;
                }
                if (!AddDescription(store, query, group)) return changed;
            }
            f += w;
        }
    }
    return changed;
}

}  // namespace

// Renders a copy of the note, describes its windows through TeachWindows and passes the store to
// TimbreStoreSync. With a null store it works on a local TimbreStore object, so changed counts
// live there until that sync. A store supplied by the caller gets no undo entry.
bool TimbreTeach(float startTime, DLNoteData* body, uint8_t level, TimbreStore* store) {
    if (body == nullptr) return false;
    TimbreStore global{};
    if (store == nullptr) {
        global = TimbreStoreOpen();
        store = &global;
        // Must come before anything is added, since the entry holds the counts TrainingUndo
        // returns to.
        TrainingUndoPush(store);
    }
    const uint16_t layerId = body->layerBlock[0].layerId;
    body->layerBlock[0].layerId = 0;
    DLNoteData* copy = TrainingRenderCopy(body);
    // Restored before the null test, so that a failed render also leaves the caller's body with
    // its own layer id.
    body->layerBlock[0].layerId = layerId;
    if (copy == nullptr) return false;
    // The description builder is given only the copy, so the copy must carry the taught type as
    // well.
    copy->layerBlock[0].layerId = layerId;
    for (uint32_t i = 0; i < store->groupCount; ++i) store->groups[i]->mark = 0;
    const bool changed = TeachWindows(*store, copy, startTime, level, TeachTimeStep(body));
    FreeBody(copy);
    TimbreStoreSync(*store);
    return changed;
}

void TrainingUndoPush(TimbreStore* store) {
    TimbreStore global{};
    if (store == nullptr) {
        global = TimbreStoreOpen();
        store = &global;
    }
    if (store->undo == nullptr) return;
    // A reference to the shared slot: the reset below installs the buffer for later calls too, not
    // just in a local store object.
    std::unique_ptr<TrainingUndoBuffer>& buffer = *store->undo;
    if (!buffer) {
        buffer.reset(new (std::nothrow) TrainingUndoBuffer{});
        if (!buffer) return;
    }
    // The teach itself goes on without an entry. A later undo returns to the last recorded counts
    // and so also takes back the unrecorded teaches after it.
    if (buffer->count >= kTrainingUndoCapacity) {
        ShowMessage(0, u"Instrument training undo buffer full. Please save and restart Korvo.", 0);
        return;
    }
    buffer->groupCounts[buffer->count] = store->groupCount;
    buffer->descriptionCounts[buffer->count] = store->descriptionCount;
    ++buffer->count;
}

void TrainingUndo(TimbreStore* store) {
    TimbreStore global{};
    if (store == nullptr) {
        global = TimbreStoreOpen();
        store = &global;
    }
    if (store->undo == nullptr || !*store->undo) return;
    TrainingUndoBuffer& buffer = **store->undo;
    if (buffer.count == 0) {
        SysBeep(1);
        return;
    }
    // count is the next free entry, so it is lowered first and then indexes the latest one.
    --buffer.count;
    const uint32_t groups = buffer.groupCounts[buffer.count];
    const uint32_t descriptions = buffer.descriptionCounts[buffer.count];
    // Everything past the recorded counts was appended later. With 10 groups and 40 descriptions
    // recorded and 11 and 46 present, descriptions 40 to 45 and group 10 are freed.
    for (uint32_t i = descriptions; i < store->descriptionCount; ++i) {
        std::free(store->descriptions[i]);
        store->descriptions[i] = nullptr;
    }
    // The count is only ever lowered. If the store already holds fewer entries than recorded, the
    // loop frees nothing and the count stays.
    if (descriptions < store->descriptionCount) store->descriptionCount = descriptions;
    for (uint32_t i = groups; i < store->groupCount; ++i) {
        // The kept note hangs off the group, so it has to go before the group's own memory.
        TimbreGroupFreeNote(store->groups[i]);
        std::free(store->groups[i]);
        store->groups[i] = nullptr;
    }
    if (groups < store->groupCount) store->groupCount = groups;
    // The sync precedes the re-run so that recognition does not work from the old counts and reach
    // freed entries.
    TimbreStoreSync(*store);
    DLRerunInstrumentRecognition(false);
    AnnounceDocumentChange({DocumentChange::NoteImagesStale});
}

void SaveTimbreTrainingData(const char16_t* baseName) {
    if (TimbreTrainingEnabled == 0) return;
    char16_t path[kFolderPathCapacity];
    if (baseName != nullptr && baseName[0] != 0) {
        fb_swprintf(path, kFolderPathCapacity, u"%s.idat", baseName);
        WriteTimbreTrainingFile(path, true, nullptr);
        return;
    }
    GetSharedFolderPath(path, u"idat_training");
    WriteTimbreTrainingFile(path, true, nullptr);
    GetSharedFolderPath(path, u"idat");
    WriteTimbreTrainingFile(path, false, nullptr);
}

void DLRerunInstrumentRecognition(bool assign) {
    const uint32_t flag = assign ? 1u : 0u;
    TrainingRerunBracket(true);
    DLRecogniseInstruments(flag, flag);
    // Closes the bracket opened above; an early return added between the two calls would leave it
    // open.
    TrainingRerunBracket(false);
}

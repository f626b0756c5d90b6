// Note lists of a track (see note_list.h).
#include "document/notes/note_list.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/message_box.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "platform/task.h"
#include "scripting/script_references.h"

namespace {

// Shrinks happen only from this capacity on, so a list keeps at least 4096 spare slots afterwards.
constexpr uint32_t kShrinkThreshold = 12288;

// The list of a track and list argument, or null for a track not below DLNumTracks or a list above 1.
DLNoteList* ListOf(uint32_t track, uint32_t list) {
    if (track >= DLNumTracks || list > 1) return nullptr;
    return &DLTracks[track].noteLists[list];
}

// A reallocated note array of `records` records, or null (the old array then stays valid).
DLNote* ResizeNotes(DLNote* notes, uint32_t records) {
    return static_cast<DLNote*>(std::realloc(notes, static_cast<size_t>(records) * sizeof(DLNote)));
}

}  // namespace

uint32_t DLAddNotes(uint32_t track, uint32_t list, uint32_t n) {
    DLNoteList* notes = ListOf(track, list);
    if (notes == nullptr) return 0;
    assert(NoteListIsValid(track, kNoteListOrderUnchecked));
    if (static_cast<uint64_t>(notes->count) + n > kMaxNotesPerList) return 0;
    if (notes->capacity == 0) {
        DLNote* array = static_cast<DLNote*>(std::malloc(static_cast<size_t>(n + kNoteListGrowth) * sizeof(DLNote)));
        if (array == nullptr) return 0;
        notes->notes = array;
        notes->capacity = n + kNoteListGrowth;
    } else if (notes->count + n > notes->capacity) {
        // Old capacity plus n plus the growth step, so the list grows in fixed steps.
        const uint32_t capacity = notes->capacity + n + kNoteListGrowth;
        DLNote* array = ResizeNotes(notes->notes, capacity);
        if (array == nullptr) return 0;  // the old array, count and capacity stay
        notes->notes = array;
        notes->capacity = capacity;
    }
    std::memset(static_cast<void*>(notes->notes + notes->count), 0, static_cast<size_t>(n) * sizeof(DLNote));
    assert(NoteListIsValid(track, kNoteListOrderUnchecked));
    return 1;
}

uint32_t DLRemoveNote(uint32_t track, uint32_t list) {
    if (track >= DLNumTracks) {
        ShowMessage(0, u"DLRemoveNote() - Track does not exist", 0);
        return 0;
    }
    DLNoteList* notes = ListOf(track, list);
    if (notes == nullptr || notes->count == 0) {
        ShowMessage(0, u"DLRemoveNote() - Note does not exist", 0);
        return 0;
    }
    --notes->count;
    if (notes->count == 0) {
        std::free(notes->notes);
        notes->notes = nullptr;
        notes->capacity = 0;
        return 1;
    }
    if (notes->capacity >= kShrinkThreshold && notes->capacity - kShrinkThreshold >= notes->count) {
        const uint32_t capacity = notes->capacity - kNoteListGrowth;
        DLNote* array = ResizeNotes(notes->notes, capacity);
        // A failed shrink keeps the larger array: the note is removed either way, and restoring the
        // count would bring back the stale copy of the last note that the caller left behind.
        if (array == nullptr) return 1;
        notes->notes = array;
        notes->capacity = capacity;
    }
    return 1;
}

uint32_t DLSetNumNotes(uint32_t track, uint32_t list, uint32_t n) {
    if (track >= DLNumTracks) {
        ShowMessage(0, u"DLSetNumNotes() - Track does not exist", 0);
        return 0;
    }
    DLNoteList* notes = ListOf(track, list);
    if (notes == nullptr) return 0;
    assert(NoteListIsValid(track, kNoteListOrderUnchecked));
    if (notes->count == n) return 1;
    if (n == 0) {
        std::free(notes->notes);
        notes->notes = nullptr;
        notes->count = 0;
        notes->capacity = 0;
        return 1;
    }
    if (n > kMaxNotesPerList) return 0;
    const uint32_t capacity = n + kNoteListFileSpare;
    DLNote* array = notes->capacity == 0
                        ? static_cast<DLNote*>(std::malloc(static_cast<size_t>(capacity) * sizeof(DLNote)))
                        : ResizeNotes(notes->notes, capacity);
    if (array == nullptr) return 0;  // the old array, count and capacity stay
    notes->notes = array;
    notes->capacity = capacity;
    notes->count = n;
    assert(NoteListIsValid(track, kNoteListOrderUnchecked));
    return 1;
}

void DLFreeNoteData(DLNote* note, int32_t index) {
    if (note == nullptr || note->partCount == 0) return;
    // The record holds one part, so only part 0 can carry a body whatever the count says.
    const int32_t parts = 1;
    if (index >= 0 && (index > note->partCount - 1 || index >= parts)) return;
    DLNoteData*& body = note->part.body;
    if (body == nullptr) return;
    DLNoteDataDestroy(body);
    delete body;
    body = nullptr;
}

void DLReleaseNoteScriptObject(DLNoteList* lists, uint32_t list, uint32_t index) {
    if (lists == nullptr || list > 1) return;
    DLNoteList& notes = lists[list];
    if (index >= notes.count || notes.notes == nullptr) return;
    void*& reference = notes.notes[index].scriptAttributes;
    if (reference == nullptr) return;
    ScriptReleaseReference(reference);
    reference = nullptr;
}

void DLFreeNoteLists(DLTrack* record, uint32_t keepArrays) {
    if (record == nullptr) return;
    EditLockGuard editLock;
    NoteGroupsFreeAll(record);
    // Script references belong to the interpreter, which only the main task may touch.
    const bool onMainTask = IsMainTask();
    const uint32_t lists = record->listCount < 2 ? record->listCount : 2;
    for (uint32_t l = 0; l < lists; ++l) {
        DLNoteList& notes = record->noteLists[l];
        if (notes.capacity == 0) continue;
        if (onMainTask) {
            for (uint32_t i = 0; i < notes.count; ++i) DLReleaseNoteScriptObject(record->noteLists, l, i);
        }
        if (keepArrays != 0) {
            notes.count = 0;
            continue;
        }
        for (uint32_t i = 0; i < notes.count; ++i) {
            DLFreeNoteData(&notes.notes[i], -1);
            DLNoteFreeNotation(&notes.notes[i]);
        }
        notes.count = 0;
        notes.capacity = 0;
        std::free(notes.notes);
        notes.notes = nullptr;
    }
    std::free(record->backgroundImage);
    record->backgroundImage = nullptr;
    record->backgroundImageSize = 0;
}

bool NoteListIsValid(uint32_t track, uint32_t sortedFrom) {
    if (track >= DLNumTracks || track >= kMaxTracks) return false;
    const DLTrack& record = DLTracks[track];
    for (const DLNoteList& list : record.noteLists) {
        if ((list.notes == nullptr) != (list.capacity == 0)) return false;
        if (list.count > list.capacity || list.count > kMaxNotesPerList) return false;
    }
    const DLNoteList& list = record.noteLists[0];
    for (uint32_t i = sortedFrom; i < list.count && i + 1 < list.count; ++i) {
        if (list.notes[i + 1].placementStart < list.notes[i].placementStart) return false;
    }
    if (static_cast<int32_t>(track) == DLCurrentTrack) {
        const int64_t count = list.count;
        for (const int32_t index : {CurrentNoteIndex, SecondNoteIndex}) {
            if (index < -1 || index >= count) return false;
        }
    }
    return true;
}

// Untouched copies and revert (see unedited_copy.h). Main thread.
#include "storage/unedited_copy.h"

#include <cstdlib>

#include "document/fep_loading.h"
#include "document/note_set.h"
#include "document/selection.h"
#include "document/track_command_hooks.h"
#include "platform/file_operations.h"
#include "platform/message_text.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"
#include "storage/file_command_hooks.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_marks.h"
#include "storage/undo_store.h"

namespace {

// Units of the question's text.
constexpr uint32_t kQuestionUnits = 384;

// Sets path to "%s<suffix>" of base; false when it does not fit.
bool AppendSuffix(char16_t* path, const char16_t* base, const char16_t* suffix) {
    // The terminating zero needs a unit too, hence >=: a joined length of kFepPathCapacity - 1
    // fits, and kFepPathCapacity is refused with path unchanged.
    if (WideLength(base) + WideLength(suffix) >= static_cast<size_t>(kFepPathCapacity)) return false;
    fb_swprintf(path, kFepPathCapacity, u"%s%s", base, suffix);
    return true;
}

// Puts the untouched copy in place of the project file through a temporary file beside it. False
// (the project file untouched) when the copy or the rename fails.
bool ReplaceWithUntouchedCopy(const FepListEntry& entry) {
    char16_t temporary[kFepPathCapacity] = {};
    if (!AppendSuffix(temporary, entry.documentPath, u".tmp")) return false;
    // A non-null result means failure. The rename is tried only after a complete copy, and a
    // partly written temporary file is removed on either failure.
    if (CopyFile(entry.uneditedPath, temporary) != nullptr || RenameFile(temporary, entry.documentPath) != nullptr) {
        if (FileExists(temporary)) DeleteFileChecked(temporary);
        return false;
    }
    return true;
}

}  // namespace

// More than a test: it also fills or clears the entry's uneditedPath, which
// ReplaceWithUntouchedCopy later uses as its source. RevertToUnedited therefore calls it first.
bool CurrentFepHasUneditedCopy() {
    FepListEntry* entry = FepListEntryAt(CurrentFep);
    if (entry == nullptr || entry->currentCut != 0) return false;
    if (entry->uneditedPath[0] != 0 && FileExists(entry->uneditedPath)) return true;
    // Reached when the stored path is empty or its file has gone, for example after the project
    // file got another path.
    if (entry->documentPath[0] != 0 && AppendSuffix(entry->uneditedPath, entry->documentPath, u".unedited") &&
        FileExists(entry->uneditedPath)) {
        return true;
    }
    entry->uneditedPath[0] = 0;
    return false;
}

void RevertToUnedited() {
    if (!CurrentFepHasUneditedCopy()) return;
    char16_t question[kQuestionUnits] = {};
    LoadAppString("MGS_QDundoall", question, kQuestionUnits);
    if (!FileCommandAskYesNo(question)) return;

    // The index is held in a local so that the steps below keep to one entry even if CurrentFep
    // changes while the Fep is removed.
    const int32_t fep = CurrentFep;
    TrackCommandStopPreview();
    // The last point at which the command can stop with the entry and its documents unchanged;
    // after it the project file on disk is already the reverted one.
    if (!ReplaceWithUntouchedCopy(FepListEntries[fep])) return;

    FepListSetChanged(fep, false, -1);
    FepListRemoveFep(fep, kRemoveFepThroughUnload, kRemoveFepKeepJobs, kRemoveFepKeepEntry, kRemoveFepKeepFiles);
    FepListEntry& entry = FepListEntries[fep];
    // The removal keeps the entry but may leave it without a history block; a zero-filled one
    // counts as an empty history.
    if (entry.undo == nullptr) {
        entry.undo = static_cast<FepUndoHistory*>(calloc(1, sizeof(FepUndoHistory)));
    }
    // The undo folder's path is made from the id, so a new id keeps later steps apart from those
    // of the discarded document.
    entry.fepId = TakeNextFepId();
    entry.selStart = -1.0f;
    entry.selEnd = -1.0f;
    entry.scriptMark = -1;
    // Comes last, because activation loads the document into the entry prepared above.
    FepActivate(fep, 0, 0);
}

void RevertSelectionToUnedited() {
    const NoteSet* selection = NoteSelectionSet;
    // A missing selection set counts both as no notes and as the whole range, so it leads to the
    // full revert.
    const bool noNotes = selection == nullptr || selection->count == 0;
    const bool wholeRange = selection == nullptr || (selection->start == 0.0f && selection->end == kWholeRangeEnd);
    if (noNotes && wholeRange) RevertToUnedited();
}

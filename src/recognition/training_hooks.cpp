// Hooks of timbre teaching (see training_hooks.h).
#include "recognition/training_hooks.h"

#include "platform/required_hook.h"

namespace {

// Keeps one process-wide slot for each hook set and passes the training code's calls on through
// them. Each setter swaps its slot and returns the old value, so a caller can put it back later.
// Each call fetches its hook through RequiredHook at the moment of use, so installation has to
// come first. The slots have no lock.
TrainingHooks InstalledHooks;
NoteInViewHook InstalledViewTest = nullptr;
ClipboardNotesHook InstalledClipboardNotes = nullptr;
RecognitionRerunHook InstalledRerunBracket = nullptr;

}  // namespace

// Replaces the whole set: a struct with only one member filled in resets the other to null.
TrainingHooks SetTrainingHooks(TrainingHooks hooks) {
    const TrainingHooks previous = InstalledHooks;
    InstalledHooks = hooks;
    return previous;
}

DLNoteData* TrainingRenderCopy(DLNoteData* body) {
    // Answered before the hook is fetched, so a null body needs no installed hook.
    if (body == nullptr) return nullptr;
    return RequiredHook(InstalledHooks.renderCopy, "TrainingHooks.renderCopy")(body);
}

const char16_t* TrainingDocumentName() {
    const char16_t* name = RequiredHook(InstalledHooks.documentName, "TrainingHooks.documentName")();
    return name != nullptr ? name : u"";
}

NoteInViewHook SetNoteInViewHook(NoteInViewHook hook) {
    const NoteInViewHook previous = InstalledViewTest;
    InstalledViewTest = hook;
    return previous;
}

bool TrainingNoteInView(uint32_t note) { return RequiredHook(InstalledViewTest, "NoteInViewHook")(note); }

ClipboardNotesHook SetClipboardNotesHook(ClipboardNotesHook hook) {
    const ClipboardNotesHook previous = InstalledClipboardNotes;
    InstalledClipboardNotes = hook;
    return previous;
}

const DLNote* TrainingClipboardNotes(uint32_t* count) {
    *count = 0;
    // The count is already 0 here, so a hook that leaves it unwritten reports no notes; count
    // itself must not be null.
    const DLNote* notes = RequiredHook(InstalledClipboardNotes, "ClipboardNotesHook")(count);
    if (notes == nullptr) *count = 0;
    return notes;
}

RecognitionRerunHook SetRecognitionRerunHook(RecognitionRerunHook hook) {
    const RecognitionRerunHook previous = InstalledRerunBracket;
    InstalledRerunBracket = hook;
    return previous;
}

void TrainingRerunBracket(bool starting) {
    RequiredHook(InstalledRerunBracket, "RecognitionRerunHook")(starting);
}

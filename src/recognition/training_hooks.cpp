// Hooks of timbre teaching (see training_hooks.h).
#include "recognition/training_hooks.h"

#include "document/note_data.h"

namespace {

TrainingHooks InstalledHooks;
NoteInViewHook InstalledViewTest = nullptr;
ClipboardNotesHook InstalledClipboardNotes = nullptr;
RecognitionRerunHook InstalledRerunBracket = nullptr;

}  // namespace

TrainingHooks SetTrainingHooks(TrainingHooks hooks) {
    const TrainingHooks previous = InstalledHooks;
    InstalledHooks = hooks;
    return previous;
}

DLNoteData* TrainingRenderCopy(DLNoteData* body) {
    if (body == nullptr) return nullptr;
    if (InstalledHooks.renderCopy != nullptr) return InstalledHooks.renderCopy(body);
    DLNoteData* copy = nullptr;
    if (NoteDataCopy(body, &copy, false, false, false, 0, nullptr, true, -1.0f, -1.0f, true) != 1) return nullptr;
    return copy;
}

const char16_t* TrainingDocumentName() {
    const char16_t* name = InstalledHooks.documentName != nullptr ? InstalledHooks.documentName() : nullptr;
    return name != nullptr ? name : u"";
}

NoteInViewHook SetNoteInViewHook(NoteInViewHook hook) {
    const NoteInViewHook previous = InstalledViewTest;
    InstalledViewTest = hook;
    return previous;
}

bool TrainingNoteInView(uint32_t note) { return InstalledViewTest == nullptr || InstalledViewTest(note); }

ClipboardNotesHook SetClipboardNotesHook(ClipboardNotesHook hook) {
    const ClipboardNotesHook previous = InstalledClipboardNotes;
    InstalledClipboardNotes = hook;
    return previous;
}

const DLNote* TrainingClipboardNotes(uint32_t* count) {
    *count = 0;
    if (InstalledClipboardNotes == nullptr) return nullptr;
    const DLNote* notes = InstalledClipboardNotes(count);
    if (notes == nullptr) *count = 0;
    return notes;
}

RecognitionRerunHook SetRecognitionRerunHook(RecognitionRerunHook hook) {
    const RecognitionRerunHook previous = InstalledRerunBracket;
    InstalledRerunBracket = hook;
    return previous;
}

void TrainingRerunBracket(bool starting) {
    if (InstalledRerunBracket != nullptr) InstalledRerunBracket(starting);
}

// Timbre teaching's services (see training_services.h). Relies on render/note_rendering.h (the plain
// copy render) and app/document_title.h. Main thread.
#include "app/training_services.h"

#include "app/document_title.h"
#include "document/note_data.h"
#include "recognition/training_hooks.h"
#include "render/note_rendering.h"

namespace {

DLNoteData* RenderPlainCopy(DLNoteData* body) {
    DLNoteData* copy = nullptr;
    if (FepRenderNote(body, &copy, nullptr, -1, kRenderModePlainCopy, 0.0f, nullptr, 0, 0.0f, -1.0f) != 1) {
        if (copy != nullptr) {
            DLNoteDataDestroy(copy);
            delete copy;
        }
        return nullptr;
    }
    return copy;
}

const char16_t* CurrentDocumentName() { return CurrentDocumentTitle; }

}  // namespace

void InstallTrainingServices() { SetTrainingHooks({RenderPlainCopy, CurrentDocumentName}); }

// The per-frame time-step array of a note body (see note_step_array.h).
#include "document/notes/note_step_array.h"

#include <cstdlib>

#include "document/document_internal.h"
#include "document/notes/note_data.h"

int NoteDataResetStepArray(DLNoteData* body) {
    if (body == nullptr) return 0;
    const int32_t frames = NoteDataFrameCount(body);
    // An existing array is refilled in place and never resized, so it must already hold at least
    // the body's current frame count.
    if (body->stepArray == nullptr) {
        body->stepArray = AllocateZeroed<float>(static_cast<size_t>(frames));
        if (body->stepArray == nullptr) return 0;
    }
    for (int32_t t = 0; t < frames; ++t) body->stepArray[t] = body->timeStep;
    return 1;
}

void NoteDataDropUniformStepArray(DLNoteData* body) {
    if (body == nullptr || body->stepArray == nullptr) return;
    const int32_t frames = NoteDataFrameCount(body);
    for (int32_t t = 0; t < frames; ++t) {
        // A single differing entry keeps the whole array. Exact comparison suffices because
        // NoteDataResetStepArray copies this same float into the entries.
        if (body->stepArray[t] != body->timeStep) return;
    }
    std::free(body->stepArray);
    body->stepArray = nullptr;
}

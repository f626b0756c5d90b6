// Note records and render-body slots for the note-rendering tests: a note placed on the fixture track
// around a small body, and a slot that destroys whatever render body a test leaves in it.
#pragma once

#include <cstdint>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "render_track_fixture.h"

// A render-body slot as the mixer and exports own one.
struct RenderSlot {
    DLNoteData* body = nullptr;
    RenderSlot() = default;
    RenderSlot(const RenderSlot&) = delete;
    RenderSlot& operator=(const RenderSlot&) = delete;
    ~RenderSlot() {
        if (body == nullptr) return;
        DLNoteDataDestroy(body);
        delete body;
    }
};

// A note of the given body placed at startSeconds for its frames at the body's time step.
inline DLNote PlacedNote(DLNoteData* body, float startSeconds) {
    DLNote note{};
    DLNoteInit(&note, 1);
    const float length = body->timeStep * static_cast<float>(NoteDataFrameCount(body));
    note.sourceStart = note.start = note.placementStart = note.sortedStart = startSeconds;
    note.sourceEnd = note.end = note.placementEnd = note.sortedEnd = startSeconds + length;
    note.part.body = body;
    return note;
}

// Gives every frame of a pitched body the data pitch `from` and the target pitch `to` (Hz).
inline void MovePitch(DLNoteData* body, float from, float to) {
    for (int32_t t = 0; t < NoteDataPitchFrameCount(body); ++t) {
        body->formant[t] = from;
        body->pitch[t] = to;
    }
}

// Frame positions [first, end) at which the render body holds its target pitch as data pitch, i.e.
// were re-pitched by a render; as one bit per frame.
inline std::vector<bool> RepitchedFrames(const DLNoteData* renderBody) {
    std::vector<bool> done(static_cast<size_t>(NoteDataPitchFrameCount(renderBody)));
    for (size_t t = 0; t < done.size(); ++t) done[t] = renderBody->formant[t] == renderBody->pitch[t];
    return done;
}

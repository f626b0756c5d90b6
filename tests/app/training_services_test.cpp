// Timbre teaching's services as the shell installs them: the view test is the editor's (no note is in
// view without a current track, where the default would take every note) and the clipboard's notes are
// the note clipboard's own.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/training_services.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "recognition/training_hooks.h"
#include "storage/fep_list_training_layers.h"
#include "storage/note_clipboard.h"

namespace {

// Checks which answers the training code gets once InstallTrainingServices has run. SetUp takes
// out the five services and keeps the previous ones, empties the note clipboard and then installs;
// the test asks through TrainingNoteInView and TrainingClipboardNotes; TearDown puts everything
// back. The current track and the clipboard are globals shared with other tests, so they are saved
// and restored as well.
class TrainingServices : public ::testing::Test {
protected:
    void SetUp() override {
        // Each setter returns what was installed before. Clearing must come before the install
        // below, or the empty values would replace the services under test.
        previousHooks = SetTrainingHooks({});
        previousView = SetNoteInViewHook(nullptr);
        previousClipboard = SetClipboardNotesHook(nullptr);
        previousRerun = SetRecognitionRerunHook(nullptr);
        previousLayers = SetFepListTrainingLayersService(nullptr);
        previousTrack = DLCurrentTrack;
        previousClipboardNotes = NoteClipboard.notes;
        previousClipboardCount = NoteClipboard.count;
        NoteClipboard.notes = nullptr;
        NoteClipboard.count = 0;
        InstallTrainingServices();
    }
    void TearDown() override {
        // The clipboard may still point at the test's local array, which no longer exists here, so
        // the pointer is overwritten without being read.
        NoteClipboard.notes = previousClipboardNotes;
        NoteClipboard.count = previousClipboardCount;
        DLCurrentTrack = previousTrack;
        SetTrainingHooks(previousHooks);
        SetNoteInViewHook(previousView);
        SetClipboardNotesHook(previousClipboard);
        SetRecognitionRerunHook(previousRerun);
        SetFepListTrainingLayersService(previousLayers);
    }

    TrainingHooks previousHooks;
    NoteInViewHook previousView = nullptr;
    ClipboardNotesHook previousClipboard = nullptr;
    RecognitionRerunHook previousRerun = nullptr;
    FepListTrainingLayersService previousLayers = nullptr;
    int32_t previousTrack = -1;
    DLNote* previousClipboardNotes = nullptr;
    uint32_t previousClipboardCount = 0;
};

}  // namespace

TEST_F(TrainingServices, TheViewTestAndTheClipboardAreTheEditorsAndTheClipboardsOwn) {
    DLCurrentTrack = -1;
    EXPECT_FALSE(TrainingNoteInView(0)) << "without a current track no note should be in the editor's view";

    // Starts at 7 so that the 0 expected below proves the call wrote the count.
    uint32_t count = 7;
    EXPECT_EQ(TrainingClipboardNotes(&count), nullptr) << "an empty clipboard handed out notes";
    EXPECT_EQ(count, 0u) << "an empty clipboard reported notes";

    DLNote notes[2] = {};
    NoteClipboard.notes = notes;
    NoteClipboard.count = 2;
    // Compares addresses, so a copy of the notes would fail.
    EXPECT_EQ(TrainingClipboardNotes(&count), notes) << "the clipboard's notes were not handed out";
    EXPECT_EQ(count, 2u) << "the clipboard's note count";
}

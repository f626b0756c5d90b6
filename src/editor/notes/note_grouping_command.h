// The editor's group command: the selected notes, or with none selected the notes of the time
// selection, become a new boxed note group of the current track. Relies on editor/edit_brackets.h,
// document/notes/note_group_tree.h and the note image cache. Main thread.
#pragma once

// Groups the selected notes inside one edit bracket (an undo step first when storeUndo); with no note
// selected, the notes of the time selection, unless that range is empty and no layer is selected.
// Refusals of the group tree change nothing.
// A group made from a time selection is like one made from selected notes; it carries no mark of its own.
void GroupSelectedNotes(bool storeUndo);

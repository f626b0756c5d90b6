// The Escape key of the editing view: the first of a chain of things that can be called off, from a
// running drag (cancelled; the undo step its own drag stored is undone) through the rubber band, open
// menus, live input (an armed recording that waits to start is stopped once the cancel key is let go),
// playback and a harmonic transfer to the selection and at last the loop range. Relies on the drag
// callbacks, the undo commands, the recording commands, the transport and the selection. Main thread.
#pragma once

// Runs the Escape chain once.
void EscapeKeyCommand();

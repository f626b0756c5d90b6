// The leave-one-out self-test of the timbre store and the rebuild of the store from its own examples.
// The self-test matches each group's kept note against every other group and writes the mean match
// and mismatch scores per type to "InstSelfTest.txt" in the shared folder; the rebuild re-teaches
// every kept note, most confident levels first. Nothing in the application calls them (training is
// off); tests do. Relies on recognition/timbre_match_note.h, instrument_training.h and
// platform/file_layer.h. Main thread, never while recognition workers read the store.
#pragma once

#include "platform/file_error.h"

// Runs the self-test over the global store and writes its report. Groups without a kept note (those
// read from the training data file) are passed over, and so is a group whose own type does not score
// above 0. Returns the result of closing the report (null on success).
FileErrorRecord* TimbreSelfTest();

// Empties the global store and teaches it again from its groups' kept notes: for levels 5 down to 1,
// first the groups of other types, then the voices (types 1 and 2), each in store order, each note on
// its group's type. Groups without a kept note are lost. Then runs the self-test and returns its result.
FileErrorRecord* RebuildTimbreStore();

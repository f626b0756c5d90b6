// The edits-in-progress flag: raised while an operation rewrites many notes at once (paste, undo store and
// restore, note joins, drags, sorting), so that per-note hooks and redraws can wait for the end.
// Each bulk edit saves the value it finds, raises it and puts the saved value back when done, so the
// edits nest. Main thread, or the thread that holds the edit lock.
#pragma once

// True while a bulk edit of notes runs; false at start.
extern bool EditsInProgress;

// Raises EditsInProgress for the lifetime of the object and puts back the value found at construction.
class BulkEditScope {
public:
    BulkEditScope() : saved_(EditsInProgress) { EditsInProgress = true; }
    ~BulkEditScope() { EditsInProgress = saved_; }
    BulkEditScope(const BulkEditScope&) = delete;
    BulkEditScope& operator=(const BulkEditScope&) = delete;

private:
    bool saved_;
};

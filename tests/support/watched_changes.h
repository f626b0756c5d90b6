// Keeps every document change record of one kind announced while it lives, so a test can see what the
// product told the application (a panel refresh, a Fep added, a row to fly in) beside the listeners the
// composition root installed, which still answer; or hands each record of a few kinds to the test's own
// function, for records whose arrays live only while the listeners run. Main thread, where the records
// reach listeners at once.
#pragma once

#include <initializer_list>
#include <vector>

#include "document/document_changes.h"

class WatchedChanges {
public:
    explicit WatchedChanges(DocumentChange change)
        : id_(ListenToDocumentChanges(change, [this](const DocumentChangeRecord& record) { seen_.push_back(record); })) {}
    ~WatchedChanges() { StopListeningToDocumentChanges(id_); }
    WatchedChanges(const WatchedChanges&) = delete;
    WatchedChanges& operator=(const WatchedChanges&) = delete;

    // The records seen so far, oldest first.
    const std::vector<DocumentChangeRecord>& Seen() const { return seen_; }
    size_t Count() const { return seen_.size(); }
    void Clear() { seen_.clear(); }

private:
    std::vector<DocumentChangeRecord> seen_;
    DocumentChangeListenerId id_;
};

class ScopedChangeListener {
public:
    ScopedChangeListener(std::initializer_list<DocumentChange> changes, const DocumentChangeListener& listener) {
        for (const DocumentChange change : changes) ids_.push_back(ListenToDocumentChanges(change, listener));
    }
    ~ScopedChangeListener() {
        for (const DocumentChangeListenerId id : ids_) StopListeningToDocumentChanges(id);
    }
    ScopedChangeListener(const ScopedChangeListener&) = delete;
    ScopedChangeListener& operator=(const ScopedChangeListener&) = delete;

private:
    std::vector<DocumentChangeListenerId> ids_;
};

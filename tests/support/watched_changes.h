// Keeps every document change record of one kind announced while it lives, so a test can see what the
// product told the application (a panel refresh, a Fep added, a row to fly in) beside the listeners the
// composition root installed, which still answer. Main thread, where the records reach listeners at once.
#pragma once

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

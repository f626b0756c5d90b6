// The listener table of the document's change records (see document_changes.h). It is touched on the
// main thread only, so it needs no lock: a record announced elsewhere is handed to the main queue
// first. A listener may add or remove listeners while it runs; the delivery walks a copy.
#include "document/document_changes.h"

#include <utility>
#include <vector>

#include "platform/main_queue.h"
#include "platform/task.h"

namespace {

struct Listening {
    DocumentChangeListenerId id;
    DocumentChange change;
    DocumentChangeListener listener;
};

std::vector<Listening> listeners;
DocumentChangeListenerId lastId = 0;

void Deliver(const DocumentChangeRecord& record) {
    const std::vector<Listening> now = listeners;
    for (const Listening& listening : now) {
        if (listening.change == record.change) listening.listener(record);
    }
}

}  // namespace

DocumentChangeListenerId ListenToDocumentChanges(DocumentChange change, DocumentChangeListener listener) {
    listeners.push_back({++lastId, change, std::move(listener)});
    return lastId;
}

void StopListeningToDocumentChanges(DocumentChangeListenerId id) {
    std::erase_if(listeners, [id](const Listening& listening) { return listening.id == id; });
}

void AnnounceDocumentChange(const DocumentChangeRecord& record) {
    if (IsMainTask()) {
        Deliver(record);
    } else {
        PostToMainQueue([record] { Deliver(record); });
    }
}

bool HasDocumentChangeListener(DocumentChange change) {
    for (const Listening& listening : listeners) {
        if (listening.change == change) return true;
    }
    return false;
}

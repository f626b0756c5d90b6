// Changes the document model announces to whoever shows or plays it. A lower folder (document, storage,
// engine, render) that must let the application know something happened posts a typed record here
// instead of calling up through a hook: the application's listeners (installed by each program's
// composition root) redraw, drop stale images or renderings, and so on. Nothing above the announcer is
// named or called from it, and a program with no listener for a kind simply shows nothing for it.
// Announced on the main thread, a record reaches the listeners at once, in the order they listen; from
// any other thread it is posted to the main queue (platform/main_queue.h) and reaches them there.
#pragma once

#include <cstdint>
#include <functional>

// What changed. Each kind says what its record's fields hold.
enum class DocumentChange : uint8_t {
    // The main view must be drawn again; no fields.
    MainViewRedraw,
    // A FepList entry whose stem pre-separation runs is being removed with its queued jobs, so the
    // running separation is to be cancelled; fep: the entry's Fep id.
    FepSeparationDropped,
};

struct DocumentChangeRecord {
    DocumentChange change = DocumentChange::MainViewRedraw;
    int32_t track = -1;  // the track concerned; -1 none or every track
    int32_t fep = -1;    // the FepList entry concerned; -1 none
    int32_t value = 0;   // a kind's own number, as its kind says
};

using DocumentChangeListener = std::function<void(const DocumentChangeRecord&)>;

// A listener stays until the handle that added it is removed with StopListeningToDocumentChanges.
using DocumentChangeListenerId = uint32_t;

// Adds a listener for every record of the kind. Main thread.
DocumentChangeListenerId ListenToDocumentChanges(DocumentChange change, DocumentChangeListener listener);

// Removes the listener; an unknown handle is ignored. Main thread.
void StopListeningToDocumentChanges(DocumentChangeListenerId id);

// Tells the listeners of the record's kind: at once on the main thread, through the main queue from any
// other thread. Any thread.
void AnnounceDocumentChange(const DocumentChangeRecord& record);

// Whether anything listens for the kind (each program's composition-root test asks). Main thread.
bool HasDocumentChangeListener(DocumentChange change);

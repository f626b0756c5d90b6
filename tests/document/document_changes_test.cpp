// The document's change records: a listener hears exactly the kind it listens to, at once on the main
// thread and only after the main queue is drained when the record comes from another thread, and a
// removed listener hears nothing more.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "document/document_changes.h"
#include "platform/main_queue.h"

namespace {

struct HeardRecords {
    std::vector<DocumentChangeRecord> heard;
    DocumentChangeListenerId id = 0;

    explicit HeardRecords(DocumentChange change) {
        id = ListenToDocumentChanges(change, [this](const DocumentChangeRecord& r) { heard.push_back(r); });
    }
    ~HeardRecords() { StopListeningToDocumentChanges(id); }
};

}  // namespace

TEST(DocumentChanges, ARecordFromTheMainThreadReachesItsListenersAtOnce) {
    DrainMainQueue();
    HeardRecords redraws(DocumentChange::ViewScrollRange);
    EXPECT_TRUE(HasDocumentChangeListener(DocumentChange::ViewScrollRange));

    AnnounceDocumentChange({DocumentChange::ViewScrollRange, 3, 7, 11});

    ASSERT_EQ(redraws.heard.size(), 1u);
    EXPECT_EQ(redraws.heard[0].track, 3);
    EXPECT_EQ(redraws.heard[0].fep, 7);
    EXPECT_EQ(redraws.heard[0].value, 11);
}

TEST(DocumentChanges, ARecordFromAnotherThreadWaitsForTheMainQueue) {
    DrainMainQueue();
    HeardRecords redraws(DocumentChange::ViewScrollRange);

    std::thread worker([] { AnnounceDocumentChange({DocumentChange::ViewScrollRange, 1}); });
    worker.join();
    EXPECT_TRUE(redraws.heard.empty());

    DrainMainQueue();
    ASSERT_EQ(redraws.heard.size(), 1u);
    EXPECT_EQ(redraws.heard[0].track, 1);
}

TEST(DocumentChanges, ARemovedListenerHearsNothingMore) {
    std::vector<int32_t> heard;
    const DocumentChangeListenerId id = ListenToDocumentChanges(
        DocumentChange::ViewScrollRange, [&heard](const DocumentChangeRecord& r) { heard.push_back(r.track); });
    AnnounceDocumentChange({DocumentChange::ViewScrollRange, 1});
    StopListeningToDocumentChanges(id);
    AnnounceDocumentChange({DocumentChange::ViewScrollRange, 2});
    EXPECT_EQ(heard, std::vector<int32_t>{1});
}

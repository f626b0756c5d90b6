// The event-handler table: adding replaces an equal entry, serial numbers and their wrap, dispatch with
// the wildcards, removal closing the gap, and the table refusing its 129th entry with the localised
// "ER_maxevents" message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/event_handlers.h"
#include "platform/message_text.h"
#include "support/shown_messages.h"

namespace {

// Handlers are registered as plain function pointers and cannot carry state of their own, so both
// write to this shared list.
std::vector<int64_t> calledSerials;

void RecordCall(int64_t serial) {
    calledSerials.push_back(serial);
}

// Logs the serial negated, so the list shows which handler ran: serial 3 is recorded as 3 by
// RecordCall and as -3 here.
void OtherHandler(int64_t serial) {
    calledSerials.push_back(-serial);
}

// The table and the message record are shared by the whole process; clearing them first keeps the
// counts and indices below independent of test order.
class EventHandlerTableTest : public testing::Test {
protected:
    void SetUp() override {
        ResetEventHandlers();
        calledSerials.clear();
        ClearShownMessages();
    }
    void TearDown() override { ResetEventHandlers(); }
};

}  // namespace

TEST_F(EventHandlerTableTest, FullAtOneHundredTwentyEight) {
    // Each entry needs its own code, because an equal one would replace the earlier entry and the
    // count would stay at 1.
    for (uint32_t code = 0; code < 128; ++code) {
        ASSERT_EQ(AddEventHandler(0, 1, code, RecordCall), 1) << "entry " << code << " was refused";
    }
    EXPECT_EQ(EventHandlerTable.count, 128) << "the table does not hold 128 entries";
    EXPECT_EQ(ShownMessageCount(), 0u) << "a message was shown before the table was full";

    EXPECT_EQ(AddEventHandler(0, 1, 500, RecordCall), 0) << "a 129th entry was taken";
    EXPECT_EQ(EventHandlerTable.count, 128) << "the refused entry changed the count";
    // An ASSERT, so that the last message is read further down just when there is one.
    ASSERT_EQ(ShownMessageCount(), 1u) << "the full table did not tell the user";
    char16_t expected[512];
    // The expected text comes from the same string lookup, so the comparison does not depend on
    // the language in use.
    LoadString(0, "ER_maxevents", expected, 512);
    EXPECT_EQ(LastShownMessage(), std::u16string(expected)) << "the full table showed the wrong message";
}

TEST_F(EventHandlerTableTest, AddReplacesAnEqualEntryAndDispatchUsesWildcards) {
    ASSERT_EQ(AddEventHandler(0, 1, 7, RecordCall), 1) << "first entry refused";
    // Targets 1 and 2 differ, yet the entries count as equal: the stored target is the wildcard
    // whatever was passed in.
    ASSERT_EQ(AddEventHandler(0, 2, 7, RecordCall), 1) << "equal entry refused";
    EXPECT_EQ(EventHandlerTable.count, 1) << "an equal entry was not replaced";
    EXPECT_EQ(EventHandlerTable.entries[0].target, kEventWildcardReset) << "the target must be the wildcard";
    const int64_t serial = EventHandlerTable.entries[0].serial;
    ASSERT_EQ(AddEventHandler(1, 1, 7, OtherHandler), 1) << "an entry of another kind was refused";

    // No entry was added for target 12345; the wildcard target is what lets it match.
    EXPECT_EQ(DispatchEventHandlers(12345, 7), 1) << "a dispatch to any target did not reach the entry";
    EXPECT_EQ(calledSerials, std::vector<int64_t>({serial})) << "only the kind-0 entry must run, with its serial";
    EXPECT_EQ(DispatchEventHandlers(1, 8), 0) << "an entry with another code was called";
    EXPECT_EQ(DispatchEventHandlers(1, 99), 0) << "the code wildcard is an entry's code, not the dispatched one";

    // Target 55 was not used when adding, so removal must go by kind, code and handler.
    EXPECT_EQ(RemoveEventHandler(0, 55, 7, RecordCall), 1) << "the entry was not found for removal";
    EXPECT_EQ(RemoveEventHandler(0, 55, 7, RecordCall), 0) << "a removed entry was found again";
    EXPECT_EQ(EventHandlerTable.count, 1) << "removal did not close the gap";
    // The other entry stood at index 1 and has to move down to index 0.
    EXPECT_EQ(EventHandlerTable.entries[0].handler, &OtherHandler) << "the wrong entry was removed";
}

TEST_F(EventHandlerTableTest, SerialNumbersWrapBackToOne) {
    // Starts at the last serial before the wrap, so two additions cover both sides of it. Their
    // codes differ to keep them as two entries.
    EventHandlerTable.nextSerial = 65536;
    AddEventHandler(0, 0, 1, RecordCall);
    AddEventHandler(0, 0, 2, RecordCall);
    EXPECT_EQ(EventHandlerTable.entries[0].serial, 65536) << "serial 65536 was skipped";
    EXPECT_EQ(EventHandlerTable.entries[1].serial, 1) << "the serial did not wrap back to 1";
}

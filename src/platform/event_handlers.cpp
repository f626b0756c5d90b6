// The event-handler table (see event_handlers.h). Relies on platform/message_by_key.h for the message shown
// when the table is full. Entries are kept packed in order of addition; removal closes the gap.
// Main thread only.
#include "platform/event_handlers.h"

#include "platform/message_by_key.h"

// Keeps the registered handlers and calls those that match an event, in order of addition and on
// the dispatching caller's stack. Only the first count entries are live. An entry carries the
// target wildcard of the moment it was added, so removal and dispatch find it by that value as
// long as the wildcard stays the same.
EventHandlerTableRecord EventHandlerTable = {{}, 0, kEventWildcardReset, static_cast<uint32_t>(kEventWildcardReset), 1};

namespace {

constexpr int64_t kLastSerial = 65536;

// Hands out 1 to 65536 and then starts at 1 again, so 0 is not used and a long-lived entry can
// share its serial with a newer one.
int64_t TakeSerial() {
    const int64_t serial = EventHandlerTable.nextSerial;
    EventHandlerTable.nextSerial = serial >= kLastSerial ? 1 : serial + 1;
    return serial;
}

}  // namespace

// Old entries stay in memory but are out of reach once count is 0; the serial counter runs on.
void ResetEventHandlers() {
    EventHandlerTable.count = 0;
    EventHandlerTable.targetWildcard = kEventWildcardReset;
    EventHandlerTable.codeWildcard = static_cast<uint32_t>(kEventWildcardReset);
}

int32_t AddEventHandler(uint32_t kind, uint64_t target, uint32_t code, EventHandlerFunction handler) {
    EventHandlerTableRecord& table = EventHandlerTable;
    if (table.count >= kEventHandlerLimit) {
        ShowMessageByKey(0, "ER_maxevents");
        return 0;
    }
    // Keeps equal entries from piling up: adding a handler again moves it to the end with a new
    // serial.
    RemoveEventHandler(kind, target, code, handler);
    EventHandlerEntry& entry = table.entries[table.count];
    entry.kind = kind;
    entry.target = table.targetWildcard;
    entry.code = code;
    entry.handler = handler;
    entry.serial = TakeSerial();
    ++table.count;
    return 1;
}

int32_t RemoveEventHandler(uint32_t kind, uint64_t /*target*/, uint32_t code, EventHandlerFunction handler) {
    EventHandlerTableRecord& table = EventHandlerTable;
    for (int32_t i = 0; i < table.count; ++i) {
        const EventHandlerEntry& entry = table.entries[i];
        if (entry.kind != kind || entry.target != table.targetWildcard || entry.code != code ||
            entry.handler != handler) {
            continue;
        }
        for (int32_t j = i + 1; j < table.count; ++j) {
            table.entries[j - 1] = table.entries[j];
        }
        --table.count;
        return 1;
    }
    return 0;
}

int32_t DispatchEventHandlers(uint64_t target, uint32_t code) {
    EventHandlerTableRecord& table = EventHandlerTable;
    int32_t called = 0;
    for (int32_t i = 0; i < table.count; ++i) {
        const EventHandlerEntry entry = table.entries[i];
        const bool targetMatches = entry.target == target || entry.target == table.targetWildcard;
        // An entry stored with code 99 is called for code 7 too, since 99 equals the wildcard
        // after a reset.
        const bool codeMatches = entry.code == code || entry.code == table.codeWildcard;
        if (entry.kind != 0 || !targetMatches || !codeMatches || entry.handler == nullptr) {
            continue;
        }
        entry.handler(entry.serial);
        called = 1;
    }
    return called;
}

// The event-handler table: up to 128 handlers, each called for events of its kind, target and code,
// with a serial number of its own. Start-up resets it; a full table refuses new entries with the
// message "ER_maxevents". Main thread only (no lock).
#pragma once

#include <cstdint>

// A handler; it receives the serial number of its entry.
using EventHandlerFunction = void (*)(int64_t serial);

struct EventHandlerEntry {
    uint32_t kind;
    uint64_t target;
    uint32_t code;
    EventHandlerFunction handler;
    int64_t serial;
};

constexpr int32_t kEventHandlerLimit = 128;
// The value both wildcards take at a reset.
constexpr uint64_t kEventWildcardReset = 99;

struct EventHandlerTableRecord {
    EventHandlerEntry entries[kEventHandlerLimit];
    int32_t count;
    uint64_t targetWildcard;  // stored as every new entry's target; matches any target at dispatch
    uint32_t codeWildcard;    // matches any code at dispatch
    int64_t nextSerial;       // 1 .. 65536, then 1 again
};

extern EventHandlerTableRecord EventHandlerTable;

// Empties the table and sets both wildcards to 99.
void ResetEventHandlers();

// Adds a handler: an equal entry is removed first, then {kind, the target wildcard, code, handler, next
// serial} is appended; returns 1. The target argument is not stored. With 128 entries already in the
// table, shows "ER_maxevents" and returns 0.
int32_t AddEventHandler(uint32_t kind, uint64_t target, uint32_t code, EventHandlerFunction handler);

// Removes the first entry whose kind, code and handler match and whose target equals the target wildcard
// (the target argument is not compared), closing the gap; returns 1 when one was found, else 0.
int32_t RemoveEventHandler(uint32_t kind, uint64_t target, uint32_t code, EventHandlerFunction handler);

// Calls, with its serial number, the handler of every entry of kind 0 whose target equals the target or
// the target wildcard and whose code equals the code or the code wildcard; 1 when any was called.
int32_t DispatchEventHandlers(uint64_t target, uint32_t code);

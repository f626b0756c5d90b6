// The application's clocks: hundredths of a second and milliseconds since the system started, both kept
// to 31 bits, whole seconds since 1970 and the processor time the process used. The first two read the
// steady (monotonic) clock, which counts from boot; the conversions from raw microseconds are exposed
// so the wrap can be checked. Any thread.
#pragma once

#include <cstdint>

// Microseconds of the steady clock (since the system started).
uint64_t SystemMicroseconds();

// Hundredths of a second of the given microsecond count, kept to their low 31 bits.
uint32_t Time100thsFromMicroseconds(uint64_t microseconds);
// Milliseconds of the given microsecond count, kept to their low 31 bits (wraps to 0 after 2^31 ms,
// about 24.8 days).
uint32_t TickCountFromMicroseconds(uint64_t microseconds);

// Hundredths of a second since the system started, low 31 bits (wraps after about 248.5 days).
uint32_t GetTime100ths();
// Milliseconds since the system started, low 31 bits (wraps after about 24.8 days).
uint32_t GetTickCount();
// The signed distance from since to now on one of the 31-bit clocks above, in its units: positive when
// now is later, negative when earlier, also across the wrap. Distances of 2^30 units or more either way
// are taken the short way round.
int32_t ClockTicksSince(uint32_t since, uint32_t now);
// Whole seconds since 1 January 1970 (UTC), truncated.
int64_t GetUnixTime();

// How far the 31-bit clock value now lies after then, in the same unit, across a wrap of the clock:
// (now - then) kept to 31 bits. A then that lies after now gives a span of nearly 2^31.
uint32_t ClockSpan(uint32_t now, uint32_t then);

// The processor time the process has used, in clock ticks (CLOCKS_PER_SEC a second), as the C library's
// clock() counts it; editor drags throttle their steps by it. Tests install a source of their own.
int64_t ProcessorClock();
using ProcessorClockSource = int64_t (*)();
// Installs the source ProcessorClock reads (null restores clock()) and returns the one it replaces.
// Main thread.
ProcessorClockSource SetProcessorClockSource(ProcessorClockSource source);

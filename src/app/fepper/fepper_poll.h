// Polling the Fepper queue from Korvo's idle pump: at most once a second the queue file is read, each
// job's state is copied into its FepList entry or FepCut, finished jobs are taken out of the queue and
// their Feps finished, a Fep whose pre-separation is due is queued for it, a Fepper process is started
// when work waits and none runs, and an entry that has lost its job is dropped. Relies on the queue file,
// the helper processes, the finishing steps (fepper_finish.h) and the FepList. Main thread.
#pragma once

#include <cstdint>

// Hundredths of a second (GetTime100ths) of the last poll.
extern uint32_t FepperPollTime;
// The FepList index of a finished Fep to make current at the next idle tick; -1 when none.
extern int32_t FepperOpenRequest;

// Hundredths of a second from stored to now on the 31-bit clock: a clock below the stored time has
// wrapped and is taken with its top bit set.
uint32_t FepperHundredthsSince(uint32_t stored, uint32_t now);

// One poll of the queue: nothing (false) when less than a second passed since the last one, while
// stems of the stems-only road wait, when every FepList entry is finished or when the queue file stays
// locked; otherwise reads the queue, copies the states, finishes what finished, saves the FepList when
// anything was removed and writes the queue back (true). Takes the FepList mutex, not across the load.
bool FepperPollQueue();

// The same poll at once, whatever the time since the last one: for a question that must not count a job
// that ended within the last second as running.
bool FepperPollQueueNow();

// Asks for Fep fepIndex to be made current at the next idle tick, unless it is a built-in Sound Palette.
void FepperRequestOpen(int32_t fepIndex);

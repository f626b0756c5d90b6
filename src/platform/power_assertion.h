// The power assertion that keeps the machine from idle sleep while a fep runs: a systemd-logind
// "idle" inhibitor taken over the system bus (sd-bus), held as long as its file descriptor stays open.
// Without a system bus, or when logind refuses, nothing is held and nothing is reported.
// The fepping task takes and releases it; any thread, one caller at a time.
#pragma once

#include <cstdint>

// Takes an "idle" inhibitor (who "Korvo", why "Korvo Fepping", mode "block"). Returns its descriptor
// as the assertion id, or -1 when none could be taken.
int32_t PowerAssertionCreate();
// Releases the inhibitor with that id. True when it was released.
bool PowerAssertionRelease(int32_t id);

// The FepLink log: "ARATemp/feplink.log" in the shared folder, left by the FepLink plug-in when it
// hands a region over, names the workstation it runs in. Little-endian: a 16-bit version (0 or 1), a
// 32-bit byte count (below 160) and the workstation's desktop-entry id in UTF-16LE, a 32-bit byte count
// (below 64) and its application name in UTF-16LE. Relies on the file layer and the FepList entry
// (app/exports/hand_over_entry.h). Main thread.
#pragma once

#include <cstdint>

// Byte counts the log's identifier and name must stay below.
constexpr uint32_t kFeplinkIdentifierBytes = 160;
constexpr uint32_t kFeplinkNameBytes = 64;

// Clears the entry's (a FepList index) workstation name and id and reads them from the log, each text
// ended after the last whole 16-bit unit of its byte count. 1 when both were read; 0 for an index
// outside the FepList (silently), and 0 after a message when the log cannot be opened, is of a newer
// version, or holds an identifier or name too long or cut short (what was read before stays).
int32_t FeplinkLogRead(int32_t fep);

// The status texts the editor's hover code fills as the pointer moves, which the frame's status and
// level readouts show. Main thread.
#pragma once

#include <cstdint>

// Units of each status text, the terminator included.
constexpr uint32_t kHoverStatusCapacity = 256;

// Interim: plain texts, empty at start; the hover code that fills them is not built yet.
extern char16_t PointerStatusText[kHoverStatusCapacity];
extern char16_t StatusTextLeft[kHoverStatusCapacity];
extern char16_t StatusTextRight[kHoverStatusCapacity];
extern char16_t LevelStatusText[kHoverStatusCapacity];

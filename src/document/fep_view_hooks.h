// The editing view's values that a document's stored view is read from and restored into: the
// horizontal time zoom and the horizontal scroll offset in pixels; and the FepList's search by id. The
// editor and the FepList keep them; the document declares them here and reaches them through FepView*; the shell installs the real services at start-up
// (SetFepViewHooks); a missing one has the harmless default its member names. Main thread.
#pragma once

#include <cstdint>

// The installed services; a null member falls back to the default written beside it.
struct FepViewHooks {
    // The view's time zoom: one second spans zoom x 32 pixels. Default: 4.0.
    float (*timeZoom)();
    // The view's horizontal scroll offset in pixels. Default: 0.
    float (*scrollOffset)();
    // The entry index and cut index (-1 for the Fep itself) of the document with the id. Default: both
    // -1 (none).
    void (*findById)(uint32_t id, int32_t* entry, int32_t* cut);
};

// Installs the services (null members take their defaults) and returns the ones they replace.
// Start-up, main thread.
FepViewHooks SetFepViewHooks(FepViewHooks hooks);

// Calls of the installed services, each with its default when none is installed.
float FepViewTimeZoom();
float FepViewScrollOffset();
void FepViewFindById(uint32_t id, int32_t* entry, int32_t* cut);

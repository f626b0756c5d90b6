// The lookup of a keysym's name in KeysymNameTable (binary search: the table is sorted by keysym).
// Constant data; any thread.
#include "scripting/events/keysym_names.h"

#include <algorithm>

const char* KeysymNameOf(uint32_t keysym) {
    const KeysymName* end = KeysymNameTable + kKeysymNameCount;
    const KeysymName* found = std::lower_bound(KeysymNameTable, end, keysym,
                                               [](const KeysymName& entry, uint32_t value) { return entry.keysym < value; });
    return found != end && found->keysym == keysym && keysym != 0 ? found->name : "";
}

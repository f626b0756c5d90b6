// Key delivery to the scripts' bindings (see key_delivery.h). Main thread.
#include "scripting/events/key_delivery.h"

bool DeliverKeyEvent(bool /*press*/, uint32_t /*keyCode*/, uint32_t /*modifiers*/, uint32_t /*character*/) {
    return false;
}

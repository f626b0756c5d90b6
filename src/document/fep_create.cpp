// Making a new Fep (see fep_create.h). Main thread.
#include "document/fep_create.h"

int32_t FepCreate(const char16_t* /*path*/, int32_t /*makeCurrent*/, int32_t /*flags*/, int32_t /*options*/) {
    return -1;
}

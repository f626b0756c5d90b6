// Pan compatibility of two partials (see pan_compatibility.h).
#include "document/tracks/pan_compatibility.h"

bool DLValuesWithin28672(int32_t a, int32_t b) {
    const int64_t d = static_cast<int64_t>(a) - static_cast<int64_t>(b);
    return d < 28673 && d > -28673;
}

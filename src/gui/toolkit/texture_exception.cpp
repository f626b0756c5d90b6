// Building a texture exception (see texture_exception.h).
#include "gui/toolkit/texture_exception.h"

// Copies at most 1023 units into a zeroed record, which leaves the last element for the
// terminator; a null path gives an empty one.
QDTextureException MakeTextureException(const char16_t* path, uint32_t code, uint32_t detail) {
    QDTextureException exception{};
    size_t length = 0;
    while (path != nullptr && path[length] != 0 && length < 1023) {
        exception.path[length] = path[length];
        ++length;
    }
    exception.path[length] = 0;
    exception.code = code;
    exception.detail = detail;
    return exception;
}

// Percussion kinds and their instrument types (see percussion_kinds.h).
#include "recognition/percussion_kinds.h"

namespace {

constexpr uint16_t kPercussionType = 33;

}  // namespace

uint16_t DLPercussionKindLayer(uint32_t kind) {
    (void)kind;
    // Interim: one type for every kind.
    return kPercussionType;
}

// The hover status texts (see hover_status_texts.h).
#include "editor/hover_status_texts.h"

char16_t PointerStatusText[kHoverStatusCapacity] = {};
char16_t StatusTextLeft[kHoverStatusCapacity] = {};
char16_t StatusTextRight[kHoverStatusCapacity] = {};
char16_t LevelStatusText[kHoverStatusCapacity] = {};

// Information boxes whose text is a message key: the key is looked up in the localised string tables
// (platform/message_text.h), formatted with printf-style arguments (platform/wide_format.h) and shown
// like ShowMessage (platform/message_box.h), through the shell's message-box hook. Main task: a call
// from another thread shows nothing.
#pragma once

#include <cstdint>

// Units of the formatted message, terminator included.
constexpr uint32_t kMessageByKeyUnits = 512;

// Looks messageKey up, formats the text with the arguments as fb_swprintf does ("%s" takes a 16-bit
// string) into 512 units and shows it under the information box's title. value is passed on to
// ShowMessage (callers pass 0).
void ShowMessageByKey(int32_t value, const char* messageKey, ...);

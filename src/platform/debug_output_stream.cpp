// The process-wide debug stream and its switch (see debug_output_stream.h). The debug log's sink is a
// constant-initialised atomic, so the stream may flush during static initialisation or at exit.
#include "platform/debug_output_stream.h"

uint8_t DebugOutputSwitch = 0;

basic_dostream<char> DebugOutputStream;

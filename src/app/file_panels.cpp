// The open and save panels (see file_panels.h). Main thread.
#include "app/file_panels.h"

void FileOpenPanel(int32_t /*mode*/, const char16_t* /*folder*/) {}

void FileSaveAsPanel(int32_t /*mode*/, int32_t /*index*/, bool /*forCut*/, const char16_t* /*proposedName*/) {}

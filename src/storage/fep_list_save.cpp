// Writing the FepList file (see fep_list_save.h). Main thread.
#include "storage/fep_list_save.h"

FileErrorRecord* FepListSave(const char16_t* /*path*/, bool /*refresh*/) { return nullptr; }

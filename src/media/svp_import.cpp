// The vocal-synthesiser project import (see svp_import.h). Main thread.
#include "media/svp_import.h"

#include <cstdlib>

float* SvpGuideValues = nullptr;
uint32_t SvpGuideCount = 0;

void SvpClearGuideData() {
    std::free(SvpGuideValues);
    SvpGuideValues = nullptr;
    SvpGuideCount = 0;
}

void SvpImport(const char16_t* /*path*/) {}

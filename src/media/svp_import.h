// The vocal-synthesiser project import: the parts of a project are fepped one after another, and the
// import leaves guide data for the fepping task of each part. Main thread.
#pragma once

#include <cstdint>

// Guide values the import leaves for the next fep (malloc-family; null and 0 when none).
// Interim: the import is not built, so nothing fills them; the presets clear them.
extern float* SvpGuideValues;
extern uint32_t SvpGuideCount;

// Frees the guide values.
void SvpClearGuideData();

// Imports the project at path; with a null path continues the running import with its next part.
// Interim: the import is not built; nothing happens.
void SvpImport(const char16_t* path);

// The start values of the General and Global settings and the empty title texts (see
// general_setting_values.h). Main thread only.
#include "platform/general_setting_values.h"

GeneralSettingValues GeneralSettings = {1, true, true, true, 5};

GlobalSettingValues GlobalSettings = {
    true,  0,    0,    {},   {},   true, {},   false, -1,  -1,   -1,   -1,   50,
    true,  true, true, true, 300,  true, false, true, true, true,  true, true,
};

int32_t ProductRunCount = 0;
char16_t TitleFields[kTitleFieldCount][1024];

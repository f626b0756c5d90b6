// Fuzz target: the settings file (JSON, "Korvo.json") read by the settings store and applied by the
// application's General and Global settings tables and the editor's settings, as at start-up.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include "app/editor_settings.h"
#include "app/general_settings.h"
#include "platform/settings_store.h"

KORVO_FUZZ_TARGET(settings) {
    FuzzProcessSetUp();
    WriteFuzzFile(SettingsFilePath(), data, size);
    LoadGeneralSettings();
    LoadGlobalSettings();
    LoadDLGeneralSettings();
    LoadDLGlobalSettings();
    return 0;
}

// The FepScript editor's "Show Object Descriptions" flag travels through the status file's values: the
// flag is gathered before the file is written and handed back after it is read.
#include <gtest/gtest.h>

#include "app/session_status_services.h"
#include "platform/folders.h"
#include "scripting/editor/fep_script_documents.h"
#include "storage/session_status_hooks.h"
#include "storage/session_status_values.h"
#include "support/scoped_hook.h"

TEST(ScriptEditorStatusFlag, TravelsThroughTheStatusValuesBothWays) {
    InitFolderGlobals();
    const SessionStatusHooks previous = InstalledHook(SetSessionStatusHooks);
    InstallSessionStatusServices();
    const bool kept = ShowObjectDescriptions;
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        SessionStatusValues values{};
        ShowObjectDescriptions = on;
        SessionStatusGatherValues(&values);
        EXPECT_EQ(values.scriptDescriptionPopup, on ? 1 : 0) << "the flag was not written with the status";
        ShowObjectDescriptions = !on;
        SessionStatusApplyValues(&values, true);
        EXPECT_EQ(ShowObjectDescriptions, on) << "the flag was not taken back from the status";
    }
    ShowObjectDescriptions = kept;
    SetSessionStatusHooks(previous);
}

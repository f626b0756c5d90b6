// The status file's values go back to their owners: the template last chosen for a new FepScript and
// the recently used instruments are gathered before the file is written and handed back after it is
// read, a list longer than the owner keeps being cut to its newest entries; the Fepple cuts' expanded
// setting travels in the FepCuts-expanded byte.
#include <gtest/gtest.h>

#include <vector>

#include "scripting/host/create_fep_script_dialog.h"
#include "app/session_status_services.h"
#include "app/commands/layer_commands.h"
#include "platform/folders.h"
#include "render/fepple_cuts.h"
#include "storage/session_status_hooks.h"
#include "storage/session_status_values.h"
#include "support/scoped_hook.h"

TEST(StatusValuesOwners, TheLastTemplateAndTheRecentInstrumentsTravelBothWays) {
    InitFolderGlobals();
    const SessionStatusHooks previous = InstalledHook(SetSessionStatusHooks);
    InstallSessionStatusServices();
    const int32_t keptTemplate = LastTemplateRow;
    const RecentLayerList keptRecent = RecentLayers;

    LastTemplateRow = 4;
    RecentLayers = RecentLayerList{};
    RecentLayers.count = 2;
    RecentLayers.ids[0] = 130;
    RecentLayers.ids[1] = 3;
    const RecentLayerList pushed = RecentLayers;
    SessionStatusValues values{};
    SessionStatusGatherValues(&values);
    EXPECT_EQ(values.lastScriptTemplate, 4) << "the last template was not written with the status";
    EXPECT_EQ(values.recentInstruments, std::vector<uint16_t>(pushed.ids, pushed.ids + pushed.count))
        << "the recent instruments were not written with the status, newest first";

    LastTemplateRow = -1;
    RecentLayers = RecentLayerList{};
    SessionStatusApplyValues(&values, true);
    EXPECT_EQ(LastTemplateRow, 4) << "the last template was not taken back from the status";
    ASSERT_EQ(RecentLayers.count, pushed.count) << "the recent instruments were not taken back";
    for (uint16_t i = 0; i < pushed.count; ++i) EXPECT_EQ(RecentLayers.ids[i], pushed.ids[i]) << "entry " << i;

    // A file with more entries than the list keeps gives the newest ones only.
    values.recentInstruments = {9, 8, 7, 6, 5, 4, 3};
    SessionStatusApplyValues(&values, true);
    ASSERT_EQ(RecentLayers.count, kRecentLayerSlots) << "the list grew past its slots";
    for (uint32_t i = 0; i < kRecentLayerSlots; ++i) EXPECT_EQ(RecentLayers.ids[i], 9 - i) << "entry " << i;

    LastTemplateRow = keptTemplate;
    RecentLayers = keptRecent;
    SetSessionStatusHooks(previous);
}

TEST(StatusValuesOwners, TheFeppleExpandedSettingTravelsBothWays) {
    InitFolderGlobals();
    const SessionStatusHooks previous = InstalledHook(SetSessionStatusHooks);
    InstallSessionStatusServices();
    const uint8_t kept = FeppleExpandedSetting;
    for (const uint8_t setting : {uint8_t{0}, uint8_t{1}}) {
        FeppleExpandedSetting = setting;
        SessionStatusValues values{};
        values.cutsExpanded = static_cast<uint8_t>(1 - setting);
        SessionStatusGatherValues(&values);
        EXPECT_EQ(values.cutsExpanded, setting) << "the expanded setting was not written with the status";
        FeppleExpandedSetting = static_cast<uint8_t>(1 - setting);
        SessionStatusApplyValues(&values, true);
        EXPECT_EQ(FeppleExpandedSetting, setting) << "the expanded setting was not taken back from the status";
    }
    FeppleExpandedSetting = kept;
    SetSessionStatusHooks(previous);
}

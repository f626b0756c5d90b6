// Fuzz target: FepLink's archive in a workstation's project, restored by the plug-in's document
// controller on the plug-in tests' mock host (tests/feplink/mock_host.h): one audio source with one
// modification ("mod") of two regions, then the input as the archive's bytes. Region files the restore
// writes land in the shared folder of the plug-in tests' temporary home, emptied before each input.
#include "fuzz_target.h"

#include "feplink_test_home.h"
#include "mock_host.h"

KORVO_FUZZ_TARGET(region_archive) {
    FeplinkTestHome();
    ClearSharedFolder();
    MockDocument document;
    auto* source = document.addSource("src", 44100, 1, {Constant(4410, 0.25f)});
    auto* modification = document.addModification(source, "mod");
    document.addRegion(modification, std::string("A"), 0.0, 0.05);
    document.addRegion(modification, std::string("B"), 0.05, 0.05);
    document.finishExports();
    document.host.archive.assign(data, data + size);
    document.controller().restoreObjectsFromArchive(2, nullptr);
    document.finishExports();
    MockHost::Assertions();
    return 0;
}

// The main() of the plug-in's test program: the temporary home first (so that nothing the plug-in writes
// reaches the real home folder), then GoogleTest. It links the plug-in's library only, none of Korvo's
// code, and needs no display or sound device.
#include <gtest/gtest.h>

#include "feplink_test_home.h"

int main(int argc, char** argv) {
    FeplinkTestHome();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The main() of the plug-in's test program: the temporary home first, then GoogleTest.
#include <gtest/gtest.h>

#include "feplink_test_home.h"

int main(int argc, char** argv) {
    FeplinkTestHome();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The main() of every test program: a temporary home first, then GoogleTest.
#include <gtest/gtest.h>

#include "support/temp_home.h"

int main(int argc, char** argv) {
    TestHomeFolder();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

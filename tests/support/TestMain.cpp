// main of every plain test program: GoogleTest's, with each test in a folder of its own.
#include <gtest/gtest.h>

#include "tests/support/PerTestFolder.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    InstallPerTestFolders();
    return RUN_ALL_TESTS();
}

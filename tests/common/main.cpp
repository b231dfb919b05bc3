/*
 * Runs every registered test between creating and removing the temporary test root.
 */
#include <gtest/gtest.h>

#include "common/TestEnv.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tenmori::test::setUpTestRoot();
    int rc = RUN_ALL_TESTS();
    tenmori::test::tearDownTestRoot();
    return rc;
}

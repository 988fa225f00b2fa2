/*
 * Checks that a POSIX-style path yields its last component as the file name.
 */
#include "convert/PathHelpers.h"

#include <gtest/gtest.h>

TEST(PathHelpers, Placeholder) { EXPECT_EQ(GetFileNameFromPath("a/b", PathStyle::Posix), "b"); }

#include <gtest/gtest.h>
#include "platform/task.hpp"
TEST(Placeholder, Builds) { SUCCEED(); }

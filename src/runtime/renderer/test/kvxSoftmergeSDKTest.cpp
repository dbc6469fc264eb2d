#include "kvxSoftmergeSDK.h"

#include <gtest/gtest.h>

TEST(SoftmergeSDK, Placeholder) {}

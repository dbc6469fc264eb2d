#include "kvxLanscout.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

namespace
{
TEST(LanscoutExports, OneExportPerFunctionAndNullHandles)
{
  void *library = dlopen(KVX_LANSCOUT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (char const *name : {"LanscoutCreate",
                           "LanscoutStart",
                           "LanscoutStop",
                           "LanscoutDestroy",
                           "LanscoutGetOption",
                           "CS_GetPJList",
                           "CS_IPInputCreate",
                           "CS_IPInputDestroy",
                           "CS_PJListCreate",
                           "CS_PJListDestroy",
                           "ConnectSelectCreate",
                           "ConnectSelectStart",
                           "ConnectSelectRestart",
                           "ConnectSelectClose",
                           "ConnectSelectOpen",
                           "ConnectSelectDestroy",
                           "ConnectSelectSetLastPJ",
                           "ConnectSelectGetPort",
                           "ConnectSelectSetPort",
                           "ConnectSelectGetTimeout",
                           "ConnectSelectSetTimeout",
                           "ConnectSelectSetApplication"})
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  // No decorated second names, no internals.
  EXPECT_EQ(dlsym(library, "_LanscoutCreate@4"), nullptr);
  EXPECT_EQ(dlsym(library, "_CS_PJListCreate@16"), nullptr);
  EXPECT_EQ(dlsym(library, "_ZN3kvx8lanscout10ListEditor3RunEP7QWidgeti"), nullptr);
  EXPECT_EQ(dlsym(library, "_ZN3kvx8lanscout15ProjectorSearch5StartERK18ProjectorSearchJob"),
            nullptr);

  auto create = reinterpret_cast<LanscoutHandle (*)(LanscoutSettings const *)>(
      dlsym(library, "LanscoutCreate"));
  auto start = reinterpret_cast<int (*)(LanscoutHandle, ProjectorSearchJob const *)>(
      dlsym(library, "LanscoutStart"));
  auto stop = reinterpret_cast<int (*)(LanscoutHandle)>(dlsym(library, "LanscoutStop"));
  auto destroy = reinterpret_cast<int (*)(LanscoutHandle)>(dlsym(library, "LanscoutDestroy"));
  auto option = reinterpret_cast<int (*)()>(dlsym(library, "LanscoutGetOption"));
  EXPECT_EQ(create(nullptr), nullptr);
  ProjectorSearchJob job{};
  EXPECT_EQ(start(nullptr, &job), 0);
  EXPECT_EQ(stop(nullptr), 0);
  EXPECT_EQ(destroy(nullptr), 0);
  EXPECT_EQ(option(), 0);
  dlclose(library);
}

TEST(LanscoutExports, RecordSizes)
{
  EXPECT_EQ(sizeof(LanscoutSettings), 28u);
  EXPECT_EQ(sizeof(ProjectorSearchTarget), 16u);
}
} // namespace

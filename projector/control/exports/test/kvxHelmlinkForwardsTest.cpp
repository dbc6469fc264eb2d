// The forwards to the communication library: arguments passed on unchanged
// by name, the library's answer returned, -2 when the library or a function
// is missing, and the demonstration's USB count.
#include "kvxCommunicationForwards.h"
#include "kvxHelmlink.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

using kvx::helmlink::CommunicationForwards;

namespace
{
struct UseLibrary
{
  explicit UseLibrary(std::string const &path) { CommunicationForwards::Get().Use(path); }
  ~UseLibrary() { CommunicationForwards::Get().Use(""); }
};

TEST(HelmlinkForwards, PassTheArgumentsOnAndTheAnswerBack)
{
  UseLibrary use(KVX_FAKE_HELMWIRE_DIR "/libHelmwire.so");
  char list[8] = {};
  EXPECT_EQ(DdcCiGetList(reinterpret_cast<intptr_t>(list)), 1);
  EXPECT_STREQ(list, "DDC0");
  EXPECT_EQ(DdcCiGetName(4, 2), 2042);
  EXPECT_EQ(DdcCiSetFullPacket(7), 3007);
  EXPECT_EQ(DdcCiSetWriteReadForPj(1), 4001);
  EXPECT_EQ(DdcCiSetWaitTime(280, -1), 2809);
  EXPECT_EQ(DdcCiEdidSet(1, 2, 3, 4), 51234);
  EXPECT_EQ(Demo_USBPjCountSet(5, 6), -1);
}

TEST(HelmlinkForwards, AnswerMinusTwoWithoutTheLibraryOrTheFunction)
{
  {
    UseLibrary use(KVX_FAKE_HELMWIRE_PARTIAL_DIR "/libHelmwire.so");
    EXPECT_EQ(DdcCiEdidSet(1, 2, 3, 4), -2);
    EXPECT_EQ(DdcCiSetFullPacket(7), 3007);
  }
  {
    UseLibrary use("/nonexistent/libHelmwire.so");
    EXPECT_EQ(DdcCiGetList(0), -2);
    EXPECT_EQ(DdcCiGetName(0, 0), -2);
    EXPECT_EQ(DdcCiSetFullPacket(0), -2);
    EXPECT_EQ(DdcCiSetWriteReadForPj(0), -2);
    EXPECT_EQ(DdcCiSetWaitTime(280, -1), -2);
    EXPECT_EQ(DdcCiEdidSet(0, 0, 0, 0), -2);
    EXPECT_EQ(Demo_USBPjCountSet(0, 0), -1);
  }
  {
    // A bare name is never looked up in the system's folders.
    UseLibrary use("libHelmwire.so");
    EXPECT_EQ(DdcCiGetList(0), -2);
  }
}

TEST(HelmlinkForwards, TheLibraryExportsTheForwardsWithASignature)
{
  void *library = dlopen(KVX_HELMLINK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (char const *name :
       {"DdcCiGetList", "DdcCiGetName", "DdcCiSetFullPacket", "DdcCiSetWriteReadForPj",
        "DdcCiSetWaitTime", "DdcCiEdidSet", "Demo_USBPjCountSet"})
  {
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  // No communication library lies beside the built library.
  auto getName = reinterpret_cast<int (*)(intptr_t, intptr_t)>(dlsym(library, "DdcCiGetName"));
  ASSERT_NE(getName, nullptr);
  EXPECT_EQ(getName(1, 1), -2);
  auto count = reinterpret_cast<int (*)(intptr_t, intptr_t)>(dlsym(library, "Demo_USBPjCountSet"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count(0, 0), -1);
}
} // namespace

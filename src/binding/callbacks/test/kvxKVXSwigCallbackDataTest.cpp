#include "kvxKVXSwigCallbackData.h"
#include "kvxSmartPointer.h"
#include "kvxWarpEngineManager.h"

#include <gtest/gtest.h>

namespace
{
// The virtual machine is only carried: a made-up address serves.
JavaVM *SomeVM()
{
  static char vm;
  return reinterpret_cast<JavaVM *>(&vm);
}

TEST(KVXSwigCallbackData, SecondPendingListenerReplacesTheFirst)
{
  KVXSwigCallbackData *first = KVXSwigCallbackData::New(SomeVM());
  KVXSwigCallbackData *second = KVXSwigCallbackData::New(SomeVM());
  first->Register();  // kept alive to look at
  second->Register(); // the same
  KVXSwigCallbackData::SetPending(first);
  KVXSwigCallbackData::SetPending(second);
  EXPECT_EQ(first->GetReferenceCount(), 1) << "the slot let go of the first listener";

  auto manager = kvx::SmartPointer<kvx::WarpEngineManager>::Take(kvx::WarpEngineManager::New());
  KVXSwigCallbackData::HandOverPending(manager.Get());
  EXPECT_FALSE(KVXSwigCallbackData::HasPending());
  EXPECT_EQ(second->GetReferenceCount(), 2) << "held by the manager and by this test";
  manager.Reset();
  EXPECT_EQ(second->GetReferenceCount(), 1);
  first->Release();
  second->Release();
}

TEST(KVXSwigCallbackData, EmptySlotHandsNothingOver)
{
  auto manager = kvx::SmartPointer<kvx::WarpEngineManager>::Take(kvx::WarpEngineManager::New());
  KVXSwigCallbackData::HandOverPending(manager.Get());
  EXPECT_FALSE(KVXSwigCallbackData::HasPending());
  // A report without a listener, and a callback given no data, call nothing.
  EXPECT_EQ(manager->Reset(), 0);
  KVXSwigCallbackData::WarpingHardwareBusy(1, nullptr);
}
} // namespace

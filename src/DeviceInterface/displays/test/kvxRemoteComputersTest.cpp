#include "kvxRemoteComputers.h"
#include "kvxErrorHelper.h"
#include "kvxRecordingConnector.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

using namespace kvx;

#include <cstring>

using kvx::RemoteComputers;
using kvx::SmartPointer;
using kvx::testing::RecordingConnector;

namespace
{
SmartPointer<RecordingConnector> NewConnector()
{
  return SmartPointer<RecordingConnector>::Take(RecordingConnector::New());
}

SmartPointer<RemoteComputers> NewList()
{
  return SmartPointer<RemoteComputers>::Take(RemoteComputers::New());
}
} // namespace

TEST(RemoteComputers, WithoutAddressesThisComputerAloneIsLocal)
{
  kvx::testing::ScopedSettings settings("");
  auto list = NewList();
  ASSERT_EQ(list->GetNumComputer(), 1);
  EXPECT_STREQ(list->GetNthComputerAddress(0), "127.0.0.1");
  EXPECT_EQ(list->GetLocalComputerNumber(), 0);
  EXPECT_EQ(list->GetRemoteDisplayConnector(), nullptr);
}

TEST(RemoteComputers, TheConnectorDecidesAndTheLastClaimWins)
{
  kvx::testing::ScopedSettings settings("NetworkDisplayDNSAddresses = 10.0.0.5 10.0.0.6\n");
  auto list = NewList();
  ASSERT_EQ(list->GetNumComputer(), 2);
  EXPECT_EQ(list->GetLocalComputerNumber(), -1); // no connector

  auto none = NewConnector();
  list->SetRemoteDisplayConnector(none);
  EXPECT_EQ(list->GetLocalComputerNumber(), -1);

  auto both = NewConnector();
  both->SetLocal("10.0.0.5");
  both->SetLocal("10.0.0.6");
  list->SetRemoteDisplayConnector(both);
  EXPECT_EQ(list->GetLocalComputerNumber(), 1);
}

TEST(RemoteComputers, OnlyTheFirstAddressFollowsTheLoopbackRule)
{
  kvx::testing::ScopedSettings settings("NetworkDisplayDNSAddresses = 10.0.0.5 127.0.0.1\n");
  auto list = NewList();
  auto connector = NewConnector();
  list->SetRemoteDisplayConnector(connector);
  EXPECT_EQ(list->GetLocalComputerNumber(), -1);
}

TEST(RemoteComputers, ConnectorsAreCountedAndSwapped)
{
  kvx::testing::ScopedSettings settings("");
  auto list = NewList();
  auto first = NewConnector();
  auto second = NewConnector();
  list->SetRemoteDisplayConnector(first);
  list->SetRemoteDisplayConnector(first);
  EXPECT_EQ(first->GetReferenceCount(), 2);
  list->SetRemoteDisplayConnector2(second);

  list->SwapRemoteDisplayConnectors();
  EXPECT_EQ(list->GetRemoteDisplayConnector(), second.operator->());
  EXPECT_EQ(list->GetRemoteDisplayConnector2(), first.operator->());
  list->SwapRemoteDisplayConnectors();
  EXPECT_EQ(list->GetRemoteDisplayConnector(), first.operator->());
  EXPECT_EQ(list->GetRemoteDisplayConnector2(), second.operator->());
  EXPECT_EQ(first->GetReferenceCount(), 2);
  EXPECT_EQ(second->GetReferenceCount(), 2);

  list = SmartPointer<RemoteComputers>();
  EXPECT_EQ(first->GetReferenceCount(), 1);
  EXPECT_EQ(second->GetReferenceCount(), 1);
}

TEST(RemoteComputers, WarpSwitchesOnlyForListedAddresses)
{
  kvx::testing::ScopedSettings settings("NetworkDisplayDNSAddresses = 10.0.0.5\n");
  kvx::testing::LogCapture log;
  auto list = NewList();
  auto connector = NewConnector();
  connector->SetResult("EnableWarp", "10.0.0.5", 50);
  list->SetRemoteDisplayConnector(connector);

  EXPECT_EQ(list->EnableQuorvaneWarp("10.0.0.5"), 50);
  EXPECT_EQ(list->DisableQuorvaneWarp("10.0.0.5"), 0);
  ASSERT_EQ(connector->Calls.size(), 2u);

  int const err = list->EnableQuorvaneWarp("10.0.0.9");
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(err),
            KVX_CANNOT_CONNECT_TO_NETWORK_ID);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(err),
               "Could not enable Quorvane Warping Module on network address 10.0.0.9.");
  int const off = list->DisableQuorvaneWarp("10.0.0.50");
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(off),
               "Could not disable Quorvane Warping Module on network address 10.0.0.50.");
  EXPECT_EQ(connector->Calls.size(), 2u);
}

TEST(RemoteComputers, ResetKeepsTheLowByteAndStopsAtTheEmptyString)
{
  kvx::testing::ScopedSettings settings("");
  auto list = NewList();
  std::wstring const addresses[] = {L"host\x141", L"10.0.0.6", L"", L"never"};
  list->ResetDNSAddresses(addresses);
  ASSERT_EQ(list->GetNumComputer(), 2);
  EXPECT_STREQ(list->GetNthComputerAddress(0), "host\x41");
  EXPECT_STREQ(list->GetNthComputerAddress(1), "10.0.0.6");

  std::wstring const empty[] = {L""};
  list->ResetDNSAddresses(empty);
  EXPECT_EQ(list->GetNumComputer(), 0);
  EXPECT_EQ(list->GetLocalComputerNumber(), 0);
}

TEST(RemoteComputers, AnIndexOutsideTheListGivesNull)
{
  kvx::testing::ScopedSettings settings("");
  kvx::testing::LogCapture log;
  auto list = NewList();
  EXPECT_EQ(list->GetNthComputerAddress(1), nullptr);
  EXPECT_EQ(list->GetNthComputerAddress(-1), nullptr);
  EXPECT_EQ(log.CountContaining("No computer 1 in a list of 1"), 1);
  list->Uninitialize();
  EXPECT_EQ(list->GetNumComputer(), 0);
  EXPECT_EQ(list->GetNthComputerAddress(0), nullptr);
}

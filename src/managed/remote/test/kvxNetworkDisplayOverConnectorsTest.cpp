#include "kvxNetDisplayPeer.h"
#include "kvxNetworkDisplay.h"
#include "kvxSmartPointer.h"
#include "kvxSocketRemoteDisplayInterface.h"
#include "kvxTestSupport.h"
#include "kvxWindowsRemoteDisplayInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A picture whose every pixel tells its position: (x mod 256, y mod 256, x / 256).
std::vector<unsigned char> Positions(int w, int h)
{
  std::vector<unsigned char> p(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
    {
      unsigned char *q = &p[(static_cast<size_t>(y) * w + x) * 3];
      q[0] = static_cast<unsigned char>(x % 256);
      q[1] = static_cast<unsigned char>(y % 256);
      q[2] = static_cast<unsigned char>(x / 256);
    }
  }
  return p;
}
} // namespace

// A cluster computer of the display program's stand-in whose remote object
// runs another version: the network display falls back to the socket
// protocol and shows a whole picture across the computer's two monitors.
TEST(NetworkDisplayOverConnectors, TheSocketFallbackCarriesEveryPictureToTheCluster)
{
  kvx::testing::ScratchDir remote;
  kvx::testing::ScopedTempDirectory temp;
  kvx::NetDisplayPeer::Options options;
  options.Address = "127.0.0.2";
  options.Root = remote.Path();
  options.Width = 2048;
  options.Height = 768;
  kvx::NetDisplayPeer peer(options);
  std::string error;
  ASSERT_TRUE(peer.Start(error)) << error;
  peer.SetVersion("another version");
  kvx::testing::ScopedSettings settings(
      "NetworkDisplayDNSAddresses = 127.0.0.2\nNetDisplayPort = " + std::to_string(peer.GetPort()) +
      "\n");

  auto object = kvx::MakeNew<kvx::WindowsRemoteDisplayInterface>();
  auto socket = kvx::MakeNew<kvx::SocketRemoteDisplayInterface>();
  auto display = kvx::MakeNew<kvx::NetworkDisplay>();
  display->GetRemoteComputers()->SetRemoteDisplayConnector(object);
  display->GetRemoteComputers()->SetRemoteDisplayConnector2(socket);
  ASSERT_EQ(display->Initialize(nullptr), 0);
  EXPECT_EQ(display->GetRemoteComputers()->GetRemoteDisplayConnector(), socket.Get());
  EXPECT_TRUE(peer.IsStarted());
  ASSERT_EQ(display->GetNumMonitorUsed(), 2);
  EXPECT_EQ(display->GetWidth(), 2048u);
  EXPECT_EQ(display->GetHeight(), 768u);

  std::vector<unsigned char> picture = Positions(2048, 768);
  ASSERT_EQ(display->PushBytes(0, 0, 2048, 768, picture.data()), 0);
  EXPECT_EQ(peer.GetScreen(), picture);

  display->Uninitialize();
  EXPECT_FALSE(peer.IsStarted());
}

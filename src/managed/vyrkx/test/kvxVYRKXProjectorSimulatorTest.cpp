// The connector through the real projector control library against a
// simulated projector: the registry values the front end writes, the
// calibration picture written, converted and sent to the projector's
// viewer.
#include "kvxRegistry.h"
#include "kvxSimulatorServer.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxVYRKXRemoteDisplayInterface.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <vector>

namespace
{
using kvx::VYRKXRemoteDisplayInterface;
using Picture = kvx::Data2D<unsigned char, 3>;
namespace reg = kvx::platform;

bool DecodeJpeg(std::string const &path, int &width, int &height, std::vector<unsigned char> &rgb)
{
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f)
  {
    return false;
  }
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
  if (ok)
  {
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    while (info.output_scanline < info.output_height)
    {
      JSAMPROW row = &rgb[static_cast<std::size_t>(info.output_scanline) * width * 3];
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  std::fclose(f);
  return ok;
}

TEST(VYRKXProjectorSimulator, ACalibrationPictureReachesTheSimulatedProjector)
{
  kvx::testing::ScratchDir registry;
  kvx::testing::ScopedTempDirectory temp;
  setenv("KVX_REGISTRY_DIR", registry.Path().c_str(), 1);
  VYRKXRemoteDisplayInterface::ReleaseLibrary();

  kvx::projsim::SimulatorOptions options;
  options.FirstAddress = "127.0.41.2";
  options.Port = 0;
  kvx::projsim::SimulatorServer server(options);
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;

  // What the front end writes before it starts the calibration.
  char const *lan = "Software\\Vyr Projector Toolchest\\LanSettings";
  reg::Registry::WriteString(reg::Hive::CurrentUser, lan, "LanName1", server.Address(0));
  reg::Registry::WriteString(reg::Hive::CurrentUser, lan, "LanPort1",
                             std::to_string(server.Port()));
  reg::Registry::WriteDword(reg::Hive::CurrentUser, lan, "DrawWait", 0);
  reg::Registry::WriteString(reg::Hive::CurrentUser, VYRKXRemoteDisplayInterface::RegistryKey,
                             "DllDirectory", KVX_HELMLINK_DIR);

  int const width = 160;
  int const height = 120;
  auto picture = kvx::MakeNew<Picture>();
  picture->SetWidth(width);
  picture->SetHeight(height);
  picture->Allocate();
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      unsigned char *p = picture->GetPixel(x, y);
      p[0] = static_cast<unsigned char>(40 + x);
      p[1] = static_cast<unsigned char>(40 + y);
      p[2] = static_cast<unsigned char>(x < width / 2 ? 200 : 60);
    }
  }
  auto connector = kvx::MakeNew<VYRKXRemoteDisplayInterface>();
  EXPECT_EQ(
      connector->SendBitmapToDisplayOnRemoteComputer(picture, "projector:1", 0, 0, width, height),
      0);
  VYRKXRemoteDisplayInterface::ReleaseLibrary();

  std::string stored = temp.File("stored.jpg");
  bool complete = false;
  bool shown = false;
  server.With(0,
              [&](kvx::projsim::SimulatedProjector &p)
              {
                complete = p.Viewer.Complete;
                shown = p.Viewer.Shown;
                p.SaveViewerPicture(stored);
              });
  EXPECT_TRUE(complete);
  EXPECT_TRUE(shown);
  int w = 0;
  int h = 0;
  std::vector<unsigned char> rgb;
  ASSERT_TRUE(DecodeJpeg(stored, w, h, rgb));
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  double error2 = 0;
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      for (int c = 0; c < 3; ++c)
      {
        // The picture's pixels are blue, green, red.
        double d =
            double(rgb[(std::size_t(y) * width + x) * 3 + c]) - picture->GetPixel(x, y)[2 - c];
        error2 += d * d;
      }
    }
  }
  // Within JPEG error: a few levels on average.
  EXPECT_LT(std::sqrt(error2 / (width * height * 3)), 6.0);
  unsetenv("KVX_REGISTRY_DIR");
}
} // namespace

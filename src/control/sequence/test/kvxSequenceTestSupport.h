// Test support of the calibration sequences: a scratch installation whose
// configuration store holds the test's settings, a temporary directory of
// its own, and a memory display laid out as monitors side by side.
//
//   kvx::testing::SequenceInstall install("CameraName = ScreenCapture\n");
//   kvx::testing::LayOutMonitors(display, 3);   // 3 x 640 x 480, across
#ifndef kvxSequenceTestSupport_h
#define kvxSequenceTestSupport_h

#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace kvx
{
namespace testing
{
class SequenceInstall
{
public:
  explicit SequenceInstall(std::string const &settings)
      : m_Binary(DirectoryInitializer::GetBinaryDirectoryName())
  {
    std::filesystem::create_directories(m_Install.File("bin"));
    ClassInitializer::InitializeFromDirectory(m_Install.File("bin/").c_str());
    for (char const *dir : {DirectoryInitializer::GetConfigDirectoryName(),
                            DirectoryInitializer::GetInformationDirectoryName(),
                            DirectoryInitializer::GetCalibrationDirectoryName()})
    {
      std::filesystem::create_directories(dir);
    }
    m_Settings = std::make_unique<ScopedSettings>(settings);
    m_Temp = std::make_unique<ScopedTempDirectory>();
  }
  ~SequenceInstall()
  {
    m_Temp.reset();
    m_Settings.reset();
    ClassInitializer::InitializeFromDirectory(m_Binary.c_str());
  }
  SequenceInstall(SequenceInstall const &) = delete;
  SequenceInstall &operator=(SequenceInstall const &) = delete;

  std::string const &Root() const { return m_Install.Path(); }

private:
  ScratchDir m_Install;
  std::string m_Binary;
  std::unique_ptr<ScopedSettings> m_Settings;
  std::unique_ptr<ScopedTempDirectory> m_Temp;
};

// n monitors of w x h side by side on `display`.
template <class TDisplay>
void LayOutMonitors(TDisplay *display, int const &n, int const &w = 640, int const &h = 480)
{
  display->InitializeForAddingMonitors(n);
  for (int i = 0; i < n; ++i)
  {
    int across = 0;
    int down = 0;
    display->AddClusterMonitor(w * i, 0, w * (i + 1), h, across, down);
  }
  display->SetDrawingArea(static_cast<unsigned>(w * n), static_cast<unsigned>(h));
}
} // namespace testing
} // namespace kvx

#endif

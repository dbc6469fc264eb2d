// kvx::testing::BindingTestInstallation lays out a scratch program folder
// for the binding's C++ tests: <dir>/bin, <dir>/HKT/Config/Initialization
// holding the given settings (a 640 x 480 desktop of one monitor, plus the
// test's lines), a scratch registry; the settings store reads it before the
// application is made, so its own start-up changes nothing.
//
//   kvx::testing::BindingTestInstallation installation("NetworkScreenType = 2\n");
//   kvx::KVXGDIApplication app;
#ifndef kvxBindingTestInstallation_h
#define kvxBindingTestInstallation_h

#include "kvxClassInitializer.h"
#include "kvxMonitors.h"
#include "kvxScopedEnvironment.h"
#include "kvxTestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace kvx
{
namespace testing
{
class BindingTestInstallation
{
public:
  explicit BindingTestInstallation(std::string const &settings = "")
  {
    std::filesystem::create_directories(m_Dir.File("bin"));
    std::filesystem::create_directories(m_Dir.File("HKT/Config"));
    std::filesystem::create_directories(m_Dir.File("registry"));
    std::ofstream(m_Dir.File("HKT/Config/Initialization"))
        << "# A binding test's installation\nUseMultipleMonitorsOnControllingMachine = 0\n"
        << settings;
    m_Environment.Set("KVX_REGISTRY_DIR", m_Dir.File("registry"));
    platform::Monitors::SetTestList({{{0, 0, 640, 480}, "m1", "GPU\\0"}});
    ClassInitializer::InitializeFromDirectory(m_Dir.File("bin").c_str());
  }
  ~BindingTestInstallation() { platform::Monitors::ClearTestList(); }
  BindingTestInstallation(BindingTestInstallation const &) = delete;
  BindingTestInstallation &operator=(BindingTestInstallation const &) = delete;

  std::string File(std::string const &name) const { return m_Dir.File(name); }

private:
  ScratchDir m_Dir;
  ScopedEnvironment m_Environment;
};
} // namespace testing
} // namespace kvx

#endif

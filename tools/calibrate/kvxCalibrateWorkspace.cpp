#include "kvxCalibrateWorkspace.h"

#include "kvxRegistry.h"
#include "kvxVYRKXConfiguration.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kvx
{
namespace calibrate
{
namespace fs = std::filesystem;
using platform::Hive;
using platform::Registry;

Workspace::Workspace(std::string const &folder) : m_Folder(folder)
{
  while (m_Folder.size() > 1 && m_Folder.back() == '/')
  {
    m_Folder.pop_back();
  }
  m_Work = m_Folder + "/kvx-calibrate.work/";
}

bool Workspace::Prepare(std::string &problem) const
{
  std::error_code error;
  fs::create_directories(m_Folder, error);
  if (error)
  {
    problem = error.message();
    return false;
  }
  if (!fs::is_directory(m_Folder, error))
  {
    problem = "not a directory";
    return false;
  }
  if (::access(m_Folder.c_str(), W_OK | X_OK) != 0)
  {
    problem = std::strerror(errno);
    return false;
  }
  return true;
}

bool Workspace::Create(std::string const &settings, int const &projectors, HandOver const &handOver,
                       std::string &problem) const
{
  std::error_code error;
  fs::remove_all(m_Work, error);
  if (error)
  {
    problem = "cannot clear " + m_Work + ": " + error.message();
    return false;
  }
  std::string const config = m_Work + "HKT/Config/";
  for (std::string const &dir :
       {Binary(), config, m_Work + "HKT/LastCalibration/", Registry(), Temporary()})
  {
    fs::create_directories(dir, error);
    if (error)
    {
      problem = "cannot make " + dir + ": " + error.message();
      return false;
    }
  }
  {
    std::ofstream out(config + "Initialization", std::ios::binary | std::ios::trunc);
    out << settings;
    if (!out)
    {
      problem = "cannot write " + config + "Initialization";
      return false;
    }
  }

  // The registry and the temporary root are chosen before the libraries
  // read them; the caller re-executes the program afterwards.
  setenv("KVX_REGISTRY_DIR", Registry().c_str(), 1);
  if (char const *temp = std::getenv("KVX_TEMP_DIR"); !temp || !*temp)
  {
    setenv("KVX_TEMP_DIR", Temporary().c_str(), 1);
  }

  // The front end's hand-over, in both keys: the projectors, the result
  // file, the camera, the image boundary, the master projector and ratio.
  char const *lan = VYRKXConfiguration::LanSettingsKey;
  char const *tandemtrim = VYRKXConfiguration::TandemtrimKey;
  bool ok = Registry::WriteDword(Hive::CurrentUser, lan, "NumberOfProjector",
                                 static_cast<uint32_t>(projectors));
  for (int k = 1; k <= projectors; ++k)
  {
    ok = ok && Registry::WriteString(Hive::CurrentUser, lan, "LanName" + std::to_string(k),
                                     "127.0.0." + std::to_string(k));
  }
  ok = ok && Registry::WriteString(Hive::CurrentUser, tandemtrim, "OutputDirectory", ResultFile());
  ok = ok && Registry::WriteString(Hive::CurrentUser, tandemtrim, "Camera", "Simulator");
  ok = ok && Registry::WriteDword(Hive::CurrentUser, tandemtrim, "ImageBoundary",
                                  static_cast<uint32_t>(handOver.ImageBoundary));
  ok = ok && Registry::WriteDword(Hive::CurrentUser, tandemtrim, "MasterProjector", 1);
  ok = ok && Registry::WriteDword(Hive::CurrentUser, tandemtrim, "RatioWidth",
                                  static_cast<uint32_t>(handOver.RatioWidth));
  ok = ok && Registry::WriteDword(Hive::CurrentUser, tandemtrim, "RatioHeight",
                                  static_cast<uint32_t>(handOver.RatioHeight));
  if (!ok)
  {
    problem = "cannot write the registry in " + Registry();
    return false;
  }
  return true;
}
} // namespace calibrate
} // namespace kvx

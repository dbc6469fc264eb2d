#include "kvxCalibrateWorkspace.h"

#include "kvxGridOfLinesSource.h"
#include "kvxImageWriter.h"
#include "kvxRegistry.h"
#include "kvxSmartPointer.h"
#include "kvxVYRKXConfiguration.h"

#include <unistd.h>

#include <algorithm>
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

namespace
{
typedef Data2D<unsigned char, 3> Picture;

// The pictures an installation keeps in its information folder: the white
// test picture the edge-blend correction shows through the blend, and the
// check picture shown at the end, here the line grid the displays draw when
// they read no file. Read only with "ReadTheFile = 1".
bool WritePictures(std::string const &information, std::string &problem)
{
  int const width = 1920;
  int const height = 1080;
  auto white = MakeNew<Picture>();
  white->SetWidth(width);
  white->SetHeight(height);
  auto grid = MakeNew<GridOfLinesSource<Picture>>();
  if (!white || white->Allocate() || !grid || grid->SetOutputImageSize(width, height))
  {
    problem = "out of memory for the installation's pictures";
    return false;
  }
  std::fill_n(white->GetDataPointer(), size_t(width) * size_t(height) * 3, 255);
  unsigned char const background[3] = {0, 0, 0};
  unsigned char const line[3] = {200, 200, 0};
  grid->SetBackground(background);
  grid->SetForeground(line);
  grid->SetLineThickness(2);
  grid->SetLineSpacing(20);
  grid->SetMinX(0);
  grid->SetMinY(0);
  grid->SetMaxX(width);
  grid->SetMaxY(height);
  grid->Update();
  std::string const whiteFile = information + "TestImages/White.jpg";
  std::string const checkFile = information + "chaco-sunset-74.4.jpg";
  if (ImageWriter::Write(whiteFile.c_str(), white.Get()) != 0 ||
      ImageWriter::Write(checkFile.c_str(), grid->GetOutput()) != 0)
  {
    problem = "cannot write the pictures of " + information;
    return false;
  }
  return true;
}
} // namespace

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
  for (std::string const &dir : {Binary(), config, m_Work + "HKT/LastCalibration/",
                                 m_Work + "HKT/TestImages/", Registry(), Temporary()})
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

  if (!WritePictures(m_Work + "HKT/", problem))
  {
    return false;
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

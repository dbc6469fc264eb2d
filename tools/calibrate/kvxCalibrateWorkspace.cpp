#include "kvxCalibrateWorkspace.h"

#include "kvxGridOfLinesSource.h"
#include "kvxImageWriter.h"
#include "kvxParallelFor.h"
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
#include <vector>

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
int const PictureWidth = 1920;
int const PictureHeight = 1080;

bool WriteWhitePicture(std::string const &information, std::string &problem)
{
  auto white = MakeNew<Picture>();
  if (!white)
  {
    problem = "out of memory for the installation's pictures";
    return false;
  }
  white->SetWidth(PictureWidth);
  white->SetHeight(PictureHeight);
  if (white->Allocate())
  {
    problem = "out of memory for the installation's pictures";
    return false;
  }
  std::fill_n(white->GetDataPointer(), size_t(PictureWidth) * size_t(PictureHeight) * 3, 255);
  if (ImageWriter::Write((information + "TestImages/White.jpg").c_str(), white.Get()) != 0)
  {
    problem = "cannot write the pictures of " + information;
    return false;
  }
  return true;
}

bool WriteCheckPicture(std::string const &information, std::string &problem)
{
  auto grid = MakeNew<GridOfLinesSource<Picture>>();
  if (!grid || grid->SetOutputImageSize(PictureWidth, PictureHeight))
  {
    problem = "out of memory for the installation's pictures";
    return false;
  }
  unsigned char const background[3] = {0, 0, 0};
  unsigned char const line[3] = {200, 200, 0};
  grid->SetBackground(background);
  grid->SetForeground(line);
  grid->SetLineThickness(2);
  grid->SetLineSpacing(20);
  grid->SetMinX(0);
  grid->SetMinY(0);
  grid->SetMaxX(PictureWidth);
  grid->SetMaxY(PictureHeight);
  grid->Update();
  if (ImageWriter::Write((information + "chaco-sunset-74.4.jpg").c_str(), grid->GetOutput()) != 0)
  {
    problem = "cannot write the pictures of " + information;
    return false;
  }
  return true;
}

// The front end's hand-over, in both keys: the projectors, the result
// file, the panel size, the camera, the image boundary, the master
// projector and ratio. One change of the hive (one synced write, not one a
// value).
bool WriteHandOver(int const &projectors, Workspace::HandOver const &handOver,
                   std::string const &resultFile)
{
  using Value = Registry::NewValue;
  char const *lan = VYRKXConfiguration::LanSettingsKey;
  char const *tandemtrim = VYRKXConfiguration::TandemtrimKey;
  std::vector<Value> values = {
      Value::Dword(lan, "NumberOfProjector", static_cast<uint32_t>(projectors))};
  for (int k = 1; k <= projectors; ++k)
  {
    values.push_back(
        Value::String(lan, "LanName" + std::to_string(k), "127.0.0." + std::to_string(k)));
  }
  values.push_back(
      Value::Dword(tandemtrim, "ResolutionX", static_cast<uint32_t>(handOver.ResolutionX)));
  values.push_back(
      Value::Dword(tandemtrim, "ResolutionY", static_cast<uint32_t>(handOver.ResolutionY)));
  values.push_back(Value::String(tandemtrim, "OutputDirectory", resultFile));
  values.push_back(Value::String(tandemtrim, "Camera", "Simulator"));
  values.push_back(
      Value::Dword(tandemtrim, "ImageBoundary", static_cast<uint32_t>(handOver.ImageBoundary)));
  values.push_back(Value::Dword(tandemtrim, "MasterProjector", 1));
  values.push_back(
      Value::Dword(tandemtrim, "RatioWidth", static_cast<uint32_t>(handOver.RatioWidth)));
  values.push_back(
      Value::Dword(tandemtrim, "RatioHeight", static_cast<uint32_t>(handOver.RatioHeight)));
  return Registry::WriteValues(Hive::CurrentUser, values);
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

  // The registry and the temporary root are chosen before the libraries
  // read them; the caller re-executes the program afterwards.
  setenv("KVX_REGISTRY_DIR", Registry().c_str(), 1);
  if (char const *temp = std::getenv("KVX_TEMP_DIR"); !temp || !*temp)
  {
    setenv("KVX_TEMP_DIR", Temporary().c_str(), 1);
  }

  // The two pictures and the hand-over are written side by side: different
  // files.
  std::string const information = m_Work + "HKT/";
  std::string pictureProblems[2];
  bool written[3] = {false, false, false};
  ParallelFor(3,
              [&](size_t const k)
              {
                written[k] = k == 0   ? WriteHandOver(projectors, handOver, ResultFile())
                             : k == 1 ? WriteWhitePicture(information, pictureProblems[0])
                                      : WriteCheckPicture(information, pictureProblems[1]);
              });
  for (int k = 0; k < 2; ++k)
  {
    if (!written[k + 1])
    {
      problem = pictureProblems[k];
      return false;
    }
  }
  if (!written[0])
  {
    problem = "cannot write the registry in " + Registry();
    return false;
  }
  return true;
}
} // namespace calibrate
} // namespace kvx

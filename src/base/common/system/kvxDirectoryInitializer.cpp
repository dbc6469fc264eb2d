#include "kvxDirectoryInitializer.h"

#include "kvxClassInitializer.h"
#include "kvxPaths.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace kvx
{
namespace
{
// Copies `value` into a name field, cutting (and reporting) what does not fit.
void SetName(char (&field)[DirectoryInitializer::NameSize], std::string const &value)
{
  if (value.size() >= static_cast<std::size_t>(DirectoryInitializer::NameSize))
  {
    kvxErrorMacro(<< "Directory name too long, cut: " << value);
  }
  std::snprintf(field, sizeof(field), "%s", value.c_str());
}

} // namespace

DirectoryInitializer::DirectoryInitializer()
{
  m_BinaryDirectory[0] = '\0';
  m_TempDirectory[0] = '\0';
  m_CalibrationDirectory[0] = '\0';
  m_InformationDirectory[0] = '\0';
  m_ConfigDirectory[0] = '\0';
  m_MeshFileName[0] = '\0';
  m_CalibrationDisplayImageFileName[0] = '\0';
}

DirectoryInitializer const *DirectoryInitializer::Store()
{
  return ClassInitializer::GetInstance();
}

char const *DirectoryInitializer::GetBinaryDirectoryName()
{
  return Store() ? Store()->m_BinaryDirectory : "";
}
char const *DirectoryInitializer::GetTempDirectoryName()
{
  return Store() ? Store()->m_TempDirectory : "";
}
char const *DirectoryInitializer::GetOutputDirectoryName()
{
  return GetTempDirectoryName();
}
char const *DirectoryInitializer::GetInformationDirectoryName()
{
  return Store() ? Store()->m_InformationDirectory : "";
}
char const *DirectoryInitializer::GetCalibrationDirectoryName()
{
  return Store() ? Store()->m_CalibrationDirectory : "";
}
char const *DirectoryInitializer::GetConfigDirectoryName()
{
  return Store() ? Store()->m_ConfigDirectory : "";
}
char const *DirectoryInitializer::GetMeshFileName()
{
  return Store() ? Store()->m_MeshFileName : "";
}
char const *DirectoryInitializer::GetCalibrationDisplayImageFileName()
{
  return Store() ? Store()->m_CalibrationDisplayImageFileName : "";
}

void DirectoryInitializer::GetNewTempDirectory()
{
  if (ClassInitializer *store = ClassInitializer::GetInstance())
  {
    store->GetNewTempDirectoryInternal();
  }
}

void DirectoryInitializer::InitBinaryDirectoryName(char const *moduleName)
{
  SetName(m_BinaryDirectory, platform::ModuleFolder(moduleName));
}

void DirectoryInitializer::InitDirectoriesAndFiles(char const *moduleName)
{
  InitBinaryDirectoryName(moduleName);
  InitDirectoriesFromBinaryDirectory(m_BinaryDirectory);
}

void DirectoryInitializer::InitDirectoriesFromBinaryDirectory(char const *binaryDirectory)
{
  std::string binary = binaryDirectory ? binaryDirectory : "";
  if (binary.empty() || binary.back() != '/')
  {
    binary += '/';
  }
  SetName(m_BinaryDirectory, binary);
  // The ".." stays literal: the layout is relative to the binary directory.
  std::string const information = binary + "../HKT/";
  SetName(m_InformationDirectory, information);
  SetName(m_CalibrationDirectory, information + "LastCalibration/");
  SetName(m_ConfigDirectory, information + "Config/");

  std::string problem;
  std::string const temp = platform::TemporaryRoot();
  SetName(m_TempDirectory, temp);
  // The temporary root is private: created 0700 and refused when it is a link
  // or another user's, so nobody can plant files where the system writes.
  if (!platform::EnsureTemporaryRoot(&problem))
  {
    kvxErrorMacro(<< "Could not create directory" << m_TempDirectory);
    kvxErrorMacro(<< problem);
  }
  InitDirectory(m_CalibrationDirectory);
  InitDirectory(m_ConfigDirectory);

  SetName(m_MeshFileName, std::string(m_CalibrationDirectory) + "QuorvaneData");
  SetName(m_CalibrationDisplayImageFileName,
          std::string(m_InformationDirectory) + "chaco-sunset-74.4.jpg");
}

bool DirectoryInitializer::InitDirectory(char const *path)
{
  if (path && platform::MakeDirectory(path))
  {
    return true;
  }
  kvxErrorMacro(<< "Could not create directory" << (path ? path : ""));
  return false;
}

void DirectoryInitializer::GetNewTempDirectoryInternal()
{
  std::string const root = platform::TemporaryRoot();
  for (int n = 0; n < INT_MAX; ++n)
  {
    std::string const name = root + "test" + std::to_string(n) + "/";
    struct stat st;
    if (lstat(name.c_str(), &st) == 0)
    {
      continue;
    }
    // mkdir decides between two processes asking at the same moment.
    std::string const bare = name.substr(0, name.size() - 1);
    if (mkdir(bare.c_str(), 0700) != 0 && errno == EEXIST)
    {
      continue;
    }
    SetName(m_TempDirectory, name);
    InitDirectory(m_TempDirectory);
    return;
  }
}

void DirectoryInitializer::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "BinaryDir:" << m_BinaryDirectory << "\n";
  os << indent << "TempDir:" << m_TempDirectory << "\n";
  os << indent << "InformationDir:" << m_InformationDirectory << "\n";
  os << indent << "MeshFileName:" << m_MeshFileName << "\n";
  os << indent << "CalibrationImageToDisplay:" << m_CalibrationDisplayImageFileName << "\n";
}
} // namespace kvx

#include "kvxTroubleShootingManager.h"

#include "kvxDirectoryInitializer.h"

#include <fnmatch.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace kvx
{
namespace
{
namespace fs = std::filesystem;

char const *const ConfigSubfolder = "Config/";

bool Exists(std::string const &folder)
{
  std::error_code ec;
  return fs::is_directory(folder, ec);
}

bool ExistsOrCreate(std::string const &folder)
{
  std::error_code ec;
  fs::create_directory(folder, ec);
  return Exists(folder);
}

// The names of the original match without regard to case, and "*.*" also
// names files without a dot.
bool Matches(char const *pattern, std::string const &name)
{
  if (std::string(pattern) == "*.*")
  {
    return true;
  }
  return fnmatch(pattern, name.c_str(), FNM_CASEFOLD) == 0;
}

bool MoveFile(fs::path const &from, fs::path const &to)
{
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec)
  {
    return true;
  }
  // Another file system: copy, then remove the original.
  if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec))
  {
    return false;
  }
  return fs::remove(from, ec);
}

// Logs the folders that could not be made.
void ReportFolders(std::string const &folder, std::string const &config)
{
  kvxErrorMacro(<< "Could not create directory" << folder << " " << config);
}
} // namespace

std::string TroubleShootingManager::GetServiceInformationDirectory()
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + "QuorvaneServiceInformation/";
}

std::string TroubleShootingManager::GetPreviousRunDirectory()
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) +
         "QuorvaneServiceInformationOld/";
}

std::string TroubleShootingManager::GetBackupDirectory(int const &number)
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + "CalibrationDataBackup" +
         std::to_string(number) + "/";
}

int TroubleShootingManager::TransferFiles(char const *pattern, std::string const &source,
                                          std::string const &target, bool move)
{
  std::error_code ec;
  fs::directory_iterator it(source, ec);
  if (ec)
  {
    return 1;
  }
  // The listing is taken first, so that moving does not disturb it.
  std::vector<fs::path> files;
  for (fs::directory_entry const &entry : it)
  {
    std::error_code statError;
    if (entry.is_directory(statError))
    {
      continue;
    }
    if (Matches(pattern, entry.path().filename().string()))
    {
      files.push_back(entry.path());
    }
  }
  if (files.empty())
  {
    return 1;
  }
  for (fs::path const &file : files)
  {
    fs::path const to = fs::path(target) / file.filename();
    bool const done =
        move ? MoveFile(file, to)
             : fs::copy_file(file, to, fs::copy_options::overwrite_existing, ec) && !ec;
    if (!done)
    {
      return 1;
    }
  }
  return 0;
}

int TroubleShootingManager::ServicePreparations()
{
  std::string const service = GetServiceInformationDirectory();
  std::string const serviceConfig = service + ConfigSubfolder;
  if (Exists(service))
  {
    std::string const old = GetPreviousRunDirectory();
    std::string const oldConfig = old + ConfigSubfolder;
    if (ExistsOrCreate(old) && ExistsOrCreate(oldConfig))
    {
      TransferFiles("*.*", service, old, true);
      TransferFiles("*.*", serviceConfig, oldConfig, true);
    }
  }
  else if (!ExistsOrCreate(service) || !ExistsOrCreate(serviceConfig))
  {
    ReportFolders(service, serviceConfig);
    return 0;
  }
  // The configuration folder may have been made by an earlier run without
  // its subfolder.
  ExistsOrCreate(serviceConfig);
  TransferFiles("*.*", DirectoryInitializer::GetConfigDirectoryName(), serviceConfig, false);
  std::string const temp = DirectoryInitializer::GetTempDirectoryName();
  TransferFiles("*.jpg", temp, service, true);
  TransferFiles("*.cr2", temp, service, true);
  return 0;
}

int TroubleShootingManager::CollectCalibrationRun()
{
  int d = 0;
  while (Exists(GetBackupDirectory(d)))
  {
    ++d;
  }
  std::string const backup = GetBackupDirectory(d);
  std::string const backupConfig = backup + ConfigSubfolder;
  if (!ExistsOrCreate(backup) || !ExistsOrCreate(backupConfig))
  {
    ReportFolders(backup, backupConfig);
    return 1;
  }
  std::string const service = GetServiceInformationDirectory();
  TransferFiles("*.*", service, backup, true);
  return TransferFiles("*.*", service + ConfigSubfolder, backupConfig, true);
}
} // namespace kvx

// kvx::DirectoryInitializer holds the well-known directories of the system:
// the binary directory B (folder of the module named at initialisation, else
// the executable's), the information directory B + "../HKT/", the calibration
// and configuration directories below it, and the temporary directory (the
// private temporary root; it is also the output directory). It is the base of
// the configuration store, whose one instance answers the static getters:
//
//   std::string pic = std::string(kvx::DirectoryInitializer::GetTempDirectoryName()) + "a.bmp";
//
// Every name ends in '/'. The returned pointers stay valid for the life of the
// process; GetNewTempDirectory changes the text they point to.
#ifndef kvxDirectoryInitializer_h
#define kvxDirectoryInitializer_h

#include "kvxObject.h"

namespace kvx
{
class DirectoryInitializer : public Object
{
public:
  kvxTypeMacro(DirectoryInitializer, Object);
  // A stand-alone instance with every name empty; the system uses the store's.
  kvxNewMacro(DirectoryInitializer);

  static char const *GetBinaryDirectoryName();
  static char const *GetTempDirectoryName();
  // The same directory as GetTempDirectoryName.
  static char const *GetOutputDirectoryName();
  static char const *GetInformationDirectoryName();
  static char const *GetCalibrationDirectoryName();
  static char const *GetConfigDirectoryName();
  // Calibration directory + "QuorvaneData".
  static char const *GetMeshFileName();
  // Information directory + "chaco-sunset-74.4.jpg".
  static char const *GetCalibrationDisplayImageFileName();

  // Makes the first of temporary root + "test0/", "test1/", ... that does not
  // exist the temporary (and output) directory and creates it, so that a test
  // or emulation run has a directory of its own.
  static void GetNewTempDirectory();

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // Room of each name, terminator included. Longer names are cut (and logged).
  static constexpr int NameSize = 4096;

protected:
  DirectoryInitializer();
  ~DirectoryInitializer() override = default;

  // Sets every name for the module `moduleName` (null: the executable) and
  // creates the temporary, calibration and configuration directories.
  void InitDirectoriesAndFiles(char const *moduleName);
  // The same from a given binary directory.
  void InitDirectoriesFromBinaryDirectory(char const *binaryDirectory);
  void InitBinaryDirectoryName(char const *moduleName);
  // Creates one directory level when missing; a failure is logged, not fatal.
  // True when the directory exists afterwards.
  static bool InitDirectory(char const *path);
  void GetNewTempDirectoryInternal();
  // The configuration store's instance, whose names the getters answer.
  static DirectoryInitializer const *Store();

  char m_BinaryDirectory[NameSize];
  char m_TempDirectory[NameSize];
  char m_CalibrationDirectory[NameSize];
  char m_InformationDirectory[NameSize];
  char m_ConfigDirectory[NameSize];
  char m_MeshFileName[NameSize];
  char m_CalibrationDisplayImageFileName[NameSize];

private:
  kvxNoCopyMacro(DirectoryInitializer);
};
} // namespace kvx

#endif

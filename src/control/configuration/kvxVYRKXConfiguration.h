// kvx::VYRKXConfiguration holds what the front-end program hands to the
// calibration engine through the current user's registry before a run: the
// projector addresses ("LanSettings"), the result-file path, the camera, the
// image boundary, the master projector and the aspect ratio ("Tandemtrim").
// One process-wide object reads both keys once, on first use; everything is
// answered through static getters. Its messages go to standard output.
//
//   std::wstring const *a = kvx::VYRKXConfiguration::GetAddressesOfProjectors();
//   for (; a && !a->empty(); ++a) use(*a);   // ends at the empty string
#ifndef kvxVYRKXConfiguration_h
#define kvxVYRKXConfiguration_h

#include <atomic>
#include <string>
#include <vector>

namespace kvx
{
class VYRKXConfiguration
{
public:
  // The addresses in order, then one empty string; null when the number of
  // projectors was not read. Valid for the life of the process.
  static std::wstring const *GetAddressesOfProjectors();
  // The value "NumberOfProjector"; may exceed the addresses read.
  static int GetNumberOfProjectorAddresses();
  static int GetImageBoundaryType();
  // 0-based.
  static int GetMasterProjector();
  static int GetRatioWidth();
  static int GetRatioHeight();
  static std::wstring GetCamera();
  static std::wstring GetOutputFilename();

  // The hand-over keys below the current user's hive.
  static char const *const LanSettingsKey;
  static char const *const TandemtrimKey;

protected:
  VYRKXConfiguration() = default;
  ~VYRKXConfiguration();
  VYRKXConfiguration(VYRKXConfiguration const &) = delete;
  void operator=(VYRKXConfiguration const &) = delete;

  // Reads the registry; always 0 (what is missing keeps its default).
  int ReadConfiguration();
  // The one object, created and filled by its first caller; later callers
  // that find it still being filled wait in 20 ms sleeps.
  static VYRKXConfiguration *GetVYRKXConfiguration();
  // Destroys the object, so that the next getter reads the registry again
  // (tests only: the process keeps its one object).
  static void DeleteVYRKXConfiguration();

  bool m_AddressesRead = false;
  std::vector<std::wstring> m_Addresses;
  int m_NumberOfProjectors = 0;
  std::wstring m_OutputFilename;
  int m_ImageBoundaryType = 0;
  int m_MasterProjector = 0;
  int m_RatioWidth = 1;
  int m_RatioHeight = 1;
  std::wstring m_Camera;

  static std::atomic<VYRKXConfiguration *> m_VYRKXConfiguration;
  static std::atomic<bool> m_bIsInitialized;
};
} // namespace kvx

#endif

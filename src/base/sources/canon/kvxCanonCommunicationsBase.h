// kvx::CanonCommunicationsBase holds, for one Canon camera, what needs none of
// the camera's threads: the shutter speeds, apertures and ISO speeds the
// camera allows, the position chosen in each list, the current codes, the
// lens's focal lengths and the image quality to ask for. It turns exposure
// steps into list positions, converts codes into seconds and ISO numbers,
// checks a downloaded picture's properties and translates the camera SDK's
// result codes into the system's error codes with explanatory texts.
//
// Steps and the setters by seconds or ISO number move a position and mark it
// changed; kvx::CanonCommunicationsEDSDK2 sends a changed value with the next
// picture. Higher positions are shorter times, smaller apertures and higher
// ISO speeds.
#ifndef kvxCanonCommunicationsBase_h
#define kvxCanonCommunicationsBase_h

#include "kvxCameraSdk.h"
#include "kvxObject.h"

#include <atomic>
#include <mutex>
#include <string>

namespace kvx
{
class CanonCommunicationsBase : public Object
{
public:
  kvxTypeMacro(CanonCommunicationsBase, Object);

  // Takes one picture into the named file.
  virtual int Update(char const *fileName) = 0;

  void SetUseRaw(bool const &raw) { m_UseRaw = raw; }
  bool GetUseRaw() const { return m_UseRaw; }
  void SetUseLargeResolution(bool const &large) { m_UseLargeResolution = large; }
  bool GetUseLargeResolution() const { return m_UseLargeResolution; }
  virtual void SetHardwareId(int const &id) { m_HardwareId = id; }
  virtual int GetHardwareId() const { return m_HardwareId; }

  // Numerator and denominator, in millimetres.
  void SetFocalLength(int numerator, int denominator);
  void SetFocalLengthMin(int numerator, int denominator);
  void SetFocalLengthMax(int numerator, int denominator);
  void SetFocalLengthChanged(int changed) { m_FocalLengthChanged = changed; }
  int DidFocalLengthChange() const { return m_FocalLengthChanged; }
  // Whole millimetres (the quotient truncated), -1 while unknown.
  int GetFocalLength() const;
  int GetFocalLengthMin() const;
  int GetFocalLengthMax() const;
  int GetLensMinimumFocalLength() const { return GetFocalLengthMin(); }
  int GetLensMaximumFocalLength() const { return GetFocalLengthMax(); }

  // The focal length in pixels of this camera's pictures, and the same for a
  // model name and a focal length in millimetres (-1 for an unknown model).
  float GetFocalLengthInPixels() const;
  static float GetFocalLengthInPixels(wchar_t const *model, int const &focalLength);

  std::wstring GetCameraName() const;
  bool IsLegacyCamera() const { return m_LegacyCamera; }

  // Steps; 48 (KVX_MAX_REACHED) or 49 (KVX_MIN_REACHED) at a list's end.
  int IncreaseShutterSpeed();
  int DecreaseShutterSpeed();
  int IncreaseAperature();
  int DecreaseAperature();
  int IncreaseISOSpeed();
  int DecreaseISOSpeed();

  // The longest listed time not above `seconds` (lists run long to short).
  int SetShutterTime(float const &seconds);
  // Seconds at the shutter position; 1000000 while unknown.
  float GetShutterTime() const;
  int SetISOSpeed(int iso);
  // The ISO number at the ISO position; -1 while unknown.
  int GetISOSpeed() const;

  // Positions (-1: unknown) and changed flags, and the current codes.
  int GetShutterSpeedPosition() const { return m_ShutterSpeedPosition; }
  int GetAperturePosition() const { return m_AperturePosition; }
  int GetISOSpeedPosition() const { return m_ISOSpeedPosition; }
  bool GetShutterSpeedChanged() const { return m_ShutterSpeedChanged; }
  bool GetApertureChanged() const { return m_ApertureChanged; }
  bool GetISOSpeedChanged() const { return m_ISOSpeedChanged; }
  uint32_t GetExposureModeCode() const { return m_ExposureModeCode; }
  uint32_t GetApertureCode() const { return m_ApertureCode; }
  uint32_t GetShutterSpeedCode() const { return m_ShutterSpeedCode; }
  uint32_t GetISOSpeedCode() const { return m_ISOSpeedCode; }

  // The allowed values as the camera reports them.
  void SetShutterSpeedTable(camerasdk::PropertyDesc const &desc);
  void SetApertureTable(camerasdk::PropertyDesc const &desc);
  void SetISOSpeedTable(camerasdk::PropertyDesc const &desc);
  camerasdk::PropertyDesc GetShutterSpeedTable() const;
  camerasdk::PropertyDesc GetApertureTable() const;
  camerasdk::PropertyDesc GetISOSpeedTable() const;

  // Codes to seconds (1000000 for bulb or an unknown code) and to ISO numbers
  // (-1 for an unknown code).
  static float TvToShutterTime(unsigned long const &code);
  static int ISOSpeedOfCode(uint32_t code);

  // SDK results to the system's codes, with their explanatory texts.
  static int TranslateEdsError(unsigned long const &code);
  static int TranslateNonSpecificEdsError(unsigned long const &code);

  static int GetNumberOfSDKUsers() { return m_NumSDKUsers; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CanonCommunicationsBase() = default;
  ~CanonCommunicationsBase() override = default;

  void StoreCameraNameAndLegacyStatus(camerasdk::DeviceInfo const &info);
  // Reads a property of `expectedSize` bytes (one retry after 500 ms).
  static int GetProperty(camerasdk::Ref object, unsigned long const &property, void *data,
                         unsigned long const &expectedSize);
  int FindShutterSpeedTablePosition();
  int FindAperatureTablePosition();
  int FindISOSpeedTablePosition();
  unsigned long CreateImageQualitySettings() const;
  int CheckCameraProperties();
  // Reads the focal lengths and focus mode of a downloaded picture (and, for
  // an older camera, its exposure mode and ISO speed).
  int GetDownloadedImageProperties(char const *fileName);

  // Moves the ISO position to the first value of that ISO number, with or
  // without marking it to be sent.
  int MoveToISOSpeed(int iso, bool markChanged);

  void SetExposureModeCode(uint32_t code) { m_ExposureModeCode = code; }
  void SetApertureCode(uint32_t code) { m_ApertureCode = code; }
  void SetShutterSpeedCode(uint32_t code) { m_ShutterSpeedCode = code; }
  void SetISOSpeedCode(uint32_t code) { m_ISOSpeedCode = code; }
  void ClearShutterSpeedChanged() { m_ShutterSpeedChanged = false; }
  void ClearApertureChanged() { m_ApertureChanged = false; }
  void ClearISOSpeedChanged() { m_ISOSpeedChanged = false; }
  // The code at a position of a table (0 outside it).
  uint32_t ShutterSpeedAt(int position) const;
  uint32_t ApertureAt(int position) const;
  uint32_t ISOSpeedAt(int position) const;

  std::string m_DownloadedFileName;
  bool m_UseRaw = false;
  bool m_UseLargeResolution = true;
  int m_HardwareId = 0;
  bool m_LegacyCamera = true;

  static std::atomic<int> m_NumSDKUsers;
  friend class CanonMessageProcessor;

private:
  struct RationalValue
  {
    int32_t Numerator = -1;
    uint32_t Denominator = 0;
  };
  static int Quotient(RationalValue const &r);
  int IncreaseParam(std::atomic<int> &position, camerasdk::PropertyDesc const &desc,
                    std::atomic<bool> &changed);
  int DecreaseParam(std::atomic<int> &position, std::atomic<bool> &changed);
  int FindPosition(camerasdk::PropertyDesc const &desc, uint32_t code, std::atomic<int> &position,
                   char const *line, char const *text);

  mutable std::mutex m_Mutex; // the tables, the name and the focal lengths
  std::wstring m_CameraName;
  std::atomic<uint32_t> m_ExposureModeCode{0};
  std::atomic<uint32_t> m_ApertureCode{0};
  std::atomic<uint32_t> m_ShutterSpeedCode{0};
  std::atomic<uint32_t> m_ISOSpeedCode{0};
  RationalValue m_FocalLength;
  RationalValue m_FocalLengthMin;
  RationalValue m_FocalLengthMax;
  std::atomic<int> m_FocalLengthChanged{0};
  std::atomic<int> m_ShutterSpeedPosition{-1};
  std::atomic<int> m_AperturePosition{-1};
  std::atomic<int> m_ISOSpeedPosition{-1};
  std::atomic<bool> m_ISOSpeedChanged{false};
  std::atomic<bool> m_ApertureChanged{false};
  std::atomic<bool> m_ShutterSpeedChanged{false};
  camerasdk::PropertyDesc m_TvTable{};
  camerasdk::PropertyDesc m_AvTable{};
  camerasdk::PropertyDesc m_ISOTable{};

  kvxNoCopyMacro(CanonCommunicationsBase);
};
} // namespace kvx

#endif

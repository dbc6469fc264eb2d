#include "kvxCanonCommunicationsBase.h"

#include "kvxClock.h"
#include "kvxErrorHelper.h"
#include "kvxFocalLengthInPixels.h"
#include "kvxLocaleText.h"
#include "kvxSetGet.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <sstream>

namespace kvx
{
using namespace camerasdk;

std::atomic<int> CanonCommunicationsBase::m_NumSDKUsers{0};

namespace
{
// Pause before the one retry of a property read.
constexpr int64_t PropertyRetryPause = 500;

struct TvEntry
{
  uint32_t Code;
  float Seconds;
};

// Shutter-speed codes in seconds, single precision as the camera code uses.
TvEntry const TvTable[] = {
    {0x0C, 1000000.0f},     {0x10, 30.0f},          {0x13, 25.0f},
    {0x14, 20.0f},          {0x15, 20.0f},          {0x18, 15.0f},
    {0x1B, 13.0f},          {0x1C, 10.0f},          {0x1D, 10.0f},
    {0x20, 8.0f},           {0x23, 6.0f},           {0x24, 6.0f},
    {0x25, 5.0f},           {0x28, 4.0f},           {0x2B, 3.2f},
    {0x2C, 3.0f},           {0x2D, 2.5f},           {0x30, 2.0f},
    {0x33, 1.6f},           {0x34, 1.5f},           {0x35, 1.3f},
    {0x38, 1.0f},           {0x3B, 0.8f},           {0x3C, 0.7f},
    {0x3D, 0.6f},           {0x40, 0.5f},           {0x43, 0.4f},
    {0x44, 0.3f},           {0x45, 0.3f},           {0x48, 1.0f / 4.0f},
    {0x4B, 1.0f / 5.0f},    {0x4C, 1.0f / 6.0f},    {0x4D, 1.0f / 6.0f},
    {0x50, 1.0f / 8.0f},    {0x53, 1.0f / 10.0f},   {0x54, 1.0f / 10.0f},
    {0x55, 1.0f / 13.0f},   {0x58, 1.0f / 15.0f},   {0x5B, 1.0f / 20.0f},
    {0x5C, 1.0f / 20.0f},   {0x5D, 1.0f / 25.0f},   {0x60, 1.0f / 30.0f},
    {0x63, 1.0f / 40.0f},   {0x64, 1.0f / 45.0f},   {0x65, 1.0f / 50.0f},
    {0x68, 1.0f / 60.0f},   {0x6B, 1.0f / 80.0f},   {0x6C, 1.0f / 90.0f},
    {0x6D, 1.0f / 100.0f},  {0x70, 1.0f / 125.0f},  {0x73, 1.0f / 160.0f},
    {0x74, 1.0f / 180.0f},  {0x75, 1.0f / 200.0f},  {0x78, 1.0f / 250.0f},
    {0x7B, 1.0f / 320.0f},  {0x7C, 1.0f / 350.0f},  {0x7D, 1.0f / 400.0f},
    {0x80, 1.0f / 500.0f},  {0x83, 1.0f / 640.0f},  {0x84, 1.0f / 750.0f},
    {0x85, 1.0f / 800.0f},  {0x88, 1.0f / 1000.0f}, {0x8B, 1.0f / 1250.0f},
    {0x8C, 1.0f / 1500.0f}, {0x8D, 1.0f / 1600.0f}, {0x90, 1.0f / 2000.0f},
    {0x93, 1.0f / 2500.0f}, {0x94, 1.0f / 3000.0f}, {0x95, 1.0f / 3200.0f},
    {0x98, 1.0f / 4000.0f}, {0x9B, 1.0f / 5000.0f}, {0x9C, 1.0f / 6000.0f},
    {0x9D, 1.0f / 6400.0f}, {0xA0, 1.0f / 8000.0f}, {0xFFFFFFFF, 1000000.0f}};

struct ISOEntry
{
  uint32_t Code;
  int Speed;
};

ISOEntry const ISOTable[] = {{0x28, 6},    {0x30, 12},   {0x38, 25},   {0x40, 50},  {0x48, 100},
                             {0x4B, 125},  {0x4D, 160},  {0x50, 200},  {0x53, 250}, {0x55, 320},
                             {0x58, 400},  {0x5B, 500},  {0x5D, 640},  {0x60, 800}, {0x63, 1000},
                             {0x65, 1250}, {0x68, 1600}, {0x70, 3200}, {0x78, 6400}};

char const *const ManualModeAdvice =
    " Please make sure that the Canon camera is in Manual mode (M on the dial). It is less likely "
    "but possible that the lens is not seated perfectly and the should be un-screwed and then put "
    "back no the camera.";

// Entries of a table, never more than the record holds.
int Count(PropertyDesc const &desc)
{
  return desc.NumElements < 0 ? 0 : (desc.NumElements > 128 ? 128 : desc.NumElements);
}

uint32_t At(PropertyDesc const &desc, int position)
{
  return position >= 0 && position < Count(desc) ? static_cast<uint32_t>(desc.PropDesc[position])
                                                 : 0;
}

template <class... A> int Custom(int code, char const *format, A... args)
{
  char text[ErrorHelper::CustomErrorMessageSize];
  std::snprintf(text, sizeof text, format, args...);
  return ErrorHelper::ErrorWithCustomMessage(code, text);
}
} // namespace

// ---- accessors ---------------------------------------------------------------

void CanonCommunicationsBase::SetFocalLength(int numerator, int denominator)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_FocalLength = {numerator, static_cast<uint32_t>(denominator)};
}

void CanonCommunicationsBase::SetFocalLengthMin(int numerator, int denominator)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_FocalLengthMin = {numerator, static_cast<uint32_t>(denominator)};
}

void CanonCommunicationsBase::SetFocalLengthMax(int numerator, int denominator)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_FocalLengthMax = {numerator, static_cast<uint32_t>(denominator)};
}

int CanonCommunicationsBase::Quotient(RationalValue const &r)
{
  if (r.Denominator == 0)
  {
    return -1;
  }
  return static_cast<int>(static_cast<uint32_t>(r.Numerator) / r.Denominator);
}

int CanonCommunicationsBase::GetFocalLength() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return Quotient(m_FocalLength);
}

int CanonCommunicationsBase::GetFocalLengthMin() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return Quotient(m_FocalLengthMin);
}

int CanonCommunicationsBase::GetFocalLengthMax() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return Quotient(m_FocalLengthMax);
}

std::wstring CanonCommunicationsBase::GetCameraName() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_CameraName;
}

float CanonCommunicationsBase::GetFocalLengthInPixels() const
{
  std::wstring const name = GetCameraName();
  return GetFocalLengthInPixels(name.c_str(), GetFocalLength());
}

float CanonCommunicationsBase::GetFocalLengthInPixels(wchar_t const *model, int const &focalLength)
{
  return FocalLengthInPixels(model, focalLength);
}

void CanonCommunicationsBase::SetShutterSpeedTable(PropertyDesc const &desc)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_TvTable = desc;
}

void CanonCommunicationsBase::SetApertureTable(PropertyDesc const &desc)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_AvTable = desc;
}

void CanonCommunicationsBase::SetISOSpeedTable(PropertyDesc const &desc)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_ISOTable = desc;
}

PropertyDesc CanonCommunicationsBase::GetShutterSpeedTable() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_TvTable;
}

PropertyDesc CanonCommunicationsBase::GetApertureTable() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_AvTable;
}

PropertyDesc CanonCommunicationsBase::GetISOSpeedTable() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_ISOTable;
}

uint32_t CanonCommunicationsBase::ShutterSpeedAt(int position) const
{
  return At(GetShutterSpeedTable(), position);
}

uint32_t CanonCommunicationsBase::ApertureAt(int position) const
{
  return At(GetApertureTable(), position);
}

uint32_t CanonCommunicationsBase::ISOSpeedAt(int position) const
{
  return At(GetISOSpeedTable(), position);
}

void CanonCommunicationsBase::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}

// ---- steps ---------------------------------------------------------------------

int CanonCommunicationsBase::IncreaseParam(std::atomic<int> &position, PropertyDesc const &desc,
                                           std::atomic<bool> &changed)
{
  if (position == Count(desc) - 1)
  {
    return KVX_MAX_REACHED;
  }
  ++position;
  changed = true;
  return KVX_SUCCESS;
}

int CanonCommunicationsBase::DecreaseParam(std::atomic<int> &position, std::atomic<bool> &changed)
{
  if (position == 0)
  {
    return KVX_MIN_REACHED;
  }
  --position;
  changed = true;
  return KVX_SUCCESS;
}

int CanonCommunicationsBase::IncreaseShutterSpeed()
{
  return IncreaseParam(m_ShutterSpeedPosition, GetShutterSpeedTable(), m_ShutterSpeedChanged);
}

int CanonCommunicationsBase::DecreaseShutterSpeed()
{
  return DecreaseParam(m_ShutterSpeedPosition, m_ShutterSpeedChanged);
}

int CanonCommunicationsBase::IncreaseAperature()
{
  return DecreaseParam(m_AperturePosition, m_ApertureChanged);
}

int CanonCommunicationsBase::DecreaseAperature()
{
  return IncreaseParam(m_AperturePosition, GetApertureTable(), m_ApertureChanged);
}

int CanonCommunicationsBase::IncreaseISOSpeed()
{
  return IncreaseParam(m_ISOSpeedPosition, GetISOSpeedTable(), m_ISOSpeedChanged);
}

int CanonCommunicationsBase::DecreaseISOSpeed()
{
  return DecreaseParam(m_ISOSpeedPosition, m_ISOSpeedChanged);
}

// ---- codes ---------------------------------------------------------------------

float CanonCommunicationsBase::TvToShutterTime(unsigned long const &code)
{
  for (TvEntry const &e : TvTable)
  {
    if (e.Code == code)
    {
      return e.Seconds;
    }
  }
  kvxErrorMacro(<< "should never get here");
  return 1000000.0f;
}

int CanonCommunicationsBase::ISOSpeedOfCode(uint32_t code)
{
  for (ISOEntry const &e : ISOTable)
  {
    if (e.Code == code)
    {
      return e.Speed;
    }
  }
  return -1;
}

float CanonCommunicationsBase::GetShutterTime() const
{
  int const position = m_ShutterSpeedPosition;
  if (position < 0)
  {
    return 1000000.0f;
  }
  return TvToShutterTime(ShutterSpeedAt(position));
}

int CanonCommunicationsBase::SetShutterTime(float const &seconds)
{
  PropertyDesc const table = GetShutterSpeedTable();
  for (int i = 0; i < Count(table); ++i)
  {
    uint32_t const code = static_cast<uint32_t>(table.PropDesc[i]);
    if (!(TvToShutterTime(code) > seconds))
    {
      m_ShutterSpeedPosition = i;
      m_ShutterSpeedCode = code;
      // Marked, so that the new time reaches the camera with the next picture.
      m_ShutterSpeedChanged = true;
      return KVX_SUCCESS;
    }
  }
  return Custom(KVX_CANON_CANNOT_GET_PROPERTY_DATA,
                "Unable to match the Shutter Time (Tv) to the canon camera. The set value was %f",
                static_cast<double>(seconds));
}

int CanonCommunicationsBase::GetISOSpeed() const
{
  int const position = m_ISOSpeedPosition;
  if (position < 0)
  {
    return -1;
  }
  return ISOSpeedOfCode(ISOSpeedAt(position));
}

int CanonCommunicationsBase::SetISOSpeed(int iso)
{
  return MoveToISOSpeed(iso, true);
}

int CanonCommunicationsBase::MoveToISOSpeed(int iso, bool markChanged)
{
  PropertyDesc const table = GetISOSpeedTable();
  for (int i = 0; i < Count(table); ++i)
  {
    if (ISOSpeedOfCode(static_cast<uint32_t>(table.PropDesc[i])) == iso)
    {
      m_ISOSpeedPosition = i;
      if (markChanged)
      {
        m_ISOSpeedChanged = true;
      }
      return KVX_SUCCESS;
    }
  }
  return Custom(KVX_CANON_CANNOT_GET_PROPERTY_DATA,
                "Unable to match the Film Speed (ISO) to one found in the canon camera. The set "
                "value was %d",
                iso);
}

int CanonCommunicationsBase::FindPosition(PropertyDesc const &desc, uint32_t code,
                                          std::atomic<int> &position, char const *line,
                                          char const *text)
{
  for (int i = 0; i < Count(desc); ++i)
  {
    if (static_cast<uint32_t>(desc.PropDesc[i]) == code)
    {
      position = i;
      return KVX_SUCCESS;
    }
  }
  kvxErrorMacro(<< line << code);
  return ErrorHelper::ErrorWithCustomMessage(KVX_CANON_CANNOT_GET_PROPERTY_DATA, text);
}

int CanonCommunicationsBase::FindShutterSpeedTablePosition()
{
  std::string const text =
      std::string("Unable to read shutter time from canon camera.") + ManualModeAdvice;
  return FindPosition(GetShutterSpeedTable(), m_ShutterSpeedCode, m_ShutterSpeedPosition,
                      "Could not find Shutter Time in Table", text.c_str());
}

int CanonCommunicationsBase::FindAperatureTablePosition()
{
  std::string const text =
      std::string("Unable to read aperature from canon camera.") + ManualModeAdvice;
  return FindPosition(GetApertureTable(), m_ApertureCode, m_AperturePosition,
                      "Could not find Aperature in Table", text.c_str());
}

int CanonCommunicationsBase::FindISOSpeedTablePosition()
{
  std::string const text =
      std::string("Unable to read film speed (ISO) from the canon camera.") + ManualModeAdvice;
  return FindPosition(GetISOSpeedTable(), m_ISOSpeedCode, m_ISOSpeedPosition,
                      "Could not find ISO Speed in Table", text.c_str());
}

int CanonCommunicationsBase::CheckCameraProperties()
{
  if (m_ExposureModeCode != AEModeManual)
  {
    return KVX_CANON_NOT_IN_MANUAL_SHOOTING_MODE;
  }
  if (int r = FindShutterSpeedTablePosition())
  {
    return r;
  }
  if (int r = FindAperatureTablePosition())
  {
    return r;
  }
  return FindISOSpeedTablePosition();
}

unsigned long CanonCommunicationsBase::CreateImageQualitySettings() const
{
  kvxErrorMacro(<< "Does this work for RAW XTi and XT cameras?");
  if (m_UseRaw)
  {
    return 0x00640F0F;
  }
  return m_UseLargeResolution ? 0x00130F0F : 0x02130F0F;
}

// ---- camera reads ----------------------------------------------------------------

int CanonCommunicationsBase::GetProperty(Ref object, unsigned long const &property, void *data,
                                         unsigned long const &expectedSize)
{
  CameraSdk &sdk = GetCameraSdk();
  uint32_t const id = static_cast<uint32_t>(property);
  uint32_t type = 0, size = 0;
  Error e = sdk.GetPropertySize(object, id, 0, &type, &size);
  if (e != ErrOk)
  {
    Clock::SleepFor(PropertyRetryPause);
    kvxMessageMacro(<< "Busy Error, trying again"
                    << "EdsGetPropertySize(CameraRef, propertyID, 0, &dataType, &dataSize)");
    e = sdk.GetPropertySize(object, id, 0, &type, &size);
    if (e != ErrOk)
    {
      kvxMessageMacro(<< "Error getting property size" << e);
      return KVX_CANON_CANNOT_GET_PROPERTY_SIZE;
    }
  }
  if (size != expectedSize)
  {
    kvxMessageMacro(<< "Not The Right amount of Space: " << size << " required but have "
                    << expectedSize);
    return KVX_CANON_WRONG_ALLOCATED_PROPERTY_SIZE;
  }
  if (type == DataTypeUInt32 || type == DataTypeRational || type == DataTypeUInt32Array ||
      type == DataTypeRationalArray)
  {
    e = sdk.GetPropertyData(object, id, 0, size, data);
    if (e != ErrOk)
    {
      Clock::SleepFor(PropertyRetryPause);
      kvxMessageMacro(<< "Busy Error, trying again"
                      << "EdsGetPropertyData(CameraRef, propertyID, 0, dataSize, data)");
      e = sdk.GetPropertyData(object, id, 0, size, data);
      if (e != ErrOk)
      {
        kvxMessageMacro(<< "Error getting property data" << e);
        return KVX_CANON_CANNOT_GET_PROPERTY_DATA;
      }
    }
    return KVX_SUCCESS;
  }
  if (type == DataTypeString)
  {
    return KVX_CANON_CANNOT_GET_PROPERTY_DATA;
  }
  return KVX_SUCCESS;
}

int CanonCommunicationsBase::GetDownloadedImageProperties(char const *fileName)
{
  CameraSdk &sdk = GetCameraSdk();
  Ref stream = nullptr;
  Ref image = nullptr;
  if (!fileName || sdk.CreateFileStream(fileName, FileOpenExisting, AccessRead, &stream) != ErrOk)
  {
    return KVX_FAILED_TO_TAKE_CANON_PHOTO;
  }
  if (sdk.CreateImageRef(stream, &image) != ErrOk)
  {
    sdk.Release(stream);
    return KVX_FAILED_TO_TAKE_CANON_PHOTO;
  }
  auto releaseBoth = [&]
  {
    sdk.Release(image);
    sdk.Release(stream);
  };

  Rational focal[3] = {};
  int r = GetProperty(image, PropFocalLength, focal, sizeof focal);
  if (r != KVX_SUCCESS)
  {
    releaseBoth();
    return r;
  }
  for (int i = 0; i < 3; ++i)
  {
    // The label takes the place of the usual ": " after the line number.
    std::ostringstream line;
    line << "Message:" << SourceTag(__FILE__) << ", " << __LINE__ << ":  FocalLength[" << i << "] "
         << focal[i].Numerator << " " << focal[i].Denominator << "\n";
    OutputWindowReportMessage(line.str().c_str());
  }
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (focal[0].Numerator == m_FocalLength.Numerator &&
        focal[0].Denominator == m_FocalLength.Denominator)
    {
      m_FocalLengthChanged = 0;
    }
    else
    {
      m_FocalLength = {focal[0].Numerator, focal[0].Denominator};
      m_FocalLengthMin = {focal[1].Numerator, focal[1].Denominator};
      m_FocalLengthMax = {focal[2].Numerator, focal[2].Denominator};
      m_FocalLengthChanged = 1;
    }
  }

  uint32_t focus = 0;
  r = GetProperty(image, PropAFMode, &focus, sizeof focus);
  if (r == KVX_SUCCESS && focus != AFModeManual && focus != 0xFFFFFFFF)
  {
    r = KVX_CANON_NOT_IN_MANUAL_FOCUS_MODE;
  }
  if (r == KVX_SUCCESS && m_LegacyCamera)
  {
    uint32_t mode = 0;
    r = GetProperty(image, PropAEMode, &mode, sizeof mode);
    if (r == KVX_SUCCESS)
    {
      m_ExposureModeCode = mode;
      uint32_t iso = 0;
      r = GetProperty(image, PropISOSpeed, &iso, sizeof iso);
      if (r == KVX_SUCCESS)
      {
        // The picture gives an SDK code: its ISO number finds the position,
        // which is only moved, not marked to be sent.
        r = MoveToISOSpeed(ISOSpeedOfCode(iso), false);
      }
      if (r == KVX_SUCCESS)
      {
        m_ISOSpeedCode = ISOSpeedAt(m_ISOSpeedPosition);
        r = FindAperatureTablePosition();
      }
      if (r == KVX_SUCCESS)
      {
        r = FindShutterSpeedTablePosition();
      }
    }
  }
  releaseBoth();
  return r;
}

void CanonCommunicationsBase::StoreCameraNameAndLegacyStatus(DeviceInfo const &info)
{
  char description[sizeof info.Description + 1] = {};
  std::memcpy(description, info.Description, sizeof info.Description);
  kvxMessageMacro(<< description);
  std::wstring const name = localetext::Widen(description, std::strlen(description));
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_CameraName = name;
  }
  m_LegacyCamera = info.DeviceSubType == 0;
}

// ---- error translation ------------------------------------------------------------

int CanonCommunicationsBase::TranslateEdsError(unsigned long const &code)
{
  char const *lostConnection =
      "Lost the connection to a Canon camera.\r\n Check the connections to the camera(s)\r\nas the "
      "camera(s) may no longer be connected, may be unpowered, or may have hung\r\nTry removing "
      "all power to the camera(s) including any batteries,\r\nthen restore power";
  switch (code & 0xFFFF)
  {
  case 0:
    return KVX_SUCCESS;
  case 0x61:
  case 0x80:
  case 0xC1:
    return ErrorHelper::ErrorWithCustomMessage(KVX_LOST_CONNECTION_TO_CANON_CAMERA, lostConnection);
  case 0x8D01:
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_UNABLE_TO_INITIALIZE_CANON,
        "The camera was unable to Auto Focus. However, the camera should be in Manual Focus. "
        "Please put the camera in manually focus (MF) mode using the slider on the top right of "
        "the lens, and manually focus the camera.");
  case 0x8D03:
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_UNABLE_TO_INITIALIZE_CANON,
        "The camera was unable to take a picture because it was configuring its mirror. Try "
        "taking a picture again.");
  case 0x8D04:
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_UNABLE_TO_INITIALIZE_CANON,
        "The camera was unable to take a picture because it was cleaning its sensor. Try taking a "
        "picture again..");
  case 0x8D05:
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_UNABLE_TO_INITIALIZE_CANON,
        "The camera was unable to take a picture because it was performing silent operations. Try "
        "taking a picture again.");
  case 0x8D06:
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_UNABLE_TO_INITIALIZE_CANON,
        "The camera was unable to take a picture because there it is configured to take a picture "
        "only if there is a memory card in it. Please use the Menu system on the back of the "
        "camera and set the camera to be able to take a picture without a memory card.");
  case 0x8D07:
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_UNABLE_TO_INITIALIZE_CANON,
        "The camera was unable to take a picture because it faild to write to the memory card in "
        "it. Please remove the memory card and using the menu on the back of the camera to set the "
        "camera to take pictures without the memory card.");
  case 0x8D08:
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_UNABLE_TO_INITIALIZE_CANON,
        "The camera was unable to take a picture because the memory card in it is write protected. "
        "Please remove the memory card and using the menu on the back of the camera to set the "
        "camera to take pictures without the memory card.");
  case 0xA006:
    return ErrorHelper::ErrorWithCustomMessage(KVX_UNABLE_TO_INITIALIZE_CANON,
                                               "The lens cover is closed.");
  case 0xA101:
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_UNABLE_TO_INITIALIZE_CANON,
        "The battery level is low. It is recommended to use a power supply with your Canon "
        "Camera.");
  default:
    return TranslateNonSpecificEdsError(code);
  }
}

int CanonCommunicationsBase::TranslateNonSpecificEdsError(unsigned long const &code)
{
  struct Range
  {
    unsigned long Low;
    unsigned long High;
    char const *Text;
  };
  static Range const ranges[] = {
      {0x01, 0x0F, "Unknown Misc Canon Error: %d"},
      {0x20, 0x2F, "Unknown Canon Error Writing File: %d"},
      {0x40, 0x4F, "Unknown Canon Error Concerning Directories on the computer: %d"},
      {0x50, 0x5F, "Unknown Canon Property Error %d"},
      {0x60, 0x6F, "Unknown Canon Function Parameter Error %d"},
      {0x80, 0x8F, "Unknown Device Error in the Canon Camera %d"},
      {0xA0, 0xAF, "Unknown Error in the Canon Stream,likely while writing to disk %d"},
      {0xC0, 0xCF, "Unknown Communication Error in the Canon Camera %d"},
      {0xD0, 0xDF, "Unknown Error Locking/Unlocking the Canon Camera %d"},
      {0xE0, 0xEF, "Unknown Canon Error concerning Windows STI/WIA %d"},
      {0xF0, 0xFF, "Unknown Canon General Error %d"},
      {0x2000, 0x2FFF, "Unknown Canon PTP Communication Error %d"},
      {0x8000, 0x8FFF, "Unknown Canon Error Taking a Picture %d"},
      {0xA000, 0xAFFF, "Unknown Canon PTP Vendor Communication Error %d"}};
  int const decimal = static_cast<int>(static_cast<uint32_t>(code));
  for (Range const &r : ranges)
  {
    if (code >= r.Low && code <= r.High)
    {
      return Custom(KVX_CANON_CANNOT_GET_PROPERTY_SIZE, r.Text, decimal);
    }
  }
  kvxErrorMacro(<< "Unknown EDS errors: Eds Error" << code);
  return Custom(KVX_CANON_CANNOT_GET_PROPERTY_SIZE, "Unknown Canon Error: %d", decimal);
}
} // namespace kvx

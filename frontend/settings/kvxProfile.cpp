#include "kvxProfile.h"

#include "kvxMessageBoxes.h"
#include "kvxPrivateProfile.h"
#include "kvxResultCodes.h"
#include "kvxStandLib.h"
#include "kvxVMKmsg.h"

#include <sys/stat.h>

namespace kvx
{
namespace frontend
{
namespace
{
using platform::PrivateProfile;
constexpr size_t TextBuffer = 256;
constexpr size_t SectionBuffer = 32767;

void Report(bool showMessage, int32_t code)
{
  if (!showMessage)
  {
    return;
  }
  int32_t id = 0;
  switch (code)
  {
  case code::ProfileMissing:
    id = 235;
    break;
  case code::ProfileCorrupted:
    id = 148;
    break;
  case code::NoValidModel:
    id = 277;
    break;
  case code::NoValidCamera:
    id = 276;
    break;
  default:
    return;
  }
  ShowMessageId(id, forms::MessageBoxes::IconCritical);
}

std::string Text(std::string const &section, std::string const &key, std::string const &dflt)
{
  return PrivateProfile::GetString(section, key, dflt, TextBuffer, ProfilePath());
}

int32_t CheckHeader()
{
  struct stat st;
  if (::stat(ProfilePath().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
  {
    return code::ProfileMissing;
  }
  return Text("Header Info", "MagicCode", "") == ProfileMagicCode ? 0 : code::ProfileCorrupted;
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
  {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F')
  {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f')
  {
    return c - 'a' + 10;
  }
  return -1;
}
} // namespace

ProfileData &Profile()
{
  static ProfileData data;
  return data;
}

std::string ProfilePath()
{
  return ProgramFolderPath(ProfileFileName);
}

int32_t LoadProfileVersion(bool showMessage, bool useDefault)
{
  int32_t const code = CheckHeader();
  if (code != 0)
  {
    if (useDefault)
    {
      Profile().ProfileVersion = "---";
      Profile().ExtraVersion = "";
    }
    Report(showMessage, code);
    return code;
  }
  std::string version = Text("Header Info", "ProfileVersion", "");
  size_t const first = version.find('.');
  size_t const second = first == std::string::npos ? first : version.find('.', first + 1);
  if (second != std::string::npos)
  {
    version.erase(second);
  }
  Profile().ProfileVersion = version;
  Profile().ExtraVersion = Text("Header Info", "ExtraVersion", "");
  return 0;
}

void UseBuiltInCameras()
{
  Profile().CameraCount = 3;
  Profile().CameraName = {"Canon", "Logicool / Logitech", "Microsoft"};
  Profile().CameraRegString = {"Canon", "Qcam", "Microsoft"};
}

int32_t LoadCameraProfile(bool showMessage, bool useDefault)
{
  int32_t code = CheckHeader();
  if (code == 0)
  {
    int32_t const count = PrivateProfile::GetInt("Camera", "CameraCount", 0, ProfilePath());
    if (count < 1 || count > 99)
    {
      Profile().CameraCount = 0;
      code = code::NoValidCamera;
    }
    else
    {
      Profile().CameraCount = int16_t(count);
      Profile().CameraName.clear();
      Profile().CameraRegString.clear();
      for (int32_t i = 1; i <= count; ++i)
      {
        Profile().CameraName.push_back(Text("Camera", "Camera" + std::to_string(i), ""));
        Profile().CameraRegString.push_back(Text("Camera", "RegString" + std::to_string(i), ""));
      }
      return 0;
    }
  }
  if (useDefault)
  {
    UseBuiltInCameras();
  }
  Report(showMessage, code);
  return code;
}

int32_t ModelCodeOfKey(std::string const &key)
{
  if (key.size() != 6 && key.size() != 8)
  {
    return -1;
  }
  int32_t code = 0;
  for (size_t i = 0; i < 6; ++i)
  {
    int const digit = HexDigit(key[i]);
    if (digit < 0)
    {
      return -1;
    }
    code = code * 16 + digit;
  }
  return code;
}

int32_t LoadModelProfile(bool showMessage, bool useDefault)
{
  (void)useDefault; // a failure always leaves the table empty
  int32_t code = CheckHeader();
  std::vector<ModelInfo> models;
  std::vector<std::string> names;
  if (code == 0)
  {
    std::vector<std::string> const lines =
        PrivateProfile::GetSection("Models", SectionBuffer, ProfilePath());
    code = lines.empty() ? code::NoValidModel : 0;
    for (std::string const &line : lines)
    {
      size_t const equal = line.find('=');
      if (equal == std::string::npos)
      {
        code = code::ProfileCorrupted;
        break;
      }
      int32_t const model = ModelCodeOfKey(line.substr(0, equal));
      if (model < 0)
      {
        continue;
      }
      if (models.size() == MaximumModels)
      {
        code = code::ProfileCorrupted;
        break;
      }
      ModelInfo info;
      info.ModelCode = model;
      models.push_back(info);
      names.push_back(line.substr(equal + 1));
    }
    if (code == 0 && models.empty())
    {
      code = code::NoValidModel;
    }
  }
  if (code != 0)
  {
    ClearModelProfile();
    Report(showMessage, code);
    return code;
  }
  for (size_t i = 0; i < models.size(); ++i)
  {
    std::string const section = names[i] + " Functions";
    std::string display = Text(section, "SetSourceDisplay", "False");
    for (char &c : display)
    {
      c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    models[i].SetSourceDisplay = display == "true";
    int16_t screen = 0;
    if (!ToInteger16(Text(section, "SetScreenType", "0"), screen) || screen < 0 || screen > 255)
    {
      screen = 0;
    }
    models[i].SetScreenType = screen;
  }
  Profile().Models = models;
  Profile().ModelsLoaded = true;
  return 0;
}

int32_t IsModelProfileLoaded()
{
  return !Profile().Models.empty() && Profile().ModelsLoaded ? 0 : -1;
}

int32_t FindModelIndex(int32_t code)
{
  if (IsModelProfileLoaded() != 0)
  {
    return -1;
  }
  for (size_t i = 0; i < Profile().Models.size(); ++i)
  {
    if (Profile().Models[i].ModelCode == code)
    {
      return int32_t(i);
    }
  }
  return -1;
}

bool GetSetSourceDisplay(int32_t code)
{
  int32_t const index = FindModelIndex(code);
  return index >= 0 && Profile().Models[size_t(index)].SetSourceDisplay;
}

int32_t GetSetScreenType(int32_t code)
{
  int32_t const index = FindModelIndex(code);
  return index >= 0 ? Profile().Models[size_t(index)].SetScreenType : -1;
}

void ClearModelProfile()
{
  Profile().Models.clear();
  Profile().ModelsLoaded = false;
}
} // namespace frontend
} // namespace kvx

// The read-only model and camera profile "Profile.ini" of the program
// folder: its version strings, the cameras the operator can choose and the
// supported projector models with what the correction workflow does on
// each. Read once at start-up; the loaders replace what was held before.
// Loaders return 0 or a negative code (-1 no file, -2 wrong marker or a
// read error, -100 no valid model, -200 camera count outside 1 to 99) and,
// asked to, show the code's message.
//
//   if (kvx::frontend::LoadProfileVersion(true, true) == -1) ... end ...
//   int32_t index = kvx::frontend::FindModelIndex(0x0A1B2C);
#ifndef kvxProfile_h
#define kvxProfile_h

#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace frontend
{
constexpr char const *ProfileFileName = "Profile.ini";
constexpr char const *ProfileMagicCode = "258-0017-686-1-5F";
constexpr int MaximumModels = 255;

struct ModelInfo
{
  int32_t ModelCode = 0;
  int16_t SetScreenType = 0;
  bool SetSourceDisplay = false;
};

struct ProfileData
{
  std::string ProfileVersion = "---";
  std::string ExtraVersion;
  int16_t CameraCount = 0;
  std::vector<std::string> CameraName;
  std::vector<std::string> CameraRegString;
  std::vector<ModelInfo> Models;
  bool ModelsLoaded = false;
};

// The process's profile.
ProfileData &Profile();
// The profile's path in the program folder.
std::string ProfilePath();

int32_t LoadProfileVersion(bool showMessage, bool useDefault);
int32_t LoadCameraProfile(bool showMessage, bool useDefault);
int32_t LoadModelProfile(bool showMessage, bool useDefault);
// Puts the built-in list of three cameras in place.
void UseBuiltInCameras();

// 0 when a model table is loaded, -1 otherwise.
int32_t IsModelProfileLoaded();
int32_t FindModelIndex(int32_t code);
bool GetSetSourceDisplay(int32_t code);
int32_t GetSetScreenType(int32_t code);
void ClearModelProfile();
// The code of a "Models" key: 6 or 8 characters, the first six three hex
// pairs; -1 for any other key.
int32_t ModelCodeOfKey(std::string const &key);
} // namespace frontend
} // namespace kvx

#endif

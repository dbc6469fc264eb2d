// Fuzz target: the model and camera profile of the front end read by its
// three loaders, and the model queries after them.
// Links: Tandemtrim
#include "kvxFuzzSupport.h"
#include "kvxProfile.h"
#include "kvxScriptedFormServices.h"
#include "kvxStandLib.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  using namespace kvx::frontend;
  static ScriptedFormServices services;
  services.Boxes.Shown.clear();
  std::string folder = kvx::fuzz::Folder();
  folder.pop_back();
  SetProgramFolder(folder);
  kvx::fuzz::WriteInput(data, size, ProfileFileName);
  LoadProfileVersion(true, true);
  LoadCameraProfile(true, true);
  LoadModelProfile(true, true);
  if (Profile().CameraName.size() != size_t(Profile().CameraCount) ||
      Profile().Models.size() > size_t(MaximumModels))
  {
    kvx::fuzz::Fail("the profile's lists disagree with their counts");
  }
  for (ModelInfo const &model : Profile().Models)
  {
    if (model.SetScreenType < 0 || model.SetScreenType > 255 || FindModelIndex(model.ModelCode) < 0)
    {
      kvx::fuzz::Fail("a model read is outside its ranges or not found");
    }
  }
  return 0;
}

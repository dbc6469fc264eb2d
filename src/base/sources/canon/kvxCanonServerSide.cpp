#include "kvxCanonServerSide.h"

#include "kvxCanonCamera.h"
#include "kvxCanonCommunicationsEDSDK2.h"
#include "kvxCanonGroupServerSide.h"
#include "kvxClock.h"
#include "kvxInterfaceToCameraServer.h"

#include <cstdio>

namespace kvx
{
void CanonServerSide::Reply(char const *text)
{
  if (m_Link)
  {
    m_Link->SetReturnParameters(text);
  }
}

CanonCamera *CanonServerSide::Camera(int camera, int &error)
{
  Reply("");
  DataArrayOfObjects<kvx::Camera> *cameras = CanonGroupServerSide::Cameras;
  if (!cameras || camera < 0 || camera >= CanonGroupServerSide::NumCameras ||
      static_cast<unsigned>(camera) >= cameras->GetNumElements() || !cameras->GetDataPointer())
  {
    kvxErrorMacro(<< "No camera " << camera << " on this server.");
    error = KVX_INDEX_OUT_OF_RANGE;
    return nullptr;
  }
  auto *canon = dynamic_cast<CanonCamera *>(cameras->GetElement(static_cast<unsigned>(camera)));
  if (!canon)
  {
    kvxErrorMacro(<< "Camera " << camera << " of this server is not connected.");
    error = KVX_NULL_CAMERA;
    return nullptr;
  }
  error = KVX_SUCCESS;
  return canon;
}

int CanonServerSide::ReleaseCamera(int camera)
{
  int error;
  if (!Camera(camera, error))
  {
    return error;
  }
  CanonGroupServerSide::Cameras->SetElement(static_cast<unsigned>(camera), nullptr);
  return KVX_SUCCESS;
}

int CanonServerSide::TakePicture(int camera, int desired16bit, int resolutionRange, int imageCount)
{
  int error;
  CanonCamera *c = Camera(camera, error);
  if (!c)
  {
    return error;
  }
  if (imageCount < 0)
  {
    kvxErrorMacro(<< "Picture number " << imageCount << " asked for.");
    return KVX_INVALID_PARAMETERS;
  }
  c->SetDesired16bit(desired16bit != 0 ? 1 : 0);
  c->SetResolutionRange(resolutionRange < 0 ? 0 : (resolutionRange > 99 ? 99 : resolutionRange));
  c->SetImageCount(imageCount);
  int const result = c->Update();
  CanonCommunicationsEDSDK2 *comms = c->GetCanonCommunications();
  char reply[128];
  std::snprintf(reply, sizeof reply, "%i %i %i %i %i ", c->GetImageCount(),
                comms ? comms->DidFocalLengthChange() : 0, comms ? comms->GetFocalLength() : -1,
                comms ? comms->GetFocalLengthMin() : -1, comms ? comms->GetFocalLengthMax() : -1);
  Reply(reply);
  Clock::SleepFor(PictureSettle);
  return result;
}

#define kvxServerStepMacro(name)                                                                   \
  int CanonServerSide::name(int camera)                                                            \
  {                                                                                                \
    int error;                                                                                     \
    CanonCamera *c = Camera(camera, error);                                                        \
    return c ? c->name() : error;                                                                  \
  }

kvxServerStepMacro(IncreaseShutterSpeed);
kvxServerStepMacro(DecreaseShutterSpeed);
kvxServerStepMacro(IncreaseAperature);
kvxServerStepMacro(DecreaseAperature);
kvxServerStepMacro(IncreaseISOSpeed);
kvxServerStepMacro(DecreaseISOSpeed);
#undef kvxServerStepMacro

int CanonServerSide::SetShutterTime(int camera, float seconds)
{
  int error;
  CanonCamera *c = Camera(camera, error);
  return c ? c->SetShutterTime(seconds) : error;
}

int CanonServerSide::GetShutterTime(int camera)
{
  int error;
  CanonCamera *c = Camera(camera, error);
  if (!c)
  {
    return error;
  }
  char reply[64];
  std::snprintf(reply, sizeof reply, "%f", static_cast<double>(c->GetShutterTime()));
  Reply(reply);
  return KVX_SUCCESS;
}

int CanonServerSide::SetISOSpeed(int camera, int iso)
{
  int error;
  CanonCamera *c = Camera(camera, error);
  return c ? c->SetISOSpeed(iso) : error;
}

int CanonServerSide::GetISOSpeed(int camera)
{
  int error;
  CanonCamera *c = Camera(camera, error);
  if (!c)
  {
    return error;
  }
  char reply[32];
  std::snprintf(reply, sizeof reply, "%i", c->GetISOSpeed());
  Reply(reply);
  return KVX_SUCCESS;
}
} // namespace kvx

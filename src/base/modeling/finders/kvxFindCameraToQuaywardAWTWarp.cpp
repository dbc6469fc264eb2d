#include "kvxFindCameraToQuaywardAWTWarp.h"

#include "kvxErrorCode.h"
#include "kvxSmartPointer.h"

namespace kvx
{
FindCameraToQuaywardAWTWarp::~FindCameraToQuaywardAWTWarp()
{
  ReleaseWarps();
}

void FindCameraToQuaywardAWTWarp::ReleaseWarps()
{
  for (Warp *&w : m_Warps)
  {
    ReleaseCountedObject(w);
  }
  m_Warps.clear();
}

void FindCameraToQuaywardAWTWarp::GetFiducialPoints(QuaywardAWTParameters const &p, Vector3 out[4])
{
  double const a = p.GetMajorRadius();
  double const b = p.GetMinorRadius();
  double const c = p.GetCrownHeight();
  out[0] = Vector3(-a, c, 0);
  out[1] = Vector3(0, c, -a);
  out[2] = Vector3(a, c, 0);
  out[3] = Vector3(0, -b, 0);
}

void FindCameraToQuaywardAWTWarp::SetCameraControlPoints(int const &camera,
                                                         Data2D<Vector2, 1> *points)
{
  if (!m_Algorithm || !points || points->GetNumElements() < 4 || !points->GetDataPointer())
  {
    kvxErrorMacro(<< "Camera " << camera << " needs four fiducials and an initialised fit");
    return;
  }
  auto pixels = MakeNew<DataArray<Vector2>>();
  auto world = MakeNew<DataArray<Vector3>>();
  pixels->SetNumElements(4);
  world->SetNumElements(4);
  if (pixels->Allocate() || world->Allocate())
  {
    return;
  }
  std::copy_n(points->GetDataPointer(), 4, pixels->GetDataPointer());
  QuaywardAWTParameters const p =
      m_ScreenRegion ? m_ScreenRegion->GetQuaywardAWT() : QuaywardAWTParameters();
  GetFiducialPoints(p, world->GetDataPointer());
  m_Algorithm->SetFiducials(camera, pixels, world);
}

FindCameraToQuaywardAWTWarp::Warp *FindCameraToQuaywardAWTWarp::GetWarp(int const &camera) const
{
  return camera >= 0 && camera < static_cast<int>(m_Warps.size()) ? m_Warps[camera] : nullptr;
}

int FindCameraToQuaywardAWTWarp::Update()
{
  if (int const err = FindCameraToScreenWarpBase::Update())
  {
    return err;
  }
  ReleaseWarps();
  int const cameras = m_Algorithm->GetNumCameras();
  m_Warps.assign(cameras > 0 ? cameras : 0, nullptr);
  QuaywardAWTParameters const p =
      m_ScreenRegion ? m_ScreenRegion->GetQuaywardAWT() : QuaywardAWTParameters();
  for (int i = 0; i < cameras; ++i)
  {
    m_Warps[i] = Warp::New();
    m_Warps[i]->SetScreenParameters(p);
    auto pin = MakeNew<PinHoleProjection>();
    GetProjection(i, pin);
    m_Warps[i]->SetPinHoleProjection(pin);
  }
  return KVX_SUCCESS;
}
} // namespace kvx

#include "kvxCameraImageWeightCalculator.h"

#include "kvxCameraSpaceToAndFromInputSpace.h"
#include "kvxDataArray.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFindDisplayRegion.h"
#include "kvxManhattanDistance.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxSmartPointer.h"
#include "kvxSpatialConnectivity.h"

#include <algorithm>

namespace kvx
{
using Gray = Data2D<unsigned char, 1>;
using Mask = RunLengthEncodedImage<unsigned char>;

CameraImageWeightCalculator::~CameraImageWeightCalculator()
{
  CleanUp();
  ReleaseOutputs();
  ReleaseCountedObject(m_SpatialConnectivity);
  ReleaseCountedArray(m_ProjectorCalibration, m_NumProjector);
}

void CameraImageWeightCalculator::SetAllProjectorCalibration(int const &n,
                                                             ProjectorCalibrationBase **all)
{
  if (m_ProjectorCalibration)
  {
    kvxErrorMacro(<< "The projector calibrations are set once");
    return;
  }
  if (n <= 0)
  {
    return;
  }
  m_NumProjector = n;
  m_ProjectorCalibration = NewCountedArray(n, all);
}

void CameraImageWeightCalculator::SetSpatialConnectivity(SpatialConnectivity *c)
{
  SetCountedObject(m_SpatialConnectivity, c);
}

int CameraImageWeightCalculator::GetNumCamera() const
{
  return m_SpatialConnectivity ? m_SpatialConnectivity->GetNumCamera() : -1;
}

bool CameraImageWeightCalculator::DoesCameraSeeProjector(int const &camera,
                                                         int const &projector) const
{
  return m_SpatialConnectivity->DoesCameraSeeProjectorFast(camera, projector);
}

Data2D<unsigned short, 1> *CameraImageWeightCalculator::GetOutput(int const &camera) const
{
  if (!m_Output || camera < 0 || camera >= m_NumCamera)
  {
    return nullptr;
  }
  return m_Output[camera];
}

int CameraImageWeightCalculator::SetupVariablesAndAllocate()
{
  // The arrays of an earlier run are sized by its camera count.
  CleanUp();
  ReleaseOutputs();
  m_NumCamera = GetNumCamera();
  if (m_NumCamera == 1)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Should not calculate weights with only 1 camera");
  }
  if (!m_SpatialConnectivity || !m_SpatialConnectivity->IsInitialized())
  {
    return kvxCustomErrorMacro(
        KVX_INVALID_PARAMETERS,
        "CameraWeights depend on Spatial Connectivity, which was not provided");
  }
  if (m_SpatialConnectivity->GetNumProjector() < m_NumProjector || m_NumProjector <= 0)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "The connectivity does not cover every projector calibration");
  }
  Allocate();
  return KVX_SUCCESS;
}

void CameraImageWeightCalculator::ReleaseOutputs()
{
  ReleaseCountedArray(m_Output, m_NumCamera);
}

void CameraImageWeightCalculator::Allocate()
{
  m_Output = new Data2D<unsigned short, 1> *[m_NumCamera]();
  m_UnionBrightImage = new Gray *[m_NumCamera]();
}

int CameraImageWeightCalculator::Update()
{
  if (int const e = SetupVariablesAndAllocate())
  {
    return e;
  }
  for (int c = 0; c < m_NumCamera; ++c)
  {
    if (int const e = FindUnionBrightImage(c))
    {
      return e;
    }
  }
  for (int p = 0; p < m_NumProjector; ++p)
  {
    int camera = -1;
    if (IsProjectorSeenByOneCamera(p, camera))
    {
      CheckNeighborsOfProjectorAndPruneAccordingly(p, camera);
    }
  }
  for (int c = 0; c < m_NumCamera; ++c)
  {
    if (int const e = FindDistanceTransform(c))
    {
      return e;
    }
  }
  CleanUp();
  return KVX_SUCCESS;
}

int CameraImageWeightCalculator::FindUnionBrightImage(int const &camera)
{
  int error = KVX_SUCCESS;
  Mask *united = FindDisplayRegion::FindAggregateBrightImage(camera, 0, m_ProjectorCalibration,
                                                             m_NumProjector, error);
  if (error != KVX_SUCCESS || !united)
  {
    kvxErrorMacro(<< "Camera " << camera << " did not see any projectors");
    return error != KVX_SUCCESS ? error : KVX_PROJECTORS_NOT_SEEN_BY_SINGLE_CAMERA;
  }
  auto own = SmartPointer<Mask>::Take(united);
  Gray *image = Gray::New();
  if (!image || united->Uncompress(*image) != KVX_SUCCESS)
  {
    if (image)
    {
      image->Release();
    }
    return kvxCustomErrorMacro(KVX_FAILED_TO_ALLOCATE_MEMORY, "Unable to expand a bright image");
  }
  m_UnionBrightImage[camera] = image;
  return KVX_SUCCESS;
}

bool CameraImageWeightCalculator::IsProjectorSeenByOneCamera(int const &projector,
                                                             int &camera) const
{
  camera = -1;
  for (int c = 0; c < m_NumCamera; ++c)
  {
    if (DoesCameraSeeProjector(c, projector))
    {
      if (camera >= 0)
      {
        return false;
      }
      camera = c;
    }
  }
  return camera >= 0;
}

bool CameraImageWeightCalculator::DoesAnotherCameraSeeProjector(int const &camera,
                                                                int const &projector) const
{
  for (int c = 0; c < m_NumCamera; ++c)
  {
    if (c != camera && DoesCameraSeeProjector(c, projector))
    {
      return true;
    }
  }
  return false;
}

void CameraImageWeightCalculator::CheckNeighborsOfProjectorAndPruneAccordingly(int const &projector,
                                                                               int const &camera)
{
  DataArray<SpatialNeighbor> *neighbors =
      m_SpatialConnectivity->GetProjectorInputSpaceNeighbors(projector);
  // The list may hold more slots than records.
  unsigned const count =
      neighbors
          ? std::min(neighbors->GetNumElements(),
                     static_cast<unsigned>(std::max(
                         m_SpatialConnectivity->GetNumProjectorInputSpaceNeighbors(projector), 0)))
          : 0;
  for (unsigned i = 0; i < count; ++i)
  {
    // Copied: the connectivity may rewrite its fallback list meanwhile.
    int const n = neighbors->GetDataPointer()[i].Neighbor;
    if (n < 0 || n >= m_NumProjector || !DoesCameraSeeProjector(camera, n) ||
        !DoesAnotherCameraSeeProjector(camera, n))
    {
      continue;
    }
    Mask *region = FindIntersectionBrightRegion(projector, n, camera);
    if (!region)
    {
      continue;
    }
    Gray *input = MapBinaryImageToInputSpaceOfProjector(region, n, camera);
    if (input)
    {
      ProcessNeighborInputRegionToRemove(input, camera, projector, n);
      input->Release();
    }
  }
}

Mask *CameraImageWeightCalculator::FindIntersectionBrightRegion(int const &projector,
                                                                int const &neighbor,
                                                                int const &camera) const
{
  ProjectorCalibrationBase *a = m_ProjectorCalibration[projector];
  ProjectorCalibrationBase *b = m_ProjectorCalibration[neighbor];
  Mask *ia = a ? a->GetBrightImage(camera) : nullptr;
  Mask *ib = b ? b->GetBrightImage(camera) : nullptr;
  if (!ia || !ib)
  {
    kvxErrorMacro(<< "Camera " << camera << " has no bright image of projector "
                  << (ia ? neighbor : projector));
    return nullptr;
  }
  Mask *images[] = {ia, ib};
  return FindDisplayRegion::FormLargeBrightRegion(1, 2, images);
}

Gray *CameraImageWeightCalculator::MapBinaryImageToInputSpaceOfProjector(Mask *region,
                                                                         int const &projector,
                                                                         int const &camera) const
{
  UncompressedImage expanded(region);
  region->Release();
  if (expanded.GetError() != KVX_SUCCESS)
  {
    return nullptr;
  }
  return CameraSpaceToAndFromInputSpace::MapCameraSpaceImageToInputSpace(
      expanded.GetImage(), m_ProjectorCalibration[projector], camera, 1);
}

void CameraImageWeightCalculator::ProcessNeighborInputRegionToRemove(Gray *input, int const &camera,
                                                                     int const &projector,
                                                                     int const &neighbor)
{
  PruneNeighborCameraSpaces(input, camera, projector, neighbor);
}

void CameraImageWeightCalculator::PruneNeighborCameraSpaces(Gray *input, int const &camera,
                                                            int const & /*projector*/,
                                                            int const &neighbor)
{
  for (int a = 0; a < m_NumCamera; ++a)
  {
    if (a == camera || !DoesCameraSeeProjector(a, neighbor) || !m_UnionBrightImage[a])
    {
      continue;
    }
    Gray *seen = MapBinaryImageToCameraSpaceOfProjector(input, neighbor, a);
    if (!seen)
    {
      continue;
    }
    seen->Not();
    m_UnionBrightImage[a]->And(*seen);
    seen->Release();
  }
}

Gray *CameraImageWeightCalculator::MapBinaryImageToCameraSpaceOfProjector(Gray *image,
                                                                          int const &projector,
                                                                          int const &camera) const
{
  return CameraSpaceToAndFromInputSpace::MapInputSpaceImageToCameraSpace(
      image, m_ProjectorCalibration[projector], camera, 1);
}

int CameraImageWeightCalculator::FindDistanceTransform(int const &camera)
{
  auto distance = MakeNew<ManhattanDistance<Gray>>();
  distance->SetInput(m_UnionBrightImage[camera]);
  if (distance->SetOutputImageSizeToInputImageSize() != KVX_SUCCESS)
  {
    return kvxCustomErrorMacro(KVX_FAILED_TO_ALLOCATE_MEMORY, "Unable to allocate a weight image");
  }
  if (int const e = distance->Update())
  {
    return e;
  }
  m_Output[camera] = distance->GetOutput();
  m_Output[camera]->Register();
  return KVX_SUCCESS;
}

void CameraImageWeightCalculator::CleanUp()
{
  if (!m_UnionBrightImage)
  {
    return;
  }
  for (int c = 0; c < m_NumCamera; ++c)
  {
    if (m_UnionBrightImage[c])
    {
      m_UnionBrightImage[c]->Release();
    }
  }
  delete[] m_UnionBrightImage;
  m_UnionBrightImage = nullptr;
}
} // namespace kvx

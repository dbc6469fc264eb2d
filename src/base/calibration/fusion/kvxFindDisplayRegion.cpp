#include "kvxFindDisplayRegion.h"

#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFindBiggestRectangle.h"
#include "kvxFitRectangleToOverlapRegion.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRadialWarpTransform.h"
#include "kvxSmartPointer.h"

#include <vector>

namespace kvx
{
FindDisplayRegion::~FindDisplayRegion()
{
  ReleaseCalibrations();
}

void FindDisplayRegion::ReleaseCalibrations()
{
  ReleaseCountedArray(m_AllProjectorCalibration, m_NumProjectors);
  m_NumProjectors = -1;
}

void FindDisplayRegion::SetAllProjectorCalibration(int const &n, ProjectorCalibrationBase **all)
{
  ReleaseCalibrations();
  if (n <= 0)
  {
    return;
  }
  m_AllProjectorCalibration = NewCountedArray(n, all);
  m_NumProjectors = n;
}

int FindDisplayRegion::Update()
{
  return KVX_FAILURE;
}

RunLengthEncodedImage<unsigned char> *
FindDisplayRegion::FormLargeBrightRegion(int const &intersect, int const &n,
                                         RunLengthEncodedImage<unsigned char> **images)
{
  if (n < 1 || !images || !images[0])
  {
    return nullptr;
  }
  if (n == 1)
  {
    images[0]->Register();
    return images[0];
  }
  auto *out = RunLengthEncodedImage<unsigned char>::New();
  if (!out || out->DeepCopy(*images[0]) != KVX_SUCCESS)
  {
    kvxErrorMacro(<< "Could not copy a bright image");
    if (out)
    {
      out->Release();
    }
    return nullptr;
  }
  for (int i = 1; i < n; ++i)
  {
    if (!images[i])
    {
      continue;
    }
    int const error = intersect ? out->Intersect(*images[i]) : out->Union(*images[i]);
    if (error != KVX_SUCCESS)
    {
      kvxErrorMacro(<< "Could not combine bright images: " << error);
      out->Release();
      return nullptr;
    }
  }
  return out;
}

RunLengthEncodedImage<unsigned char> *
FindDisplayRegion::FindAggregateBrightImage(int const &camera, int const &intersect,
                                            ProjectorCalibrationBase **all, int const &n,
                                            int &error)
{
  error = KVX_SUCCESS;
  std::vector<RunLengthEncodedImage<unsigned char> *> found;
  for (int p = 0; all && p < n; ++p)
  {
    RunLengthEncodedImage<unsigned char> *image = all[p] ? all[p]->GetBrightImage(camera) : nullptr;
    if (image)
    {
      found.push_back(image);
    }
  }
  if (found.empty())
  {
    error = ErrorHelper::ErrorWithCustomMessage(KVX_PROJECTORS_NOT_SEEN_BY_SINGLE_CAMERA,
                                                "Camera did not see any projectors.");
    return nullptr;
  }
  return FormLargeBrightRegion(intersect, static_cast<int>(found.size()), found.data());
}

void FindDisplayRegion::FindBigRec(TriangleMesh **meshes)
{
  if (!m_CameraRec.IsInitialized())
  {
    if (m_RegionFindingStyle == 1)
    {
      FindFromBrightImages();
    }
    else
    {
      FindFromMeshes(meshes);
    }
  }
  if (m_CameraRec.IsInitialized())
  {
    kvxMessageAtLineMacro(228, << m_CameraRec.GetMinX() << " " << m_CameraRec.GetMinY() << " "
                               << m_CameraRec.GetMaxX() << " " << m_CameraRec.GetMaxY());
  }
}

void FindDisplayRegion::FindFromBrightImages()
{
  int error = KVX_SUCCESS;
  RunLengthEncodedImage<unsigned char> *bright = FindAggregateBrightImage(
      0, m_RegionSelection, m_AllProjectorCalibration, m_NumProjectors, error);
  if (error != KVX_SUCCESS || !bright)
  {
    // Nothing to search: the rectangle stays unset.
    kvxErrorAtLineMacro(173, << "Programmer error! Deprecated Camera saw nothing");
    return;
  }
  auto unit = SmartPointer<RunLengthEncodedImage<unsigned char>>::Take(bright);
  UncompressedImage expanded(bright);
  if (expanded.GetError() != KVX_SUCCESS)
  {
    kvxErrorMacro(<< "Could not expand the bright image: " << expanded.GetError());
    return;
  }
  SmartPointer<Data2D<unsigned char, 1>> mask(expanded.GetImage());

  ProjectorCalibrationBase const *first = m_AllProjectorCalibration[0];
  RadialLensWarp *lens = first && first->GetNumCameraSpaceCorrespondences() > 0
                             ? first->GetRadialLensWarp(0)
                             : nullptr;
  if (lens)
  {
    auto unwarp = MakeNew<RadialWarpTransform<Data2D<unsigned char, 1>>>();
    unwarp->SetInput(mask);
    unwarp->SetOutputImageSizeToInputImageSize();
    unwarp->SetRadialWarp(lens);
    if (unwarp->Update() == KVX_SUCCESS)
    {
      mask = SmartPointer<Data2D<unsigned char, 1>>(unwarp->GetOutput());
    }
  }

  auto finder = MakeNew<FindBiggestRectangle>();
  finder->SetInput(mask);
  finder->SetRatio(m_Ratio);
  finder->Update();
  m_CameraRec.Init(static_cast<float>(finder->Getx0()), static_cast<float>(finder->Gety0()),
                   static_cast<float>(finder->Getx1() - 1),
                   static_cast<float>(finder->Gety1() - 1));
}

void FindDisplayRegion::FindFromMeshes(TriangleMesh **meshes)
{
  auto fitter = MakeNew<FitRectangleToOverlapRegion>();
  fitter->SetRatio(m_Ratio);
  fitter->SetRegionSelection(m_RegionSelection);
  fitter->SetNumMesh(m_NumProjectors);
  fitter->Allocate();
  MonochromeImage<unsigned char> *overlap = fitter->GetOverlapImage();
  overlap->SetWidth(m_CameraWidth);
  overlap->SetHeight(m_CameraHeight);
  overlap->Allocate();
  for (int i = 0; meshes && i < m_NumProjectors; ++i)
  {
    fitter->SetTriangleMesh(i, meshes[i]);
  }
  fitter->Update();
  m_CameraRec.Init(static_cast<float>(fitter->Getx0()), static_cast<float>(fitter->Gety0()),
                   static_cast<float>(fitter->Getx1() - 1),
                   static_cast<float>(fitter->Gety1() - 1));
}

void FindDisplayRegion::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "Ratio: " << m_Ratio << "\n";
  os << indent << "RegionSelection: " << m_RegionSelection << "\n";
  os << indent << "RegionFindingStyle: " << m_RegionFindingStyle << "\n";
  os << indent << "Camera Rec: " << m_CameraRec.GetMinX() << " " << m_CameraRec.GetMinY() << " "
     << m_CameraRec.GetMaxX() << " " << m_CameraRec.GetMaxY() << "\n";
  os << indent << "CameraWidth:   " << m_CameraWidth << "\n";
  os << indent << "CameraHeight:   " << m_CameraHeight << "\n";
  os << indent << "NumProjector:  " << m_NumProjectors << "\n";
  os << indent << "ProjectorCalibration: " << (m_AllProjectorCalibration ? " Not Null" : " NULL")
     << "\n";
  for (int i = 0; m_AllProjectorCalibration && i < m_NumProjectors; ++i)
  {
    os << indent << i << "\n";
    os << indent << "ArrayName[" << i
       << "]: " << (m_AllProjectorCalibration[i] ? " Not Null" : " NULL") << "\n";
    if (m_AllProjectorCalibration[i])
    {
      m_AllProjectorCalibration[i]->PrintSelf(os, indent.GetNextIndent());
    }
  }
}
} // namespace kvx

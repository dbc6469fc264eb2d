// Measuring the balance images: one picture per camera averaged over the
// label masks, the sides of every projector combined, the cameras merged,
// and the normalisation image and camera gain that make pictures comparable.
#include "kvxProjectorColorBalance3.h"

#include "kvxCamera.h"
#include "kvxCameraGainCalibration.h"
#include "kvxCameraGroup.h"
#include "kvxCanonCamera.h"
#include "kvxClassInitializer.h"
#include "kvxConnectivityGraphMxN.h"
#include "kvxFindAverageInRegion.h"
#include "kvxImageContainer.h"
#include "kvxMultiplyColorImageByFloatImage.h"
#include "kvxNormalizeImage.h"
#include "kvxProjectorColorBalanceCameraHelper.h"
#include "kvxProjectorColorBalanceDisplaySelectionHelper.h"
#include "kvxProjectorColorBalanceReferenceHelper.h"
#include "kvxSetGet.h"
#include "kvxSmartPointer.h"

#include <string>

namespace kvx
{
namespace
{
// The border cells of each side: the two corners first and last.
constexpr int SideRegions[4][3] = {{0, 3, 5}, {2, 4, 7}, {0, 1, 2}, {5, 6, 7}};
} // namespace

int ProjectorColorBalance3::CaptureIntensityBalanceImage(int const &image)
{
  if (int const err = MeasureRegionColors(0))
  {
    return err;
  }
  m_ReferenceHelper->SetMeasurements(image, m_CurrentMeasurements);
  return KVX_SUCCESS;
}

int ProjectorColorBalance3::MeasureRegionColors(int const &extra)
{
  ReleaseCountedObject(m_PreviousMeasurements);
  m_PreviousMeasurements = m_CurrentMeasurements;
  m_CurrentMeasurements = nullptr;
  int const cameras = NumCameras();
  int const labels = GetNumColorRegions() * m_NumProjectors + extra;
  std::vector<Measurements *> sets;
  auto releaseSets = [&sets]
  {
    for (Measurements *&s : sets)
    {
      ReleaseCountedObject(s);
    }
  };
  for (int i = 0; i < cameras; ++i)
  {
    if (int const err = m_CameraGroup->Update(i))
    {
      releaseSets();
      return err;
    }
    Data2D<unsigned char, 1> *mask = GetCameraMask(i);
    if (!mask)
    {
      kvxErrorMacro(<< "No balance image mask for camera " << i);
      releaseSets();
      return KVX_INVALID_PARAMETERS;
    }
    ImageContainer *picture = m_CameraGroup->GetCamera(i)->GetOutputImageContainer();
    Measurements *set = nullptr;
    int const type = picture && picture->GetImageData() ? picture->GetImageType() : -1;
    if (type == ImageContainer::TriColor8bit)
    {
      set = MeasureCameraRegionColors(picture->GetTriColor8bitImageData(), GetNormalizationImage(i),
                                      mask, labels, 1, m_NormalizeImages);
    }
    else if (type == ImageContainer::TriColor16bit)
    {
      set = MeasureCameraRegionColors(picture->GetTriColor16bitImageData(),
                                      GetNormalizationImage(i), mask, labels, 1, m_NormalizeImages);
    }
    else
    {
      kvxErrorMacro(<< "Camera image has an unsupported bit depth");
      releaseSets();
      return KVX_FAILURE;
    }
    if (!set)
    {
      releaseSets();
      return KVX_INVALID_PARAMETERS;
    }
    sets.push_back(set);
  }
  m_CameraHelper->SetNumCameras(cameras);
  m_CameraHelper->SetDisplaySelectionHelper(m_DisplaySelectionHelper);
  m_CurrentMeasurements = m_CameraHelper->MergeCameraMeasurements(sets);
  DebugReportAllCameraMeasurements(sets);
  releaseSets();
  if (!m_CurrentMeasurements)
  {
    return KVX_INVALID_PARAMETERS;
  }
  DebugReportMeasurements();
  if (m_ColorCompensationFactors)
  {
    if (m_ColorCompensationFactors->GetNumTuple() == m_NumProjectors)
    {
      ApplyColorCompensationFactorsByProjector();
    }
    else
    {
      ApplyColorCompensationFactors();
    }
  }
  return KVX_SUCCESS;
}

float ProjectorColorBalance3::CornerWeight(int const &p, int const &side, int const &corner) const
{
  ConnectivityGraphMxN *graph = m_DisplaySelectionHelper->GetConnectivityGraph();
  int const perRow = graph ? std::max(graph->GetNumMonitorPerRow(), 1) : 1;
  int const perColumn = graph ? std::max(graph->GetNumMonitorPerColumn(), 1) : 1;
  int const q = p % (perRow * perColumn);
  int const column = q % perRow;
  int const row = q / perRow;
  bool const firstRow = row == 0;
  bool const lastRow = row == perColumn - 1;
  bool const firstColumn = column == 0;
  bool const lastColumn = column == perRow - 1;
  // corner 0 is the top (or left) one, 2 the bottom (or right) one; at the
  // wall's edge it looks past the neighbour and weighs nothing.
  bool dropped = false;
  if (side == WhiteRegionLeftEdge || side == WhiteRegionRightEdge)
  {
    bool const inside = side == WhiteRegionLeftEdge ? !firstColumn : !lastColumn;
    if (inside)
    {
      dropped = firstRow ? corner == 0 : (lastRow && corner == 2);
    }
  }
  else
  {
    bool const inside = side == WhiteRegionTopEdge ? !firstRow : !lastRow;
    if (inside)
    {
      dropped = firstColumn ? corner == 0 : (lastColumn && corner == 2);
    }
  }
  return dropped ? 0.0f : m_CornerWeight;
}

template <class TPicture>
ProjectorColorBalance3::Measurements *ProjectorColorBalance3::MeasureCameraRegionColors(
    TPicture *picture, Data2D<float, 1> *normalization, Data2D<unsigned char, 1> *mask,
    int const &labels, int const &divisor, int const &normalize)
{
  if (normalize && normalization)
  {
    MultiplyColorImageByFloatImage(picture, normalization);
  }
  auto average = MakeNew<FindAverageInRegion<Data2D<unsigned char, 1>, TPicture>>();
  average->SetInput(mask);
  average->SetOutput(picture);
  average->SetNumberOfLabels(labels);
  average->SetLabelDivisor(divisor);
  if (average->Update() != KVX_SUCCESS)
  {
    return nullptr;
  }
  kvxMessageMacro(<< "Camera picture " << picture->GetWidth() << " x " << picture->GetHeight());
  int const n = m_NumProjectors;
  int const R = GetNumColorRegions();
  auto *set = Measurements::New();
  set->SetNumTuple(4 * n);
  if (set->Allocate() != 0)
  {
    set->Release();
    return nullptr;
  }
  set->Zero();
  if (m_UseCurvedColorImages)
  {
    m_UseGlobalAverage = 1;
  }
  Measurements const *averages = average->GetRegionAverages();
  int const *counts = average->GetCounts()->GetDataPointer();
  auto region = [&](int p, int k) { return R * p + k; };
  if (m_UseGlobalAverage)
  {
    for (int p = 0; p < n; ++p)
    {
      double sum[3] = {0, 0, 0};
      double total = 0;
      for (int k = 0; k < R && region(p, k) < labels; ++k)
      {
        int const b = region(p, k);
        for (int c = 0; c < 3; ++c)
        {
          sum[c] += double(counts[b]) * averages->GetTuple(b)[c];
        }
        total += counts[b];
      }
      for (int s = 0; s < 4; ++s)
      {
        for (int c = 0; c < 3; ++c)
        {
          set->GetTuple(4 * p + s)[c] = total > 0 ? float(sum[c] / total) : 0.0f;
        }
      }
    }
  }
  else
  {
    kvxMessageMacro(<< (m_IgnoreCorners ? "Ignoring colorbalance image corners."
                                        : "Including colorbalance image corners."));
    for (int p = 0; p < n; ++p)
    {
      for (int s = 0; s < 4; ++s)
      {
        double sum[3] = {0, 0, 0};
        double total = 0;
        for (int j = m_IgnoreCorners ? 1 : 0; j < (m_IgnoreCorners ? 2 : 3); ++j)
        {
          int const b = region(p, SideRegions[s][j]);
          if (b >= labels)
          {
            continue;
          }
          float const weight = !m_WeightCorners ? 1.0f : (j == 1 ? 1.0f : CornerWeight(p, s, j));
          int const effective = int(weight * float(counts[b]) + 0.5f);
          for (int c = 0; c < 3; ++c)
          {
            sum[c] += double(effective) * averages->GetTuple(b)[c];
          }
          total += effective;
        }
        for (int c = 0; c < 3; ++c)
        {
          set->GetTuple(4 * p + s)[c] = total > 0 ? float(sum[c] / total) : 0.0f;
        }
      }
    }
  }
  if (m_FakeMeasurements)
  {
    FakeOutMeasurements(set);
  }
  return set;
}

void ProjectorColorBalance3::ApplyColorCompensationFactorsByProjector()
{
  kvxMessageMacro(<< "Compensation factors: ");
  int const n = m_NumProjectors;
  int const perProjector = n > 0 ? m_CurrentMeasurements->GetNumTuple() / n : 0;
  for (int i = 0; i < n; ++i)
  {
    float const *f = m_ColorCompensationFactors->GetTuple(i);
    for (int t = 0; t < perProjector; ++t)
    {
      float *m = m_CurrentMeasurements->GetTuple(perProjector * i + t);
      for (int c = 0; c < 3; ++c)
      {
        if (f[c] != 0.0f)
        {
          m[c] /= f[c];
        }
        else
        {
          kvxWarningMacro(<< "Compensation factor 0 of projector " << i << " channel " << c
                          << " is ignored");
        }
      }
    }
  }
  kvxMessageMacro(<< "After compensating for the white regions:");
  DebugReportMeasurements();
}

void ProjectorColorBalance3::ApplyColorCompensationFactors()
{
  kvxMessageMacro(<< "Compensation factors: ");
  for (int i = 0; i < m_NumProjectors; ++i)
  {
    for (int half = 0; half < 2; ++half)
    {
      float const *f = m_ColorCompensationFactors->GetTuple(2 * i + half);
      float *m = GetMeasuredColor(*m_CurrentMeasurements, i,
                                  half == 0 ? WhiteRegionLeftEdge : WhiteRegionRightEdge);
      for (int k = 0; k < 3; ++k)
      {
        kvxMessageMacro(<< ": Projector " << i << (half == 0 ? " left," : " right,") << " channel "
                        << k << ": " << f[k]);
        if (f[k] != 0.0f)
        {
          m[k] /= f[k];
        }
        else
        {
          kvxWarningMacro(<< "Compensation factor 0 of projector " << i << " channel " << k
                          << " is ignored");
        }
      }
    }
  }
  kvxMessageMacro(<< "After compensating the white regions:");
  DebugReportMeasurements();
}

void ProjectorColorBalance3::FakeOutMeasurements(Measurements *set)
{
  if (!m_FakeFile.is_open())
  {
    ClassInitializer::Get("FakeColorMeasurementsFilename", m_FakeFileName, std::string());
    m_FakeFile.open(m_FakeFileName);
    if (!m_FakeFile.is_open())
    {
      kvxErrorMacro(<< "Failed to open fake measurements file '" << m_FakeFileName << "'");
      return;
    }
  }
  kvxWarningMacro(<< "FAKING Measurements: file '" << m_FakeFileName << "'");
  for (int t = 0; t < 4 * m_NumProjectors; ++t)
  {
    float *m = set->GetTuple(t);
    for (int c = 0; c < 3; ++c)
    {
      if (!(m_FakeFile >> m[c]))
      {
        kvxErrorMacro(<< "Uerror while faking measurements!");
        return;
      }
    }
  }
}

void ProjectorColorBalance3::DebugReportAllCameraMeasurements(
    std::vector<Measurements *> const &sets) const
{
  kvxMessageMacro(<< "All camera Measurements: ");
  for (int i = 0; i < m_NumProjectors; ++i)
  {
    for (int j = 0; j < 4; ++j)
    {
      for (size_t k = 0; k < sets.size(); ++k)
      {
        float const *m = GetMeasuredColor(*sets[k], i, j);
        kvxMessageMacro(<< i << " " << j << " " << k << ": " << m[0] << " " << m[1] << " " << m[2]);
      }
    }
  }
}

void ProjectorColorBalance3::DebugReportMeasurements() const
{
  if (!m_CurrentMeasurements)
  {
    return;
  }
  kvxMessageMacro(<< "Measurements: ");
  for (int i = 0; i < m_NumProjectors; ++i)
  {
    for (int j = 0; j < 4; ++j)
    {
      float const *m = GetMeasuredColor(*m_CurrentMeasurements, i, j);
      kvxMessageMacro(<< i << " " << j << ": " << m[0] << " " << m[1] << " " << m[2]);
    }
  }
}

int ProjectorColorBalance3::CaptureNormalizationImage()
{
  if (!m_CameraGroup)
  {
    return KVX_INVALID_PARAMETERS;
  }
  if (int const err = m_CameraGroup->Update())
  {
    return err;
  }
  int const cameras = NumCameras();
  m_NormalizationImages.resize(size_t(cameras), nullptr);
  for (int i = 0; i < cameras; ++i)
  {
    ReleaseCountedObject(m_NormalizationImages[size_t(i)]);
    ImageContainer *picture = m_CameraGroup->GetCamera(i)->GetOutputImageContainer();
    int const type = picture && picture->GetImageData() ? picture->GetImageType() : -1;
    auto *rgb8 =
        type == ImageContainer::TriColor8bit ? picture->GetTriColor8bitImageData() : nullptr;
    auto *rgb16 =
        type == ImageContainer::TriColor16bit ? picture->GetTriColor16bitImageData() : nullptr;
    if (!rgb8 && !rgb16)
    {
      kvxErrorMacro(<< "Camera image has an unsupported bit depth");
      return KVX_FAILURE;
    }
    auto normalization = MakeNew<Data2D<float, 1>>();
    normalization->SetWidth(rgb8 ? rgb8->GetWidth() : rgb16->GetWidth());
    normalization->SetHeight(rgb8 ? rgb8->GetHeight() : rgb16->GetHeight());
    if (int const err = normalization->Allocate())
    {
      return err;
    }
    normalization->Zero();
    auto mask = SmartPointer<RunLengthEncodedImage<unsigned char>>::Take(
        GetUnionOfProjectorBrightImages(i));
    SetCountedObject(m_NormalizationImages[size_t(i)], normalization.Get());
    if (mask->GetWidth() < 0)
    {
      // No projector of the layer in this camera: every factor stays 0.
      continue;
    }
    int err = KVX_SUCCESS;
    if (rgb8)
    {
      auto filter = MakeNew<NormalizeImage<Data2D<unsigned char, 3>, Data2D<float, 1>>>();
      filter->SetInput(rgb8);
      filter->SetOutput(normalization.Get());
      filter->SetClearOutput(0);
      filter->SetTargetMode(2);
      err = filter->SetMaskFromRunLengthEncodedImage(mask.Get());
    }
    else
    {
      auto filter = MakeNew<NormalizeImage<Data2D<unsigned short, 3>, Data2D<float, 1>>>();
      filter->SetInput(rgb16);
      filter->SetOutput(normalization.Get());
      filter->SetClearOutput(0);
      filter->SetTargetMode(2);
      err = filter->SetMaskFromRunLengthEncodedImage(mask.Get());
    }
    if (err)
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int ProjectorColorBalance3::CalibrateCameraGain()
{
  if (!m_AreProjectorsVeryVerySlow)
  {
    if (int const err = SaveProjectorSettings())
    {
      return err;
    }
    if (int const err = SetProjectorsToMaxValues())
    {
      return err;
    }
  }
  if (int const err = FindBestCameraGain())
  {
    return err;
  }
  return m_AreProjectorsVeryVerySlow ? KVX_SUCCESS : RestoreProjectorSettings();
}

int ProjectorColorBalance3::FindBestCameraGain()
{
  int const cameras = NumCameras();
  for (int i = 0; i < cameras; ++i)
  {
    Camera *camera = m_CameraGroup->GetCamera(i);
    if (!camera || camera->GetActualCameraName().rfind(L"Canon", 0) != 0)
    {
      continue;
    }
    if (auto *canon = dynamic_cast<CanonCamera *>(camera))
    {
      if (canon->GetShutterTime() < m_MinCameraShutterTime)
      {
        canon->SetShutterTime(m_MinCameraShutterTime);
      }
    }
  }
  auto gain = MakeNew<CameraGainCalibration>();
  gain->SetCameraGroup(m_CameraGroup);
  gain->SetTargetFraction(0.8f);
  gain->SetTargetResult(0);
  for (int j = 0; j < cameras; ++j)
  {
    auto region = SmartPointer<RunLengthEncodedImage<unsigned char>>::Take(
        GetUnionOfProjectorBrightImages(j));
    // A camera that saw no projector of the layer is measured whole.
    gain->SetSelectImage(j, region->GetWidth() < 0 ? nullptr : region.Get());
  }
  return gain->Update();
}
} // namespace kvx

namespace kvx
{
template ProjectorColorBalance3::Measurements *
ProjectorColorBalance3::MeasureCameraRegionColors<Data2D<unsigned char, 3>>(
    Data2D<unsigned char, 3> *, Data2D<float, 1> *, Data2D<unsigned char, 1> *, int const &,
    int const &, int const &);
template ProjectorColorBalance3::Measurements *
ProjectorColorBalance3::MeasureCameraRegionColors<Data2D<unsigned short, 3>>(
    Data2D<unsigned short, 3> *, Data2D<float, 1> *, Data2D<unsigned char, 1> *, int const &,
    int const &, int const &);
} // namespace kvx

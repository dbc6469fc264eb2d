#include "kvxProjectorColorBalance3.h"

#include "kvxCamera.h"
#include "kvxCameraGroup.h"
#include "kvxClassInitializer.h"
#include "kvxConnectivityGraphMxN.h"
#include "kvxDisplay.h"
#include "kvxErrorHelper.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorColorBalanceCameraHelper.h"
#include "kvxProjectorColorBalanceDisplaySelectionHelper.h"
#include "kvxProjectorColorBalanceReferenceHelper.h"
#include "kvxProjectorColorBalanceSaturationDetection.h"
#include "kvxProjectorConnection.h"
#include "kvxSetGet.h"
#include "kvxSmartPointer.h"

#include <cstdio>
#include <mutex>

namespace kvx
{
ProjectorColorBalance3::ProjectorColorBalance3()
    : m_ReferenceHelper(ProjectorColorBalanceReferenceHelper::New()),
      m_SaturationDetection(ProjectorColorBalanceSaturationDetection::New()),
      m_CameraHelper(ProjectorColorBalanceCameraHelper::New()),
      m_DisplaySelectionHelper(ProjectorColorBalanceDisplaySelectionHelper::New())
{
  m_ReferenceHelper->SetDisplaySelectionHelper(m_DisplaySelectionHelper);
}

ProjectorColorBalance3::~ProjectorColorBalance3()
{
  ReleasePerCameraArrays();
  ReleaseCountedObject(m_ReferenceHelper);
  ReleaseCountedObject(m_SaturationDetection);
  ReleaseCountedObject(m_CameraHelper);
  ReleaseCountedObject(m_DisplaySelectionHelper);
  ReleaseCountedObject(m_ProjectorSettings);
  ReleaseCountedObject(m_CameraGroup);
  ReleaseCountedObject(m_HistoryCounts);
  for (TupleArray<float, 3> *&h : m_History)
  {
    ReleaseCountedObject(h);
  }
  ReleaseCountedObject(m_CurrentMeasurements);
  ReleaseCountedObject(m_PreviousMeasurements);
  ReleaseCountedObject(m_MinValueMeasurements);
  ReleaseCountedObject(m_MaxValueMeasurements);
  ReleaseCountedObject(m_ColorCompensationFactors);
}

void ProjectorColorBalance3::ReleasePerCameraArrays()
{
  for (Data2D<float, 1> *&n : m_NormalizationImages)
  {
    ReleaseCountedObject(n);
  }
  for (Data2D<unsigned char, 1> *&m : m_CameraMasks)
  {
    ReleaseCountedObject(m);
  }
  m_NormalizationImages.clear();
  m_CameraMasks.clear();
}

void ProjectorColorBalance3::SetConnectivityGraph(ConnectivityGraphMxN *graph)
{
  m_DisplaySelectionHelper->SetConnectivityGraph(graph);
}

void ProjectorColorBalance3::SetLayerToCalibrate(int const &layer)
{
  m_DisplaySelectionHelper->SetLayer(layer);
}

void ProjectorColorBalance3::SetAllProjectors(int const &count, ProjectorConnection **connections,
                                              ProjectorCalibrationBase **calibrations)
{
  m_DisplaySelectionHelper->SetAllProjectors(count, connections, calibrations);
  m_NumProjectors = m_DisplaySelectionHelper->GetNumProjectorsInLayer();
  m_ReferenceHelper->SetProjectorCount(m_NumProjectors);
  if (m_ReferenceHelper->GetReference() < 0)
  {
    m_ReferenceHelper->SetReferenceDirectly(m_NumProjectors / 2);
  }
  m_SaturationDetection->SetProjectorCount(m_NumProjectors);
  m_CameraHelper->SetProjectorCount(m_NumProjectors);
}

void ProjectorColorBalance3::ClassInitialize()
{
  m_ReferenceHelper->ReadGoldMeasurements();
  ClassInitializer::Get("Use16bitCamera", m_Use16bitCamera, 1, 0, 1);
  ClassInitializer::Get("MinCameraShutterTime", m_MinCameraShutterTime, 0.5f, 0.001f, 10.0f);
  ClassInitializer::Get("CheckProjectorSaturation", m_CheckSaturation, 1, 0, 1);
  ClassInitializer::Get("DoCameraGainCalibration", m_DoCameraGainCalibration, 1, 0, 1);
  ClassInitializer::Get("NormalizeColorBalanceImages", m_NormalizeImages, 0, 0, 1);
  ClassInitializer::Get("ColorBalanceImageIntensity", m_ImageIntensity, 255, 0, 255);
  ClassInitializer::Get("InitializeProjectorState", m_InitializeProjectorState, 0, 0, 1);
  ClassInitializer::Get("AreProjectorsVeryVerySlow", m_AreProjectorsVeryVerySlow, 0, 0, 1);
  ClassInitializer::Get("MinMaxIntensityBalanceTolerance", m_MinMaxIntensityBalanceTolerance, 0.0f,
                        0.0f, 1.0f);
  ClassInitializer::Get("UpperLimitingRatio", m_UpperLimitingRatio, 0.95f, 0.0f, 1.0f);
  ClassInitializer::Get("LowerLimitingRatio", m_LowerLimitingRatio, 0.05f, 0.0f, 1.0f);
  ClassInitializer::Get("ColorBalanceTolerance", m_Tolerance, 0.01f, 0.0f, 1.0f);
  ClassInitializer::Get("HandleOutOfRangeProjector", m_HandleOutOfRangeProjector, 0, 0, 1);
  ClassInitializer::Get("MaxConvergenceHistorySize", m_HistorySize, 3, 1, 100);
  ClassInitializer::Get("ColorBalanceStagnationCheck", m_StagnationCheck, 0, 0, 1);
  ClassInitializer::Get("IgnoreColorBalanceImageCorners", m_IgnoreCorners, 0, 0, 1);
  ClassInitializer::Get("WeightColorBalanceImageCorners", m_WeightCorners, 0, 0, 1);
  ClassInitializer::Get("ColorBalanceImageCornerWeight", m_CornerWeight, 1.0f, 0.0f, 100.0f);
  ClassInitializer::Get("UseColorBalanceGlobalAverage", m_UseGlobalAverage, 0, 0, 1);
  ClassInitializer::Get("FakeColorMeasurements", m_FakeMeasurements, 0, 0, 1);

  ReleaseCountedObject(m_ColorCompensationFactors);
  std::vector<float> factors;
  ClassInitializer::Get("ColorCompensationFactors", factors);
  int const n = m_NumProjectors;
  int const count = int(factors.size());
  if (count > 0 && (count == 6 * n || count == 3 * n))
  {
    m_ColorCompensationFactors = Measurements::New();
    m_ColorCompensationFactors->SetNumTuple(count / 3);
    if (m_ColorCompensationFactors->Allocate() == 0)
    {
      std::copy(factors.begin(), factors.end(), m_ColorCompensationFactors->GetDataPointer());
    }
    else
    {
      ReleaseCountedObject(m_ColorCompensationFactors);
    }
  }
  else if (count > 0)
  {
    kvxErrorMacro(<< "Expected " << 6 * n << " color compensation factors, but only found "
                  << count);
  }
}

void ProjectorColorBalance3::SetGoldStandardProjector(int const &projector)
{
  int const c = m_DisplaySelectionHelper->FindCorrespondingProjector(projector);
  m_ReferenceHelper->SetRequestedReference(c);
  m_ReferenceHelper->SetReference();
  m_CameraHelper->SetReference(c);
}

void ProjectorColorBalance3::SetGoldMeasurements(float *const gold)
{
  m_ReferenceHelper->SetGoldMeasurements(gold);
}

void ProjectorColorBalance3::SetDisplay(Display *display)
{
  m_DisplaySelectionHelper->SetDisplay(display);
}

void ProjectorColorBalance3::SetCameraGroup(CameraGroup *const group)
{
  if (group == m_CameraGroup)
  {
    return;
  }
  // The per-camera arrays belong to the cameras of the old group.
  ReleasePerCameraArrays();
  SetCountedObject(m_CameraGroup, group);
}

void ProjectorColorBalance3::SetGeometryCalibrationMesh(TriangleMesh *mesh, DataArray<Vector2> *tuv,
                                                        DataArray<float> *alpha)
{
  m_GeometryMesh = mesh;
  m_GeometryTextureCoordinates = tuv;
  m_GeometryAlphas = alpha;
}

int ProjectorColorBalance3::BalanceColors(void *balancer)
{
  return static_cast<ProjectorColorBalance3 *>(balancer)->BalanceColors();
}

int ProjectorColorBalance3::BalanceColors()
{
  kvxMessageMacro(<< "Starting");
  switch (m_Step)
  {
  case 0:
  {
    kvxMessageMacro(<< "Step 0");
    ConnectivityGraphMxN *graph = m_DisplaySelectionHelper->GetConnectivityGraph();
    if (!graph)
    {
      return kvxCustomErrorMacro(KVX_CONNECTIVITY_GRAPH_NOT_SET,
                                 "Need to Calibrate or Change the fill region so that Color "
                                 "Balance has needed connectivity information available.");
    }
    int const perRow = graph->GetNumMonitorPerRow();
    int const perColumn = graph->GetNumMonitorPerColumn();
    if (m_NumProjectors != perRow * perColumn)
    {
      char text[512];
      std::snprintf(text, sizeof text,
                    "The total number of projectors (%d) in projector layer %d does not agree "
                    "with the number of monitors per row (%d) and number of monitors per column "
                    "(%d).  Try setting NumMonitorPerRow and NumMonitorPerColumn in the Advanced "
                    "Options.",
                    m_NumProjectors, m_DisplaySelectionHelper->GetLayer(), perRow, perColumn);
      return kvxCustomErrorMacro(KVX_INCONSISTENT_CONNECTIVITY_INFERRED, text);
    }
    if (graph->FormAdjacencyArray() != KVX_SUCCESS)
    {
      return kvxCustomErrorMacro(KVX_CONNECTIVITY_GRAPH_NOT_SET,
                                 "Need to Calibrate or Change the fill region so that Color "
                                 "Balance has needed connectivity information available.");
    }
    if (int const err = SendJunkCommandToProjectorsToBeginCommunication())
    {
      return err;
    }
    if (int const err = InitializeProjectorStateIfAppropriate())
    {
      return err;
    }
    kvxMessageMacro(<< "about to do 16 bit set if appropriate.");
    if (m_Use16bitCamera && m_CameraGroup)
    {
      m_CameraGroup->SetDesired16bit(1);
    }
    if (!m_NormalizeImages)
    {
      m_Step = 2;
      return KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
    }
    if (int const err = ShowSolidWhiteImage(-1))
    {
      return err;
    }
    m_Step = 1;
    return KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
  }
  case 1:
    kvxMessageMacro(<< "Step 1");
    if (m_DoCameraGainCalibration)
    {
      if (int const err = CalibrateCameraGain())
      {
        return err;
      }
    }
    if (int const err = CaptureNormalizationImage())
    {
      return err;
    }
    m_Step = 2;
    return KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
  case 2:
  {
    kvxMessageMacro(<< "Step 2");
    int const image = m_ImageNumber + 1;
    if (int const err = ShowIntensityBalanceImage(image))
    {
      return err;
    }
    m_ImageNumber = image;
    m_Step = 3;
    return KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
  }
  case 3:
    kvxMessageMacro(<< "Step 3");
    if (!m_NormalizeImages && m_DoCameraGainCalibration)
    {
      if (int const err = CalibrateCameraGain())
      {
        return err;
      }
    }
    m_Step = 4;
    return KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
  default:
    if (!m_AreProjectorsVeryVerySlow)
    {
      if (int const err = FindProjectorLimits())
      {
        return err;
      }
    }
    return FeedbackLoop();
  }
}

int ProjectorColorBalance3::InitializeProjectorStateIfAppropriate()
{
  int const err = InitializeProjectorColors();
  if (err != KVX_SUCCESS && err != KVX_NOT_IMPLEMENTED)
  {
    return err;
  }
  if (err == KVX_NOT_IMPLEMENTED)
  {
    if (!m_InitializeProjectorState)
    {
      return KVX_SUCCESS;
    }
    if (int const mid = SetProjectorsToMidLevelValues())
    {
      return mid;
    }
  }
  ReleaseCountedObject(m_CurrentMeasurements);
  return KVX_SUCCESS;
}

void ProjectorColorBalance3::GetReferenceProjectorMeasurements(float *const rgb) const
{
  m_ReferenceHelper->GetReferenceMeasurements(rgb);
}

int ProjectorColorBalance3::GetNumLayer() const
{
  ConnectivityGraphMxN *graph = m_DisplaySelectionHelper->GetConnectivityGraph();
  return graph ? graph->GetNumLayer() : 0;
}

int ProjectorColorBalance3::GetNumColorRegions()
{
  static int cached = -1;
  static std::once_flag once;
  std::call_once(once,
                 []
                 {
                   int curved = 0;
                   ClassInitializer::Get("UseCurvedColorImages", curved, 0, 0, 1);
                   cached = curved;
                 });
  return cached ? 1 : 8;
}

float *ProjectorColorBalance3::GetMeasuredColor(Measurements const &set, int const &projector,
                                                int const &side)
{
  return set.GetTuple(4 * projector + side);
}

ProjectorConnection *ProjectorColorBalance3::GetProjectorConnection(int const &p) const
{
  return m_DisplaySelectionHelper->GetConnection(p);
}

ProjectorCalibrationBase *ProjectorColorBalance3::GetProjectorCalibration(int const &p) const
{
  return m_DisplaySelectionHelper->GetCalibration(p);
}

RunLengthEncodedImage<unsigned char> *
ProjectorColorBalance3::GetBrightImage(int const &p, int const &camera) const
{
  ProjectorCalibrationBase *calibration = GetProjectorCalibration(p);
  return calibration ? calibration->GetBrightImage(camera) : nullptr;
}

bool ProjectorColorBalance3::WasProjectorInfoCollectedByCamera(int const &p,
                                                               int const &camera) const
{
  return GetBrightImage(p, camera) != nullptr;
}

RunLengthEncodedImage<unsigned char> *
ProjectorColorBalance3::GetUnionOfProjectorBrightImages(int const &camera) const
{
  auto *all = RunLengthEncodedImage<unsigned char>::New();
  bool first = true;
  for (int p = 0; p < m_NumProjectors; ++p)
  {
    RunLengthEncodedImage<unsigned char> *bright = GetBrightImage(p, camera);
    if (!bright)
    {
      continue;
    }
    if (first)
    {
      all->DeepCopy(*bright);
      first = false;
    }
    else if (bright->GetWidth() == all->GetWidth() && bright->GetHeight() == all->GetHeight())
    {
      all->Union(*bright);
    }
    else
    {
      kvxErrorMacro(<< "Bright region of projector " << p << " in camera " << camera
                    << " differs in size from the others");
    }
  }
  return all;
}

int ProjectorColorBalance3::NumCameras() const
{
  return m_CameraGroup ? int(m_CameraGroup->GetNumCameras()) : 0;
}

int ProjectorColorBalance3::ProjectorChannel(int const &c) const
{
  Camera *camera = m_CameraGroup ? m_CameraGroup->GetFirstCamera() : nullptr;
  int const order = camera ? camera->GetColorOrder() : 0;
  if (order == 1)
  {
    return c;
  }
  if (order == 2)
  {
    return 2 - c;
  }
  kvxErrorMacro(<< "Unknown ColorOrderType");
  return c;
}

Data2D<unsigned char, 1> *ProjectorColorBalance3::GetCameraMask(int const &camera) const
{
  return camera >= 0 && size_t(camera) < m_CameraMasks.size() ? m_CameraMasks[size_t(camera)]
                                                              : nullptr;
}

Data2D<float, 1> *ProjectorColorBalance3::GetNormalizationImage(int const &camera) const
{
  return camera >= 0 && size_t(camera) < m_NormalizationImages.size()
             ? m_NormalizationImages[size_t(camera)]
             : nullptr;
}
} // namespace kvx

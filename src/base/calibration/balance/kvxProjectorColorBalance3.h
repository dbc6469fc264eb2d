// kvx::ProjectorColorBalance3 makes the projectors of one layer of a wall
// look alike in colour and brightness. It shows grey regions along every
// projector's edges, measures them through the cameras and steps each
// projector's overall and per-colour gain (the drivers' contrast) in a
// bounded feedback loop until both sides of every seam match, one projector
// of the layer being the reference. Calibration control runs BalanceColors
// as a task: each call does one step and returns 19 while more follow; the
// last step runs the whole loop and returns 0 or an error code.
//
//   auto *b = kvx::ProjectorColorBalance3::New();
//   b->SetConnectivityGraph(graph); b->SetLayerToCalibrate(layer);
//   b->SetAllProjectors(n, connections, calibrations); b->ClassInitialize();
//   b->SetDisplay(display); b->SetCameraGroup(cameras);
//   queue(kvx::ProjectorColorBalance3::BalanceColors, b);   // 19, 19, 19, 19, 0
//
// Positions p are positions in the layer (0 to N - 1); sides are 0 left,
// 1 right, 2 top, 3 bottom; a measurement set holds four colours per layer
// projector, tuple 4 p + s, in the camera's channel order.
#ifndef kvxProjectorColorBalance3_h
#define kvxProjectorColorBalance3_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxTupleArray.h"
#include "kvxVector2.h"

#include <fstream>
#include <string>
#include <vector>

namespace kvx
{
class CameraGroup;
class ConnectivityGraphMxN;
class Display;
class ProjectorCalibrationBase;
class ProjectorColorBalanceCameraHelper;
class ProjectorColorBalanceDisplaySelectionHelper;
class ProjectorColorBalanceImageHelper;
class ProjectorColorBalanceReferenceHelper;
class ProjectorColorBalanceSaturationDetection;
class ProjectorConnection;
class TriangleMesh;

class ProjectorColorBalance3 : public Object
{
public:
  kvxTypeMacro(ProjectorColorBalance3, Object);
  kvxNewMacro(ProjectorColorBalance3);

  static constexpr int WhiteRegionLeftEdge = 0;
  static constexpr int WhiteRegionRightEdge = 1;
  static constexpr int WhiteRegionTopEdge = 2;
  static constexpr int WhiteRegionBottomEdge = 3;

  using Measurements = TupleArray<float, 3>;
  using Steps = TupleArray<int, 3>;

  // Set-up, in this order.
  void SetConnectivityGraph(ConnectivityGraphMxN *graph);
  void SetLayerToCalibrate(int const &layer);
  void SetAllProjectors(int const &count, ProjectorConnection **connections,
                        ProjectorCalibrationBase **calibrations);
  void ClassInitialize();
  // A system projector, maybe of another layer: its rank there selects the
  // reference here.
  void SetGoldStandardProjector(int const &projector);
  void SetGoldMeasurements(float *const gold);
  void SetDisplay(Display *display);
  void SetCameraGroup(CameraGroup *const group);
  CameraGroup *GetCameraGroup() const { return m_CameraGroup; }
  void SetOverlapFractionX(float const &f) { m_OverlapFractionX = f; }
  void SetOverlapFractionY(float const &f) { m_OverlapFractionY = f; }
  void SetUseCurvedColorImages(int const &v) { m_UseCurvedColorImages = v; }
  void SetGeometryCalibrationMesh(TriangleMesh *mesh, DataArray<Vector2> *tuv,
                                  DataArray<float> *alpha);

  // One step; 19 while more follow, then the loop's 0 or an error code.
  int BalanceColors();
  // The task callback: the data is the balancer.
  static int BalanceColors(void *balancer);

  // The reference's mean colour over its seam sides in the last measurement.
  void GetReferenceProjectorMeasurements(float *const rgb) const;
  int GetNumLayer() const;
  // Measured regions per projector: 1 with curved images, else 8. The option
  // is read once per process.
  static int GetNumColorRegions();
  bool HaveAnyMeasurementsBeenMade() const { return m_CurrentMeasurements != nullptr; }
  static float *GetMeasuredColor(Measurements const &set, int const &projector, int const &side);

  int GetNumProjectors() const { return m_NumProjectors; }
  ProjectorConnection *GetProjectorConnection(int const &p) const;
  ProjectorCalibrationBase *GetProjectorCalibration(int const &p) const;
  RunLengthEncodedImage<unsigned char> *GetBrightImage(int const &p, int const &camera) const;
  bool WasProjectorInfoCollectedByCamera(int const &p, int const &camera) const;
  // A new image (the caller releases it): the union of the layer's bright
  // regions in that camera, empty (size -1) when none.
  RunLengthEncodedImage<unsigned char> *GetUnionOfProjectorBrightImages(int const &camera) const;

  int GetStep() const { return m_Step; }
  Measurements *GetCurrentMeasurements() const { return m_CurrentMeasurements; }
  Measurements *GetPreviousMeasurements() const { return m_PreviousMeasurements; }
  ProjectorColorBalanceReferenceHelper *GetReferenceHelper() const { return m_ReferenceHelper; }
  ProjectorColorBalanceDisplaySelectionHelper *GetDisplaySelectionHelper() const
  {
    return m_DisplaySelectionHelper;
  }
  ProjectorColorBalanceSaturationDetection *GetSaturationDetection() const
  {
    return m_SaturationDetection;
  }
  TupleArray<int, 4> *GetProjectorSettings() const { return m_ProjectorSettings; }
  Measurements *GetColorCompensationFactors() const { return m_ColorCompensationFactors; }
  Data2D<unsigned char, 1> *GetCameraMask(int const &camera) const;
  Data2D<float, 1> *GetNormalizationImage(int const &camera) const;

  void PrintSelf(std::ostream &os, Indent indent) const override { Object::PrintSelf(os, indent); }

protected:
  ProjectorColorBalance3();
  ~ProjectorColorBalance3() override;

  static constexpr unsigned char m_FillStep = 1;
  static constexpr int m_CameraNumPixelDilation = 4;
  static constexpr int m_InitialConvergenceStep = 4;

  // Camera channel to projector channel by the first camera's colour order.
  int ProjectorChannel(int const &c) const;
  int InitializeProjectorStateIfAppropriate();
  int NumCameras() const;

  // Convergence loop.
  int FeedbackLoop();
  int GetCurrentMeasurementsIfNecessary();
  int GetInitialColorConvergenceStep();
  void IfNecessarySetReferenceProjectorTargetColors();
  int ConvergeProjectorColorWhiteRegions(int const &p, int *steps, int &saturated);
  int InitializeColorSteps(int *const steps, float const *const current, float const *const target,
                           int const &p);
  int AreAllProjectorsCloseEnoughToTargets();
  void GetMeasurementsToBeCompared(int const &p, float *const current, float *const target,
                                   float *const previous);
  int ApplyStepsAndMeasureAndHandleBoundaryProblemsForNextIteration(int const &saturated,
                                                                    Steps *steps);

  // Reference and limits.
  int FindProjectorLimits();
  int TakeMeasurementsOfProjectorLimits();
  void FindExtremeLimitsFromMeasurements(float *maxOfMin, int *maxOfMinProjector, float *minOfMax,
                                         int *minOfMaxProjector) const;
  int CheckThatRangeIsAchievable(float const *maxOfMin, int const *maxOfMinProjector,
                                 float const *minOfMax, int const *minOfMaxProjector) const;
  int UpdateReferenceProjectorFromLimitingMeasurements(float const *upper, float const *lower);

  // Saturation and range.
  int CheckSaturation(int const &p, float const *current, float const *target, int const *steps);
  int DealWithSaturatedProjector(Steps *steps);
  int HandleOutOfRangeProjector(Steps *steps);

  // Projector commands.
  using ProjectorCommand = int (*)(void *, int const &);
  int DoCommandToEachProjector(ProjectorCommand command);
  static int ApplyStepsToIthProjector(void *balancer, int const &p);
  static int SaveIthProjectorSetting(void *balancer, int const &p);
  static int RestoreIthProjectorSetting(void *balancer, int const &p);
  static int SetIthProjectorToMinValues(void *balancer, int const &p);
  static int SetIthProjectorToMaxValues(void *balancer, int const &p);
  static int SetIthProjectorToMidValues(void *balancer, int const &p);
  static int InitializeColorsOnIthProjector(void *balancer, int const &p);
  int ApplyStepsToIthProjector(int const &p);
  // Reads (save) or sets (restore) p's four gains from or into the settings.
  int TransferIthProjectorSetting(int const &p, bool const &save);
  // The gain of one channel and its range; 0 or the driver's code.
  static int ReadGainAndRange(ProjectorConnection *connection, int const &channel, int &gain,
                              int &minimum, int &maximum);
  int SetIthProjectorToLimit(int const &p, int const &which);
  int InitializeColorsOnIthProjector(int const &p);
  int SaveProjectorSettings();
  int RestoreProjectorSettings();
  int SetProjectorsToMinValues();
  int SetProjectorsToMaxValues();
  int SetProjectorsToMidLevelValues();
  int InitializeProjectorColors();
  int ApplySteps(Steps *steps);
  int SendJunkCommandToProjectorsToBeginCommunication();
  int ChangePerColorProjectorGain(int const &p, int const &c, int const &step);
  int ChangeOverallProjectorGain(int const &p, int const &step);
  int CanAdjustProjectorOverallGain(int const &p, bool &overall, int &step, Steps const *steps);

  // Measurement.
  int CaptureIntensityBalanceImage(int const &image);
  int MeasureRegionColors(int const &extra);
  template <class TPicture>
  Measurements *MeasureCameraRegionColors(TPicture *picture, Data2D<float, 1> *normalization,
                                          Data2D<unsigned char, 1> *mask, int const &labels,
                                          int const &divisor, int const &normalize);
  void ApplyColorCompensationFactors();
  void ApplyColorCompensationFactorsByProjector();
  void FakeOutMeasurements(Measurements *set);
  void DebugReportAllCameraMeasurements(std::vector<Measurements *> const &sets) const;
  void DebugReportMeasurements() const;
  // The corner weight of region k on side s of p (0 at the wall's edge).
  float CornerWeight(int const &p, int const &side, int const &corner) const;

  // Normalisation image and camera gain.
  int CaptureNormalizationImage();
  int CalibrateCameraGain();
  int FindBestCameraGain();

  // Balance images and camera masks.
  int ShowSolidWhiteImage(int const &n);
  int ShowIntensityBalanceImage(int const &n);
  int DisplayProjectorColorCalibrationImageAndUpdateMasks(int const &p, int const &n);
  int FindAndSetRegionOfInterest(int const &p, int const &width, int const &height,
                                 ProjectorColorBalanceImageHelper *helper);
  int InitializeCameraImageMask();
  int MaskWithUnionOfBrightImages();
  int GetCameraSize(int const &camera, int &width, int &height) const;
  static unsigned char GetProjectorFirstMaskLabel(int const &p);
  // The monitor rectangle of layer projector p; false without a display.
  bool MonitorRectangle(int const &p, int &x0, int &y0, int &x1, int &y1) const;
  void ReleasePerCameraArrays();

  ProjectorColorBalanceReferenceHelper *m_ReferenceHelper = nullptr;
  ProjectorColorBalanceSaturationDetection *m_SaturationDetection = nullptr;
  ProjectorColorBalanceCameraHelper *m_CameraHelper = nullptr;
  ProjectorColorBalanceDisplaySelectionHelper *m_DisplaySelectionHelper = nullptr;
  int m_NumProjectors = 0;
  TupleArray<int, 4> *m_ProjectorSettings = nullptr;
  int m_Step = 0;
  float m_OverlapFractionX = -1.0f;
  float m_OverlapFractionY = -1.0f;
  CameraGroup *m_CameraGroup = nullptr;
  int m_Use16bitCamera = 1;
  int m_DoCameraGainCalibration = 1;
  int m_AreProjectorsVeryVerySlow = 0;
  float m_MinCameraShutterTime = -1.0f;
  int m_UseGlobalAverage = 0;
  int m_InitializeProjectorState = 0;
  float m_MinMaxIntensityBalanceTolerance = 0.0f;
  float m_UpperLimitingRatio = 0.95f;
  float m_LowerLimitingRatio = 0.05f;
  int m_UseCurvedColorImages = 0;
  int m_ImageNumber = -1;
  int m_ImageIntensity = 255;
  int m_Parallel = 1;
  Steps *m_StepsInFlight = nullptr;
  float m_Tolerance = 0.01f;
  int m_HandleOutOfRangeProjector = 0;
  int m_CheckSaturation = 1;
  int m_MaxPasses = 100;
  int m_HistorySize = 3;
  TupleArray<int, 3> *m_HistoryCounts = nullptr;
  std::vector<TupleArray<float, 3> *> m_History;
  int m_StagnationCheck = 0;
  int m_IgnoreCorners = 0;
  int m_WeightCorners = 0;
  float m_CornerWeight = 1.0f;
  int m_FakeMeasurements = 0;
  int m_NormalizeImages = 0;
  std::string m_FakeFileName;
  std::ifstream m_FakeFile;
  Measurements *m_CurrentMeasurements = nullptr;
  Measurements *m_PreviousMeasurements = nullptr;
  Measurements *m_MinValueMeasurements = nullptr;
  Measurements *m_MaxValueMeasurements = nullptr;
  std::vector<Data2D<float, 1> *> m_NormalizationImages;
  std::vector<Data2D<unsigned char, 1> *> m_CameraMasks;
  Measurements *m_ColorCompensationFactors = nullptr;
  TriangleMesh *m_GeometryMesh = nullptr;
  DataArray<Vector2> *m_GeometryTextureCoordinates = nullptr;
  DataArray<float> *m_GeometryAlphas = nullptr;

  kvxNoCopyMacro(ProjectorColorBalance3);
};
} // namespace kvx

#endif

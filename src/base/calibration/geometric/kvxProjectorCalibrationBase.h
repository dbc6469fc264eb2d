// kvx::ProjectorCalibrationBase measures one projector: it shows a solid
// colour, finds each camera's bright region of it, lays a grid of spots
// sized from that region over the projector's input, shows and photographs
// it and finds the spots, which fills the projector's input-space grid and
// each camera's spot measurements. Calibration control queues its static
// steps (`int f(void*)`, the object as data) in the task sequence.
//
//   auto *p = kvx::ProjectorCalibrationBase::New();
//   p->SetProjectorNum(0); p->SetDisplay(display); p->SetCameraGroup(cameras);
//   p->ClassInitialize();
//   queue(SolidColorProjection, p); queue(SolidColorCaptureProjection, p);
//   queue(GridOfSpotsProjection, p); queue(GridOfSpotsCaptureProjection, p);
#ifndef kvxProjectorCalibrationBase_h
#define kvxProjectorCalibrationBase_h

#include "kvxCameraCollectedInfo.h"
#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxGridOfRectangles.h"
#include "kvxProjectorCalibrationData.h"

namespace kvx
{
class CameraGroup;
class FindGridFromImage;
class ImageContainer;
class RectilinearGrid;

class ProjectorCalibrationBase : public ProjectorCalibrationData
{
public:
  kvxTypeMacro(ProjectorCalibrationBase, ProjectorCalibrationData);
  kvxNewMacro(ProjectorCalibrationBase);

  using SpotPattern = GridOfRectangles<Data2D<unsigned char, 3>>;
  // The registry key of the front end's settings, under the current user.
  static char const *const FrontEndKey;

  // Task steps: 0 when done, else an error code that ends the run.
  static int SolidColorProjection(void *object);
  static int SolidColorCaptureProjection(void *object);
  static int TestSolidColorProjection(void *object);
  static int GridOfSpotsProjection(void *object);
  static int GridOfSpotsCaptureProjection(void *object);

  int SolidColorProjection() const;
  int SolidColorCaptureProjection();
  int TestSolidColorProjection() const;
  int GridOfSpotsProjection();
  int GridOfSpotsCaptureProjection();

  // Reads the settings, general key first, then the key with the projector
  // number; the projector number is set before.
  void ClassInitialize();
  // One fresh collected-information record per camera of the group.
  int Initialize();
  void Reset();

  // The rgb colour on this projector's monitor, every other one black.
  int ProjectSolidColor(unsigned char *rgb) const;
  int GridOfSpotsProjectionWithOffsets(int const &column, int const &row);

  void SetCameraGroup(CameraGroup *g);
  CameraGroup *GetCameraGroup() const { return m_CameraGroup; }
  void SetCameraUseArray(DataArray<bool> *a);
  DataArray<bool> *GetCameraUseArray() const { return m_CameraUseArray; }
  void SetCameraDeterminedInfo(DataArray<CameraCollectedInfo> *a);
  DataArray<CameraCollectedInfo> *GetCameraDeterminedInfo() const { return m_CameraDeterminedInfo; }
  void SetProjectorInputSpaceGrid(RectilinearGrid *g);
  RectilinearGrid *GetProjectorInputSpaceGrid() const { return m_ProjectorInputSpaceGrid; }
  SpotPattern *GetGridOfSpots() const { return m_GridOfSpots; }
  FindGridFromImage *GetGridFinder() const { return m_GridFinder; }

  RunLengthEncodedImage<unsigned char> *GetBrightImage(int const &camera) const;
  RunLengthEncodedImage<unsigned char> *GetDeprecatedBrightImage() const
  {
    return GetBrightImage(0);
  }
  bool HasCameraCollectedInfo(int const &camera) const;

  void SetBrightRegionFractionalThreshold(float const &v) { m_BrightRegionFractionalThreshold = v; }
  float GetBrightRegionFractionalThreshold() const { return m_BrightRegionFractionalThreshold; }
  void SetDesiredSpotSpacing(float const &v) { m_DesiredSpotSpacing = v; }
  float GetDesiredSpotSpacing() const { return m_DesiredSpotSpacing; }
  void SetMinBrightRegionX(int const &v) { m_MinBrightRegionX = v; }
  void SetMinBrightRegionY(int const &v) { m_MinBrightRegionY = v; }
  int GetMinBrightRegionX() const { return m_MinBrightRegionX; }
  int GetMinBrightRegionY() const { return m_MinBrightRegionY; }
  void SetMaxBrightSkew(float const &v) { m_MaxBrightSkew = v; }
  float GetMaxBrightSkew() const { return m_MaxBrightSkew; }
  void SetGridDetectorMaxAngleThreshold(float const &v) { m_GridDetectorMaxAngleThreshold = v; }
  float GetGridDetectorMaxAngleThreshold() const { return m_GridDetectorMaxAngleThreshold; }
  int GetMaxNumSpotsInSpotPatternX() const { return m_MaxNumSpotsInSpotPatternX; }
  int GetMaxNumSpotsInSpotPatternY() const { return m_MaxNumSpotsInSpotPatternY; }
  int GetColorChannelToShow() const { return m_ColorChannelToShow; }
  int GetBrightColorChannelToShow() const { return m_BrightColorChannelToShow; }
  int GetNormalizeByBrightRegion() const { return m_NormalizeByBrightRegion; }
  int GetCacheNormalizeImagesToDisk() const { return m_CacheNormalizeImagesToDisk; }
  bool GetPartialPatternForOrientation() const { return m_PartialPatternForOrientation; }
  float GetImageStrength() const { return m_ImageStrength; }

  // The colour of a channel setting: white for -1, else that byte at 255.
  static void ChannelColour(int const &channel, unsigned char *rgb);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ProjectorCalibrationBase();
  ~ProjectorCalibrationBase() override;

  void SetDesiredPixelX(int const &v) { m_DesiredPixelX = v; }
  void SetDesiredPixelY(int const &v) { m_DesiredPixelY = v; }
  int GetDesiredPixelX() const { return m_DesiredPixelX; }
  int GetDesiredPixelY() const { return m_DesiredPixelY; }

  void CreateGridOfSpotsFromBrightImageSize(int const &width, int const &height);
  void CreateGridOfSpots(int const &sizeX, int const &sizeY, float &factorX, float &factorY);
  int GetProcessedCameraImage();
  void SetFindGridParameters(FindGridFromImage *finder, int const &camera);
  int ReleaseNormalizationImages();
  int ShowCentralGridRegion(int &x0, int &y0, int const &nx, int const &ny);
  int CaptureCentralGridRegion(int const &nx, int const &ny);
  int CaptureCentralGridExtension(int const &x0, int const &y0, int const &nx, int const &ny,
                                  float const &minFraction, float const &maxFraction);
  // The cameras a capture serves: the use array when it has one flag per
  // camera, else those with a bright image, else all.
  void ChooseCameras(DataArray<bool> &use) const;

  // The fixed divisor of the confidence ImageStrength / s^2.
  static constexpr float ConfidenceDivisor = 0.5f;

  // The normalise image's float pixels in "normalizecache<camera>-<projector>"
  // of the temporary directory; writing frees the pixels, reading brings
  // them back.
  int CacheNormalizeImageToDisk(CameraCollectedInfo &info, int camera, int projector);
  int ReadNormalizeImageFromCache(CameraCollectedInfo &info, int camera, int projector);

private:
  int SolidColorCaptureACamera(ImageContainer *picture, CameraCollectedInfo &info, int &width,
                               int &height) const;
  int ShowGrid();
  int ShowPartialGridRegion(int const &x0, int const &y0, int const &nx, int const &ny,
                            bool const &drawLast);

protected:
  // One search with the finder on camera's current picture; the finder is
  // cleaned up after.
  int SearchCamera(int const &camera, unsigned const &minimum, unsigned const &expected,
                   unsigned const &maximum, Vector2 *out, int const &projectorNum,
                   int const &cameraNum);

private:
  bool GetVYRKXRegistryFloat(char const *name, float &value) const;
  bool GetVYRKXRegistryDWORD(char const *name, int &value) const;
  // The monitor rectangle of this projector; false without a display.
  bool MonitorRectangle(int &left, int &top, int &right, int &bottom) const;

  CameraGroup *m_CameraGroup = nullptr;
  DataArray<bool> *m_CameraUseArray = nullptr;
  DataArray<CameraCollectedInfo> *m_CameraDeterminedInfo = nullptr;
  FindGridFromImage *m_GridFinder = nullptr;
  SpotPattern *m_GridOfSpots = nullptr;
  RectilinearGrid *m_ProjectorInputSpaceGrid = nullptr;

protected:
  float m_LowIntensityThresholdMultiplier = 1.0f;
  float m_OverrideLowIntensityThresholdMultiplier = -1.0f;
  float m_BrightRegionFractionalThreshold = -1.0f;
  int m_VeryConservativeBrightRegionLowThreshold = 0;
  int m_CheckBrightRegionTouchesEdgeOfCamera = 1;
  int m_DesiredPixelX = 0;
  int m_DesiredPixelY = 0;
  int m_MaxNumSpotsInSpotPatternX = 10000;
  int m_MaxNumSpotsInSpotPatternY = 10000;
  float m_DesiredSpotSpacing = 0.0f;
  int m_MinBrightRegionX = 80;
  int m_MinBrightRegionY = 80;
  float m_MaxBrightSkew = 25.0f;
  float m_ProjectedLowSizeFractionalThreshold = 0.5f;
  float m_ProjectedHighSizeFractionalThreshold = 2.0f;
  float m_GridDetectorMaxAngleThreshold = 0.2617994f;
  float m_ImageStrength = 100.0f;
  int m_IgnoreEdgeSpots = 0;
  int m_DoBrightLowThresholdByColor = 1;
  bool m_PartialPatternForOrientation = false;
  int m_NormalizeByBrightRegion = 0;
  int m_CacheNormalizeImagesToDisk = 0;
  int m_StopLightLeakage = 0;
  bool m_SpuriousSpotsUnlikely = false;
  int m_ColorChannelToShow = -1;
  int m_BrightColorChannelToShow = -1;

  kvxNoCopyMacro(ProjectorCalibrationBase);
};
} // namespace kvx

#endif

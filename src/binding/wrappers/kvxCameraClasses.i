// The cameras, the camera manager, the per-display calibration manager and
// the camera-to-screen transform as the Java side sees them.
%{
#include "kvxCamera.h"
#include "kvxCameraManager.h"
#include "kvxCameraToScreenTransform.h"
#include "kvxGeometryCalibrationManager.h"
%}

namespace kvx
{
class Camera : public Object
{
public:
  virtual int Update();
  virtual int GetColorOrder();
  virtual int IncreaseGain();
  virtual int DecreaseGain();
  virtual int GetISOSpeed();
  virtual int SetISOSpeed(int speed);
  virtual int IncreaseISOSpeed();
  virtual int DecreaseISOSpeed();
  virtual bool DoesCameraSupportAnyVideoProperties();
  %extend {
    bool DoesCameraSupportVideoProperty(int property)
    {
      return $self->DoesCameraSupportVideoProperty(static_cast<kvx::KVXVideoProp>(property));
    }
    int SetProperty(int property, int value)
    {
      return $self->SetProperty(static_cast<kvx::KVXVideoProp>(property), long(value));
    }
    // The base class's own answers, whatever the camera.
    int GetVideoPropertyValue(int property)
    {
      return int($self->kvx::Camera::GetVideoPropertyValue(static_cast<kvx::KVXVideoProp>(property)));
    }
    int GetVideoPropertyMin(int property)
    {
      return int($self->kvx::Camera::GetVideoPropertyMin(static_cast<kvx::KVXVideoProp>(property)));
    }
    int GetVideoPropertyMax(int property)
    {
      return int($self->kvx::Camera::GetVideoPropertyMax(static_cast<kvx::KVXVideoProp>(property)));
    }
    int GetVideoPropertyStep(int property)
    {
      return int($self->kvx::Camera::GetVideoPropertyStep(static_cast<kvx::KVXVideoProp>(property)));
    }
  }
  virtual void SetDesiredCameraName(char const *const name);
  virtual std::wstring GetActualCameraName();
  virtual std::wstring GetLastImageFileTaken();
  int ReadCalibrationData(char const *const file);
  int MaskOutput();
  void SubtractBackground();
  float GetFocalLengthInPixels() const;
  bool IsFocalLengthKnown() const;
  void SetSaveCameraImages(int const &v);
  int GetSaveCameraImages() const;
  void SetDesired16bit(int const &v);
  int GetDesired16bit() const;
  void SetResolutionRange(int const &v);
  int GetResolutionRange() const;
  void SetGainAdjustmentType(int const &v);
  int GetGainAdjustmentType() const;
  void SetImageCount(int const &v);
  int GetImageCount() const;
  char const *GetClassName() const;
};

class CameraManager : public Object
{
public:
  static CameraManager *New();
  void Init();
  void SetNumCamera(int const &n);
  void SetCameraCalibrationFileName(char const *name);
  void SetDesiredCameraName(char const *name);
  void SetCanonCameraPortType(std::string const &type);
  int ConnectToAllCameras();
  int ReConnectToCamera(int const &index);
  %extend {
    int ReConnectToFirstCamera() { return $self->ReConnectToCamera(0); }
  }
  bool DidWeSuccessfullyConnectToAllCameras() const;
  bool DidWeSuccessfullyConnectToACamera(int const &i) const;
  int TakeAndSetBackgroundImages();
  int GetNumCameras() const;
  // Through the engine's own code: the null camera is one object of the
  // engine library, and a copy of the header's inline getter here would
  // read a copy of it.
  %extend {
    Camera *GetFirstCamera() const { return $self->GetNthCamera(0); }
  }
  Camera *GetNthCamera(int const &i) const;
  int SetNthCamera(int const &i, Camera *camera);
  char const *GetClassName() const;
};

// Its two read and two write overloads are written by hand.
class GeometryCalibrationManager : public Object
{
public:
  static GeometryCalibrationManager *New();
  static GeometryCalibrationManager *GetManager();
  void ClassInitialize();
  void Reset();
  bool IsInitialized() const;
  int CheckBrightImages() const;
  void SetNumDisplay(int const &n);
  int GetNumDisplay() const;
  void SetUseManyGrids(int const &v);
  int GetUseManyGrids() const;
  void SetAllSpotsGuaranteedVisible(int const &v);
  int GetAllSpotsGuaranteedVisible() const;
  void SetUseBackCamera(bool const &v);
  bool GetUseBackCamera() const;
  void SetCharacterizeProjectorColors(bool const &v);
  bool GetCharacterizeProjectorColors() const;
  void SetPerColorGeometry(int const &v);
  int GetPerColorGeometry() const;
  char const *GetClassName() const;
};

class CameraToScreenTransform : public Object
{
public:
  static CameraToScreenTransform *New();
  void ClassInitialize();
  int Update();
  void Reset();
  void ResetCameraToScreenWarp();
  void ResetMemoryExceptWarp();
  %extend {
    void SetTransformType(int type)
    {
      $self->SetTransformType(static_cast<kvx::CameraToScreenTransform::TransformType>(type));
    }
    int GetTransformType() const { return int($self->GetTransformType()); }
  }
  int GetNumDisplay() const;
  void SetPerColorGeometry(int const &v);
  int GetPerColorGeometry() const;
  char const *GetClassName() const;
};
} // namespace kvx

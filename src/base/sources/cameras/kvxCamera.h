// kvx::Camera is the abstract camera: Update() takes one picture into the
// output image container (8 or 16 bits a sample, one or three samples a
// pixel, colours blue, green, red). The caller may then remove a background
// picture (SubtractBackground), black out the pixels outside a mask
// (MaskOutput) and read the container. The camera also carries its lens
// calibration and, when "SaveCameraImages" is set, saves each picture to the
// temporary directory as tmp<n>.bmp (camera 0) or tmp<id>-<n>.bmp.
//
//   if (int err = camera->Update()) return err;
//   camera->SubtractBackground();
//   if (int err = camera->MaskOutput()) return err;
//   use(camera->GetOutputImageContainer());
#ifndef kvxCamera_h
#define kvxCamera_h

#include "kvxData2D.h"
#include "kvxImageContainer.h"
#include "kvxPanTiltZoom.h"
#include "kvxRunLengthEncodedImage.h"

#include <string>

namespace kvx
{
class RadialLensWarp;

// The video properties of cameras that have them (only the video-capture
// camera supports them).
enum KVXVideoProp
{
  KVXVideoProp_Brightness = 0,
  KVXVideoProp_Contrast,
  KVXVideoProp_Hue,
  KVXVideoProp_Saturation,
  KVXVideoProp_Sharpness,
  KVXVideoProp_Gamma,
  KVXVideoProp_ColorEnable,
  KVXVideoProp_WhiteBalance,
  KVXVideoProp_BacklightCompensation,
  KVXVideoProp_Gain
};

// Which exposure setting a gain step moves ("GainAdjustmentType").
enum
{
  KVX_GAIN_ADJUST_APERTURE = 1,
  KVX_GAIN_ADJUST_SHUTTER = 2
};

class Camera : public PanTiltZoom
{
public:
  kvxTypeMacro(Camera, PanTiltZoom);

  virtual int IncreaseGain() = 0;
  virtual int DecreaseGain() = 0;
  virtual int GetISOSpeed() = 0;
  virtual int SetISOSpeed(int iso) = 0;
  virtual int IncreaseISOSpeed() = 0;
  virtual int DecreaseISOSpeed() = 0;
  virtual bool DoesCameraSupportAnyVideoProperties() { return false; }
  virtual bool DoesCameraSupportVideoProperty(KVXVideoProp) { return false; }
  virtual int SetProperty(KVXVideoProp, long const &) { return KVX_FAILURE; }
  virtual void SetDesiredCameraName(char const *const name) = 0;
  virtual std::wstring GetActualCameraName() = 0;
  // Takes one picture into the output container; 1 in the base.
  virtual int Update() { return KVX_FAILURE; }
  virtual int GetColorOrder() = 0;
  virtual std::wstring GetLastImageFileTaken() { return std::wstring(); }

  void SetCameraCalibration(RadialLensWarp *const warp);
  RadialLensWarp *GetCameraCalibration() const { return m_CameraCalibration; }
  void SetBackground(ImageContainer *const background);
  ImageContainer *GetBackground() const { return m_Background; }
  void SetMask(RunLengthEncodedImage<unsigned char> *const mask);
  RunLengthEncodedImage<unsigned char> *GetMask() const { return m_Mask; }
  void SetOutputImageContainer(ImageContainer *const container);
  ImageContainer *GetOutputImageContainer() const { return m_OutputImageContainer; }
  // The held picture as an 8-bit colour image (meaningful for type 2).
  Data2D<unsigned char, 3> *GetOutput() const;

  void SetSaveCameraImages(int const &v) { m_SaveCameraImages = v; }
  int GetSaveCameraImages() const { return m_SaveCameraImages; }
  void SetDesired16bit(int const &v) { m_Desired16bit = v; }
  int GetDesired16bit() const { return m_Desired16bit; }
  void SetResolutionRange(int const &v) { m_ResolutionRange = v; }
  int GetResolutionRange() const { return m_ResolutionRange; }
  void SetGainAdjustmentType(int const &v) { m_GainAdjustmentType = v; }
  int GetGainAdjustmentType() const { return m_GainAdjustmentType; }
  void SetImageCount(int const &v) { m_ImageCount = v; }
  int GetImageCount() const { return m_ImageCount; }

  virtual long GetVideoPropertyValue(KVXVideoProp) { return -1; }
  virtual long GetVideoPropertyMin(KVXVideoProp) { return -1; }
  virtual long GetVideoPropertyMax(KVXVideoProp) { return -1; }
  virtual long GetVideoPropertyStep(KVXVideoProp) { return -1; }

  float GetFocalLengthInPixels() const { return m_FocalLengthInPixels; }
  // True when the focal length is above 0 (not for NaN).
  bool IsFocalLengthKnown() const { return m_FocalLengthInPixels > 0.0f; }

  // Reads the lens calibration; on failure the calibration is dropped and
  // the reader's code returned.
  int ReadCalibrationData(char const *const file);

  // Output minus background, saturating at 0. 0, or 149 (logged, output
  // unchanged) when the background's type or size differs from the output's.
  int SubtractBackground();
  // Sets every sample to 0 where the mask is 0. 0, or 149 ("Mask has wrong
  // image size", or an unknown picture type).
  int MaskOutput();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  Camera();
  ~Camera() override;

  // Saves the output when "SaveCameraImages" is set; a failed save is logged.
  void CheckSaveCameraImages();

  int m_GainAdjustmentType = 1;
  int m_SaveCameraImages = 0;
  int m_ImageCount = 0;
  RadialLensWarp *m_CameraCalibration = nullptr;
  RunLengthEncodedImage<unsigned char> *m_Mask = nullptr;
  ImageContainer *m_Background = nullptr;
  ImageContainer *m_OutputImageContainer = nullptr;
  int m_Desired16bit = 0;
  int m_ResolutionRange = 99;
  float m_FocalLengthInPixels = -1.0f;
  char m_SavedImageExtension[4] = {'b', 'm', 'p', '\0'};

private:
  kvxNoCopyMacro(Camera);
};
} // namespace kvx

#endif

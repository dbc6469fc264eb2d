// kvx::ColorCalibration measures how one projector renders colours as the
// first camera sees them. With UseStripes it shows four pictures of vertical
// stripes of rising level (grey, then each channel), averages the camera
// picture stripe by stripe and keeps, per channel, a colour table of the
// projector's calibration data: input level to mean camera colour. Without
// stripes it shows 21 solid colours (six greys, five levels of each channel)
// and writes each picture's chromaticities to the temporary directory.
// It is the calibration object the geometry calibration manager makes for
// calibration type 7, one per projector.
//
// A step machine: each call of CaptureAllColors photographs the colour shown
// before and shows the next; 19 while more follow, 0 after the last.
//
//   auto c = kvx::MakeNew<kvx::ColorCalibration>();
//   c->SetProjectorNum(0); c->SetDisplay(display); c->SetCameraGroup(cameras);
//   c->ClassInitialize();
//   tasks.Add(&kvx::ColorCalibration::CaptureAllColors, c.Get());
#ifndef kvxColorCalibration_h
#define kvxColorCalibration_h

#include "kvxProjectorCalibrationRPTV.h"

namespace kvx
{
class ColorCalibration : public ProjectorCalibrationRPTV
{
public:
  kvxTypeMacro(ColorCalibration, ProjectorCalibrationRPTV);
  kvxNewMacro(ColorCalibration);

  // The base's settings with NormalizeByBrightRegion off, then UseStripes
  // and NumStripes.
  void ClassInitialize();

  // Task steps on the object given.
  static int CaptureAllColors(void *calibration);
  static int DisplayNextColor(void *calibration);
  static int CaptureNextColor(void *calibration);
  int CaptureAllColors();

  int GetNumStripes() const { return m_NumStripes; }
  int GetUseStripes() const { return m_UseStripes; }
  int GetColorCount() const { return m_ColorCount; }
  int GetNumLevels() const { return m_NumLevels; }
  unsigned char const *GetColorToDisplay() const { return m_ColorToDisplay; }
  static unsigned char GetColorStep() { return m_ColorStep; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ColorCalibration();
  ~ColorCalibration() override = default;

  int DisplayNextColor();
  int CaptureNextColor();
  void GetNextColorPrimaries();
  bool HaveWeStarted() const;
  bool HaveWeFinished() const;
  bool HaveWeStartedPrimaries() const;
  bool HaveWeFinishedPrimaries() const;
  int DrawStripedImage(int const &channel);
  // A new camera-space label picture of width x height (the caller releases
  // it): stripe k has label (k + 1) x 20; null without correspondences.
  Data2D<unsigned short, 1> *CreateCameraSpaceStripedMask(int const &width, int const &height);
  int SelectPixels(int const &channel);
  // The colour cube, which no sequence uses.
  void GetNextColorColorCube();
  bool HaveWeStartedColorCube() const;
  bool HaveWeFinishedColorCube() const;

  unsigned char m_HighestColor[3] = {255, 255, 255};
  unsigned char m_LowestColor[3] = {0, 0, 0};
  unsigned char m_ColorToDisplay[3] = {0, 0, 0};
  int m_NumLevels = 6;
  int m_ColorCount = 0;
  int m_NumStripes = 32;
  int m_UseStripes = 0;

  static unsigned char m_ColorStep;

private:
  template <class TPicture> int AverageStripes(TPicture *picture, int const &channel);
  void WriteColorData() const;

  kvxNoCopyMacro(ColorCalibration);
};
} // namespace kvx

#endif

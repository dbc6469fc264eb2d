// kvx::ProjectorCalibrationMultiColor measures the geometry once per colour
// channel (many grids with a partial start); after each channel's spatial
// processing ResetForNextColor moves the result into that channel's own
// calibration object and moves on to the next channel (0, 1, 2, then -1).
//
//   p->ClassInitialize();                    // starts with channel 0
//   ...steps of one channel...
//   kvx::ProjectorCalibrationMultiColor::ResetForNextColor(p);
//   kvx::ProjectorCalibrationBase *red = p->GetColorChannelCalibrationData(0);
#ifndef kvxProjectorCalibrationMultiColor_h
#define kvxProjectorCalibrationMultiColor_h

#include "kvxProjectorCalibrationManyGridsRPTV.h"
#include "kvxRunLengthEncodedImage.h"

namespace kvx
{
class ProjectorCalibrationMultiColor : public ProjectorCalibrationManyGridsRPTV
{
public:
  kvxTypeMacro(ProjectorCalibrationMultiColor, ProjectorCalibrationManyGridsRPTV);
  kvxNewMacro(ProjectorCalibrationMultiColor);

  static const int NumChannelsToCalibrate = 3;

  static int ResetForNextColor(void *object);
  int ResetForNextColor();

  // The many-grid settings, then channel 0 to show.
  void ClassInitialize();

  ProjectorCalibrationBase *GetColorChannelCalibrationData(int const &channel) const;
  ProjectorCalibrationBase *const *GetAllColorChannelCalibrationData() const
  {
    return m_ChannelCalibration;
  }
  void SetBrightImageToKeep(RunLengthEncodedImage<unsigned char> *image);
  RunLengthEncodedImage<unsigned char> *GetBrightImageToKeep() const { return m_BrightImageToKeep; }
  int GetColorChannelForBrightImageToKeep() const { return m_ColorChannelForBrightImageToKeep; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ProjectorCalibrationMultiColor();
  ~ProjectorCalibrationMultiColor() override;

  ProjectorCalibrationBase *m_ChannelCalibration[NumChannelsToCalibrate] = {nullptr, nullptr,
                                                                            nullptr};
  int m_ColorChannelForBrightImageToKeep = 1;
  RunLengthEncodedImage<unsigned char> *m_BrightImageToKeep = nullptr;

  kvxNoCopyMacro(ProjectorCalibrationMultiColor);
};
} // namespace kvx

#endif

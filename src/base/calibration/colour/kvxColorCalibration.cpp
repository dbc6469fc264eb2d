#include "kvxColorCalibration.h"

#include "kvxCamera.h"
#include "kvxCameraGainCalibration.h"
#include "kvxCameraGroup.h"
#include "kvxCameraSpaceToAndFromInputSpace.h"
#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxFindAverageInRegion.h"
#include "kvxFindColorInformation.h"
#include "kvxImageContainer.h"
#include "kvxImageWriter.h"
#include "kvxMultiValuedLookupTable.h"
#include "kvxSmartPointer.h"
#include "kvxStripedImageSource.h"
#include "kvxThinStripedImage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace kvx
{
unsigned char ColorCalibration::m_ColorStep = 50;

namespace
{
typedef Data2D<unsigned short, 1> Labels;
int const LabelFactor = 20;

// Numbers the chromaticity pictures of the process.
std::atomic<int> s_ChromaticityPictures{0};

std::string TempFile(std::string const &name)
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
}

// The monitor rectangle of the projector; false (logged) without a display.
bool MonitorOf(ProjectorCalibrationData const &p, int &left, int &top, int &right, int &bottom)
{
  Display *display = p.GetDisplay();
  if (!display)
  {
    kvxErrorMacro(<< "No display for projector " << p.GetProjectorNum());
    return false;
  }
  display->GetGlobalMonitorCoordinates(p.GetProjectorNum(), left, top, right, bottom);
  return true;
}

ColorCalibration *Cast(void *calibration)
{
  return static_cast<ColorCalibration *>(calibration);
}
} // namespace

ColorCalibration::ColorCalibration()
{
  m_ColorStep = 50;
  for (int k = 0; k < 3; ++k)
  {
    m_ColorToDisplay[k] = m_LowestColor[k];
  }
}

void ColorCalibration::ClassInitialize()
{
  ProjectorCalibrationRPTV::ClassInitialize();
  m_NormalizeByBrightRegion = 0;
  ClassInitializer::Get("UseStripes", m_UseStripes, 0, 0, 1);
  ClassInitializer::Get("NumStripes", m_NumStripes, 32, 2, 255);
}

int ColorCalibration::CaptureAllColors(void *calibration)
{
  return calibration ? Cast(calibration)->CaptureAllColors() : KVX_INVALID_PARAMETERS;
}

int ColorCalibration::DisplayNextColor(void *calibration)
{
  return calibration ? Cast(calibration)->DisplayNextColor() : KVX_INVALID_PARAMETERS;
}

int ColorCalibration::CaptureNextColor(void *calibration)
{
  return calibration ? Cast(calibration)->CaptureNextColor() : KVX_INVALID_PARAMETERS;
}

int ColorCalibration::CaptureAllColors()
{
  auto gain = MakeNew<CameraGainCalibration>();
  gain->SetCameraGroup(GetCameraGroup());
  gain->SetTargetFraction(0.8f);
  gain->SetTargetResult(0);
  if (int const err = gain->Update())
  {
    return err;
  }
  if (HaveWeStarted())
  {
    if (int const err = CaptureNextColor())
    {
      return err;
    }
  }
  if (HaveWeFinished())
  {
    return KVX_SUCCESS;
  }
  if (int const err = DisplayNextColor())
  {
    return err;
  }
  return KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
}

bool ColorCalibration::HaveWeStarted() const
{
  return HaveWeStartedPrimaries();
}

bool ColorCalibration::HaveWeFinished() const
{
  return HaveWeFinishedPrimaries();
}

bool ColorCalibration::HaveWeStartedPrimaries() const
{
  return m_ColorCount > 0;
}

bool ColorCalibration::HaveWeFinishedPrimaries() const
{
  return m_UseStripes ? m_ColorCount >= 4 : m_ColorCount >= 4 * m_NumLevels - 3;
}

int ColorCalibration::DisplayNextColor()
{
  GetNextColorPrimaries();
  if (m_UseStripes)
  {
    return DrawStripedImage(int(m_ColorToDisplay[0]) - 2);
  }
  return ProjectSolidColor(m_ColorToDisplay);
}

void ColorCalibration::GetNextColorPrimaries()
{
  if (m_UseStripes)
  {
    // Bytes 1, 2, 3, 4 stand for the channels -1 (grey), 0, 1, 2.
    ++m_ColorToDisplay[0];
  }
  else
  {
    int const levels = m_NumLevels;
    int const step = int(std::ceil(255.0f / float(levels - 1)));
    int const c = m_ColorCount;
    auto level = [](int v) { return (unsigned char)(v > 255 ? 255 : v); };
    if (c < levels)
    {
      for (unsigned char &b : m_ColorToDisplay)
      {
        b = level(c * step);
      }
    }
    else
    {
      // Channel 0 from count `levels`, each channel levels - 1 counts long.
      int const channel = std::min((c - levels) / (levels - 1), 2);
      int const d = c - (levels + channel * (levels - 1)) + 1;
      for (int k = 0; k < 3; ++k)
      {
        m_ColorToDisplay[k] = k == channel ? level(d * step) : 0;
      }
    }
  }
  ++m_ColorCount;
}

int ColorCalibration::CaptureNextColor()
{
  if (int const err = GetProcessedCameraImage())
  {
    return err;
  }
  if (m_UseStripes)
  {
    return SelectPixels(int(m_ColorToDisplay[0]) - 2);
  }
  Camera *camera = GetCameraGroup() ? GetCameraGroup()->GetFirstCamera() : nullptr;
  ImageContainer *picture = camera ? camera->GetOutputImageContainer() : nullptr;
  if (!picture || picture->GetImageType() != ImageContainer::TriColor8bit ||
      !picture->GetImageData())
  {
    kvxErrorMacro(<< "Chromaticities need a three-colour 8-bit picture of the first camera");
    return KVX_SUCCESS;
  }
  typedef Data2D<unsigned char, 3> Rgb;
  auto chromaticity = MakeNew<FindColorInformation<Rgb, Rgb>>();
  chromaticity->SetInput(picture->GetTriColor8bitImageData());
  if (int const err = chromaticity->SetOutputImageSizeToInputImageSize())
  {
    return err;
  }
  if (int const err = chromaticity->Update())
  {
    return err;
  }
  char name[64];
  std::snprintf(name, sizeof(name), "xyimage%d.bmp", s_ChromaticityPictures++);
  ImageWriter::Write(TempFile(name).c_str(), chromaticity->GetOutput());
  return KVX_SUCCESS;
}

int ColorCalibration::DrawStripedImage(int const &channel)
{
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!MonitorOf(*this, left, top, right, bottom))
  {
    return KVX_INVALID_PARAMETERS;
  }
  auto stripes = MakeNew<StripedImageSource<Data2D<unsigned char, 3>>>();
  if (int const err = stripes->SetOutputImageSize(right - left, bottom - top))
  {
    return err;
  }
  stripes->SetNumberOfStripes(m_NumStripes);
  stripes->SetChannel(channel);
  if (int const err = stripes->Update())
  {
    return err;
  }
  Display *display = GetDisplay();
  display->Clear();
  int const err =
      display->PushBytes(GetProjectorNum(), unsigned(left), unsigned(top), unsigned(right),
                         unsigned(bottom), stripes->GetOutput()->GetDataPointer());
  ImageWriter::Write(TempFile("stripes.bmp").c_str(), stripes->GetOutput());
  return err;
}

Data2D<unsigned short, 1> *ColorCalibration::CreateCameraSpaceStripedMask(int const &width,
                                                                          int const &height)
{
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!MonitorOf(*this, left, top, right, bottom))
  {
    return nullptr;
  }
  auto stripes = MakeNew<StripedImageSource<Labels>>();
  if (stripes->SetOutputImageSize(right - left, bottom - top))
  {
    return nullptr;
  }
  stripes->SetNumberOfStripes(m_NumStripes);
  stripes->SetChannel(0);
  if (stripes->Update())
  {
    return nullptr;
  }
  auto thin = MakeNew<ThinStripedImage<Labels, Labels>>();
  thin->SetInput(stripes->GetOutput());
  thin->SetNumberOfStripes(m_NumStripes);
  thin->SetLabelFactor(LabelFactor);
  if (thin->Update())
  {
    return nullptr;
  }
  ImageWriter::Write(TempFile("thinned_stripes.bmp").c_str(), thin->GetOutput());
  return CameraSpaceToAndFromInputSpace::MapInputSpaceImageToCameraSpace<Labels>(
      thin->GetOutput(), this, 0, 1, width, height);
}

int ColorCalibration::SelectPixels(int const &channel)
{
  Camera *camera = GetCameraGroup() ? GetCameraGroup()->GetFirstCamera() : nullptr;
  ImageContainer *picture = camera ? camera->GetOutputImageContainer() : nullptr;
  int const type = picture && picture->GetImageData() ? picture->GetImageType() : -1;
  if (type == ImageContainer::TriColor8bit)
  {
    return AverageStripes(picture->GetTriColor8bitImageData(), channel);
  }
  if (type == ImageContainer::TriColor16bit)
  {
    return AverageStripes(picture->GetTriColor16bitImageData(), channel);
  }
  kvxErrorMacro(<< "Unsupported Camera Type");
  return KVX_SUCCESS;
}

template <class TPicture>
int ColorCalibration::AverageStripes(TPicture *picture, int const &channel)
{
  Labels *mask = CreateCameraSpaceStripedMask(picture->GetWidth(), picture->GetHeight());
  if (!mask)
  {
    kvxErrorMacro(<< "No camera-space stripes for projector " << GetProjectorNum());
    return KVX_INVALID_PARAMETERS;
  }
  auto owned = SmartPointer<Labels>::Take(mask);
  auto average = MakeNew<FindAverageInRegion<Labels, TPicture>>();
  average->SetInput(mask);
  average->SetOutput(picture);
  average->SetNumberOfLabels(m_NumStripes);
  average->SetLabelDivisor(LabelFactor);
  if (int const err = average->Update())
  {
    return err;
  }
  std::ostringstream printed;
  average->PrintSelf(printed, Indent());
  kvxMessageMacro(<< printed.str());
  char name[64];
  std::snprintf(name, sizeof(name), "warped_thinned_stripes%d.bmp", channel + 1);
  ImageWriter::Write(TempFile(name).c_str(), mask);

  auto values = MakeNew<DataArray<float>>();
  values->SetNumElements(unsigned(3 * m_NumStripes));
  if (int const err = values->Allocate())
  {
    return err;
  }
  for (int k = 0; k < m_NumStripes; ++k)
  {
    float const *mean = average->GetRegionAverages()->GetTuple(k);
    for (int c = 0; c < 3; ++c)
    {
      (*values)[size_t(3 * k + c)] = mean[c];
    }
  }
  auto table = MakeNew<MultiValuedLookupTable>();
  table->SetMinInput(0.0f);
  table->SetInputStep(float(256 / (m_NumStripes - 1)));
  table->SetNumValuesPerInput(3);
  table->SetOutputValues(values.Get());
  SetColorTable(table.Get(), channel);
  if (channel == 2)
  {
    WriteColorData();
  }
  return KVX_SUCCESS;
}

void ColorCalibration::WriteColorData() const
{
  std::ofstream out(TempFile("ColorData.txt"), std::ios::trunc);
  for (int channel = -1; channel <= 2; ++channel)
  {
    out << "Channel " << channel << "\n";
    out << "Blue"
        << "\t\t"
        << "Green"
        << "\t\t"
        << "Red"
        << "\n";
    MultiValuedLookupTable const *table = GetColorTable(channel);
    DataArray<float> const *values = table ? table->GetOutputValues() : nullptr;
    for (unsigned k = 0; values && k + 2 < values->GetNumElements(); k += 3)
    {
      out << (*values)[k] << "\t\t" << (*values)[k + 1] << "\t\t" << (*values)[k + 2] << "\t\t"
          << "\n";
    }
  }
}

bool ColorCalibration::HaveWeStartedColorCube() const
{
  for (int k = 0; k < 3; ++k)
  {
    if (m_ColorToDisplay[k] != m_LowestColor[k])
    {
      return true;
    }
  }
  return false;
}

bool ColorCalibration::HaveWeFinishedColorCube() const
{
  for (int k = 0; k < 3; ++k)
  {
    if (int(m_ColorToDisplay[k]) + int(m_ColorStep) <= int(m_HighestColor[k]))
    {
      return false;
    }
  }
  return true;
}

void ColorCalibration::GetNextColorColorCube()
{
  // Counts like an odometer from byte 0.
  for (int k = 0; k < 3; ++k)
  {
    if (int(m_ColorToDisplay[k]) + int(m_ColorStep) > int(m_HighestColor[k]))
    {
      m_ColorToDisplay[k] = 0;
      continue;
    }
    m_ColorToDisplay[k] = (unsigned char)(m_ColorToDisplay[k] + m_ColorStep);
    break;
  }
}

void ColorCalibration::PrintSelf(std::ostream &os, Indent indent) const
{
  ProjectorCalibrationRPTV::PrintSelf(os, indent);
  auto bytes = [&](char const *label, unsigned char const *b)
  { os << indent << label << int(b[0]) << " " << int(b[1]) << " " << int(b[2]) << "\n"; };
  bytes("ColorToDisplay: ", m_ColorToDisplay);
  bytes("LowestColor: ", m_LowestColor);
  bytes("HighestColor: ", m_HighestColor);
  os << indent << "ColorStep: " << int(m_ColorStep) << "\n";
}
} // namespace kvx

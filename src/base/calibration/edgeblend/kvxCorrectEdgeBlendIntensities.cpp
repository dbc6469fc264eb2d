#include "kvxCorrectEdgeBlendIntensities.h"

#include "kvxApplyAlphaMask.h"
#include "kvxCameraGainCalibration.h"
#include "kvxCameraGroup.h"
#include "kvxCameraToScreenWarp.h"
#include "kvxClassInitializer.h"
#include "kvxCreateWarpingRepresentation.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFindEdgeBlendMask.h"
#include "kvxImageContainer.h"
#include "kvxImageWriter.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxSmartPointer.h"
#include "kvxWhitePictures.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

namespace kvx
{
CreateWarpingRepresentation *CorrectEdgeBlendIntensities::m_RepresentationCreator = nullptr;

namespace
{
std::string TempFile(char const *format, int const &number)
{
  char name[64];
  std::snprintf(name, sizeof(name), format, number);
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
}

std::string TempFile(char const *name)
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
}

// The weights as an 8-bit picture (1.0 white) for looking at.
void WriteWeights(std::string const &file, MonochromeImage<float> const *weights)
{
  auto picture = MakeNew<Data2D<unsigned char, 1>>();
  picture->SetWidth(weights->GetWidth());
  picture->SetHeight(weights->GetHeight());
  if (picture->Allocate() || !weights->GetDataPointer())
  {
    return;
  }
  size_t const n = size_t(weights->GetWidth()) * size_t(weights->GetHeight());
  for (size_t i = 0; i < n; ++i)
  {
    float const w = std::clamp(weights->GetDataPointer()[i], 0.0f, 1.0f);
    picture->GetDataPointer()[i] = (unsigned char)(w * 255.0f + 0.5f);
  }
  ImageWriter::Write(file.c_str(), picture.Get());
}

// picture(k) x weights, in place, for the sample type of the picture.
template <class TPicture> int ApplyWeights(TPicture *picture, MonochromeImage<float> *weights)
{
  auto apply = MakeNew<ApplyAlphaMask<MonochromeImage<float>, TPicture>>();
  apply->SetInput(weights);
  apply->SetOutput(picture);
  return apply->Update();
}

// a += b sample by sample; a sum beyond the sample range stays at its top
// rather than wrapping round to black.
template <class TPicture> void AddSaturated(TPicture *a, TPicture const *b)
{
  using Sample = std::remove_pointer_t<decltype(a->GetDataPointer())>;
  if (!a->GetDataPointer() || !b->GetDataPointer())
  {
    return;
  }
  size_t const n = std::min(a->GetNumElements(), b->GetNumElements());
  double const top = double(std::numeric_limits<Sample>::max());
  for (size_t i = 0; i < n; ++i)
  {
    double const sum = double(a->GetDataPointer()[i]) + double(b->GetDataPointer()[i]);
    a->GetDataPointer()[i] = Sample(std::min(sum, top));
  }
}
} // namespace

CorrectEdgeBlendIntensities::CorrectEdgeBlendIntensities()
{
  // One corrector works at a time: a new one starts without a writer.
  ReleaseCountedObject(m_RepresentationCreator);
}

CorrectEdgeBlendIntensities::~CorrectEdgeBlendIntensities()
{
  ReleaseCountedObject(m_Display);
  ReleaseCountedObject(m_CameraGroup);
  ReleaseCountedObject(m_CameraToScreenWarp);
  ReleaseCountedObject(m_FillRegion);
  ReleaseCountedObject(m_RepresentationCreator);
  for (ImageContainer *&picture : m_CameraImages)
  {
    ReleaseCountedObject(picture);
  }
  for (MonochromeImage<float> *&mask : m_AlphaMasks)
  {
    ReleaseCountedObject(mask);
  }
  ReleaseCalibrations();
  for (DataArray<int> *&list : m_SharedVertices)
  {
    ReleaseCountedObject(list);
  }
}

void CorrectEdgeBlendIntensities::ReleaseCalibrations()
{
  for (ProjectorCalibrationBase *&c : m_ProjectorCalibration)
  {
    ReleaseCountedObject(c);
  }
  for (RunLengthEncodedImage<unsigned char> *&b : m_BrightImages)
  {
    ReleaseCountedObject(b);
  }
  m_ProjectorCalibration.clear();
  m_BrightImages.clear();
}

void CorrectEdgeBlendIntensities::ClassInitialize()
{
  ClassInitializer::Get("Use16bitCamera", m_Use16bitCamera, 1, 0, 1);
  ClassInitializer::Get("DoCameraGainCalibration", m_DoCameraGainCalibration, 1, 0, 1);
  ClassInitializer::Get("SmoothAlphas", m_SmoothAlphas, 1, 0, 1);
  // The defaults handed over are 1.0, which the minimum raises to 1.05.
  ClassInitializer::Get("AlphaExponent", m_AlphaExponent, 1.0f, 1.05f, 1.5f);
  ClassInitializer::Get("MinAlphaExponent", m_MinAlphaExponent, 1.0f, m_AlphaExponent, 1.5f);
  ClassInitializer::Get("AlphaNoiseThreshold", m_AlphaNoiseThreshold, 0.01f, 0.0f, 0.05f);
}

void CorrectEdgeBlendIntensities::SetAllProjectorCalibration(
    int const &n, ProjectorCalibrationBase **calibrations)
{
  ReleaseCalibrations();
  m_NumberOfProjectors = calibrations ? std::max(n, 0) : 0;
  m_ProjectorCalibration.assign(size_t(m_NumberOfProjectors), nullptr);
  m_BrightImages.assign(size_t(m_NumberOfProjectors), nullptr);
  for (int i = 0; i < m_NumberOfProjectors; ++i)
  {
    SetCountedObject(m_ProjectorCalibration[size_t(i)], calibrations[i]);
    if (calibrations[i])
    {
      SetCountedObject(m_BrightImages[size_t(i)], calibrations[i]->GetDeprecatedBrightImage());
    }
  }
}

void CorrectEdgeBlendIntensities::SetCameraGroup(CameraGroup *g)
{
  SetCountedObject(m_CameraGroup, g);
}

void CorrectEdgeBlendIntensities::SetDisplay(Display *d)
{
  SetCountedObject(m_Display, d);
}

void CorrectEdgeBlendIntensities::SetCameraToScreenWarp(CameraToScreenWarp *w)
{
  SetCountedObject(m_CameraToScreenWarp, w);
}

void CorrectEdgeBlendIntensities::SetRepresentationCreator(CreateWarpingRepresentation *w)
{
  SetCountedObject(m_RepresentationCreator, w);
}

TriangleMesh const *CorrectEdgeBlendIntensities::GetTriangleMesh()
{
  return m_RepresentationCreator ? m_RepresentationCreator->GetTextureMapTriMesh() : nullptr;
}

DataArray<int> *CorrectEdgeBlendIntensities::GetSharedVertices(int const &i) const
{
  return i >= 0 && size_t(i) < m_SharedVertices.size() ? m_SharedVertices[size_t(i)] : nullptr;
}

int CorrectEdgeBlendIntensities::CorrectIntensities()
{
  if (m_NumberOfProjectors < 1)
  {
    kvxErrorMacro(<< "The blend intensities need the projectors' calibrations");
    return KVX_INVALID_PARAMETERS;
  }
  if (m_NumberOfProjectors == 1)
  {
    // One projector has no overlap to correct.
    kvxMessageMacro(<< "No overlap between projectors: the blend intensities stay as they are");
    return KVX_SUCCESS;
  }
  if (m_Finished)
  {
    return KVX_SUCCESS;
  }
  // An empty warp passes screen points through unchanged, so every mesh
  // vertex would be compared at a wrong camera pixel and its alphas moved by
  // that. The multi-camera solve of curved screens and camera pairs keeps its
  // warps to itself and fills none.
  if (!m_CameraToScreenWarp || m_CameraToScreenWarp->GetWarpType() == CameraToScreenWarp::WarpNone)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "No camera-to-screen warp maps the screen into the first camera: "
                               "the blend intensities cannot be corrected");
  }
  switch (m_Step)
  {
  case 0:
    if (m_Use16bitCamera && m_CameraGroup)
    {
      m_CameraGroup->SetDesired16bit(1);
    }
    if (m_DoCameraGainCalibration)
    {
      if (int const err = ShowImage(-1))
      {
        return err;
      }
    }
    break;
  case 1:
    if (m_DoCameraGainCalibration)
    {
      // The gain search only prepares the camera: the pictures follow anyway.
      CalibrateCameraGain();
    }
    if (int const err = ShowImage(0))
    {
      return err;
    }
    break;
  case 2:
    if (int const err = CaptureImage(0))
    {
      return err;
    }
    if (int const err = ShowImage(1))
    {
      return err;
    }
    break;
  case 3:
    if (int const err = CaptureImage(1))
    {
      return err;
    }
    if (int const err = FindTargetCameraImage())
    {
      return err;
    }
    if (int const err = ShowTexture())
    {
      return err;
    }
    break;
  default:
  {
    if (int const err = CaptureImage(1))
    {
      return err;
    }
    int const result = UpdateAlphas();
    if (result == KVX_TASK_SEQUENCE_MAINTAIN_CONTROL ||
        result == KVX_FAILED_TO_CONVERGE_ON_INTENSITIES)
    {
      if (int const err = ShowTexture())
      {
        return err;
      }
    }
    else if (result != KVX_SUCCESS)
    {
      return result;
    }
    else
    {
      m_Finished = true;
    }
    ++m_Step;
    return result;
  }
  }
  ++m_Step;
  return KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
}

int CorrectEdgeBlendIntensities::ShowImage(int const &parity)
{
  return ShowWhiteOnProjectors(m_Display, m_NumberOfProjectors, parity);
}

int CorrectEdgeBlendIntensities::CaptureImage(int const &slot)
{
  if (int const err = TakeFirstCameraPicture(m_CameraGroup, m_CameraImages[slot]))
  {
    return err;
  }
  int const wanted =
      m_Use16bitCamera ? ImageContainer::TriColor16bit : ImageContainer::TriColor8bit;
  if (m_CameraImages[slot]->GetImageType() != wanted || !m_CameraImages[slot]->GetImageData())
  {
    kvxErrorMacro(<< "The camera gave a picture of type " << m_CameraImages[slot]->GetImageType()
                  << " where three colours of " << (m_Use16bitCamera ? 16 : 8)
                  << " bits were wanted");
    ReleaseCountedObject(m_CameraImages[slot]);
    return KVX_INVALID_PARAMETERS;
  }
  return KVX_SUCCESS;
}

int CorrectEdgeBlendIntensities::CalibrateCameraGain()
{
  if (m_BrightImages.empty() || !m_BrightImages[0])
  {
    kvxErrorMacro(<< "No bright region of projector 0 for the camera gain");
    return KVX_INVALID_PARAMETERS;
  }
  auto all = MakeNew<RunLengthEncodedImage<unsigned char>>();
  if (int const err = all->DeepCopy(*m_BrightImages[0]))
  {
    return err;
  }
  for (size_t i = 1; i < m_BrightImages.size(); ++i)
  {
    if (m_BrightImages[i])
    {
      if (int const err = all->Union(*m_BrightImages[i]))
      {
        return err;
      }
    }
  }
  auto gain = MakeNew<CameraGainCalibration>();
  gain->SetCameraGroup(m_CameraGroup);
  gain->SetTargetFraction(0.8f);
  gain->SetTargetResult(0);
  gain->SetSelectImage(0, all.Get());
  return gain->Update();
}

int CorrectEdgeBlendIntensities::FindAlphaMasks()
{
  int const N = m_NumberOfProjectors;
  for (int i = 0; i < N; ++i)
  {
    if (!m_BrightImages[size_t(i)])
    {
      kvxErrorMacro(<< "Projector " << i << " has no bright region in the first camera");
      return KVX_INVALID_PARAMETERS;
    }
  }
  int const width = m_BrightImages[0]->GetWidth();
  int const height = m_BrightImages[0]->GetHeight();
  // First every pixel outside a projector's region gets weight 1, then the
  // ramps: done the other way round, the outside of projector i + 2 would
  // cover the ramps of projector i.
  for (int i = 0; i < N; ++i)
  {
    int const p = i % 2;
    if (!m_AlphaMasks[p])
    {
      m_AlphaMasks[p] = MonochromeImage<float>::New();
      m_AlphaMasks[p]->SetWidth(width);
      m_AlphaMasks[p]->SetHeight(height);
      if (int const err = m_AlphaMasks[p]->Allocate())
      {
        ReleaseCountedObject(m_AlphaMasks[p]);
        return err;
      }
      m_AlphaMasks[p]->Zero();
    }
    UncompressedImage region(m_BrightImages[size_t(i)]);
    if (region.GetError())
    {
      return region.GetError();
    }
    Data2D<unsigned char, 1> const *inside = region.GetImage();
    if (inside->GetWidth() != width || inside->GetHeight() != height)
    {
      kvxErrorMacro(<< "The bright regions of projectors 0 and " << i << " differ in size");
      return KVX_INVALID_PARAMETERS;
    }
    size_t const n = size_t(width) * size_t(height);
    for (size_t k = 0; k < n; ++k)
    {
      if (!inside->GetDataPointer()[k])
      {
        m_AlphaMasks[p]->GetDataPointer()[k] = 1.0f;
      }
    }
  }
  for (int i = 0; i < N; ++i)
  {
    int const p = i % 2;
    kvxErrorMacro(<< " This doesn't work with multiple rows of projectors.");
    if (i > 0)
    {
      if (int const err = UpdateAlphaMask(m_BrightImages[size_t(i)], m_AlphaMasks[p],
                                          m_BrightImages[size_t(i - 1)], Left))
      {
        return err;
      }
    }
    if (i < N - 1)
    {
      if (int const err = UpdateAlphaMask(m_BrightImages[size_t(i)], m_AlphaMasks[p],
                                          m_BrightImages[size_t(i + 1)], Right))
      {
        return err;
      }
    }
    WriteWeights(TempFile("alpha_mask%d.bmp", i), m_AlphaMasks[p]);
  }
  return KVX_SUCCESS;
}

int CorrectEdgeBlendIntensities::UpdateAlphaMask(
    RunLengthEncodedImage<unsigned char> *bright, MonochromeImage<float> *weights,
    RunLengthEncodedImage<unsigned char> *neighbourBright, NeighborPosition const &position)
{
  auto overlap = MakeNew<RunLengthEncodedImage<unsigned char>>();
  if (int const err = overlap->DeepCopy(*bright))
  {
    return err;
  }
  if (int const err = overlap->Intersect(*neighbourBright))
  {
    return err;
  }
  UncompressedImage expanded(overlap.Get());
  if (expanded.GetError())
  {
    return expanded.GetError();
  }
  auto ramp = MakeNew<FindEdgeBlendMask<Data2D<unsigned char, 1>, MonochromeImage<float>>>();
  ramp->SetInput(expanded.GetImage());
  ramp->SetOutput(weights);
  ramp->SetMaxGap(10);
  ramp->SetDirection(position == Left ? 1 : 0);
  return ramp->Update();
}

int CorrectEdgeBlendIntensities::FindTargetCameraImage()
{
  if (int const err = FindAlphaMasks())
  {
    return err;
  }
  for (int k = 0; k < 2; ++k)
  {
    ImageContainer *picture = m_CameraImages[k];
    if (!picture || !picture->GetImageData())
    {
      kvxErrorMacro(<< "Picture " << k << " is missing for the target picture");
      return KVX_INVALID_PARAMETERS;
    }
    int const err = m_Use16bitCamera
                        ? ApplyWeights(picture->GetTriColor16bitImageData(), m_AlphaMasks[k])
                        : ApplyWeights(picture->GetTriColor8bitImageData(), m_AlphaMasks[k]);
    if (err)
    {
      return err;
    }
    ImageWriter::Write(TempFile("applied_alpha_mask%d.bmp", k).c_str(), picture);
  }
  if (m_Use16bitCamera)
  {
    AddSaturated(m_CameraImages[0]->GetTriColor16bitImageData(),
                 m_CameraImages[1]->GetTriColor16bitImageData());
  }
  else
  {
    AddSaturated(m_CameraImages[0]->GetTriColor8bitImageData(),
                 m_CameraImages[1]->GetTriColor8bitImageData());
  }
  ReleaseCountedObject(m_CameraImages[1]);
  ImageWriter::Write(TempFile("target_edge_blend_image.bmp").c_str(), m_CameraImages[0]);
  return KVX_SUCCESS;
}

int CorrectEdgeBlendIntensities::ShowTexture()
{
  if (!m_Display || !m_RepresentationCreator)
  {
    kvxErrorMacro(<< "Showing the blend needs a display and the main writer");
    return KVX_INVALID_PARAMETERS;
  }
  m_Display->ResetWarping();
  if (int const err = m_RepresentationCreator->Update())
  {
    kvxErrorMacro(<< "Problems in the Main Mesh Creator");
    return err;
  }
  if (int const err = m_Display->Clear())
  {
    return err;
  }
  std::string const white =
      std::string(DirectoryInitializer::GetInformationDirectoryName()) + "TestImages/White.jpg";
  return m_Display->LoadTexture(white.c_str());
}

int CorrectEdgeBlendIntensities::ScreenToCameraSpace(Vector2 const &screen, Vector2 &camera) const
{
  if (!m_CameraToScreenWarp || (screen.Getx() == -5.0f && screen.Gety() == -5.0f))
  {
    return 0;
  }
  m_CameraToScreenWarp->Forward(screen, camera);
  return 1;
}

void CorrectEdgeBlendIntensities::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "NumberOfProjectors: " << m_NumberOfProjectors << "\n";
  os << indent << "Step: " << m_Step << "\n";
  os << indent << "NumberOfPasses: " << m_NumberOfPasses << "\n";
  os << indent << "Use16bitCamera: " << m_Use16bitCamera << "\n";
  os << indent << "DoCameraGainCalibration: " << m_DoCameraGainCalibration << "\n";
  os << indent << "SmoothAlphas: " << m_SmoothAlphas << "\n";
  os << indent << "AlphaExponent: " << m_AlphaExponent << "\n";
  os << indent << "MinAlphaExponent: " << m_MinAlphaExponent << "\n";
  os << indent << "AlphaNoiseThreshold: " << m_AlphaNoiseThreshold << "\n";
  os << indent << "ScreenSpaceRec: " << m_ScreenSpaceRec.GetMinX() << " "
     << m_ScreenSpaceRec.GetMinY() << " " << m_ScreenSpaceRec.GetMaxX() << " "
     << m_ScreenSpaceRec.GetMaxY() << "\n";
  PrintPointerField(os, indent, "CameraGroup", m_CameraGroup);
  PrintPointerField(os, indent, "Display", m_Display);
  PrintPointerField(os, indent, "CameraToScreenWarp", m_CameraToScreenWarp);
}
} // namespace kvx

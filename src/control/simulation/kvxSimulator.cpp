#include "kvxSimulator.h"

#include "kvxBlackPicture.h"
#include "kvxClassInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxImageContainer.h"
#include "kvxScreenCaptureCamera.h"
#include "kvxSmartPointer.h"

#include <algorithm>

namespace kvx
{
Simulator::~Simulator()
{
  if (!m_DisplayBorrowed)
  {
    ReleaseCountedObject(m_SimulatorDisplay);
  }
}

void Simulator::SetSimulatorDisplay(SimulatorDisplay *display)
{
  if (m_DisplayBorrowed)
  {
    // Never counted, so never released.
    m_SimulatorDisplay = nullptr;
    m_DisplayBorrowed = false;
  }
  SetCountedObject(m_SimulatorDisplay, display);
}

SimulatorOpticalObject *Simulator::GetCameraObject(int const &i) const
{
  SimulatorCamera *camera = m_CameraGroup ? m_CameraGroup->GetSimulatorCamera(i) : nullptr;
  return camera ? camera->GetOpticalObject() : nullptr;
}

void Simulator::Initialize()
{
  if (!m_SimulatorDisplay)
  {
    // The calibration sequence hands its display to the screen-capture
    // cameras; it outlives the simulator.
    m_SimulatorDisplay = dynamic_cast<SimulatorDisplay *>(ScreenCaptureCamera::GetDisplay());
    m_DisplayBorrowed = m_SimulatorDisplay != nullptr;
  }
  InitializeSimulator();
  for (int i = 0; i < GetNumCameras(); ++i)
  {
    SimulatorOpticalObject *camera = GetCameraObject(i);
    if (!camera || (camera->m_Width >= 0 && camera->m_Height >= 0))
    {
      continue;
    }
    int width = 3000;
    int height = 2250;
    ClassInitializer::Get("SimulatorCameraNumx", width, 3000, 1, 100000);
    ClassInitializer::Get("SimulatorCameraNumy", height, 2250, 1, 100000);
    kvxErrorMacro(<< "Simulator Camera Resolution Should have been set.");
    camera->m_Width = width;
    camera->m_Height = height;
  }
  // A consumer may still read a camera's last picture while the next one is
  // taken (1: the installation's consumer never does).
  ClassInitializer::Get("SimulatorReusesLastPicture", m_ReuseLastPicture, false, false, true);
  m_Initialized = true;
}

int Simulator::TakePicture()
{
  bool first = false;
  if (!m_Initialized)
  {
    if (!m_SimulatorDisplay && !dynamic_cast<SimulatorDisplay *>(ScreenCaptureCamera::GetDisplay()))
    {
      // Without it nothing can be simulated; a later request may find it.
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "The simulator has no simulated display");
    }
    Initialize();
    first = true;
  }
  // Only the monitors' pictures tell whether the cameras' are computed.
  bool const compute = first || m_SimulatorDisplay->HaveProjectorInputsChanged();
  bool const clear = !compute || !DrawsWholePictures();
  for (int i = 0; i < GetNumCameras(); ++i)
  {
    SimulatorOpticalObject *camera = GetCameraObject(i);
    if (!camera)
    {
      continue;
    }
    camera->m_PictureChanged = camera->m_Picture != nullptr;
    // The camera holds its last picture, and so may what it delivered it to;
    // without reuse, someone else is taken to hold it too.
    SimulatorCamera const *delivering = m_CameraGroup->GetSimulatorCamera(i);
    ImageContainer const *delivered = delivering ? delivering->GetOutputImageContainer() : nullptr;
    int const holders =
        1 + (delivered && delivered->GetImageType() == ImageContainer::TriColor8bit &&
                     delivered->GetTriColor8bitImageData() == camera->m_Picture
                 ? 1
                 : 0);
    auto black = BlackPicture(camera->m_Width, camera->m_Height, clear, camera->m_Picture,
                              m_ReuseLastPicture ? holders : -1);
    if (!black)
    {
      camera->SetPicture(nullptr);
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    camera->SetPicture(black.Get());
  }
  if (!compute)
  {
    return KVX_SUCCESS;
  }
  int const result = CreateCameraImages();
  m_SimulatorDisplay->SetProjectorInputsNotChanged();
  return result;
}

SmartPointer<Data2D<unsigned char, 3>> Simulator::BlackPicture(int const &width, int const &height,
                                                               bool const &clear,
                                                               Data2D<unsigned char, 3> const *own,
                                                               int const &holders)
{
  int const w = std::max(width, 0);
  int const h = std::max(height, 0);
  for (SmartPointer<Data2D<unsigned char, 3>> const &kept : m_Pictures)
  {
    // Held by the list alone, or by those the new picture replaces it for:
    // no one can see it change.
    int const others = kept.Get() == own ? holders : 0;
    if (kept->GetReferenceCount() == 1 + others && kept->GetWidth() == w &&
        kept->GetHeight() == h && kept->GetDataPointer())
    {
      if (clear)
      {
        simulation::ClearPicture(*kept);
      }
      return kept;
    }
  }
  // With reuse the camera's last picture, which someone else keeps, is
  // replaced for it and leaves the list, one kept a camera; without, two a
  // camera come back in turn. Pictures of other sizes, or that others keep
  // for good, leave the list too (what others hold stays theirs).
  size_t keep = 2 * static_cast<size_t>(std::max(GetNumCameras(), 1));
  if (holders >= 0)
  {
    m_Pictures.erase(std::remove_if(m_Pictures.begin(), m_Pictures.end(),
                                    [own](SmartPointer<Data2D<unsigned char, 3>> const &kept)
                                    { return kept.Get() == own; }),
                     m_Pictures.end());
    keep /= 2;
  }
  if (m_Pictures.size() >= keep)
  {
    m_Pictures.erase(m_Pictures.begin(),
                     m_Pictures.begin() + static_cast<long>(m_Pictures.size() - keep + 1));
  }
  auto black = simulation::NewBlackPicture(w, h);
  if (black && w > 0 && h > 0)
  {
    m_Pictures.push_back(black);
  }
  return black;
}

int Simulator::TakePicture(Object *simulator, SimulatorCameraGroup *group)
{
  auto *self = dynamic_cast<Simulator *>(simulator);
  if (!self)
  {
    kvxErrorMacro(<< "The simulated cameras are bound to an object that is no simulator");
    return KVX_UPDATE_FUNCTION_NOT_SET_FOR_SIMULATOR;
  }
  self->SetCameraGroup(group);
  return self->TakePicture();
}

void Simulator::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "SimulatorDisplay", m_SimulatorDisplay);
  PrintPointerField(os, indent, "CameraGroup", m_CameraGroup);
  os << indent << "Initialized: " << m_Initialized << "\n";
}
} // namespace kvx

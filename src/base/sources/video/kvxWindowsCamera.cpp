#include "kvxWindowsCamera.h"

#include "kvxClock.h"
#include "kvxLocaleText.h"
#include "kvxWindowsStillGrabberCallback.h"

#include <cstring>
#include <cwchar>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvx
{
using namespace directshow;

WindowsCamera::WindowsCamera()
{
  m_DesiredCameraName[0] = '\0';
  for (int p = 0; p < m_NumVideoProps; ++p)
  {
    m_VideoProperties[p].Property = p;
  }
}

void WindowsCamera::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  for (int i = 0; i < m_ThreadsWithCOM.GetNumElements(); ++i)
  {
    os << indent << "Called CoInit in thread: " << m_ThreadsWithCOM[i] << "\n";
  }
}

void WindowsCamera::SetDesiredCameraName(char const *const name)
{
  std::snprintf(m_DesiredCameraName, sizeof m_DesiredCameraName, "%s", name ? name : "");
}

int WindowsCamera::CallCoinit()
{
  uint32_t const id = static_cast<uint32_t>(::syscall(SYS_gettid));
  for (int i = 0; i < m_ThreadsWithCOM.GetNumElements(); ++i)
  {
    if (m_ThreadsWithCOM[i] == id)
    {
      return KVX_SUCCESS;
    }
  }
  m_ThreadsWithCOM.Push(id);
  return KVX_SUCCESS;
}

void WindowsCamera::ImageCallbackFunction(void *camera)
{
  static_cast<WindowsCamera *>(camera)->m_ImageArrived.store(true, std::memory_order_release);
}

VideoPropertyEntry const *WindowsCamera::Entry(KVXVideoProp p) const
{
  int const i = static_cast<int>(p);
  return i >= 0 && i < m_NumVideoProps ? &m_VideoProperties[i] : nullptr;
}

bool WindowsCamera::DoesCameraSupportVideoProperty(KVXVideoProp p)
{
  VideoPropertyEntry const *e = Entry(p);
  return e && e->Supported;
}

int WindowsCamera::SetProperty(KVXVideoProp p, long const &value)
{
  if (!Entry(p))
  {
    return KVX_INVALID_PARAMETERS;
  }
  m_VideoProperties[static_cast<int>(p)].Value = value;
  return KVX_SUCCESS;
}

long WindowsCamera::GetVideoPropertyValue(KVXVideoProp p)
{
  VideoPropertyEntry const *e = Entry(p);
  return e ? e->Value : -1;
}

long WindowsCamera::GetVideoPropertyMin(KVXVideoProp p)
{
  VideoPropertyEntry const *e = Entry(p);
  return e ? e->Minimum : -1;
}

long WindowsCamera::GetVideoPropertyMax(KVXVideoProp p)
{
  VideoPropertyEntry const *e = Entry(p);
  return e ? e->Maximum : -1;
}

long WindowsCamera::GetVideoPropertyStep(KVXVideoProp p)
{
  VideoPropertyEntry const *e = Entry(p);
  return e ? e->Step : -1;
}

int WindowsCamera::TryToFindCamera()
{
  CallCoinit();
  std::unique_ptr<videocapture::Device> device = FindDevice(m_DesiredCameraName);
  if (!device)
  {
    return KVX_FAILURE;
  }
  if (device->HasVideoProperties())
  {
    VideoPropertyBlock block;
    block.Read(*device);
    std::memcpy(m_VideoProperties, block.Entries, sizeof m_VideoProperties);
  }
  return KVX_SUCCESS;
}

std::wstring WindowsCamera::GetActualCameraName()
{
  CallCoinit();
  std::unique_ptr<videocapture::Device> device = FindDevice(m_DesiredCameraName);
  if (!device)
  {
    return L"No Camera";
  }
  std::string const &name = device->GetFriendlyName();
  return localetext::Widen(name.c_str(), name.size());
}

int WindowsCamera::Update()
{
  if (int r = CallCoinit())
  {
    return r;
  }
  WindowsStillGrabberCallback callback(&WindowsCamera::ImageCallbackFunction, this);
  WindowsGrabImageGraph graph(m_DesiredCameraName, m_DesiredNumx, m_DesiredNumy, &callback);
  graph.Teardown();
  m_ImageArrived.store(false, std::memory_order_release);
  if (graph.Build() != videocapture::Ok)
  {
    graph.Teardown();
    return KVX_INIT_CAMERA_GRAPH_ERROR;
  }
  std::memcpy(m_VideoProperties, graph.GetProperties().Entries, sizeof m_VideoProperties);
  if (graph.IsRunning())
  {
    callback.Arm();
  }
  // A device that sends no frame must not keep the picture waiting forever.
  int64_t waited = 0;
  while (!m_ImageArrived.load(std::memory_order_acquire) && waited < FrameLimit)
  {
    Clock::SleepFor(FramePoll);
    waited += FramePoll;
  }
  // No frame arrives once the graph is down.
  graph.Teardown();
  if (!m_ImageArrived.load(std::memory_order_acquire))
  {
    kvxErrorMacro(<< "No frame came from the camera within " << FrameLimit << " ms.");
    return KVX_COMMAND_TIMEOUT;
  }
  m_ImageArrived.store(false, std::memory_order_release);
  if (int r = CopyFrame(callback))
  {
    return r;
  }
  CheckSaveCameraImages();
  return KVX_SUCCESS;
}

int WindowsCamera::CopyFrame(WindowsStillGrabberCallback const &callback)
{
  int const width = callback.GetFrameWidth();
  int const height = callback.GetFrameHeight();
  size_t const row = static_cast<size_t>(width) * 3;
  // Rows of 24-bit frames are padded to 4 bytes; a frame without the padding
  // is taken as packed.
  size_t stride = (row + 3) & ~static_cast<size_t>(3);
  size_t const length = static_cast<size_t>(callback.GetFrameLength());
  if (width > 0 && height > 0 && length < stride * static_cast<size_t>(height))
  {
    stride = row;
  }
  if (width <= 0 || height <= 0 || !callback.GetFrameBuffer() ||
      length < stride * static_cast<size_t>(height - 1) + row)
  {
    kvxErrorMacro(<< "The camera's frame of " << length << " bytes does not hold " << width << " x "
                  << height << " pixels.");
    return KVX_INIT_CAMERA_GRAPH_ERROR;
  }
  Data2D<unsigned char, 3> *image = nullptr;
  if (m_OutputImageContainer->GetImageType() == ImageContainer::TriColor8bit &&
      m_OutputImageContainer->GetTriColor8bitImageData() &&
      m_OutputImageContainer->GetTriColor8bitImageData()->GetWidth() == width &&
      m_OutputImageContainer->GetTriColor8bitImageData()->GetHeight() == height)
  {
    image = m_OutputImageContainer->GetTriColor8bitImageData();
    image->Register();
  }
  else
  {
    image = Data2D<unsigned char, 3>::New();
    image->SetWidth(width);
    image->SetHeight(height);
    if (int r = image->Allocate())
    {
      image->Release();
      return r;
    }
  }
  // The device delivers the bottom row first.
  uint8_t const *frame = callback.GetFrameBuffer();
  unsigned char *out = image->GetDataPointer();
  for (int y = 0; y < height; ++y)
  {
    std::memcpy(out + static_cast<size_t>(y) * row,
                frame + static_cast<size_t>(height - 1 - y) * stride, row);
  }
  m_OutputImageContainer->SetImageData(image);
  image->Release();
  return KVX_SUCCESS;
}
} // namespace kvx

#include "kvxScreenCaptureCamera.h"

#include "kvxDisplay.h"
#include "kvxSmartPointer.h"

#include <atomic>
#include <cstring>

namespace kvx
{
namespace
{
std::atomic<Display *> g_Display{nullptr};
std::atomic<int> g_Rotate{0};

// A quarter turn clockwise: old (x, y) goes to new (oldHeight - 1 - y, x).
Data2D<unsigned char, 3> *TurnClockwise(Data2D<unsigned char, 3> const *old)
{
  int const w = old->GetWidth();
  int const h = old->GetHeight();
  auto *turned = Data2D<unsigned char, 3>::New();
  turned->SetWidth(h);
  turned->SetHeight(w);
  if (turned->Allocate())
  {
    turned->Release();
    return nullptr;
  }
  unsigned char const *src = old->GetDataPointer();
  unsigned char *dst = turned->GetDataPointer();
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
    {
      std::memcpy(dst + (size_t(x) * h + size_t(h - 1 - y)) * 3, src + (size_t(y) * w + x) * 3, 3);
    }
  }
  return turned;
}
} // namespace

void ScreenCaptureCamera::SetDisplay(Display *display)
{
  g_Display = display;
}

Display *ScreenCaptureCamera::GetDisplay()
{
  return g_Display;
}

void ScreenCaptureCamera::SetRotate(int const &quarterTurns)
{
  g_Rotate = quarterTurns;
}

int ScreenCaptureCamera::kvxGetRotate() const
{
  return g_Rotate;
}

int ScreenCaptureCamera::Update()
{
  Display *display = g_Display;
  if (!display)
  {
    return KVX_FAILURE;
  }
  int const rotate = g_Rotate;
  int const width = int(display->GetWidth());
  int const height = int(display->GetHeight());
  Data2D<unsigned char, 3> *image = nullptr;
  if (rotate < 1 && m_OutputImageContainer && m_OutputImageContainer->GetImageType() == 2)
  {
    Data2D<unsigned char, 3> *held = m_OutputImageContainer->GetTriColor8bitImageData();
    if (held && held->GetDataPointer() && held->GetWidth() == width && held->GetHeight() == height)
    {
      image = held;
      image->Register();
    }
  }
  if (!image)
  {
    image = Data2D<unsigned char, 3>::New();
    image->SetWidth(width);
    image->SetHeight(height);
    if (int const allocated = image->Allocate())
    {
      image->Release();
      return allocated;
    }
  }
  if (int const pulled =
          display->PullBytes(0, 0, unsigned(width), unsigned(height), image->GetDataPointer()))
  {
    image->Release();
    return pulled;
  }
  for (int turn = 0; turn < rotate; ++turn)
  {
    Data2D<unsigned char, 3> *turned = TurnClockwise(image);
    image->Release();
    if (!turned)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    image = turned;
  }
  if (m_OutputImageContainer)
  {
    m_OutputImageContainer->SetImageData(image);
  }
  image->Release();
  CheckSaveCameraImages();
  return 0;
}

void ScreenCaptureCamera::PrintSelf(std::ostream &os, Indent indent) const
{
  Camera::PrintSelf(os, indent);
  PrintObjectField(os, indent, "Display: ", static_cast<Display const *>(g_Display.load()));
}
} // namespace kvx

#include "kvxSimulatorComponentDisplay.h"

#include "kvxBlackPicture.h"
#include "kvxBorrowedPicture.h"
#include "kvxDirectoryInitializer.h"
#include "kvxImageWriter.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace kvx
{
namespace
{
// Numbers the pushed pictures of the whole process, whatever monitor they
// went to.
std::atomic<int> g_NumPushes{0};
} // namespace

SimulatorComponentDisplay::SimulatorComponentDisplay()
    : m_OpticalObject(SimulatorOpticalObject::New())
{
}

SimulatorComponentDisplay::~SimulatorComponentDisplay()
{
  ReleaseCountedObject(m_OpticalObject);
}

int SimulatorComponentDisplay::GetNumPushes()
{
  return g_NumPushes.load();
}

bool SimulatorComponentDisplay::MakePicture()
{
  if (!m_OpticalObject)
  {
    kvxErrorMacro(<< "The simulated monitor has no optical object");
    return false;
  }
  if (m_OpticalObject->m_Picture)
  {
    return true;
  }
  auto picture = simulation::NewBlackPicture(m_OpticalObject->m_Width, m_OpticalObject->m_Height);
  if (!picture)
  {
    return false;
  }
  m_OpticalObject->SetPicture(picture.Get());
  return true;
}

int SimulatorComponentDisplay::Clear()
{
  if (!m_OpticalObject)
  {
    return KVX_SUCCESS;
  }
  // The flag says whether the projector's light changed.
  m_OpticalObject->m_PictureChanged = m_OpticalObject->m_Picture != nullptr;
  m_OpticalObject->SetPicture(nullptr);
  return KVX_SUCCESS;
}

void SimulatorComponentDisplay::DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
                                         unsigned char const *const color)
{
  if (!color || !MakePicture())
  {
    return;
  }
  m_OpticalObject->m_PictureChanged = true;
  Data2D<unsigned char, 3> *picture = m_OpticalObject->m_Picture;
  if (picture->GetWidth() > 0 && picture->GetHeight() > 0)
  {
    picture->DrawLine(color, x0, y0, x1, y1);
  }
}

int SimulatorComponentDisplay::DrawText(wchar_t *text, int const &, int const &,
                                        unsigned char *const, int const &)
{
  kvxMessageMacro(<< NarrowText(text));
  return KVX_SUCCESS;
}

int SimulatorComponentDisplay::PushBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1,
                                         unsigned const &y1, void *pixels)
{
  if (x1 <= x0 || y1 <= y0 || !pixels)
  {
    kvxWarningMacro(<< "Nothing to push for the rectangle " << x0 << " " << y0 << " " << x1 << " "
                    << y1);
    return KVX_SUCCESS;
  }
  if (!MakePicture())
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  m_OpticalObject->m_PictureChanged = true;
  Data2D<unsigned char, 3> *picture = m_OpticalObject->m_Picture;
  unsigned const width = static_cast<unsigned>(picture->GetWidth());
  unsigned const height = static_cast<unsigned>(picture->GetHeight());
  unsigned const blockWidth = x1 - x0;
  if (x1 > width || y1 > height)
  {
    kvxWarningMacro(<< "The block " << x0 << " " << y0 << " " << x1 << " " << y1
                    << " reaches outside the monitor of " << width << " x " << height
                    << ": cut to it");
  }
  unsigned const right = std::min(x1, width);
  unsigned const bottom = std::min(y1, height);
  unsigned char const *source = static_cast<unsigned char const *>(pixels);
  for (unsigned y = y0; y < bottom && x0 < right; ++y)
  {
    std::memcpy(picture->GetPixel(static_cast<int>(x0), static_cast<int>(y)),
                source + (static_cast<size_t>(y - y0) * blockWidth) * 3,
                static_cast<size_t>(right - x0) * 3);
  }

  // What every push showed, for looking at a simulated run afterwards.
  int const number = g_NumPushes.fetch_add(1);
  auto block = SmartPointer<BorrowedPicture>::Take(
      BorrowedPicture::New(static_cast<int>(blockWidth), static_cast<int>(y1 - y0), pixels));
  if (block)
  {
    std::string const file = std::string(DirectoryInitializer::GetTempDirectoryName()) +
                             "DisplayedImage" + std::to_string(number) + ".tif";
    if (int const err = ImageWriter::Write(file.c_str(), block.Get()))
    {
      kvxWarningMacro(<< "Could not write " << file << ": " << err);
    }
  }
  return KVX_SUCCESS;
}

void SimulatorComponentDisplay::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "OpticalObject", m_OpticalObject);
}
} // namespace kvx

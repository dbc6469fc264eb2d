#include "kvxShowImageAcrossProjectors.h"

#include "kvxClassInitializer.h"
#include "kvxCreateDirectXMesh.h"
#include "kvxCreateMeshWarpingRepresentation.h"
#include "kvxCreateTestDisplayWarping.h"
#include "kvxDirectXDisplay.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxGridOfLinesSource.h"
#include "kvxShowImageHelperBigMesh.h"
#include "kvxShowImageHelperDirectX.h"
#include "kvxShowImageHelperMesh.h"
#include "kvxSmartPointer.h"
#include "kvxWarpEngineManager.h"
#include "kvxWindowsGDIDisplay.h"
#include "kvxWindowsReadImageFile.h"

#include <algorithm>

namespace kvx
{
namespace
{
// Up to this many used monitors one warp over the whole display is cheaper
// than one per monitor.
constexpr int MaxMonitorsForOneWarp = 40;
} // namespace

ShowImageAcrossProjectors::ShowImageAcrossProjectors()
    : m_RepresentationCreator(CreateTestDisplayWarping::New())
{
}

ShowImageAcrossProjectors::~ShowImageAcrossProjectors()
{
  ReleaseCountedObject(m_Display);
  ReleaseCountedObject(m_WarpEngineManager);
  ReleaseCountedObject(m_Helper);
  ReleaseCountedObject(m_RepresentationCreator);
}

void ShowImageAcrossProjectors::SetDisplay(Display *display)
{
  if (display == m_Display)
  {
    return;
  }
  if (!display)
  {
    kvxErrorMacro(<< "A picture can only be shown on a display.");
    return;
  }
  ReleaseCountedObject(m_Helper);
  ReleaseCountedObject(m_RepresentationCreator);
  SetCountedObject(m_Display, display);
  this->CanWeUseSDKToShowImages();
  bool const gdi = dynamic_cast<WindowsGDIDisplay *>(display) != nullptr;
  bool const directX = dynamic_cast<DirectXDisplay *>(display) != nullptr;
  if (gdi || !directX)
  {
    m_RepresentationCreator = CreateMeshWarpingRepresentation::New();
  }
  else
  {
    m_RepresentationCreator = CreateDirectXMesh::New();
  }
}

void ShowImageAcrossProjectors::SetRepresentationCreator(CreateWarpingRepresentation *creator)
{
  SetCountedObject(m_RepresentationCreator, creator);
}

void ShowImageAcrossProjectors::SetWarpEngineManager(WarpEngineManager *manager)
{
  SetCountedObject(m_WarpEngineManager, manager);
}

bool ShowImageAcrossProjectors::CanWeUseSDKToShowImages()
{
  kvxErrorMacro(<< "Should do something here!");
  return false;
}

bool ShowImageAcrossProjectors::UseOverlaps()
{
  if (!m_WarpEngineManager)
  {
    return false;
  }
  int on = 0;
  if (m_WarpEngineManager->AreWarpingBoxesEnabled(on) != KVX_SUCCESS)
  {
    return false;
  }
  return on && m_WarpEngineManager->GetUseGraphicsCardOverlap();
}

int ShowImageAcrossProjectors::LoadTexture(std::string const &file)
{
  int readTheFile = 1;
  ClassInitializer::Get("ReadTheFile", readTheFile, 1, 0, 1);
  if (readTheFile)
  {
    auto reader = SmartPointer<WindowsReadImageFile>::Take(WindowsReadImageFile::New());
    if (!reader)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    reader->SetFileName(file);
    if (int const err = reader->Update())
    {
      return err;
    }
    return this->LoadTexture(reader->GetOutput());
  }
  auto grid = MakeNew<GridOfLinesSource<Picture>>();
  if (!grid)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  if (int const err = grid->SetOutputImageSize(1920, 1080))
  {
    return err;
  }
  // Pictures are blue, green, red: yellow lines on black.
  unsigned char const black[3] = {0, 0, 0};
  unsigned char const yellow[3] = {0, 200, 200};
  grid->SetBackground(black);
  grid->SetForeground(yellow);
  grid->SetMinX(0);
  grid->SetMinY(0);
  grid->SetMaxX(1920);
  grid->SetMaxY(1080);
  grid->SetLineThickness(2);
  grid->SetLineSpacing(20);
  grid->Update();
  return this->LoadTexture(grid->GetOutput());
}

void ShowImageAcrossProjectors::SetUpShowHelper()
{
  if (m_Helper || !m_Display)
  {
    return;
  }
  if (dynamic_cast<DirectXDisplay *>(m_Display))
  {
    m_Helper = ShowImageHelperDirectX::New();
  }
  else if (m_Display->GetNumMonitorUsed() <= MaxMonitorsForOneWarp)
  {
    m_Helper = ShowImageHelperBigMesh::New();
  }
  else
  {
    m_Helper = ShowImageHelperMesh::New();
  }
  if (!m_Helper)
  {
    return;
  }
  m_Helper->SetDisplay(m_Display);
  m_Helper->SetEmulateResults(m_EmulateResults);
  m_Helper->SetWireFrameMode(m_WireFrameMode);
}

int ShowImageAcrossProjectors::LoadTexture(Picture *picture)
{
  if (!m_Display)
  {
    kvxErrorMacro(<< "No display to show the picture on.");
    return KVX_FAILURE;
  }
  if (!picture || !picture->GetDataPointer())
  {
    kvxErrorMacro(<< "No picture to show.");
    return KVX_INVALID_PARAMETERS;
  }
  this->SetUpShowHelper();
  if (!m_Helper)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  m_Display->Clear();
  if (int const err = m_Helper->BeginShow())
  {
    return err;
  }
  if (int const err = this->ShowTheImage(picture))
  {
    return err;
  }
  return m_Helper->EndShow();
}

int ShowImageAcrossProjectors::ShowTheImage(Picture *picture)
{
  // Warping boxes correct the picture themselves: then every monitor gets
  // its part unwarped, whichever helper the display has.
  if (m_Helper->GetShowsWholeImage() && this->ShouldWeWarpImageBeforeDisplaying())
  {
    return m_Helper->ShowWholeImage(picture);
  }
  for (int k = m_Display->GetNumMonitorUsed() - 1; k >= 0; --k)
  {
    Picture *portion = this->GetPortionOfImageForDisplayOnMonitor(k, picture);
    if (!portion)
    {
      continue;
    }
    auto held = SmartPointer<Picture>::Take(portion);
    if (int const err = this->PushBytesSingleDisplay(k, portion))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

ShowImageAcrossProjectors::Picture *
ShowImageAcrossProjectors::GetPortionOfImageForDisplayOnMonitor(int const &k, Picture *picture)
{
  if (!this->UseOverlaps())
  {
    picture->Register();
    return picture;
  }
  int xoff = 0;
  int yoff = 0;
  m_WarpEngineManager->GetOffsetsForBigDisplayResolution(k, xoff, yoff);
  kvxMessageMacro(<< "disp xoff yoff " << k << " " << xoff << " " << yoff);
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  m_Display->GetGlobalMonitorCoordinates(k, left, top, right, bottom);
  int x1 = right - left + xoff;
  int y1 = bottom - top + yoff;
  kvxMessageMacro(<< "subregion-almost " << xoff << " " << yoff << " " << x1 << " " << y1);
  x1 = std::min(x1, picture->GetWidth());
  y1 = std::min(y1, picture->GetHeight());
  kvxMessageMacro(<< "subregion " << xoff << " " << yoff << " " << x1 << " " << y1);
  if (xoff < 0 || yoff < 0 || xoff >= x1 || yoff >= y1)
  {
    return nullptr;
  }
  return picture->Crop(xoff, yoff, x1, y1);
}

bool ShowImageAcrossProjectors::ShouldWeWarpImageBeforeDisplaying()
{
  int on = 0;
  int err = KVX_FAILURE;
  if (m_WarpEngineManager)
  {
    err = m_WarpEngineManager->AreWarpingBoxesEnabled(on);
    if (err == KVX_SUCCESS && on)
    {
      return false;
    }
  }
  kvxMessageMacro(<< "loading texture from file");
  kvxMessageMacro(<< "isOn " << on);
  kvxMessageMacro(<< "overlap "
                  << (m_WarpEngineManager ? m_WarpEngineManager->GetUseGraphicsCardOverlap() : 0));
  kvxMessageMacro(<< "error " << err);
  return true;
}

int ShowImageAcrossProjectors::PushBytesSingleDisplay(int const &k, Picture *picture)
{
  if (this->ShouldWeWarpImageBeforeDisplaying())
  {
    return m_Helper->ShowImageOnMonitor(k, picture);
  }
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  m_Display->GetGlobalMonitorCoordinates(k, left, top, right, bottom);
  unsigned const x0 = static_cast<unsigned>(left);
  unsigned const y0 = static_cast<unsigned>(top);
  unsigned const x1 = static_cast<unsigned>(left + picture->GetWidth());
  unsigned const y1 = static_cast<unsigned>(top + picture->GetHeight());
  return m_Display->PushBytes(k, x0, y0, x1, y1, picture->GetDataPointer());
}

void ShowImageAcrossProjectors::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "RepresentationCreator:", m_RepresentationCreator);
  PrintObjectField(os, indent, "Display:", m_Display);
  PrintPointerField(os, indent, "WarpEngineManager:", m_WarpEngineManager);
  PrintPointerField(os, indent, "Helper:", m_Helper);
  os << indent << "EmulateResults: " << m_EmulateResults << "\n";
  os << indent << "WireFrameMode: " << m_WireFrameMode << "\n";
}
} // namespace kvx

#include "kvxWindowsGDIDisplay.h"

#include "kvxClassInitializer.h"
#include "kvxDisplayCalibrationMesh.h"
#include "kvxEmulationRecorderInterface.h"
#include "kvxErrorHelper.h"
#include "kvxGridOfLinesSource.h"
#include "kvxImageWriter.h"
#include "kvxInterpolateTriLinear.h"
#include "kvxLocaleText.h"
#include "kvxMeshInterpolateImage.h"
#include "kvxMonitors.h"
#include "kvxSmartPointer.h"
#include "kvxWindowsReadImageFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kvx
{
namespace
{
using Picture = WindowsGDIDisplay::Picture;
using MeshFilter = MeshInterpolateImage<Picture, Picture, InterpolateTriLinear<Picture>>;

int const MessageFontSize = 24;

// A rectangle that is given far corner first is refused; one reaching past
// the picture is clipped to it (its rows keep their given length).
bool CheckRectangle(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                    unsigned int const &y1, void const *pixels)
{
  if (x1 < x0 || y1 < y0 || (!pixels && x1 > x0 && y1 > y0))
  {
    kvxErrorMacro(<< "Bad rectangle " << x0 << " " << y0 << " " << x1 << " " << y1);
    return false;
  }
  return true;
}
} // namespace

WindowsGDIDisplay::WindowsGDIDisplay()
{
  ClassInitializer::Get("WireFrameMode", m_WireFrameMode, 0, 0, 1);
  ClassInitializer::Get("EmulateResults", m_EmulateResults, 0, 0, 1);
  m_ShowInitialLineImage = 1;
}

WindowsGDIDisplay::~WindowsGDIDisplay()
{
  this->WindowsGDIDisplay::Uninitialize();
  // Destroying any GDI display lets go of the last calibration's mesh.
  this->WindowsGDIDisplay::ResetWarping();
  delete[] m_MessageText;
}

void WindowsGDIDisplay::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
}

int WindowsGDIDisplay::Initialize()
{
  int multiple = 0;
  ClassInitializer::Get("UseMultipleMonitorsOnControllingMachine", multiple, 0, 0, 1);
  bool join = true;
  ClassInitializer::Get("MakeClustersFromSeparateMonitorsOnOneGraphicsCard", join, true, false,
                        true);
  m_JoinMonitorsIntoClusters = join;
  if (multiple)
  {
    platform::Rect const desktop = platform::Monitors::VirtualDesktop();
    int const width = desktop.Width();
    int const height = desktop.Height();
    kvxMessageMacro(<< "Desktop Size: " << width << " " << height);
    m_Width = static_cast<unsigned int>(std::max(width, 0));
    m_Height = static_cast<unsigned int>(std::max(height, 0));
    this->InitializeForAddingMonitors(1);
    int across = 0;
    int down = 0;
    this->AddClusterMonitor(0, 0, width, height, across, down);
  }
  else
  {
    this->WindowsDisplay::SetMonitorCoordinates(nullptr);
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    if (this->GetNumMonitorUsed() > 0)
    {
      this->GetFullWindowSize(left, top, right, bottom);
    }
    m_Width = static_cast<unsigned int>(std::max(right - left, 0));
    m_Height = static_cast<unsigned int>(std::max(bottom - top, 0));
  }
  m_InputTextureWidth = static_cast<int>(m_Width);
  m_InputTextureHeight = static_cast<int>(m_Height);
  m_MessagePositionX = 0;
  m_MessagePositionY = 0;
  delete[] m_MessageText;
  m_MessageText = nullptr;
  m_Initialized = true;
  return KVX_SUCCESS;
}

int WindowsGDIDisplay::Initialize(WindowHandle const &window)
{
  this->Uninitialize();
  m_WindowHandle = window;
  int const result = this->WindowsGDIDisplay::Initialize();
  try
  {
    m_Bitmap = std::make_unique<platform::Framebuffer>(static_cast<int>(m_Width),
                                                       static_cast<int>(m_Height));
  }
  catch (std::bad_alloc const &)
  {
    kvxErrorMacro(<< "Could not allocate the display picture of " << m_Width << " x " << m_Height);
    m_Bitmap.reset();
  }
  return result;
}

void WindowsGDIDisplay::Uninitialize()
{
  m_Bitmap.reset();
  m_Initialized = false;
}

int WindowsGDIDisplay::Render(WindowHandle const &window)
{
  if (!window)
  {
    return KVX_SUCCESS;
  }
  if (m_Bitmap)
  {
    window->Present(*m_Bitmap);
  }
  if (m_MessageText)
  {
    if (platform::Framebuffer *surface = window->GetSurface())
    {
      std::wstring const text = localetext::Widen(m_MessageText, std::strlen(m_MessageText));
      surface->DrawText(text, m_MessagePositionX, m_MessagePositionY, m_MessageColor,
                        MessageFontSize);
      window->ReleaseSurface();
    }
  }
  return KVX_SUCCESS;
}

int WindowsGDIDisplay::Clear()
{
  if (!m_Bitmap)
  {
    return KVX_FAILURE;
  }
  m_Bitmap->Fill(0, 0, 0, 255);
  if (m_ShowInitialLineImage)
  {
    this->Display::ShowInitialLineImage();
  }
  return KVX_SUCCESS;
}

int WindowsGDIDisplay::PushBytes(unsigned int const &x0, unsigned int const &y0,
                                 unsigned int const &x1, unsigned int const &y1, void *pixels)
{
  if (!m_Bitmap)
  {
    return KVX_FAILURE;
  }
  if (!CheckRectangle(x0, y0, x1, y1, pixels))
  {
    return KVX_INVALID_PARAMETERS;
  }
  // The part beyond the bitmap is left out.
  if (x1 > x0 && y1 > y0)
  {
    ImageWriter::CopyPixelsToGDIBitmap(m_Bitmap.get(), pixels, static_cast<int>(x0),
                                       static_cast<int>(y0), static_cast<int>(x1),
                                       static_cast<int>(y1));
  }
  return KVX_SUCCESS;
}

int WindowsGDIDisplay::PullBytes(unsigned int const &x0, unsigned int const &y0,
                                 unsigned int const &x1, unsigned int const &y1, void *pixels)
{
  if (!m_Bitmap)
  {
    return KVX_FAILURE;
  }
  if (!CheckRectangle(x0, y0, x1, y1, pixels))
  {
    return KVX_INVALID_PARAMETERS;
  }
  size_t const stride = static_cast<size_t>(x1 - x0) * 3;
  unsigned int const xEnd = std::min<unsigned int>(x1, static_cast<unsigned>(m_Bitmap->GetWidth()));
  unsigned int const yEnd =
      std::min<unsigned int>(y1, static_cast<unsigned>(m_Bitmap->GetHeight()));
  unsigned char *dst = static_cast<unsigned char *>(pixels);
  for (unsigned int y = y0; y < yEnd; ++y)
  {
    unsigned char *row = dst + (y - y0) * stride;
    for (unsigned int x = x0; x < xEnd; ++x)
    {
      uint8_t const *p = m_Bitmap->Pixel(static_cast<int>(x), static_cast<int>(y));
      unsigned char *d = row + (x - x0) * 3;
      d[0] = p[0];
      d[1] = p[1];
      d[2] = p[2];
    }
  }
  return KVX_SUCCESS;
}

int WindowsGDIDisplay::WithSurface(std::function<void(platform::Framebuffer &)> const &draw)
{
  platform::Framebuffer *surface = m_WindowHandle ? m_WindowHandle->GetSurface() : nullptr;
  if (!surface)
  {
    return kvxCustomErrorMacro(KVX_FAILED_TO_ALLOCATE_MEMORY, "Could not get device context.");
  }
  draw(*surface);
  if (!m_WindowHandle->ReleaseSurface())
  {
    return kvxCustomErrorMacro(KVX_FAILED_TO_ALLOCATE_MEMORY, "Could not release device context.");
  }
  return KVX_SUCCESS;
}

int WindowsGDIDisplay::DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
                                unsigned char const *const colour)
{
  return this->WithSurface([&](platform::Framebuffer &s) { s.DrawLine(x0, y0, x1, y1, colour); });
}

int WindowsGDIDisplay::DrawText(wchar_t *text, int const &x, int const &y,
                                unsigned char *const colour, int const &size)
{
  return this->WithSurface(
      [&](platform::Framebuffer &s)
      {
        if (text)
        {
          s.DrawText(text, x, y, colour, size);
        }
      });
}

void WindowsGDIDisplay::ShowInitialLineImage()
{
  this->ShowInitialLineImageWithDrawLineCommands();
}

void WindowsGDIDisplay::ResetWarping()
{
  DisplayCalibrationMesh::Release();
}

int WindowsGDIDisplay::DisplayMessage(char const *const text, int const &x, int const &y)
{
  if (text)
  {
    m_MessagePositionX = x;
    m_MessagePositionY = y;
    size_t const n = std::strlen(text);
    char *copy = new (std::nothrow) char[n + 1];
    if (!copy)
    {
      return kvxCustomErrorMacro(KVX_FAILED_TO_ALLOCATE_MEMORY, "Could not copy the message.");
    }
    std::memcpy(copy, text, n + 1);
    delete[] m_MessageText;
    m_MessageText = copy;
  }
  return KVX_SUCCESS;
}

long WindowsGDIDisplay::SetInputTextureMapSize(unsigned long width, unsigned long height)
{
  m_InputTextureWidth = static_cast<int>(width);
  m_InputTextureHeight = static_cast<int>(height);
  return 0;
}

int WindowsGDIDisplay::LoadTexture(char const *const file)
{
  int readTheFile = 1;
  ClassInitializer::Get("ReadTheFile", readTheFile, 1, 0, 1);
  if (readTheFile)
  {
    auto reader = MakeNew<WindowsReadImageFile>();
    if (!reader)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    reader->SetFileName(file ? file : "");
    if (int const err = reader->Update())
    {
      return err;
    }
    return this->WarpAndDisplayImage(reader->GetOutput());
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
  unsigned char const background[3] = {0, 0, 0};
  unsigned char const line[3] = {200, 200, 0};
  grid->SetBackground(background);
  grid->SetForeground(line);
  grid->SetLineThickness(2);
  grid->SetLineSpacing(20);
  grid->SetMinX(0);
  grid->SetMinY(0);
  grid->SetMaxX(1920);
  grid->SetMaxY(1080);
  grid->Update();
  return this->WarpAndDisplayImage(grid->GetOutput());
}

namespace
{
// The texture coordinates in the picture's pixels; null when out of memory.
SmartPointer<DataArray<Vector2>> PixelCoordinates(DataArray<Vector2> const *tuv,
                                                  Picture const *picture)
{
  auto out = MakeNew<DataArray<Vector2>>();
  if (!out)
  {
    return out;
  }
  out->SetNumElements(tuv->GetNumElements());
  if (out->Allocate() != KVX_SUCCESS)
  {
    return SmartPointer<DataArray<Vector2>>();
  }
  double const w = picture->GetWidth();
  double const h = picture->GetHeight();
  for (unsigned int k = 0; k < tuv->GetNumElements(); ++k)
  {
    Vector2 const &t = tuv->GetDataPointer()[k];
    out->GetDataPointer()[k] =
        Vector2(static_cast<float>(double(t.Getx()) * w), static_cast<float>(double(t.Gety()) * h));
  }
  return out;
}
} // namespace

int WindowsGDIDisplay::WarpAndDisplayImage(Picture *picture)
{
  TriangleMesh *mesh = DisplayCalibrationMesh::GetMesh();
  DataArray<Vector2> *tuv = DisplayCalibrationMesh::GetTuv();
  DataArray<float> *alpha = DisplayCalibrationMesh::GetAlpha();
  if (!mesh || !tuv || !alpha || !picture)
  {
    return KVX_FAILURE;
  }
  if (this->GetNumMonitorUsed() > 40)
  {
    return this->WarpAndDisplayImageManyProjectors(picture);
  }
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  this->GetFullWindowSize(left, top, right, bottom);
  auto coordinates = PixelCoordinates(tuv, picture);
  if (!coordinates)
  {
    return kvxCustomErrorMacro(KVX_FAILED_TO_ALLOCATE_MEMORY, "Could not allocate coordinates.");
  }
  auto filter = MakeNew<MeshFilter>();
  if (!filter)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  filter->SetTriMesh(mesh);
  filter->SetCorrespondences(coordinates);
  filter->SetAlpha(alpha);
  filter->SetInput(picture);
  filter->SetClearOutput(1);
  if (int const err = filter->SetOutputImageSize(right - left, bottom - top))
  {
    return err;
  }
  filter->Update();
  Picture *output = filter->GetOutput();
  if (m_WireFrameMode)
  {
    unsigned char const green[3] = {50, 250, 50};
    DrawMesh(output, mesh, green);
  }
  unsigned int const x0 = static_cast<unsigned>(left);
  unsigned int const y0 = static_cast<unsigned>(top);
  unsigned int const x1 = static_cast<unsigned>(left + output->GetWidth());
  unsigned int const y1 = static_cast<unsigned>(top + output->GetHeight());
  this->PushBytes(x0, y0, x1, y1, output->GetDataPointer());
  if (m_EmulateResults && m_Recorder)
  {
    m_Recorder->Begin(m_EmulateResults);
    m_Recorder->AddPicture(left, top, left + output->GetWidth(), top + output->GetHeight(),
                           output->GetDataPointer());
    m_Recorder->Finalize();
  }
  return KVX_SUCCESS;
}

int WindowsGDIDisplay::WarpAndDisplayImageManyProjectors(Picture *picture)
{
  TriangleMesh *mesh = DisplayCalibrationMesh::GetMesh();
  DataArray<Vector2> *tuv = DisplayCalibrationMesh::GetTuv();
  DataArray<float> *alpha = DisplayCalibrationMesh::GetAlpha();
  if (!mesh || !tuv || !alpha || !picture)
  {
    return KVX_FAILURE;
  }
  auto coordinates = PixelCoordinates(tuv, picture);
  if (!coordinates)
  {
    return kvxCustomErrorMacro(KVX_FAILED_TO_ALLOCATE_MEMORY, "Could not allocate coordinates.");
  }
  auto filter = MakeNew<MeshFilter>();
  if (!filter)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  filter->SetTriMesh(mesh);
  filter->SetCorrespondences(coordinates);
  filter->SetAlpha(alpha);
  filter->SetInput(picture);
  filter->SetClearOutput(1);
  if (m_Recorder)
  {
    m_Recorder->Begin(m_EmulateResults);
  }
  for (int i = 0; i < this->GetNumMonitorUsed(); ++i)
  {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    this->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
    filter->SetOutputOriginX(left);
    filter->SetOutputOriginY(top);
    // A fresh output picture for every monitor.
    if (int const err = filter->SetOutputImageSize(right - left, bottom - top))
    {
      return err;
    }
    filter->Update();
    Picture *output = filter->GetOutput();
    this->PushBytes(i, static_cast<unsigned>(left), static_cast<unsigned>(top),
                    static_cast<unsigned>(right), static_cast<unsigned>(bottom),
                    output->GetDataPointer());
    if (m_Recorder)
    {
      m_Recorder->AddMonitorPicture(i, output);
    }
  }
  if (m_Recorder)
  {
    m_Recorder->Finalize();
  }
  return KVX_SUCCESS;
}

void WindowsGDIDisplay::DrawMesh(Picture *picture, TriangleMesh const *mesh,
                                 unsigned char const *colour)
{
  int const w = picture->GetWidth();
  int const h = picture->GetHeight();
  unsigned char *data = picture->GetDataPointer();
  if (!data || w <= 0 || h <= 0 || !mesh->GetPoints())
  {
    return;
  }
  auto point = [&](int x, int y)
  {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    std::copy(colour, colour + 3, data + (static_cast<size_t>(y) * w + x) * 3);
  };
  auto edge = [&](int x0, int y0, int x1, int y1)
  {
    int const n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    if (n == 0)
    {
      point(x0, y0);
      return;
    }
    for (int i = 0; i <= n; ++i)
    {
      float const t = static_cast<float>(i) / static_cast<float>(n);
      point(x0 + static_cast<int>(std::floor(t * static_cast<float>(x1 - x0) + 0.5f)),
            y0 + static_cast<int>(std::floor(t * static_cast<float>(y1 - y0) + 0.5f)));
    }
  };
  Vector2 const *points = mesh->GetPoints();
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    int v[3] = {0, 0, 0};
    mesh->GetTriangle(t).GetVertexNumInArray(points, v);
    int x[3];
    int y[3];
    for (int k = 0; k < 3; ++k)
    {
      x[k] = static_cast<int>(points[v[k]].Getx());
      y[k] = static_cast<int>(points[v[k]].Gety());
    }
    edge(x[0], y[0], x[1], y[1]);
    edge(x[2], y[2], x[1], y[1]);
    edge(x[2], y[2], x[0], y[0]);
  }
}

int WindowsGDIDisplay::SaveImageToFile(char const *file)
{
  auto picture = MakeNew<Picture>();
  if (!picture)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  picture->SetWidth(static_cast<int>(m_Width));
  picture->SetHeight(static_cast<int>(m_Height));
  if (int const err = picture->Allocate())
  {
    return err;
  }
  picture->Fill(0);
  if (int const err = this->PullBytes(0, 0, m_Width, m_Height, picture->GetDataPointer()))
  {
    return err;
  }
  // The writer's answer is the caller's: a failed save is not a success.
  return ImageWriter::Write(file, picture.Get());
}
} // namespace kvx

#include "kvxTestDisplayData.h"

#include "kvxCheckerBoardSource.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxGridOfLinesSource.h"
#include "kvxImageWriter.h"
#include "kvxInterpolateTriLinear.h"
#include "kvxMeshInterpolateImage.h"
#include "kvxRectilinearGrid.h"
#include "kvxScreenCaptureCamera.h"
#include "kvxSetGet.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kvx
{
TestDisplayData *TestDisplayData::TestSelf = nullptr;
TriangleMesh *TestDisplayData::m_CalibrationMesh = nullptr;
DataArray<Vector2> *TestDisplayData::m_Tuv = nullptr;
DataArray<float> *TestDisplayData::m_Alpha = nullptr;
Rectangle TestDisplayData::m_OutputSpaceRec;

namespace
{
std::string TempFile(char const *name)
{
  char const *dir = DirectoryInitializer::GetTempDirectoryName();
  return std::string(dir ? dir : "") + name;
}

bool IsUnset(Vector2 const &v)
{
  return v.Getx() == -5.0f && v.Gety() == -5.0f;
}
} // namespace

TestDisplayData::TestDisplayData()
{
  TestSelf = this;
  InitNumbers();
}

TestDisplayData::~TestDisplayData()
{
  ReleaseTransforms();
  UninitializeMesh();
  if (TestSelf == this)
  {
    TestSelf = nullptr;
  }
}

void TestDisplayData::InitNumbers()
{
  m_Count = 4;
  m_InputWidth = 260;
  m_InputHeight = 110;
  m_XSpacing = 180;
  m_YSpacing = 200;
  m_Margin = 4;
  m_Columns = 4;
}

void TestDisplayData::ConstructorInit(Display *display)
{
  m_Display = display;
  ScreenCaptureCamera::SetDisplay(display);
  ScreenCaptureCamera::SetRotate(0);
}

void TestDisplayData::ReleaseTransforms()
{
  if (!m_Transforms)
  {
    return;
  }
  for (int i = 0; i < m_TransformCount; ++i)
  {
    ReleaseCountedObject(m_Transforms[i]);
  }
  delete[] m_Transforms;
  m_Transforms = nullptr;
  m_TransformCount = 0;
}

void TestDisplayData::InitializeFakeMonitors()
{
  ReleaseTransforms();
  if (!m_Display)
  {
    return;
  }
  m_Display->Reset();
  m_Display->InitializeForAddingMonitors(m_Count);
  for (int i = 0; i < m_Count; ++i)
  {
    int across = 0;
    int down = 0;
    m_Display->AddClusterMonitor(GetMinX(i), GetMinY(i), GetMinX(i) + m_InputWidth,
                                 GetMinY(i) + m_InputHeight, across, down);
  }
  m_Transforms = new Transform *[size_t(m_Count)];
  m_TransformCount = m_Count;
  for (int i = 0; i < m_Count; ++i)
  {
    m_Transforms[i] = Transform::New();
    int left = 0, top = 0, right = 0, bottom = 0;
    m_Display->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
    auto input = MakeNew<Picture>();
    input->SetWidth(std::max(right - left, 0));
    input->SetHeight(std::max(bottom - top, 0));
    input->Allocate();
    input->Zero();
    m_Transforms[i]->SetInput(input.Get());
  }
  InitDisplayDistortions();
}

void TestDisplayData::InitDisplayDistortions()
{
  if (!m_Transforms || !m_Display)
  {
    return;
  }
  unsigned char const black[3] = {0, 0, 0};
  for (int i = 0; i < m_TransformCount; ++i)
  {
    Transform *t = m_Transforms[i];
    t->SetFillColor(black);
    Matrix3x3 *m = t->GetMatrix();
    m->Identity();
    if (i < 4)
    {
      m->SetElement(0, 2, -double((i % m_Columns) * m_XSpacing + m_Margin));
      double const rowShift = double((i / m_Columns) * m_YSpacing + m_Margin);
      if (i == 0)
      {
        m->SetElement(1, 0, 0.05);
        m->SetElement(1, 2, double((0 / m_Columns) * m_YSpacing) - m_Margin - 0.05 * m_InputWidth);
      }
      else if (i == 3)
      {
        m->SetElement(1, 0, -0.05);
        m->SetElement(1, 2, double(m_Columns - 2) * m_InputWidth * 0.05 - rowShift);
      }
      else
      {
        m->SetElement(1, 2, -rowShift);
      }
    }
    t->SetOutputImageSize(m_Display->GetInputTextureWidth(), m_Display->GetInputTextureHeight());
    t->GetOutput()->Zero();
  }
}

void TestDisplayData::PrepareClear(int const &pattern)
{
  if (!m_Transforms)
  {
    return;
  }
  for (int i = 0; i < m_TransformCount; ++i)
  {
    Transform *t = m_Transforms[i];
    if (pattern == 0)
    {
      t->GetOutput()->Zero();
      continue;
    }
    Picture *input = t->GetInput();
    int const w = input->GetWidth();
    int const h = input->GetHeight();
    if (w <= 0 || h <= 0 || !input->GetDataPointer())
    {
      continue;
    }
    auto board = MakeNew<CheckerBoardSource<Picture>>();
    board->SetOutputImageSize(w, h);
    board->SetCheckerSizeX(20);
    board->SetCheckerSizeY(20);
    board->SetForeground(100);
    board->SetBackground(0);
    board->Update();
    input->Paste(*board->GetOutput(), 0, 0);
    // The frame, in the picture's byte order.
    unsigned char const topLeft[3] = {0, 255, 255};
    unsigned char const bottomColour[3] = {0, 0, 255};
    unsigned char const rightColour[3] = {0, 255, 0};
    for (int x = 0; x < w; ++x)
    {
      std::copy(topLeft, topLeft + 3, input->GetPixel(x, 0));
      std::copy(bottomColour, bottomColour + 3, input->GetPixel(x, h - 1));
    }
    for (int y = 0; y < h; ++y)
    {
      std::copy(topLeft, topLeft + 3, input->GetPixel(0, y));
      std::copy(rightColour, rightColour + 3, input->GetPixel(w - 1, y));
    }
    t->Update();
  }
}

void TestDisplayData::PreparePushBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1,
                                       unsigned const &y1, void *data)
{
  if (!m_Transforms || !m_Display || !data || x1 <= x0 || y1 <= y0)
  {
    return;
  }
  // The pushed picture as a Data2D over the caller's bytes.
  auto pushed = MakeNew<Picture>();
  pushed->SetWidth(int(x1 - x0));
  pushed->SetHeight(int(y1 - y0));
  if (pushed->Allocate() != 0)
  {
    return;
  }
  std::copy_n(static_cast<unsigned char const *>(data), size_t(x1 - x0) * (y1 - y0) * 3,
              pushed->GetDataPointer());
  for (int i = 0; i < m_TransformCount; ++i)
  {
    int left = 0, top = 0, right = 0, bottom = 0;
    m_Display->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
    int const ox0 = std::max(left, int(x0));
    int const oy0 = std::max(top, int(y0));
    int const ox1 = std::min(right, int(x1));
    int const oy1 = std::min(bottom, int(y1));
    if (ox0 >= ox1 || oy0 >= oy1)
    {
      continue;
    }
    Picture *part = pushed->Crop(ox0 - int(x0), oy0 - int(y0), ox1 - int(x0), oy1 - int(y0));
    if (!part)
    {
      continue;
    }
    m_Transforms[i]->GetInput()->Paste(*part, ox0 - left, oy0 - top);
    part->UnRegister();
    m_Transforms[i]->Update();
  }
}

TestDisplayData::Picture *TestDisplayData::GetAllOutputBytes() const
{
  if (!m_Transforms || m_TransformCount == 0)
  {
    return nullptr;
  }
  Picture const *first = m_Transforms[0]->GetOutput();
  Picture *all = Picture::New();
  all->SetWidth(first->GetWidth());
  all->SetHeight(first->GetHeight());
  if (all->Allocate() != 0)
  {
    all->UnRegister();
    return nullptr;
  }
  all->Zero();
  uint64_t const n = all->GetNumElements();
  unsigned char *sum = all->GetDataPointer();
  for (int i = 0; i < m_TransformCount; ++i)
  {
    Picture const *out = m_Transforms[i]->GetOutput();
    if (!out->GetDataPointer() || out->GetNumElements() != n)
    {
      continue;
    }
    unsigned char const *p = out->GetDataPointer();
    for (uint64_t k = 0; k < n; ++k)
    {
      sum[k] = (unsigned char)(sum[k] + p[k]);
    }
  }
  return all;
}

void TestDisplayData::ShowDefaultImage()
{
  if (!m_Display)
  {
    return;
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  m_Display->GetFullWindowSize(left, top, right, bottom);
  int const w = right - left;
  int const h = bottom - top;
  if (w <= 0 || h <= 0)
  {
    return;
  }
  auto grid = MakeNew<GridOfLinesSource<Picture>>();
  grid->SetOutputImageSize(w, h);
  grid->SetLineThickness(2);
  grid->SetLineSpacing(20);
  unsigned char const yellow[3] = {200, 200, 0};
  unsigned char const black[3] = {0, 0, 0};
  grid->SetForeground(yellow);
  grid->SetBackground(black);
  grid->Update();
  if (m_Tuv)
  {
    // In place: the writer sets the unit coordinates afresh for every call.
    for (unsigned i = 0; i < m_Tuv->GetNumElements(); ++i)
    {
      Vector2 &v = m_Tuv->GetDataPointer()[i];
      v = Vector2(v.Getx() * float(w), v.Gety() * float(h));
    }
  }
  using Warp = MeshInterpolateImage<Picture, Picture, InterpolateTriLinear<Picture>>;
  auto warp = MakeNew<Warp>();
  warp->SetInput(grid->GetOutput());
  warp->SetTriMesh(m_CalibrationMesh);
  warp->SetCorrespondences(m_Tuv);
  warp->SetAlpha(m_Alpha);
  warp->SetClearOutput(1);
  warp->SetOutputImageSize(w, h);
  warp->Update();
  ImageWriter::Write(TempFile("transform-in.tif").c_str(), grid->GetOutput());
  ImageWriter::Write(TempFile("transform-out.tif").c_str(), warp->GetOutput());
  m_Display->PushBytes(unsigned(left), unsigned(top), unsigned(right), unsigned(bottom),
                       warp->GetOutput()->GetDataPointer());
}

void TestDisplayData::UninitializeMesh()
{
  ReleaseCountedObject(m_CalibrationMesh);
  ReleaseCountedObject(m_Tuv);
  ReleaseCountedObject(m_Alpha);
}

void TestDisplayData::PrintSelf(std::ostream &os, Indent indent) const
{
  os << indent << "NumInput" << m_Count << "\n";
  os << indent << "InputWidth" << m_InputWidth << "\n";
  os << indent << "InputHeight" << m_InputHeight << "\n";
  os << indent << "Transform: " << (m_Transforms ? " Not Null" : " NULL") << "\n";
  for (int i = 0; m_Transforms && i < m_TransformCount; ++i)
  {
    os << indent << i << "ArrayName[i]: " << (m_Transforms[i] ? " Not Null" : " NULL") << "\n";
    if (m_Transforms[i])
    {
      m_Transforms[i]->PrintSelf(os, indent.GetNextIndent());
    }
  }
}

void TestDisplayData::TestCorrespondences(DataArray<Vector2> **points, int const &number)
{
  TestDisplayData const *self = TestSelf;
  if (!points || !self || number <= 0 || !points[0])
  {
    return;
  }
  for (int j = 1; j < number; ++j)
  {
    if (!points[j])
    {
      continue;
    }
    float const sx = float(self->m_InputWidth * (j / self->m_Columns) -
                           (j % self->m_Columns) * self->m_XSpacing);
    float const sy = float(self->m_InputHeight * (j % self->m_Columns) -
                           self->m_YSpacing * (j / self->m_Columns));
    unsigned const n = std::min(points[0]->GetNumElements(), points[j]->GetNumElements());
    for (unsigned k = 0; k < n; ++k)
    {
      Vector2 const &a = points[0]->GetDataPointer()[k];
      Vector2 const &b = points[j]->GetDataPointer()[k];
      if (IsUnset(a) || IsUnset(b))
      {
        continue;
      }
      float const dx = b.Getx() - a.Getx() - sx;
      float const dy = b.Gety() - a.Gety() - sy;
      float const d = std::sqrt(dx * dx + dy * dy);
      if (d > 0.01f)
      {
        kvxErrorAtLineMacro(638, << "Found the wrong shift at vertex" << k << " with display " << j
                                 << " : " << d);
      }
    }
  }
}

void TestDisplayData::TestProjCalCorrespondences(int const &monitor, int const &dx, int const &dy,
                                                 DataArray<Vector2> &points,
                                                 RectilinearGrid const &grid,
                                                 DataArray<float> const &weights)
{
  TestDisplayData const *self = TestSelf;
  Transform const *t = self ? self->GetTransform(monitor) : nullptr;
  if (!t)
  {
    return;
  }
  Matrix3x3 const *m = t->GetMatrix();
  unsigned const n = std::min({points.GetNumElements(), weights.GetNumElements(),
                               unsigned(std::max(grid.GetNumPoints(), 0))});
  for (unsigned k = 0; k < n; ++k)
  {
    if (!(weights.GetDataPointer()[k] > 0.0f))
    {
      continue;
    }
    int const column = int(k) % grid.GetNumx();
    int const row = int(k) / grid.GetNumx();
    Vector2 const &p = points.GetDataPointer()[k];
    // The camera point carried back through the monitor's map to its input.
    double const ix =
        m->GetElement(0, 0) * p.Getx() + m->GetElement(0, 1) * p.Gety() + m->GetElement(0, 2) + dx;
    double const iy =
        m->GetElement(1, 0) * p.Getx() + m->GetElement(1, 1) * p.Gety() + m->GetElement(1, 2) + dy;
    double const gx = grid.GetPointx(column);
    double const gy = grid.GetPointy(row);
    double const d2 = (ix - gx) * (ix - gx) + (iy - gy) * (iy - gy);
    if (d2 > 0.01)
    {
      kvxErrorAtLineMacro(495, << "Did not get expected correspondence");
      kvxMessageAtLineMacro(501, << "Input: " << gx << " " << gy << " Found Input: " << ix << " "
                                 << iy);
      kvxMessageAtLineMacro(515, << "Output: " << p.Getx() << " " << p.Gety()
                                 << " Found Output: " << p.Getx() << " " << p.Gety());
      kvxMessageAtLineMacro(520, << "InDiff: " << ix - gx << " " << iy - gy);
      kvxMessageAtLineMacro(525, << "OutDiff: " << 0 << " " << 0);
    }
  }
}
} // namespace kvx

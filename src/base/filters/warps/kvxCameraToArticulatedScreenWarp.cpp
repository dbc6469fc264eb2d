#include "kvxCameraToArticulatedScreenWarp.h"

#include "kvxFindKeystoneParameters.h"
#include "kvxLog.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>
#include <vector>

namespace kvx
{
namespace
{
// The log keeps the line numbers by which these messages are known.
int const NearestBoxLine = 155;
int const NearestSectionLine = 166;

void LogMessageAt(int line, std::string const &text)
{
  std::ostringstream os;
  os << "Message:" << SourceTag(__FILE__) << ", " << line << ": " << text << "\n";
  OutputWindowReportMessage(os.str().c_str());
}

// A picture position: truncated, and kept within int for points far away.
int ToPixel(double v)
{
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

unsigned char const MeasuredValue = 100;
unsigned char const ModelValue = 250;
} // namespace

CameraToArticulatedScreenWarp::CameraToArticulatedScreenWarp()
    : m_ScreenSpaceCoordinates(NonUniformRectilinearGrid::New())
{
}

CameraToArticulatedScreenWarp::~CameraToArticulatedScreenWarp()
{
  ReleaseCountedObject(m_ScreenSpaceCoordinates);
  ReleaseCountedObject(m_CameraSpaceBoundingBoxes);
  ReleaseCountedObject(m_CameraCoordinates);
  ReleaseCountedObject(m_ActiveSections);
  this->ReleaseSectionWarps();
}

void CameraToArticulatedScreenWarp::ReleaseSectionWarps()
{
  if (!m_SectionWarps)
  {
    return;
  }
  for (unsigned k = 0; k < m_SectionWarps->GetNumElements(); ++k)
  {
    if (GeneralizedMatrixKeystoneWarp *w = (*m_SectionWarps)[k])
    {
      w->UnRegister();
    }
  }
  ReleaseCountedObject(m_SectionWarps);
}

void CameraToArticulatedScreenWarp::SetSectionWarps(SectionWarpArray *warps)
{
  if (warps == m_SectionWarps)
  {
    return;
  }
  if (warps)
  {
    warps->Register();
    for (unsigned k = 0; k < warps->GetNumElements(); ++k)
    {
      if (GeneralizedMatrixKeystoneWarp *w = (*warps)[k])
      {
        w->Register();
      }
    }
  }
  this->ReleaseSectionWarps();
  m_SectionWarps = warps;
}

GeneralizedMatrixKeystoneWarp *
CameraToArticulatedScreenWarp::GetSectionWarp(unsigned const &k) const
{
  if (!m_SectionWarps || !m_SectionWarps->GetDataPointer() || k >= m_SectionWarps->GetNumElements())
  {
    return nullptr;
  }
  return (*m_SectionWarps)[k];
}

void CameraToArticulatedScreenWarp::GetNumSectionWarps(int &n) const
{
  n = m_SectionWarps ? static_cast<int>(m_SectionWarps->GetNumElements()) : 0;
}

int CameraToArticulatedScreenWarp::GetNumActiveSections() const
{
  return m_ActiveSections ? static_cast<int>(m_ActiveSections->GetNumElements()) : 0;
}

void CameraToArticulatedScreenWarp::SetAllActiveSections()
{
  int const n = m_ScreenSpaceCoordinates ? m_ScreenSpaceCoordinates->GetNumRectangularRegions() : 0;
  auto *all = DataArray<int>::New();
  all->SetNumElements(static_cast<unsigned>(std::max(n, 0)));
  if (all->Allocate() == KVX_SUCCESS)
  {
    for (int k = 0; k < n; ++k)
    {
      (*all)[k] = k;
    }
  }
  this->SetActiveSections(all);
  all->Release();
}

int CameraToArticulatedScreenWarp::CreateSectionWarps(int const &width, int const &height)
{
  NonUniformRectilinearGrid const *grid = m_ScreenSpaceCoordinates;
  int const nx = grid ? grid->GetNumx() : 0;
  int const ny = grid ? grid->GetNumy() : 0;
  if (nx < 2 || ny < 2)
  {
    kvxErrorMacro(<< "The screen grid of " << nx << " x " << ny << " nodes has no section");
    return KVX_INVALID_PARAMETERS;
  }
  if (!m_CameraCoordinates || !m_CameraCoordinates->GetDataPointer() ||
      m_CameraCoordinates->GetNumElements() < static_cast<unsigned>(nx * ny))
  {
    kvxErrorMacro(<< "The section warps need one camera pixel for each of the " << nx * ny
                  << " grid nodes");
    return KVX_INVALID_PARAMETERS;
  }
  if (!m_ActiveSections)
  {
    this->SetAllActiveSections();
  }
  int const n = this->GetNumActiveSections();
  int const cells = grid->GetNumRectangularRegions();
  for (int k = 0; k < n; ++k)
  {
    if (this->GetActiveSection(k) < 0 || this->GetActiveSection(k) >= cells)
    {
      kvxErrorMacro(<< "Active section " << this->GetActiveSection(k) << " is not one of the "
                    << cells << " sections of the grid");
      return KVX_INVALID_PARAMETERS;
    }
  }

  auto *warps = SectionWarpArray::New();
  warps->SetNumElements(static_cast<unsigned>(n));
  if (int const err = warps->Allocate())
  {
    warps->Release();
    return err;
  }
  Vector2 const *camera = m_CameraCoordinates->GetDataPointer();
  for (int k = 0; k < n; ++k)
  {
    int i = 0;
    int j = 0;
    grid->RegionIdToIJRegion(this->GetActiveSection(k), i, j);
    GeneralizedMatrixKeystoneWarp *w = GeneralizedMatrixKeystoneWarp::New();
    w->SetCameraPoints(OrderedQuadrilateral(camera[j * nx + i], camera[j * nx + i + 1],
                                            camera[(j + 1) * nx + i],
                                            camera[(j + 1) * nx + i + 1]));
    w->SetRectPoints(grid->GetRegion(i, j));
    w->SetCenterX((width - 1) / 2.0);
    w->SetCenterY((height - 1) / 2.0);
    (*warps)[k] = w;
  }
  this->SetSectionWarps(warps);
  // The warp now holds the array and every section warp.
  for (int k = 0; k < n; ++k)
  {
    (*warps)[k]->UnRegister();
  }
  warps->Release();
  return KVX_SUCCESS;
}

int CameraToArticulatedScreenWarp::FindSectionWarpsFromBothCoordinateSets(int const &width,
                                                                          int const &height)
{
  if (int const err = this->CreateSectionWarps(width, height))
  {
    return err;
  }
  if (m_SectionWarps->GetNumElements() > 0)
  {
    FindKeystoneParameters::ArbitraryMatrixGuessC(
        m_SectionWarps->GetDataPointer(), static_cast<int>(m_SectionWarps->GetNumElements()));
  }
  return KVX_SUCCESS;
}

void CameraToArticulatedScreenWarp::CreateCameraSpaceBoundingBoxes()
{
  if (!m_ActiveSections)
  {
    this->SetAllActiveSections();
  }
  int n = 0;
  this->GetNumSectionWarps(n);
  auto *boxes = DataArray<Rectangle>::New();
  boxes->SetNumElements(static_cast<unsigned>(n));
  if (boxes->Allocate() == KVX_SUCCESS)
  {
    for (int k = 0; k < n; ++k)
    {
      Vector2 lo;
      Vector2 hi;
      if (GeneralizedMatrixKeystoneWarp const *w = this->GetSectionWarp(k))
      {
        Vector2::GetBoundingBox(w->GetCameraPoints().GetPoints(), 4, lo, hi);
      }
      (*boxes)[k] = Rectangle(lo, hi);
    }
  }
  SetCountedObject(m_CameraSpaceBoundingBoxes, boxes);
  boxes->Release();
}

int CameraToArticulatedScreenWarp::AreWeInScreenSpaceSection(int const &regionId, double const &x,
                                                             double const &y,
                                                             double &distance) const
{
  NonUniformRectilinearGrid const *grid = m_ScreenSpaceCoordinates;
  if (!grid || regionId < 0 || regionId >= grid->GetNumRectangularRegions())
  {
    distance = DBL_MAX;
    return 0;
  }
  int i = 0;
  int j = 0;
  grid->RegionIdToIJRegion(regionId, i, j);
  double const x0 = grid->GetPointx(i);
  double const x1 = grid->GetPointx(i + 1);
  double const y0 = grid->GetPointy(j);
  double const y1 = grid->GetPointy(j + 1);
  if (x0 <= x && x <= x1 && y0 <= y && y <= y1)
  {
    distance = 0.0;
    return 1;
  }
  distance = std::max({0.0, x0 - x, y0 - y, y - y1, x - x1});
  return 0;
}

void CameraToArticulatedScreenWarp::Forward(double const &x, double const &y, double &u,
                                            double &v) const
{
  NonUniformRectilinearGrid const *grid = m_ScreenSpaceCoordinates;
  int const nx = grid ? grid->GetNumx() : 0;
  int const ny = grid ? grid->GetNumy() : 0;
  int n = 0;
  this->GetNumSectionWarps(n);
  if (nx < 2 || ny < 2 || n == 0 || this->GetNumActiveSections() != n)
  {
    kvxErrorMacro(<< "The articulated screen warp has no section warps to map through");
    u = -5.0;
    v = -5.0;
    return;
  }
  // Outside the grid the nearest border section.
  int i = std::clamp(grid->FindSectionx(static_cast<float>(x)), 0, nx - 2);
  int j = std::clamp(grid->FindSectiony(static_cast<float>(y)), 0, ny - 2);
  int const region = i + j * (nx - 1);
  // With every section active the region id is the index; otherwise the
  // section of that id, or the active section nearest to the point.
  int k = region;
  if (k >= n || this->GetActiveSection(k) != region)
  {
    k = 0;
    double best = DBL_MAX;
    for (int s = 0; s < n; ++s)
    {
      double d = 0.0;
      this->AreWeInScreenSpaceSection(this->GetActiveSection(s), x, y, d);
      if (this->GetActiveSection(s) == region)
      {
        k = s;
        break;
      }
      if (d < best)
      {
        best = d;
        k = s;
      }
    }
  }
  this->GetSectionWarp(k)->Forward(x, y, u, v);
}

void CameraToArticulatedScreenWarp::Forward(float const &x, float const &y, float &u,
                                            float &v) const
{
  double du = 0.0;
  double dv = 0.0;
  this->CameraToArticulatedScreenWarp::Forward(static_cast<double>(x), static_cast<double>(y), du,
                                               dv);
  u = static_cast<float>(du);
  v = static_cast<float>(dv);
}

void CameraToArticulatedScreenWarp::Forward(Vector2 const &in, Vector2 &out) const
{
  this->CameraToArticulatedScreenWarp::Forward(in.Getx(), in.Gety(), out.Setx(), out.Sety());
}

int CameraToArticulatedScreenWarp::Invert(double const &u, double const &v, double &x,
                                          double &y) const
{
  int n = 0;
  this->GetNumSectionWarps(n);
  if (n > 0 && (!m_CameraSpaceBoundingBoxes ||
                m_CameraSpaceBoundingBoxes->GetNumElements() < static_cast<unsigned>(n) ||
                this->GetNumActiveSections() < n))
  {
    kvxErrorMacro(<< "The articulated screen warp needs its camera-space boxes (Initialize)");
    return KVX_FAILURE;
  }
  Vector2 const pixel(static_cast<float>(u), static_cast<float>(v));
  bool haveBest = false;
  double bestDistance = 0.0;
  double bestX = 0.0;
  double bestY = 0.0;
  double nearestBoxDistance = DBL_MAX;
  int nearest = -1;
  for (int k = 0; k < n; ++k)
  {
    float const d = (*m_CameraSpaceBoundingBoxes)[k].GetLInfinityDistanceToInterior(pixel);
    if (d < m_CameraSpaceEpsilon)
    {
      if (this->GetSectionWarp(k)->Invert(u, v, x, y) == KVX_SUCCESS)
      {
        double distance = 0.0;
        if (this->AreWeInScreenSpaceSection(this->GetActiveSection(k), x, y, distance))
        {
          return KVX_SUCCESS;
        }
        if (!haveBest || distance < bestDistance)
        {
          haveBest = true;
          bestDistance = distance;
          bestX = x;
          bestY = y;
        }
      }
    }
    else if (d < nearestBoxDistance)
    {
      nearestBoxDistance = d;
      nearest = k;
    }
  }
  if (haveBest)
  {
    x = bestX;
    y = bestY;
    if (!m_Quiet)
    {
      std::ostringstream text;
      text << "x,y, dist " << x << "," << y << " " << bestDistance;
      LogMessageAt(NearestSectionLine, text.str());
    }
    return KVX_SUCCESS;
  }
  if (!m_Quiet)
  {
    std::ostringstream text;
    text << "x,y, bboxdist " << x << "," << y << " " << nearestBoxDistance;
    LogMessageAt(NearestBoxLine, text.str());
  }
  if (nearest < 0)
  {
    return KVX_FAILURE;
  }
  return this->GetSectionWarp(nearest)->Invert(u, v, x, y);
}

int CameraToArticulatedScreenWarp::Invert(float const &u, float const &v, float &x, float &y) const
{
  double dx = x;
  double dy = y;
  int const result = this->CameraToArticulatedScreenWarp::Invert(static_cast<double>(u),
                                                                 static_cast<double>(v), dx, dy);
  if (result == KVX_SUCCESS)
  {
    x = static_cast<float>(dx);
    y = static_cast<float>(dy);
  }
  return result;
}

int CameraToArticulatedScreenWarp::Invert(Vector2 const &in, Vector2 &out) const
{
  return this->CameraToArticulatedScreenWarp::Invert(in.Getx(), in.Gety(), out.Setx(), out.Sety());
}

void CameraToArticulatedScreenWarp::VirtualForward(double const &x, double const &y, double &u,
                                                   double &v) const
{
  this->CameraToArticulatedScreenWarp::Forward(x, y, u, v);
}

void CameraToArticulatedScreenWarp::VirtualInvert(double const &u, double const &v, double &x,
                                                  double &y) const
{
  this->CameraToArticulatedScreenWarp::Invert(u, v, x, y);
}

Data2D<unsigned char, 1> *CameraToArticulatedScreenWarp::VisualizeAgreement() const
{
  auto *picture = Data2D<unsigned char, 1>::New();
  NonUniformRectilinearGrid const *grid = m_ScreenSpaceCoordinates;
  int const nx = grid ? grid->GetNumx() : 0;
  int const ny = grid ? grid->GetNumy() : 0;
  if (!m_CameraCoordinates || !m_CameraCoordinates->GetDataPointer() ||
      m_CameraCoordinates->GetNumElements() < static_cast<unsigned>(nx * ny))
  {
    kvxErrorMacro(<< "No camera pixels to draw the agreement of");
    return picture;
  }
  Vector2 const *camera = m_CameraCoordinates->GetDataPointer();
  Vector2 lo;
  Vector2 hi;
  Vector2::GetBoundingBox(camera, nx * ny, lo, hi);
  lo -= Vector2(50, 50);
  hi += Vector2(50, 50);
  float const w = hi.Getx() - lo.Getx();
  float const h = hi.Gety() - lo.Gety();
  picture->SetWidth(4 * (static_cast<int>(std::floor(w + 1.0f)) / 4) + 4);
  picture->SetHeight(static_cast<int>(std::floor(h + 1.0f)));
  if (picture->Allocate() != KVX_SUCCESS)
  {
    return picture;
  }
  picture->Zero();
  auto forward = [&](int i, int j, int &px, int &py)
  {
    double u = 0.0;
    double v = 0.0;
    this->VirtualForward(grid->GetPointx(i), grid->GetPointy(j), u, v);
    px = ToPixel(u - lo.Getx());
    py = ToPixel(v - lo.Gety());
  };
  auto link = [&](int i0, int j0, int i1, int j1)
  {
    Vector2 const &a = camera[j0 * nx + i0];
    Vector2 const &b = camera[j1 * nx + i1];
    if (!a.IsInitialized() || !b.IsInitialized())
    {
      return;
    }
    picture->DrawLine(&MeasuredValue, ToPixel(a.Getx() - lo.Getx()), ToPixel(a.Gety() - lo.Gety()),
                      ToPixel(b.Getx() - lo.Getx()), ToPixel(b.Gety() - lo.Gety()));
    int ax = 0;
    int ay = 0;
    int bx = 0;
    int by = 0;
    forward(i0, j0, ax, ay);
    forward(i1, j1, bx, by);
    picture->DrawLine(&ModelValue, ax, ay, bx, by);
  };
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      if (i + 1 < nx)
      {
        link(i, j, i + 1, j);
      }
      if (j + 1 < ny)
      {
        link(i, j, i, j + 1);
      }
    }
  }
  return picture;
}

Data2D<unsigned char, 1> *
CameraToArticulatedScreenWarp::VisualizeAgreement2(int const &width, int const &height) const
{
  auto *picture = Data2D<unsigned char, 1>::New();
  picture->SetWidth(width);
  picture->SetHeight(height);
  if (picture->Allocate() != KVX_SUCCESS)
  {
    return picture;
  }
  picture->Zero();
  NonUniformRectilinearGrid const *grid = m_ScreenSpaceCoordinates;
  int const nx = grid ? grid->GetNumx() : 0;
  int const ny = grid ? grid->GetNumy() : 0;
  if (nx < 2 || ny < 2 || !m_CameraCoordinates || !m_CameraCoordinates->GetDataPointer() ||
      m_CameraCoordinates->GetNumElements() < static_cast<unsigned>(nx * ny))
  {
    kvxErrorMacro(<< "No grid and camera pixels to draw the agreement of");
    return picture;
  }
  double const x0 = grid->GetPointx(0);
  double const y0 = grid->GetPointy(0);
  double const sx = (width - 10.0) / (grid->GetLastPointx() - x0);
  double const sy = (height - 10.0) / (grid->GetLastPointy() - y0);
  auto px = [&](double x) { return ToPixel((x - x0 + 5.0) * sx); };
  auto py = [&](double y) { return ToPixel((y - y0 + 5.0) * sy); };
  // Every measurement inverted, seen or not.
  std::vector<double> ix(static_cast<size_t>(nx * ny), 0.0);
  std::vector<double> iy(static_cast<size_t>(nx * ny), 0.0);
  Vector2 const *camera = m_CameraCoordinates->GetDataPointer();
  for (int n = 0; n < nx * ny; ++n)
  {
    this->VirtualInvert(camera[n].Getx(), camera[n].Gety(), ix[n], iy[n]);
  }
  auto link = [&](int a, int b, int ia, int ja, int ib, int jb)
  {
    picture->DrawLine(&ModelValue, px(grid->GetPointx(ia)), py(grid->GetPointy(ja)),
                      px(grid->GetPointx(ib)), py(grid->GetPointy(jb)));
    picture->DrawLine(&MeasuredValue, px(ix[a]), py(iy[a]), px(ix[b]), py(iy[b]));
  };
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      int const n = j * nx + i;
      if (i + 1 < nx)
      {
        link(n, n + 1, i, j, i + 1, j);
      }
      if (j + 1 < ny)
      {
        link(n, n + nx, i, j, i, j + 1);
      }
    }
  }
  return picture;
}

void CameraToArticulatedScreenWarp::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "ScreenSpaceCoordinates:", m_ScreenSpaceCoordinates);
  PrintObjectField(os, indent, "m_CameraCoordinates:", m_CameraCoordinates);
  PrintObjectField(os, indent, "SectionWarps:", m_SectionWarps);
  PrintObjectField(os, indent, "ActiveSections:", m_ActiveSections);
  PrintObjectField(os, indent, "CameraSpaceBoundingBox", m_CameraSpaceBoundingBoxes);
  os << indent << "CameraSpaceEpsilon" << m_CameraSpaceEpsilon << "\n";
}
} // namespace kvx

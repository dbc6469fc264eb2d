#include "kvxCameraToCaveScreenWarp.h"

#include "kvxLog.h"
#include "kvxNRMat.h"
#include "kvxNRVec.h"
#include "kvxSmoothCorrespondencesPolynomial.h"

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
int const SectionTriedLine = 184;
int const SectionChosenLine = 197;

void LogMessageAt(int line, std::string const &text)
{
  std::ostringstream os;
  os << "Message:" << SourceTag(__FILE__) << ", " << line << ": " << text << "\n";
  OutputWindowReportMessage(os.str().c_str());
}

// Rows of the joint table.
enum TableRow
{
  RowR01 = 0,
  RowR11,
  RowR21,
  RowR00,
  RowR10,
  RowR20,
  RowTx,
  RowTy,
  RowTz,
  NumTableRows
};
} // namespace

CameraToCaveScreenWarp::~CameraToCaveScreenWarp()
{
  ReleaseCountedObject(m_ProjectionSolver);
  ReleaseCountedObject(m_XConstraints);
  ReleaseCountedObject(m_YConstraints);
  ReleaseCountedObject(m_ZConstraints);
}

bool CameraToCaveScreenWarp::IsValidWall(int const &w)
{
  switch (w)
  {
  case CaveParameters::CAVE_TOP:
  case CaveParameters::CAVE_LEFT:
  case CaveParameters::CAVE_FRONT:
  case CaveParameters::CAVE_RIGHT:
  case CaveParameters::CAVE_BOTTOM:
  case CaveParameters::CAVE_BACK:
    return true;
  default:
    return false;
  }
}

bool CameraToCaveScreenWarp::CanSeeWall(int const &w) const
{
  int const n = this->GetNumActiveSections();
  for (int k = 0; k < n; ++k)
  {
    if (this->GetActiveSection(k) == w)
    {
      return true;
    }
  }
  return false;
}

bool CameraToCaveScreenWarp::CanSeeWallAbove(int const &w) const
{
  return IsValidWall(w - 3) && this->CanSeeWall(w - 3);
}

bool CameraToCaveScreenWarp::CanSeeWallBelow(int const &w) const
{
  return IsValidWall(w + 3) && this->CanSeeWall(w + 3);
}

bool CameraToCaveScreenWarp::CanSeeWallLeft(int const &w) const
{
  if (w % 3 == 0)
  {
    return false;
  }
  return IsValidWall(w - 1) && this->CanSeeWall(w - 1);
}

bool CameraToCaveScreenWarp::CanSeeWallRight(int const &w) const
{
  if ((w + 1) % 3 == 0)
  {
    return false;
  }
  return IsValidWall(w + 1) && this->CanSeeWall(w + 1);
}

GeneralizedMatrixKeystoneWarp *CameraToCaveScreenWarp::GetWallSectionWarp(int const &w) const
{
  int const n = this->GetNumActiveSections();
  for (int k = 0; k < n; ++k)
  {
    if (this->GetActiveSection(k) == w)
    {
      return this->GetSectionWarp(static_cast<unsigned>(k));
    }
  }
  return nullptr;
}

bool CameraToCaveScreenWarp::ConstraintExists(unsigned const &j, unsigned const &i,
                                              ConstraintType const &kind) const
{
  DataArray<Vector2> const *list = kind == XConstraint   ? m_XConstraints
                                   : kind == YConstraint ? m_YConstraints
                                                         : m_ZConstraints;
  if (!list || !list->GetDataPointer())
  {
    return false;
  }
  float const a = static_cast<float>(this->GetActiveSection(static_cast<int>(j)));
  float const b = static_cast<float>(this->GetActiveSection(static_cast<int>(i)));
  for (unsigned k = 0; k < list->GetNumElements(); ++k)
  {
    Vector2 const &pair = (*list)[k];
    if ((pair.Getx() == a && pair.Gety() == b) || (pair.Getx() == b && pair.Gety() == a))
    {
      return true;
    }
  }
  return false;
}

void CameraToCaveScreenWarp::FillConstraintMatrix(int **table, int n) const
{
  if (n <= 0)
  {
    return;
  }
  for (int r = 0; r < NumTableRows - 1; ++r)
  {
    table[r][0] = r;
  }
  // The first section's tz is fixed at 1: it sets the common scale.
  table[RowTz][0] = -1;
  int next = NumTableRows - 1;
  struct Group
  {
    int firstRow;
    ConstraintType kind;
  };
  Group const groups[3] = {{RowR01, YConstraint}, {RowR00, XConstraint}, {RowTx, ZConstraint}};
  for (int i = 1; i < n; ++i)
  {
    for (Group const &g : groups)
    {
      int shared = -1;
      for (int j = 0; j < i && shared < 0; ++j)
      {
        if (this->ConstraintExists(static_cast<unsigned>(j), static_cast<unsigned>(i), g.kind))
        {
          shared = j;
        }
      }
      for (int r = g.firstRow; r < g.firstRow + 3; ++r)
      {
        table[r][i] = shared >= 0 ? table[r][shared] : next++;
      }
    }
  }
}

int CameraToCaveScreenWarp::JointMatrixGuess(GeneralizedMatrixKeystoneWarp **warps, int const &n,
                                             int const *const *index, bool freeScale)
{
  if (!warps || !index || n <= 0)
  {
    kvxErrorMacro(<< "The joint guess needs warps and their unknowns");
    return KVX_INVALID_PARAMETERS;
  }
  int unknowns = 0;
  for (int r = 0; r < NumTableRows; ++r)
  {
    for (int j = 0; j < n; ++j)
    {
      unknowns = std::max(unknowns, index[r][j] + 1);
    }
  }
  // Every entry an equation uses must name an unknown.
  for (int j = 0; j < n; ++j)
  {
    int const used = (freeScale && j > 0) ? NumTableRows : NumTableRows - 1;
    for (int r = 0; r < used; ++r)
    {
      if (index[r][j] < 0)
      {
        kvxErrorMacro(<< "Entry " << r << " of warp " << j << " names no unknown");
        return KVX_INVALID_PARAMETERS;
      }
    }
    if (!warps[j])
    {
      kvxErrorMacro(<< "Warp " << j << " of the joint guess is missing");
      return KVX_INVALID_PARAMETERS;
    }
  }

  // Two equations per corner, with a = u - cx and b = v - cy:
  //   -X R00 - Y R01 - tx + a X R20 + a Y R21 (+ a tz) = -a (or 0 with tz free)
  //   -X R10 - Y R11 - ty + b X R20 + b Y R21 (+ b tz) = -b (or 0)
  int const rows = 8 * n;
  std::vector<double> a(static_cast<size_t>(rows) * unknowns, 0.0);
  std::vector<double> rhs(static_cast<size_t>(rows), 0.0);
  for (int j = 0; j < n; ++j)
  {
    GeneralizedMatrixKeystoneWarp const *w = warps[j];
    bool const scaleIsFree = freeScale && j > 0;
    for (int k = 0; k < 4; ++k)
    {
      Vector2 const &camera = w->GetCameraPoints().GetPoint(k);
      Vector2 const &rect = w->GetRectPoints().GetPoint(k);
      double const X = rect.Getx();
      double const Y = rect.Gety();
      double const du = camera.Getx() - w->GetCenterX();
      double const dv = camera.Gety() - w->GetCenterY();
      double *ex = &a[static_cast<size_t>(8 * j + 2 * k) * unknowns];
      double *ey = ex + unknowns;
      ex[index[RowR00][j]] += -X;
      ex[index[RowR01][j]] += -Y;
      ex[index[RowTx][j]] += -1.0;
      ex[index[RowR20][j]] += du * X;
      ex[index[RowR21][j]] += du * Y;
      ey[index[RowR10][j]] += -X;
      ey[index[RowR11][j]] += -Y;
      ey[index[RowTy][j]] += -1.0;
      ey[index[RowR20][j]] += dv * X;
      ey[index[RowR21][j]] += dv * Y;
      if (scaleIsFree)
      {
        ex[index[RowTz][j]] += du;
        ey[index[RowTz][j]] += dv;
      }
      else
      {
        rhs[8 * j + 2 * k] = -du;
        rhs[8 * j + 2 * k + 1] = -dv;
      }
    }
  }
  NRMat<double> normal(unknowns, unknowns);
  NRVec<double> solution(unknowns);
  SmoothCorrespondencesPolynomial::FillInLeastSquaresMatrix(&normal, unknowns, rows, a.data());
  SmoothCorrespondencesPolynomial::FillInLeastSquaresRHS(&solution, unknowns, rows, a.data(),
                                                         rhs.data());
  if (int const err = SmoothCorrespondencesPolynomial::InPlaceSolve(&solution, &normal, unknowns))
  {
    return err;
  }
  for (int j = 0; j < n; ++j)
  {
    auto value = [&](int r) { return solution[index[r][j]]; };
    double const tz = (freeScale && j > 0) ? value(RowTz) : 1.0;
    warps[j]->SetParameters(value(RowR00), value(RowR01), value(RowR10), value(RowR11),
                            value(RowR20), value(RowR21), value(RowTx), value(RowTy), tz);
  }
  return KVX_SUCCESS;
}

int CameraToCaveScreenWarp::FindSectionWarpsFromBothCoordinateSets(int const &width,
                                                                   int const &height)
{
  if (!m_ActiveSections)
  {
    kvxErrorMacro(<< "The cave warp needs the walls the camera sees (SetActiveSections)");
    return KVX_INVALID_PARAMETERS;
  }
  if (int const err = this->CreateSectionWarps(width, height))
  {
    return err;
  }
  int const n = static_cast<int>(m_SectionWarps->GetNumElements());
  if (n == 0)
  {
    return KVX_SUCCESS;
  }
  std::vector<int> storage(static_cast<size_t>(NumTableRows) * n, 0);
  int *table[NumTableRows];
  for (int r = 0; r < NumTableRows; ++r)
  {
    table[r] = storage.data() + static_cast<size_t>(r) * n;
  }
  this->FillConstraintMatrix(table, n);
  return JointMatrixGuess(m_SectionWarps->GetDataPointer(), n, table, true);
}

int CameraToCaveScreenWarp::FindScreenSection(double const &x, double const &y) const
{
  int const n = this->GetNumActiveSections();
  int best = -1;
  double smallest = DBL_MAX;
  for (int k = 0; k < n; ++k)
  {
    double d = 0.0;
    this->AreWeInScreenSpaceSection(this->GetActiveSection(k), x, y, d);
    if (!m_Quiet)
    {
      std::ostringstream text;
      text << d << ", section" << this->GetActiveSection(k);
      LogMessageAt(SectionTriedLine, text.str());
    }
    if (d == 0.0)
    {
      best = k;
      break;
    }
    if (d < smallest)
    {
      smallest = d;
      best = k;
    }
  }
  if (!m_Quiet && n > 0)
  {
    std::ostringstream text;
    text << best << "," << smallest;
    LogMessageAt(SectionChosenLine, text.str());
  }
  return best;
}

bool CameraToCaveScreenWarp::GetWallCorners(int const &k, Vector3 &p00, Vector3 &p10,
                                            Vector3 &p01) const
{
  NonUniformRectilinearGrid const *grid = m_ScreenSpaceCoordinates;
  int const nx = grid->GetNumx();
  DataArray<Vector3> const *world = m_ProjectionSolver->GetWorldPoints();
  if (!world || !world->GetDataPointer() ||
      world->GetNumElements() < static_cast<unsigned>(nx * grid->GetNumy()))
  {
    kvxErrorMacro(<< "The cave's projection solver needs a world point for every grid node");
    return false;
  }
  int i = 0;
  int j = 0;
  grid->RegionIdToIJRegion(this->GetActiveSection(k), i, j);
  p00 = (*world)[i + nx * j];
  p10 = (*world)[i + 1 + nx * j];
  p01 = (*world)[i + nx * (j + 1)];
  return true;
}

void CameraToCaveScreenWarp::Forward(double const &x, double const &y, double &u, double &v) const
{
  int const k = this->FindScreenSection(x, y);
  int n = 0;
  this->GetNumSectionWarps(n);
  if (k < 0 || (!m_ProjectionSolver && k >= n))
  {
    kvxErrorMacro(<< "The cave warp has no wall to map through");
    u = -5.0;
    v = -5.0;
    return;
  }
  if (!m_ProjectionSolver)
  {
    this->GetSectionWarp(static_cast<unsigned>(k))->Forward(x, y, u, v);
    return;
  }
  // The wall as the parallelogram spanned at its first node.
  Vector3 p00;
  Vector3 p10;
  Vector3 p01;
  Projection4x3 const *camera = m_ProjectionSolver->GetProjection4x3();
  if (!camera || !this->GetWallCorners(k, p00, p10, p01))
  {
    u = -5.0;
    v = -5.0;
    return;
  }
  int i = 0;
  int j = 0;
  m_ScreenSpaceCoordinates->RegionIdToIJRegion(this->GetActiveSection(k), i, j);
  OrderedQuadrilateral const q = m_ScreenSpaceCoordinates->GetRegion(i, j);
  Vector2 const d = Vector2(static_cast<float>(x), static_cast<float>(y)) - q.GetPoint(0);
  Vector2 const e1 = q.GetPoint(1) - q.GetPoint(0);
  Vector2 const e2 = q.GetPoint(2) - q.GetPoint(0);
  float const s = d.Dot(e1) / e1.MagnitudeSquared();
  float const t = d.Dot(e2) / e2.MagnitudeSquared();
  Vector3 const world = p00 + (p10 - p00) * s + (p01 - p00) * t;
  camera->GetPixelHelper(world, u, v, camera->GetFocalScale(), camera->GetCenterX(),
                         camera->GetCenterY());
}

void CameraToCaveScreenWarp::Forward(float const &x, float const &y, float &u, float &v) const
{
  double du = 0.0;
  double dv = 0.0;
  this->CameraToCaveScreenWarp::Forward(static_cast<double>(x), static_cast<double>(y), du, dv);
  u = static_cast<float>(du);
  v = static_cast<float>(dv);
}

void CameraToCaveScreenWarp::Forward(Vector2 const &in, Vector2 &out) const
{
  this->CameraToCaveScreenWarp::Forward(in.Getx(), in.Gety(), out.Setx(), out.Sety());
}

int CameraToCaveScreenWarp::Invert(double const &u, double const &v, double &x, double &y) const
{
  if (!m_ProjectionSolver)
  {
    return this->CameraToArticulatedScreenWarp::Invert(u, v, x, y);
  }
  int const n = this->GetNumActiveSections();
  if (n == 0)
  {
    return KVX_FAILURE;
  }
  Vector3 const eye = m_ProjectionSolver->GetCameraEye();
  Vector3 ray;
  m_ProjectionSolver->GetOutgoingRay(u, v, ray);
  bool found = false;
  double best = DBL_MAX;
  Vector2 kept;
  for (int k = 0; k < n; ++k)
  {
    Vector3 p00;
    Vector3 p10;
    Vector3 p01;
    if (!this->GetWallCorners(k, p00, p10, p01))
    {
      return KVX_FAILURE;
    }
    Vector3 const e1 = p10 - p00;
    Vector3 const e2 = p01 - p00;
    Vector3 normal = e1.Cross(e2);
    normal.Normalize();
    Vector3 hit;
    if (!FindProjectionParameters::Intersect3DPlane(normal, -normal.Dot(p00), eye, ray, hit))
    {
      continue;
    }
    double const s = (hit - p00).Dot(e1) / e1.Dot(e1);
    double const t = (hit - p00).Dot(e2) / e2.Dot(e2);
    int i = 0;
    int j = 0;
    m_ScreenSpaceCoordinates->RegionIdToIJRegion(this->GetActiveSection(k), i, j);
    OrderedQuadrilateral const q = m_ScreenSpaceCoordinates->GetRegion(i, j);
    Vector2 const screen = q.GetPoint(0) + (q.GetPoint(1) - q.GetPoint(0)) * static_cast<float>(s) +
                           (q.GetPoint(2) - q.GetPoint(0)) * static_cast<float>(t);
    double distance = 0.0;
    if (this->AreWeInScreenSpaceSection(this->GetActiveSection(k), screen.Getx(), screen.Gety(),
                                        distance))
    {
      screen.Get2Vec(x, y);
      return KVX_SUCCESS;
    }
    // A later wall wins a tie.
    if (distance <= best)
    {
      best = distance;
      kept = screen;
      found = true;
    }
  }
  if (!found)
  {
    return KVX_FAILURE;
  }
  kept.Get2Vec(x, y);
  return KVX_SUCCESS;
}

int CameraToCaveScreenWarp::Invert(float const &u, float const &v, float &x, float &y) const
{
  double dx = x;
  double dy = y;
  int const result =
      this->CameraToCaveScreenWarp::Invert(static_cast<double>(u), static_cast<double>(v), dx, dy);
  if (result == KVX_SUCCESS)
  {
    x = static_cast<float>(dx);
    y = static_cast<float>(dy);
  }
  return result;
}

int CameraToCaveScreenWarp::Invert(Vector2 const &in, Vector2 &out) const
{
  return this->CameraToCaveScreenWarp::Invert(in.Getx(), in.Gety(), out.Setx(), out.Sety());
}

void CameraToCaveScreenWarp::VirtualForward(double const &x, double const &y, double &u,
                                            double &v) const
{
  this->CameraToCaveScreenWarp::Forward(x, y, u, v);
}

void CameraToCaveScreenWarp::VirtualInvert(double const &u, double const &v, double &x,
                                           double &y) const
{
  this->CameraToCaveScreenWarp::Invert(u, v, x, y);
}

void CameraToCaveScreenWarp::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "XConstraints", m_XConstraints);
  PrintObjectField(os, indent, "YConstraints", m_YConstraints);
}
} // namespace kvx

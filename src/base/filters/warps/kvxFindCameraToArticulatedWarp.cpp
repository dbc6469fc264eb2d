#include "kvxFindCameraToArticulatedWarp.h"

#include "kvxDenseMatrix.h"
#include "kvxErrorHelper.h"
#include "kvxFindCameraToFlatScreenWarp.h"
#include "kvxSingularValueDecomposition.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace kvx
{
namespace
{
double Distance(Vector2 const &a, Vector2 const &b)
{
  double const dx = static_cast<double>(a.Getx()) - b.Getx();
  double const dy = static_cast<double>(a.Gety()) - b.Gety();
  return std::sqrt(dx * dx + dy * dy);
}

bool HasAnyCorner(OrderedQuadrilateral const &q)
{
  for (int j = 0; j < 4; ++j)
  {
    if (q.GetPoint(j).IsInitialized())
    {
      return true;
    }
  }
  return false;
}
} // namespace

FindCameraToArticulatedWarp::~FindCameraToArticulatedWarp()
{
  ReleaseTables();
}

void FindCameraToArticulatedWarp::ReleaseTables()
{
  if (m_Warps)
  {
    for (unsigned c = 0; c < m_Warps->GetNumElements(); ++c)
    {
      ReleaseCountedObject((*m_Warps)[c]);
    }
  }
  ReleaseCountedObject(m_Warps);
  ReleaseCountedObject(m_CameraSpaceControlPoints);
  for (DataArray<Vector2> *&a : m_CameraSpaceCorrespondences)
  {
    ReleaseCountedObject(a);
  }
  for (DataArray<int> *&a : m_CorrespondencePanelIds)
  {
    ReleaseCountedObject(a);
  }
  m_CameraSpaceCorrespondences.clear();
  m_CorrespondencePanelIds.clear();
}

void FindCameraToArticulatedWarp::SetNumbers(int numCameras, int numPanels, int numSets)
{
  ReleaseTables();
  m_NumCameras = 0;
  m_NumPanels = 0;
  m_NumSets = 0;
  if (numCameras < 0 || numPanels < 0 || numSets < 0)
  {
    kvxErrorMacro(<< "Cannot fit " << numCameras << " cameras, " << numPanels << " panels and "
                  << numSets << " sets");
    return;
  }
  m_Warps = DataArray<CameraToArticulatedWarp *>::New();
  m_CameraSpaceControlPoints = DataArray<OrderedQuadrilateral>::New();
  if (!m_Warps || !m_CameraSpaceControlPoints)
  {
    kvxErrorMacro(<< "Unable to allocate the tables of the articulated fit");
    ReleaseTables();
    return;
  }
  m_Warps->SetNumElements(static_cast<unsigned>(numCameras));
  m_CameraSpaceControlPoints->SetNumElements(static_cast<unsigned>(numCameras * numPanels));
  if (m_Warps->Allocate() != KVX_SUCCESS || m_CameraSpaceControlPoints->Allocate() != KVX_SUCCESS)
  {
    ReleaseTables();
    return;
  }
  for (int c = 0; c < numCameras; ++c)
  {
    (*m_Warps)[c] = CameraToArticulatedWarp::New();
  }
  m_CameraSpaceCorrespondences.assign(static_cast<size_t>(numCameras * numSets), nullptr);
  m_CorrespondencePanelIds.assign(static_cast<size_t>(numSets), nullptr);
  m_NumCameras = numCameras;
  m_NumPanels = numPanels;
  m_NumSets = numSets;
}

void FindCameraToArticulatedWarp::SetCameraSpaceControlPoints(int camera, int panel,
                                                              OrderedQuadrilateral const &corners)
{
  if (camera < 0 || camera >= m_NumCameras || panel < 0 || panel >= m_NumPanels)
  {
    kvxErrorMacro(<< "No panel " << panel << " of camera " << camera << " among " << m_NumPanels
                  << " panels and " << m_NumCameras << " cameras");
    return;
  }
  (*m_CameraSpaceControlPoints)[camera + panel * m_NumCameras] = corners;
}

void FindCameraToArticulatedWarp::SetCameraSpaceCorrespondences(int camera, int set,
                                                                DataArray<Vector2> *points)
{
  if (camera < 0 || camera >= m_NumCameras || set < 0 || set >= m_NumSets)
  {
    kvxErrorMacro(<< "No correspondence set " << set << " of camera " << camera << " among "
                  << m_NumSets << " sets and " << m_NumCameras << " cameras");
    return;
  }
  SetCountedObject(m_CameraSpaceCorrespondences[static_cast<size_t>(camera * m_NumSets + set)],
                   points);
}

void FindCameraToArticulatedWarp::SetCorrespondencePanelIds(int set, DataArray<int> *ids)
{
  if (set < 0 || set >= m_NumSets)
  {
    kvxErrorMacro(<< "No correspondence set " << set << " among " << m_NumSets);
    return;
  }
  SetCountedObject(m_CorrespondencePanelIds[static_cast<size_t>(set)], ids);
}

CameraToArticulatedWarp *FindCameraToArticulatedWarp::GetWarp(int camera) const
{
  if (!m_Warps || camera < 0 || camera >= m_NumCameras)
  {
    return nullptr;
  }
  return (*m_Warps)[camera];
}

OrderedQuadrilateral const &FindCameraToArticulatedWarp::ControlPoints(int camera, int panel) const
{
  return (*m_CameraSpaceControlPoints)[camera + panel * m_NumCameras];
}

DataArray<Vector2> const *FindCameraToArticulatedWarp::Points(int camera) const
{
  return m_CameraSpaceCorrespondences[static_cast<size_t>(camera)];
}

FlatScreenParameters FindCameraToArticulatedWarp::PanelParameters(int panel) const
{
  FixedArray<Vector2, 3> const &p = m_Layout.GetScreenSpaceControlPoints(panel);
  FlatScreenParameters s;
  s.MinX = p[0].Getx();
  s.MaxX = p[1].Getx();
  s.MinY = p[0].Gety();
  s.MaxY = p[2].Gety();
  s.Z = 1.0;
  s.Width = 1.0;
  s.Height = 1.0;
  return s;
}

int FindCameraToArticulatedWarp::CheckParameters()
{
  if (m_NumCameras <= 0 || m_NumPanels <= 0 || m_NumSets <= 0)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Numbers not initialized.");
  }
  if (static_cast<unsigned>(m_NumPanels) != m_Layout.Size())
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Inconsistent number of panels.");
  }
  for (int p = 0; p + 1 < m_NumPanels; ++p)
  {
    FixedArray<Vector2, 3> const &a = m_Layout.GetScreenSpaceControlPoints(p);
    FixedArray<Vector2, 3> const &b = m_Layout.GetScreenSpaceControlPoints(p + 1);
    if (b[0].Getx() != a[1].Getx() || b[0].Gety() != a[1].Gety())
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                                 "Panels must be connected at side hinges.");
    }
    if (!(a[0].Getx() < b[0].Getx()))
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                                 "Panels must be specified in increasing x-order.");
    }
  }
  for (int p = 0; p < m_NumPanels; ++p)
  {
    FixedArray<Vector2, 3> const &a = m_Layout.GetScreenSpaceControlPoints(p);
    if (a[2].Getx() != a[0].Getx())
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                                 "Template screen parameters must be axis-aligned.");
    }
  }
  return KVX_SUCCESS;
}

int FindCameraToArticulatedWarp::FlattenCorrespondences()
{
  unsigned const nc = static_cast<unsigned>(m_NumCameras);
  unsigned const ns = static_cast<unsigned>(m_NumSets);
  DataArray<unsigned int> *sizes =
      FindCameraToFlatScreenWarp::GetSetSizes(nc, ns, m_CameraSpaceCorrespondences.data());
  DataArray<Vector2> **flat = FindCameraToFlatScreenWarp::FlattenCorrespondences(
      nc, ns, m_CameraSpaceCorrespondences.data());
  if (!flat || !sizes)
  {
    ReleaseCountedObject(sizes);
    if (flat)
    {
      for (unsigned c = 0; c < nc; ++c)
      {
        ReleaseCountedObject(flat[c]);
      }
      delete[] flat;
    }
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Correspondence sets differ in length between cameras.");
  }
  unsigned const length = flat[0]->GetNumElements();
  auto ids = MakeNew<DataArray<int>>();
  if (!ids)
  {
    kvxErrorMacro(<< "Unable to allocate the panel identifiers");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  ids->SetNumElements(length);
  if (int const err = ids->Allocate())
  {
    return err;
  }
  ids->Fill(-1);
  // The given identifiers, set after set, when the first set has them; a
  // set without them (or with too few) keeps -1.
  if (m_CorrespondencePanelIds[0])
  {
    unsigned offset = 0;
    for (unsigned s = 0; s < ns; ++s)
    {
      unsigned const size =
          (*sizes)[s] == std::numeric_limits<unsigned int>::max() ? 0 : (*sizes)[s];
      DataArray<int> const *given = m_CorrespondencePanelIds[s];
      if (given && given->GetNumElements() != size)
      {
        kvxWarningMacro(<< "Set " << s << " has " << given->GetNumElements()
                        << " panel identifiers for " << size << " points");
      }
      unsigned const n = given ? std::min(size, given->GetNumElements()) : 0;
      for (unsigned k = 0; k < n; ++k)
      {
        (*ids)[offset + k] = (*given)[k];
      }
      offset += size;
    }
  }
  sizes->Release();

  for (DataArray<Vector2> *&a : m_CameraSpaceCorrespondences)
  {
    ReleaseCountedObject(a);
  }
  m_CameraSpaceCorrespondences.assign(flat, flat + nc);
  delete[] flat;
  for (DataArray<int> *&a : m_CorrespondencePanelIds)
  {
    ReleaseCountedObject(a);
  }
  m_CorrespondencePanelIds.assign(1, nullptr);
  SetCountedObject(m_CorrespondencePanelIds[0], ids.Get());
  m_NumSets = 1;
  return KVX_SUCCESS;
}

int FindCameraToArticulatedWarp::SolveSinglePanelIdentifier(unsigned camera, Vector2 const &point)
{
  if (!point.IsInitialized())
  {
    return -1;
  }
  int const c = static_cast<int>(camera);
  int left = -1;
  double leftDistance = 0.0;
  int right = -1;
  double rightDistance = 0.0;
  for (int p = 0; p < m_NumPanels; ++p)
  {
    OrderedQuadrilateral const &q = ControlPoints(c, p);
    // Which side of the panel's left edge (corner 0 to 2) and right edge
    // (corner 1 to 3) the point lies on.
    if (q.GetPoint(0).IsInitialized())
    {
      Vector2 d = q.GetPoint(2) - q.GetPoint(0);
      d.Normalize();
      double const s = d.Getx() * (point.Gety() - q.GetPoint(0).Gety()) -
                       d.Gety() * (point.Getx() - q.GetPoint(0).Getx());
      if (s < 0.0 && (left < 0 || std::fabs(s) < leftDistance))
      {
        left = p;
        leftDistance = std::fabs(s);
      }
    }
    if (q.GetPoint(1).IsInitialized())
    {
      Vector2 d = q.GetPoint(3) - q.GetPoint(1);
      d.Normalize();
      double const s = d.Getx() * (point.Gety() - q.GetPoint(1).Gety()) -
                       d.Gety() * (point.Getx() - q.GetPoint(1).Getx());
      if (s > 0.0 && (right < 0 || s < rightDistance))
      {
        right = p;
        rightDistance = s;
      }
    }
  }
  if (left >= 0 && right >= 0 && left != right)
  {
    kvxWarningMacro(<< "Inconsistent point panel ID, Camera " << camera << " Point " << point
                    << ")");
  }
  return std::max(left, right);
}

int FindCameraToArticulatedWarp::PropagatePanelIdentifiers()
{
  DataArray<int> &ids = *m_CorrespondencePanelIds[0];
  unsigned const n = ids.GetNumElements();
  auto visible = [&](int c, unsigned k) { return (*Points(c))[k].IsInitialized(); };
  std::vector<int> numVisible(static_cast<size_t>(m_NumCameras), 0);
  std::vector<int> numWithId(static_cast<size_t>(m_NumCameras), 0);
  for (int c = 0; c < m_NumCameras; ++c)
  {
    bool seesCorner = false;
    for (int p = 0; p < m_NumPanels && !seesCorner; ++p)
    {
      seesCorner = HasAnyCorner(ControlPoints(c, p));
    }
    if (seesCorner)
    {
      continue;
    }
    for (unsigned k = 0; k < n; ++k)
    {
      if (visible(c, k))
      {
        ++numVisible[c];
        numWithId[c] += ids[k] != -1;
      }
    }
  }
  for (int c = 0; c < m_NumCameras;)
  {
    if (numWithId[c] >= numVisible[c])
    {
      ++c;
      continue;
    }
    // The camera sees no panel corner: its points lie on the one panel that
    // its labelled points name.
    int value = -1;
    for (unsigned k = 0; k < n; ++k)
    {
      if (visible(c, k) && ids[k] != -1)
      {
        if (value != -1 && ids[k] != value)
        {
          return kvxCustomErrorMacro(
              KVX_INVALID_PARAMETERS,
              "Panel Identifier conflict; Cameras and/or screens configured incorrectly.");
        }
        value = ids[k];
      }
    }
    if (value == -1)
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Panel Identifier not found.");
    }
    for (unsigned k = 0; k < n; ++k)
    {
      if (visible(c, k) && ids[k] == -1)
      {
        ids[k] = value;
        for (int o = 0; o < m_NumCameras; ++o)
        {
          numWithId[o] += visible(o, k);
        }
      }
    }
    c = 0;
  }
  long const unlabelled = std::count(ids.GetDataPointer(), ids.GetDataPointer() + n, -1);
  if (unlabelled > 0)
  {
    kvxWarningMacro(<< "Total " << unlabelled
                    << " unlabeled points still exist, might be an issue.");
  }
  return KVX_SUCCESS;
}

int FindCameraToArticulatedWarp::SolvePanelIdentifiers()
{
  for (unsigned i = 0; i < m_CameraSpaceControlPoints->GetNumElements(); ++i)
  {
    OrderedQuadrilateral const &q = (*m_CameraSpaceControlPoints)[i];
    if (q.GetPoint(0).IsInitialized() != q.GetPoint(2).IsInitialized() ||
        q.GetPoint(1).IsInitialized() != q.GetPoint(3).IsInitialized())
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                                 "Only top or bottom seen on edge; cameras must be adjusted!");
    }
  }
  DataArray<int> &ids = *m_CorrespondencePanelIds[0];
  for (unsigned k = 0; k < ids.GetNumElements(); ++k)
  {
    for (int c = 0; c < m_NumCameras; ++c)
    {
      int const id = SolveSinglePanelIdentifier(static_cast<unsigned>(c), (*Points(c))[k]);
      if (id >= 0)
      {
        ids[k] = id;
      }
    }
  }
  if (PropagatePanelIdentifiers() != KVX_SUCCESS)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Panel ID propagation failed; bad camera placement?");
  }
  return KVX_SUCCESS;
}

std::vector<FindCameraToFlatScreenWarp *> FindCameraToArticulatedWarp::MakeFlatScreenSolvers()
{
  std::vector<FindCameraToFlatScreenWarp *> solvers;
  DataArray<int> const &ids = *m_CorrespondencePanelIds[0];
  for (int p = 0; p < m_NumPanels; ++p)
  {
    FindCameraToFlatScreenWarp *solver = FindCameraToFlatScreenWarp::New();
    if (!solver)
    {
      kvxErrorMacro(<< "Unable to allocate the fit of panel " << p);
      break;
    }
    solvers.push_back(solver);
    solver->SetNumCamerasAndNumSetsOfCorrespondences(m_NumCameras, 1);
    solver->SetParam(PanelParameters(p));
    for (int c = 0; c < m_NumCameras; ++c)
    {
      solver->SetCameraSpaceControlPoints(c, ControlPoints(c, p));
    }
    for (int c = 0; c < m_NumCameras; ++c)
    {
      // Only the points of this panel.
      auto points = MakeNew<DataArray<Vector2>>();
      if (!points || points->DeepCopy(*Points(c)) != KVX_SUCCESS)
      {
        kvxErrorMacro(<< "Unable to copy the points of camera " << c);
        continue;
      }
      for (unsigned k = 0; k < points->GetNumElements(); ++k)
      {
        if (ids[k] != p)
        {
          (*points)[k] = Vector2();
        }
      }
      solver->SetCameraSpaceCorrespondences(c, 0, points);
    }
    kvxMessageMacro(<< "Solving panel " << p);
    solver->Update();
  }
  return solvers;
}

int FindCameraToArticulatedWarp::SetWarpsFromFlatScreenSolvers(
    std::vector<FindCameraToFlatScreenWarp *> const &solvers)
{
  if (solvers.size() != static_cast<size_t>(m_NumPanels))
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  for (int c = 0; c < m_NumCameras; ++c)
  {
    CameraToArticulatedWarp *warp = (*m_Warps)[c];
    if (!warp)
    {
      kvxErrorMacro(<< "Camera " << c << " has no warp");
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    warp->SetNumPanels(static_cast<unsigned>(m_NumPanels));
    ArticulatedParameters layout = m_Layout;
    for (int p = 0; p < m_NumPanels; ++p)
    {
      warp->SetCameraToFlatScreenWarp(static_cast<unsigned>(p), solvers[p]->GetFlatScreenWarp(c));
      OrderedQuadrilateral corners;
      solvers[p]->GetCameraSpaceControlPoints(c, corners);
      warp->SetCameraSpaceControlPoints(static_cast<unsigned>(p), corners);
      if (!corners.IsInitialized())
      {
        // The camera does not see the whole panel.
        layout.SetScreenSpaceControlPoints(static_cast<unsigned>(p), FixedArray<Vector2, 3>());
      }
    }
    warp->SetArticulatedParameters(layout);
  }
  return KVX_SUCCESS;
}

int FindCameraToArticulatedWarp::EnforceHingeConsistency()
{
  int const numHinges = m_NumPanels + 1;
  for (int c = 0; c < m_NumCameras; ++c)
  {
    CameraToArticulatedWarp *warp = (*m_Warps)[c];
    auto quad = [&](int p) -> OrderedQuadrilateral const &
    { return warp->GetCameraSpaceControlPoints(static_cast<unsigned>(p)); };
    for (int p = 0; p + 1 < m_NumPanels; ++p)
    {
      if (!quad(p).IsInitialized() || !quad(p + 1).IsInitialized())
      {
        continue;
      }
      float const db = std::sqrt(quad(p).GetPoint(1).DistanceSquared(quad(p + 1).GetPoint(0)));
      float const dt = std::sqrt(quad(p).GetPoint(3).DistanceSquared(quad(p + 1).GetPoint(2)));
      if (dt >= 1e-8f)
      {
        kvxWarningMacro(<< "Hinge between panels " << p << " and " << p + 1
                        << " not fully connected (db=" << db << ",dt=" << dt << ")");
      }
    }

    // The ends of every hinge; a hinge seen from both sides takes the left
    // panel's right edge.
    std::vector<Vector2> bottom(static_cast<size_t>(numHinges));
    std::vector<Vector2> top(static_cast<size_t>(numHinges));
    for (int p = 0; p < m_NumPanels; ++p)
    {
      OrderedQuadrilateral const &q = quad(p);
      if (!bottom[p].IsInitialized())
      {
        bottom[p] = q.GetPoint(0);
      }
      if (!top[p].IsInitialized())
      {
        top[p] = q.GetPoint(2);
      }
      if (!bottom[p + 1].IsInitialized())
      {
        bottom[p + 1] = q.GetPoint(1);
      }
      if (!top[p + 1].IsInitialized())
      {
        top[p + 1] = q.GetPoint(3);
      }
    }
    auto complete = [&](int h) { return bottom[h].IsInitialized() && top[h].IsInitialized(); };

    // The vanishing point: the point nearest all hinge lines l, the null
    // vector of the sum of l l^T.
    dense::Mat3 m;
    int lines = 0;
    for (int h = 0; h < numHinges; ++h)
    {
      if (!complete(h))
      {
        continue;
      }
      dense::Vec3 a;
      a << bottom[h].Getx(), bottom[h].Gety(), 1.0;
      dense::Vec3 b;
      b << top[h].Getx(), top[h].Gety(), 1.0;
      dense::Vec3 const l = dense::Cross(a, b);
      m += dense::Outer(l, l);
      ++lines;
    }
    std::vector<Vector2> newBottom(static_cast<size_t>(numHinges));
    std::vector<Vector2> newTop(static_cast<size_t>(numHinges));
    if (lines >= 2)
    {
      dense::SingularValueDecomposition<3, 3> svd(m);
      dense::Vec3 const v = dense::Vec3(svd.V().Col(2));
      for (int h = 0; h < numHinges; ++h)
      {
        if (!complete(h))
        {
          continue;
        }
        // Each end moves onto the line through the vanishing point and the
        // hinge's midpoint.
        dense::Vec3 mid;
        mid << 0.5 * (static_cast<double>(bottom[h].Getx()) + top[h].Getx()),
            0.5 * (static_cast<double>(bottom[h].Gety()) + top[h].Gety()), 1.0;
        dense::Vec3 const line = dense::Cross(v, mid);
        double const a = line[0];
        double const b = line[1];
        double const cc = line[2];
        auto project = [&](Vector2 const &e)
        {
          double const k = (a * e.Getx() + b * e.Gety() + cc) / (a * a + b * b);
          return Vector2(static_cast<float>(e.Getx() - k * a),
                         static_cast<float>(e.Gety() - k * b));
        };
        newBottom[h] = project(bottom[h]);
        newTop[h] = project(top[h]);
        kvxMessageMacro(<< "Adjustment for camera=" << c << ", hinge=" << h << ":\n"
                        << "\tBottom " << bottom[h] << " -> " << newBottom[h] << " (Delta "
                        << Distance(bottom[h], newBottom[h]) << ")\n"
                        << "\tTop    " << top[h] << " -> " << newTop[h] << " (Delta "
                        << Distance(top[h], newTop[h]) << ")");
      }
    }
    else
    {
      // One hinge line gives no vanishing point: its ends stay.
      for (int h = 0; h < numHinges; ++h)
      {
        if (complete(h))
        {
          newBottom[h] = bottom[h];
          newTop[h] = top[h];
        }
      }
    }

    for (int p = 0; p < m_NumPanels; ++p)
    {
      if (!newBottom[p].IsInitialized() || !newBottom[p + 1].IsInitialized() ||
          !newTop[p].IsInitialized() || !newTop[p + 1].IsInitialized())
      {
        continue;
      }
      OrderedQuadrilateral const corners(newBottom[p], newBottom[p + 1], newTop[p], newTop[p + 1]);
      warp->SetCameraSpaceControlPoints(static_cast<unsigned>(p), corners);
      if (int const err = FindCameraToFlatScreenWarp::FitWarpToCorners(
              PanelParameters(p), corners,
              warp->GetCameraToFlatScreenWarp(static_cast<unsigned>(p))))
      {
        return err;
      }
    }
  }
  return KVX_SUCCESS;
}

int FindCameraToArticulatedWarp::Update()
{
  if (int const err = CheckParameters())
  {
    return err;
  }
  if (int const err = FlattenCorrespondences())
  {
    return err;
  }
  if (int const err = SolvePanelIdentifiers())
  {
    return err;
  }
  std::vector<FindCameraToFlatScreenWarp *> solvers = MakeFlatScreenSolvers();
  int err = SetWarpsFromFlatScreenSolvers(solvers);
  if (err == KVX_SUCCESS)
  {
    err = EnforceHingeConsistency();
  }
  for (FindCameraToFlatScreenWarp *s : solvers)
  {
    s->Release();
  }
  return err;
}

void FindCameraToArticulatedWarp::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);

  PrintObjectField(os, indent, "CameraSpaceControlPoints", m_CameraSpaceControlPoints);
  PrintPointerField(os, indent, "CameraSpaceCorrespondences",
                    m_CameraSpaceCorrespondences.empty() ? nullptr : this);
  for (size_t i = 0; i < m_CameraSpaceCorrespondences.size(); ++i)
  {
    os << indent << i;
    PrintObjectField(os, indent, "ArrayName[i]: ", m_CameraSpaceCorrespondences[i]);
  }
  PrintPointerField(os, indent, "CorrespondencePanelIds",
                    m_CorrespondencePanelIds.empty() ? nullptr : this);
  for (size_t i = 0; i < m_CorrespondencePanelIds.size(); ++i)
  {
    os << indent << i;
    PrintObjectField(os, indent, "ArrayName[i]: ", m_CorrespondencePanelIds[i]);
  }
  PrintObjectField(os, indent, "Warps", m_Warps);
}
} // namespace kvx

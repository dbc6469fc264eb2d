#include "kvxModeledSceneSolverPointHelper.h"

#include "kvxErrorCode.h"

#include <algorithm>
#include <cmath>

namespace kvx
{
namespace
{
bool IsUnseen(Vector2 const &p)
{
  return p.Getx() == -5.0f && p.Gety() == -5.0f;
}

template <class T> void ReleaseEach(std::vector<T *> &list)
{
  for (T *&entry : list)
  {
    ReleaseCountedObject(entry);
  }
  list.clear();
}

template <class T>
void PrintList(std::ostream &os, Indent indent, char const *name, std::vector<T *> const &list)
{
  os << indent << name << (list.empty() ? " NULL" : " Not Null") << "\n";
  for (size_t i = 0; i < list.size(); ++i)
  {
    os << indent << i << indent << "ArrayName[" << i << "]: " << (list[i] ? " Not Null" : " NULL")
       << "\n";
    if (list[i])
    {
      list[i]->PrintSelf(os, indent.GetNextIndent());
    }
  }
}
} // namespace

ModeledSceneSolverPointHelper::ModeledSceneSolverPointHelper() = default;

ModeledSceneSolverPointHelper::~ModeledSceneSolverPointHelper()
{
  ReleaseTables();
  ReleaseCountedObject(m_ScreenRegion);
  ReleaseCountedObject(m_Scene);
}

void ModeledSceneSolverPointHelper::ReleaseTables()
{
  ReleaseEach(m_PointUse);
  ReleaseCountedObject(m_PointSolverParam);
  ReleaseEach(m_Cameras);
  ReleaseEach(m_Projectors);
  ReleaseCountedObject(m_PointParamOffset);
  ReleaseEach(m_ProjectorPoints);
  ReleaseEach(m_CameraCorrespondences);
}

void ModeledSceneSolverPointHelper::SetModeledScene(ModeledScene *scene)
{
  SetCountedObject(m_Scene, scene);
  ReleaseTables();
  m_NumCamera = scene ? scene->GetNumCameras() : -1;
  m_NumProjector = scene ? scene->GetNumProjectors() : -1;
  // The cameras alone can still be posed from their 3-D points.
  if (m_NumCamera > 0)
  {
    m_Cameras.assign(m_NumCamera, nullptr);
    for (int i = 0; i < m_NumCamera; ++i)
    {
      SetCountedObject(m_Cameras[i], scene->m_Cameras[i]->m_Projection);
    }
  }
  if (m_NumCamera <= 0 || m_NumProjector <= 0)
  {
    return;
  }
  m_Projectors.assign(m_NumProjector, nullptr);
  m_ProjectorPoints.assign(m_NumProjector, nullptr);
  m_CameraCorrespondences.assign(static_cast<size_t>(m_NumProjector) * m_NumCamera, nullptr);
  m_PointParamOffset = DataArray<int>::New();
  m_PointParamOffset->SetNumElements(m_NumProjector);
  if (m_PointParamOffset->Allocate() == 0)
  {
    m_PointParamOffset->Fill(-1);
  }
  for (int i = 0; i < m_NumProjector; ++i)
  {
    SetCountedObject(m_Projectors[i], scene->m_Projectors[i]->m_Projection);
  }
}

void ModeledSceneSolverPointHelper::SetProjectorPoints(int const &projector, RectilinearGrid *grid)
{
  if (projector < 0 || projector >= static_cast<int>(m_ProjectorPoints.size()))
  {
    kvxErrorMacro(<< "No projector " << projector);
    return;
  }
  SetCountedObject(m_ProjectorPoints[projector], grid);
}

RectilinearGrid *ModeledSceneSolverPointHelper::GetProjectorPoints(int const &projector) const
{
  return projector >= 0 && projector < static_cast<int>(m_ProjectorPoints.size())
             ? m_ProjectorPoints[projector]
             : nullptr;
}

int ModeledSceneSolverPointHelper::GetNumProjectorPoints(int const &projector) const
{
  RectilinearGrid const *g = GetProjectorPoints(projector);
  return g && g->GetNumx() > 0 && g->GetNumy() > 0 ? g->GetNumx() * g->GetNumy() : 0;
}

void ModeledSceneSolverPointHelper::SetCorrespondences(int const &projector, int const &camera,
                                                       DataArray<Vector2> *points)
{
  if (projector < 0 || projector >= m_NumProjector || camera < 0 || camera >= m_NumCamera)
  {
    kvxErrorMacro(<< "No projector " << projector << " or camera " << camera);
    return;
  }
  SetCountedObject(m_CameraCorrespondences[static_cast<size_t>(m_NumCamera) * projector + camera],
                   points);
}

DataArray<Vector2> *const *
ModeledSceneSolverPointHelper::GetCameraCorrespondences(int const &projector) const
{
  return m_CameraCorrespondences.data() + static_cast<size_t>(m_NumCamera) * projector;
}

bool ModeledSceneSolverPointHelper::DoesCameraSeeProjector(int const &camera,
                                                           int const &projector) const
{
  return projector >= 0 && projector < m_NumProjector && camera >= 0 && camera < m_NumCamera &&
         m_CameraCorrespondences[static_cast<size_t>(m_NumCamera) * projector + camera];
}

Vector2 ModeledSceneSolverPointHelper::GetCameraCorrespondence(int const &camera,
                                                               int const &projector,
                                                               int const &point) const
{
  if (!DoesCameraSeeProjector(camera, projector))
  {
    return Vector2();
  }
  DataArray<Vector2> const *a =
      m_CameraCorrespondences[static_cast<size_t>(m_NumCamera) * projector + camera];
  return point >= 0 && static_cast<unsigned>(point) < a->GetNumElements() ? (*a)[point] : Vector2();
}

void ModeledSceneSolverPointHelper::SetProjectorState(int const &projector, double const *values,
                                                      int const &)
{
  PinHoleProjection *p = m_Projectors[projector];
  p->SetParameters(values, true);
  p->SetCenterX(values[7]);
  p->SetCenterY(values[8]);
}

void ModeledSceneSolverPointHelper::SetCameraState(int const &camera, double const *values,
                                                   int const &n)
{
  PinHoleProjection *c = m_Cameras[camera];
  double p[7];
  std::copy_n(values, std::min(n, 7), p);
  if (n < 7)
  {
    p[6] = c->GetFocalLengthInPixels();
  }
  c->SetParameters(p, true);
}

bool ModeledSceneSolverPointHelper::IsKnownScreen() const
{
  int const type = m_ScreenRegion ? m_ScreenRegion->GetScreenType() : -1;
  return type == ScreenRegion::Cylinder || type == ScreenRegion::EllipsoidBoundingBox;
}

double const *ModeledSceneSolverPointHelper::GetGradientDeltas()
{
  double scale = 1.0;
  int const type = m_ScreenRegion ? m_ScreenRegion->GetScreenType() : -1;
  if (type == ScreenRegion::Cylinder)
  {
    scale = m_ScreenRegion->GetCylinderInfo().GetRadius();
  }
  else if (type == ScreenRegion::EllipsoidBoundingBox)
  {
    EllipsoidAngleBoundingBoxParameters const e = m_ScreenRegion->GetEllipsoidBoundingBox();
    scale = std::min({e.GetXAxisRadius(), e.GetYAxisRadius(), e.GetZAxisRadius()});
  }
  else
  {
    kvxErrorAtLineMacro(673, << "Unknown Screen Type");
  }
  double const deltas[9] = {0.001,         0.001, 0.001, 0.001 * scale, 0.001 * scale,
                            0.001 * scale, 10.0,  0.001, 0.001};
  std::copy_n(deltas, 9, m_GradientDeltas);
  return m_GradientDeltas;
}

void ModeledSceneSolverPointHelper::InitializeProjector(int const &projector, int const &offset,
                                                        DataArray<double> &state)
{
  PinHoleProjection const *p = m_Projectors[projector];
  std::fill_n(state.GetDataPointer() + offset, 6, 0.0);
  state[offset + 6] = 2.0 * p->GetCenterX();
  state[offset + 7] = p->GetCenterX();
  state[offset + 8] = p->GetCenterY();
  kvxErrorAtLineMacro(533, << "Not using scaled focal length");
}

void ModeledSceneSolverPointHelper::InitializeCamera(int const &camera, int const &offset,
                                                     DataArray<double> &state)
{
  std::fill_n(state.GetDataPointer() + offset, 6, 0.0);
  state[offset + 6] = 2.0 * m_Cameras[camera]->GetCenterX();
  kvxErrorAtLineMacro(556, << "Not using scaled focal length");
}

int ModeledSceneSolverPointHelper::InitializePointUseArrayAndGetTotalProjectorPointsSeen()
{
  ReleaseEach(m_PointUse);
  m_PointUse.assign(std::max(m_NumProjector, 0), nullptr);
  int total = 0;
  for (int p = 0; p < m_NumProjector; ++p)
  {
    int const n = GetNumProjectorPoints(p);
    DataArray<bool> *use = DataArray<bool>::New();
    m_PointUse[p] = use;
    use->SetNumElements(n);
    if (n == 0 || use->Allocate())
    {
      use->SetNumElements(0);
      continue;
    }
    use->Fill(false);
    for (int c = 0; c < m_NumCamera; ++c)
    {
      DataArray<Vector2> const *seen = GetCameraCorrespondences(p)[c];
      if (!seen)
      {
        continue;
      }
      int const count = std::min(n, static_cast<int>(seen->GetNumElements()));
      for (int k = 0; k < count; ++k)
      {
        if (!IsUnseen((*seen)[k]))
        {
          (*use)[k] = true;
        }
      }
    }
    total += GetNumPointsUsed(p);
  }
  return total;
}

bool ModeledSceneSolverPointHelper::IsPointUsed(int const &projector, int const &point) const
{
  if (projector < 0 || projector >= static_cast<int>(m_PointUse.size()) || !m_PointUse[projector])
  {
    return false;
  }
  DataArray<bool> const *use = m_PointUse[projector];
  return point >= 0 && static_cast<unsigned>(point) < use->GetNumElements() && (*use)[point];
}

int ModeledSceneSolverPointHelper::GetNumPointsUsed(int const &projector) const
{
  if (projector < 0 || projector >= static_cast<int>(m_PointUse.size()) || !m_PointUse[projector])
  {
    return 0;
  }
  DataArray<bool> const *use = m_PointUse[projector];
  return static_cast<int>(
      std::count(use->GetDataPointer(), use->GetDataPointer() + use->GetNumElements(), true));
}

int ModeledSceneSolverPointHelper::NumProjectorPointProjections(int const &projector) const
{
  int total = 0;
  int const n = GetNumProjectorPoints(projector);
  for (int k = 0; k < n; ++k)
  {
    if (!IsPointUsed(projector, k))
    {
      continue;
    }
    total += 1;
    for (int c = 0; c < m_NumCamera; ++c)
    {
      if (DoesCameraSeeProjector(c, projector) &&
          !IsUnseen(GetCameraCorrespondence(c, projector, k)))
      {
        ++total;
      }
    }
  }
  return total;
}

int ModeledSceneSolverPointHelper::CalculateTotalNumberPointProjections() const
{
  int total = 0;
  for (int p = 0; p < m_NumProjector; ++p)
  {
    total += NumProjectorPointProjections(p);
  }
  return total;
}

int ModeledSceneSolverPointHelper::CalculatePointParamOffsetForProjector(int const &projector)
{
  if (!m_PointParamOffset || projector < 0 || projector >= m_NumProjector)
  {
    return -1;
  }
  if ((*m_PointParamOffset)[projector] == -1)
  {
    int offset = 0;
    for (int p = 0; p < m_NumProjector; ++p)
    {
      (*m_PointParamOffset)[p] = offset;
      offset += 2 * GetNumPointsUsed(p);
    }
  }
  return (*m_PointParamOffset)[projector];
}

Vector3 ModeledSceneSolverPointHelper::ScreenPointTo3D(double const &s, double const &t) const
{
  int const type = m_ScreenRegion ? m_ScreenRegion->GetScreenType() : -1;
  if (type == ScreenRegion::Cylinder)
  {
    CylinderParameters const c = m_ScreenRegion->GetCylinderInfo();
    double const r = c.GetRadius();
    double const angle = s * c.GetMaxAngleInRadians() * 0.5;
    return Vector3(r * std::sin(angle), t * c.GetHeight(), r * std::cos(angle));
  }
  if (type == ScreenRegion::EllipsoidBoundingBox)
  {
    EllipsoidAngleBoundingBoxParameters const e = m_ScreenRegion->GetEllipsoidBoundingBox();
    double a = s;
    double b = t;
    if (e.IsOneSideCapped())
    {
      e.ScreenParametrizationToRealAngles(s, t, a, b);
    }
    return Vector3(e.GetXAxisRadius() * std::sin(a) * std::cos(b), e.GetYAxisRadius() * std::sin(b),
                   e.GetZAxisRadius() * std::cos(a) * std::cos(b));
  }
  return Vector3();
}

void ModeledSceneSolverPointHelper::FillInWorldPoints(int const &projector,
                                                      DataArray<Vector3> &points)
{
  if (!IsKnownScreen())
  {
    kvxErrorAtLineMacro(845, << "Unknown Screen Type");
    return;
  }
  int offset = CalculatePointParamOffsetForProjector(projector);
  int const n =
      std::min(GetNumProjectorPoints(projector), static_cast<int>(points.GetNumElements()));
  for (int k = 0; k < n && m_PointSolverParam && offset >= 0; ++k)
  {
    if (IsPointUsed(projector, k))
    {
      points[k] = ScreenPointTo3D((*m_PointSolverParam)[offset], (*m_PointSolverParam)[offset + 1]);
      offset += 2;
    }
  }
}

DataArray<Vector3> *ModeledSceneSolverPointHelper::VisualizeHelperCreate3DPoints(
    int const &projector, DataArray<double> const &state, int &offset)
{
  if (!IsKnownScreen())
  {
    kvxErrorAtLineMacro(926, << "Unknown Screen Type");
    return nullptr;
  }
  bool const fromState = offset < static_cast<int>(state.GetNumElements());
  DataArray<double> const *source = fromState ? &state : m_PointSolverParam;
  int own = fromState ? offset : CalculatePointParamOffsetForProjector(projector);
  int &at = fromState ? offset : own;
  DataArray<Vector3> *points = DataArray<Vector3>::New();
  points->SetNumElements(GetNumPointsUsed(projector));
  if (points->Allocate() || !source || at < 0)
  {
    points->SetNumElements(0);
    return points;
  }
  int written = 0;
  int const n = GetNumProjectorPoints(projector);
  for (int k = 0; k < n; ++k)
  {
    if (IsPointUsed(projector, k) && at + 1 < static_cast<int>(source->GetNumElements()))
    {
      (*points)[written++] = ScreenPointTo3D((*source)[at], (*source)[at + 1]);
      at += 2;
    }
  }
  return points;
}

void ModeledSceneSolverPointHelper::GetActualProjectorPoint(int const &projector,
                                                            PointAccess const &grid, double &x,
                                                            double &y) const
{
  RectilinearGrid const *g = m_ProjectorPoints[projector];
  x = g->GetOffsetx() + g->GetSpacex() * static_cast<float>(grid.m_Column);
  y = g->GetOffsety() + g->GetSpacey() * static_cast<float>(grid.m_Row);
}

void ModeledSceneSolverPointHelper::CalculatePointErrorCamerasContribution(
    int const &projector, int const &point, Vector3 const &x, DataArray<double> &errors,
    int &position) const
{
  for (int c = 0; c < m_NumCamera; ++c)
  {
    if (!DoesCameraSeeProjector(c, projector))
    {
      continue;
    }
    Vector2 const m = GetCameraCorrespondence(c, projector, point);
    if (IsUnseen(m))
    {
      continue;
    }
    PinHoleProjection const *camera = m_Cameras[c];
    double u = 0;
    double v = 0;
    camera->GetPixelHelper(x, u, v, camera->GetFocalLengthInPixels(), camera->GetCenterX(),
                           camera->GetCenterY());
    errors[position] = u - m.Getx();
    errors[position + 1] = v - m.Gety();
    position += 2;
  }
}

void ModeledSceneSolverPointHelper::CalculatePointError(int const &projector, int const &point,
                                                        PointAccess const &grid, double const &s,
                                                        double const &t, bool const &camerasOnly,
                                                        DataArray<double> &errors,
                                                        int &position) const
{
  Vector3 const x = ScreenPointTo3D(s, t);
  if (!camerasOnly)
  {
    double gx = 0;
    double gy = 0;
    GetActualProjectorPoint(projector, grid, gx, gy);
    PinHoleProjection const *p = m_Projectors[projector];
    double u = 0;
    double v = 0;
    p->GetPixelHelper(x, u, v, p->GetFocalLengthInPixels(), p->GetCenterX(), p->GetCenterY());
    errors[position] = u - gx;
    errors[position + 1] = v - gy;
    position += 2;
  }
  CalculatePointErrorCamerasContribution(projector, point, x, errors, position);
}

void ModeledSceneSolverPointHelper::CalculatePointGradient(int const &projector, int const &point,
                                                           PointAccess const &, double const &s,
                                                           double const &t, bool const &camerasOnly,
                                                           double const &step,
                                                           Data2D<double, 1> &jacobian,
                                                           int const &r, int const &j0) const
{
  int const width = jacobian.GetWidth();
  double *cells = jacobian.GetDataPointer();
  Vector3 const x0 = ScreenPointTo3D(s, t);
  auto const pixel = [](PinHoleProjection const *o, Vector3 const &x, double &u, double &v)
  { o->GetPixelHelper(x, u, v, o->GetFocalLengthInPixels(), o->GetCenterX(), o->GetCenterY()); };
  for (int coordinate = 0; coordinate < 2; ++coordinate)
  {
    Vector3 const x1 =
        coordinate == 0 ? ScreenPointTo3D(s + step, t) : ScreenPointTo3D(s, t + step);
    int const column = j0 + coordinate;
    int row = r;
    auto const put = [&](PinHoleProjection const *o)
    {
      double u0 = 0;
      double v0 = 0;
      double u1 = 0;
      double v1 = 0;
      pixel(o, x0, u0, v0);
      pixel(o, x1, u1, v1);
      cells[static_cast<size_t>(row) * width + column] = (u1 - u0) / step;
      cells[static_cast<size_t>(row + 1) * width + column] = (v1 - v0) / step;
      row += 2;
    };
    if (!camerasOnly)
    {
      put(m_Projectors[projector]);
    }
    for (int c = 0; c < m_NumCamera; ++c)
    {
      if (DoesCameraSeeProjector(c, projector) &&
          !IsUnseen(GetCameraCorrespondence(c, projector, point)))
      {
        put(m_Cameras[c]);
      }
    }
  }
}

int ModeledSceneSolverPointHelper::CalculateErrorVector(int const &projector,
                                                        DataArray<double> const &state, int &offset,
                                                        DataArray<double> &errors, int &position)
{
  if (!IsKnownScreen())
  {
    kvxErrorAtLineMacro(265, << "Unknown Screen Type");
    return KVX_UNKNOWN_CAMERA_TO_SCREEN_TRANSFORM;
  }
  RectilinearGrid const *g = GetProjectorPoints(projector);
  int const n = GetNumProjectorPoints(projector);
  for (int k = 0; k < n; ++k)
  {
    if (IsPointUsed(projector, k))
    {
      PointAccess const grid{k % g->GetNumx(), k / g->GetNumx()};
      CalculatePointError(projector, k, grid, state[offset], state[offset + 1], false, errors,
                          position);
      offset += 2;
    }
  }
  return KVX_SUCCESS;
}

int ModeledSceneSolverPointHelper::CalculateContributionToPointMovementGradientMatrix(
    int const &projector, DataArray<double> const &state, int &column, Data2D<double, 1> &jacobian,
    int &row, double const &step)
{
  if (!IsKnownScreen())
  {
    kvxErrorAtLineMacro(159, << "Unknown Screen Type");
    return KVX_UNKNOWN_CAMERA_TO_SCREEN_TRANSFORM;
  }
  RectilinearGrid const *g = GetProjectorPoints(projector);
  int const n = GetNumProjectorPoints(projector);
  for (int k = 0; k < n; ++k)
  {
    if (!IsPointUsed(projector, k))
    {
      continue;
    }
    PointAccess const grid{k % g->GetNumx(), k / g->GetNumx()};
    CalculatePointGradient(projector, k, grid, state[column], state[column + 1], false, step,
                           jacobian, row, column);
    int rows = 2;
    for (int c = 0; c < m_NumCamera; ++c)
    {
      if (DoesCameraSeeProjector(c, projector) &&
          !IsUnseen(GetCameraCorrespondence(c, projector, k)))
      {
        rows += 2;
      }
    }
    row += rows;
    column += 2;
  }
  return KVX_SUCCESS;
}

void ModeledSceneSolverPointHelper::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "NumParameterPerCamera: " << m_NumParameterPerCamera << "\n";
  os << indent << "NumParameterPerProj: " << m_NumParameterPerProj << "\n";
  os << indent << "NumCamera: " << m_NumCamera << "\n";
  os << indent << "NumProjector: " << m_NumProjector << "\n";
  PrintObjectField(os, indent, "Scene", m_Scene);
  PrintList(os, indent, "ProjectorPoints", m_ProjectorPoints);
  PrintList(os, indent, "CameraCorrespondences", m_CameraCorrespondences);
  PrintList(os, indent, "Cameras", m_Cameras);
  PrintList(os, indent, "Projectors", m_Projectors);
}
} // namespace kvx

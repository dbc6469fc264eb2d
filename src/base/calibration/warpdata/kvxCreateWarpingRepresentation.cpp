#include "kvxCreateWarpingRepresentation.h"

#include "kvxClassInitializer.h"
#include "kvxConnectivityGraphMxN.h"
#include "kvxCreateFrustumTransformFromTextureMesh.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFrustumTransform.h"
#include "kvxMatrix3x3.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"
#include "kvxTextureTo3D.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <sstream>
#include <string>

namespace kvx
{
namespace
{
template <class T> T **NewEntries(int n)
{
  T **entries = new (std::nothrow) T *[n];
  if (entries)
  {
    for (int i = 0; i < n; ++i)
    {
      entries[i] = nullptr;
    }
  }
  return entries;
}

template <class T> void FreeEntries(T **&entries, int n)
{
  if (!entries)
  {
    return;
  }
  for (int i = 0; i < n; ++i)
  {
    ReleaseCountedObject(entries[i]);
  }
  delete[] entries;
  entries = nullptr;
}

constexpr double DegreesToRadians = 0.017453292519943295;

// The corner indices of triangle t of the mesh.
void Corners(TriangleMesh const &mesh, int t, int out[3])
{
  mesh.GetTriangleVerticiesInArray(t, out);
}

template <class T>
void PrintEntries(std::ostream &os, Indent indent, char const *title, char const *name,
                  T *const *entries, int n)
{
  os << indent << title << "\n";
  for (int i = 0; entries && i < n; ++i)
  {
    std::string const label = std::to_string(i) + name + "[" + std::to_string(i) + "]: ";
    PrintPointerField(os, indent.GetNextIndent(), label.c_str(), entries[i]);
  }
}
} // namespace

CreateWarpingRepresentation::~CreateWarpingRepresentation()
{
  ReleasePerProjectorInputs();
  ReleaseCountedObject(m_TextureMapTriMesh);
  ReleaseCountedObject(m_Display);
  ReleaseCountedObject(m_ScreenRegion);
  ReleaseCountedObject(m_ConnectivityGraph);
}

void CreateWarpingRepresentation::SetTextureMapTriMesh(TriangleMesh *value)
{
  SetCountedObject(m_TextureMapTriMesh, value);
}

void CreateWarpingRepresentation::SetDisplay(Display *value)
{
  SetCountedObject(m_Display, value);
}

void CreateWarpingRepresentation::SetScreenRegion(ScreenRegion *value)
{
  SetCountedObject(m_ScreenRegion, value);
}

void CreateWarpingRepresentation::SetConnectivityGraph(ConnectivityGraphMxN *value)
{
  SetCountedObject(m_ConnectivityGraph, value);
}

void CreateWarpingRepresentation::ReleasePerProjectorInputs()
{
  FreeEntries(m_InputSpaceCorrespondences, m_AllocatedCount);
  FreeEntries(m_TriangleNegator, m_AllocatedCount);
  FreeEntries(m_TriangleMeshAlphas, m_AllocatedCount);
  FreeEntries(m_ProjectorCalibrationData, m_AllocatedCount);
  m_AllocatedCount = 0;
}

void CreateWarpingRepresentation::Allocate()
{
  ReleasePerProjectorInputs();
  int const n = m_NumInputTriangleMesh > 0 ? m_NumInputTriangleMesh : 0;
  m_InputSpaceCorrespondences = NewEntries<DataArray<Vector2>>(n);
  m_TriangleNegator = NewEntries<DataArray<unsigned char>>(n);
  m_TriangleMeshAlphas = NewEntries<DataArray<float>>(n);
  m_ProjectorCalibrationData = NewEntries<ProjectorCalibrationData>(n);
  if (m_InputSpaceCorrespondences && m_TriangleNegator && m_TriangleMeshAlphas &&
      m_ProjectorCalibrationData)
  {
    m_AllocatedCount = n;
  }
  else
  {
    // Out of memory: no entries rather than a partial set.
    delete[] m_InputSpaceCorrespondences;
    delete[] m_TriangleNegator;
    delete[] m_TriangleMeshAlphas;
    delete[] m_ProjectorCalibrationData;
    m_InputSpaceCorrespondences = nullptr;
    m_TriangleNegator = nullptr;
    m_TriangleMeshAlphas = nullptr;
    m_ProjectorCalibrationData = nullptr;
  }
}

void CreateWarpingRepresentation::SetInputSpaceCorrespondences(int const &i,
                                                               DataArray<Vector2> *points)
{
  SetCountedObject(m_InputSpaceCorrespondences[i], points);
}

DataArray<Vector2> *CreateWarpingRepresentation::GetInputSpaceCorrespondences(int const &i) const
{
  return m_InputSpaceCorrespondences[i];
}

void CreateWarpingRepresentation::SetTriangleNegator(int const &i,
                                                     DataArray<unsigned char> *negator)
{
  SetCountedObject(m_TriangleNegator[i], negator);
}

DataArray<unsigned char> *CreateWarpingRepresentation::GetTriangleNegator(int const &i) const
{
  return m_TriangleNegator[i];
}

void CreateWarpingRepresentation::SetTriangleMeshAlphas(int const &i, DataArray<float> *alphas)
{
  SetCountedObject(m_TriangleMeshAlphas[i], alphas);
}

DataArray<float> *CreateWarpingRepresentation::GetTriangleMeshAlphas(int const &i) const
{
  return m_TriangleMeshAlphas[i];
}

void CreateWarpingRepresentation::SetProjectorCalibrationData(int const &i,
                                                              ProjectorCalibrationData *data)
{
  SetCountedObject(m_ProjectorCalibrationData[i], data);
}

ProjectorCalibrationData *
CreateWarpingRepresentation::GetProjectorCalibrationData(int const &i) const
{
  return m_ProjectorCalibrationData[i];
}

void CreateWarpingRepresentation::SetDisplaySignalResolutionAndOverlap(int const &width,
                                                                       int const &height,
                                                                       int const &xOverlap,
                                                                       int const &yOverlap)
{
  m_DisplaySignalWidth = width;
  m_DisplaySignalHeight = height;
  m_DisplaySignalXOverlap = xOverlap;
  m_DisplaySignalYOverlap = yOverlap;
}

void CreateWarpingRepresentation::GetDisplaySignalResolutionAndOverlap(int &width, int &height,
                                                                       int &xOverlap,
                                                                       int &yOverlap) const
{
  width = m_DisplaySignalWidth;
  height = m_DisplaySignalHeight;
  xOverlap = m_DisplaySignalXOverlap;
  yOverlap = m_DisplaySignalYOverlap;
}

void CreateWarpingRepresentation::ResetInputs()
{
  ReleasePerProjectorInputs();
  ReleaseCountedObject(m_TextureMapTriMesh);
  ReleaseCountedObject(m_Display);
  ReleaseCountedObject(m_ScreenRegion);
}

void CreateWarpingRepresentation::DuplicateInputs(CreateWarpingRepresentation *other)
{
  if (!other || other == this)
  {
    return;
  }
  SetTextureMapTriMesh(other->m_TextureMapTriMesh);
  SetDisplay(other->m_Display);
  SetScreenRegion(other->m_ScreenRegion);
  m_NumInputTriangleMesh = other->m_NumInputTriangleMesh;
  m_MeshGroupNumber = other->m_MeshGroupNumber;
  Allocate();
  int const n =
      m_AllocatedCount < other->m_AllocatedCount ? m_AllocatedCount : other->m_AllocatedCount;
  for (int i = 0; i < n; ++i)
  {
    SetInputSpaceCorrespondences(i, other->m_InputSpaceCorrespondences[i]);
    SetTriangleNegator(i, other->m_TriangleNegator[i]);
    SetTriangleMeshAlphas(i, other->m_TriangleMeshAlphas[i]);
    SetProjectorCalibrationData(i, other->m_ProjectorCalibrationData[i]);
  }
  m_UseFrustumView = other->m_UseFrustumView;
  SetConnectivityGraph(other->m_ConnectivityGraph);
  SetDisplaySignalResolutionAndOverlap(other->m_DisplaySignalWidth, other->m_DisplaySignalHeight,
                                       other->m_DisplaySignalXOverlap,
                                       other->m_DisplaySignalYOverlap);
}

int CreateWarpingRepresentation::GetRemoteFileName(char *const name, int const &fileIndex)
{
  return GetLocalOutputFileNameBase(name, fileIndex);
}

int CreateWarpingRepresentation::GetLocalOutputFileNameBase(char *const name,
                                                            int const & /*fileIndex*/)
{
  return GetLocalOutputFileNameBase(name);
}

int CreateWarpingRepresentation::GetLocalOutputFileNameBase(char *const /*name*/)
{
  return KVX_FAILURE;
}

int CreateWarpingRepresentation::GetNumberedLocalOutputFileName(char *const name, int const &number,
                                                                int const &fileIndex)
{
  char base[260] = "";
  GetLocalOutputFileNameBase(base, fileIndex);
  base[sizeof(base) - 1] = '\0';
  std::snprintf(name, OutputFileNameSize, "%s%d", base, number);
  // The inner result is not passed on: callers only ever use the name.
  return KVX_SUCCESS;
}

int CreateWarpingRepresentation::GetOutputFileNumber(int const &projector) const
{
  return m_MeshGroupNumber >= 0 ? m_MeshGroupNumber + 3 * projector : projector;
}

std::vector<int> CreateWarpingRepresentation::FindNewAssignmentsOfPointsUsedByTriangles(
    int const &projector, int &numPointsUsed, int &numTriangles) const
{
  numPointsUsed = 0;
  numTriangles = 0;
  TriangleMesh const *mesh = m_TextureMapTriMesh;
  int const P = mesh ? mesh->GetNumPoints() : 0;
  std::vector<int> assignments(static_cast<size_t>(P > 0 ? P : 0), -1);
  DataArray<unsigned char> const *negator =
      projector >= 0 && projector < m_AllocatedCount ? m_TriangleNegator[projector] : nullptr;
  if (!mesh || !negator || !negator->GetDataPointer())
  {
    return assignments;
  }
  int const T = mesh->GetNumTriangles();
  int const bytes = static_cast<int>(negator->GetNumElements());
  for (int t = 0; t < T && t < bytes; ++t)
  {
    if ((*negator)[t])
    {
      continue;
    }
    ++numTriangles;
    int corner[3];
    Corners(*mesh, t, corner);
    for (int k : corner)
    {
      if (k >= 0 && k < P && assignments[k] < 0)
      {
        assignments[k] = numPointsUsed++;
      }
    }
  }
  return assignments;
}

void CreateWarpingRepresentation::FindNumElementsForOneMesh(int const &projector, int &numPoints,
                                                            int &numTriangles) const
{
  numPoints = m_TextureMapTriMesh ? m_TextureMapTriMesh->GetNumPoints() : 0;
  numTriangles = 0;
  DataArray<unsigned char> const *negator =
      projector >= 0 && projector < m_AllocatedCount ? m_TriangleNegator[projector] : nullptr;
  if (!negator || !negator->GetDataPointer())
  {
    return;
  }
  for (unsigned t = 0; t < negator->GetNumElements(); ++t)
  {
    numTriangles += (*negator)[t] == 0 ? 1 : 0;
  }
}

void CreateWarpingRepresentation::FindNumElements(int &numPoints, int &numTriangles) const
{
  numPoints = 0;
  numTriangles = 0;
  for (int i = 0; i < m_AllocatedCount; ++i)
  {
    int points = 0;
    int triangles = 0;
    FindNumElementsForOneMesh(i, points, triangles);
    numPoints += points;
    numTriangles += triangles;
  }
}

void CreateWarpingRepresentation::FindNumElementsForClusters(int *numPointsPerCluster,
                                                             int *numTrianglesPerCluster) const
{
  if (!m_Display)
  {
    return;
  }
  int const clusters = static_cast<int>(m_Display->GetNumClusterMonitor());
  int mesh = 0;
  for (int c = 0; c < clusters; ++c)
  {
    numPointsPerCluster[c] = 0;
    numTrianglesPerCluster[c] = 0;
    int const used = m_Display->GetNumMonitorUsedInCluster(c);
    for (int k = 0; k < used; ++k, ++mesh)
    {
      int points = 0;
      int triangles = 0;
      FindNumElementsForOneMesh(mesh, points, triangles);
      numPointsPerCluster[c] += points;
      numTrianglesPerCluster[c] += triangles;
    }
  }
}

void CreateWarpingRepresentation::FindContentSection(int const &first, int const &last,
                                                     double &scaleU, double &offsetU,
                                                     double &scaleV, double &offsetV) const
{
  scaleU = scaleV = 1.0;
  offsetU = offsetV = 0.0;
  kvxErrorMacro(<< "This assumes all clusters have the same shape.");
  int const M = m_ConnectivityGraph ? m_ConnectivityGraph->GetNumMonitorPerRow() : 0;
  int const N = m_ConnectivityGraph ? m_ConnectivityGraph->GetNumMonitorPerColumn() : 0;
  if (M <= 0 || N <= 0 || last <= first)
  {
    kvxErrorMacro(<< "Sectioned content needs the connectivity graph's columns and rows");
    return;
  }
  bool const columnMajor = m_ConnectivityGraph->GetUseColumnMajorOrder() != 0;
  int minRow = N, maxRow = -1, minColumn = M, maxColumn = -1;
  for (int k = first; k < last; ++k)
  {
    int const m = k % (M * N);
    int const row = columnMajor ? m % N : m / M;
    int const column = columnMajor ? m / N : m % M;
    minRow = std::min(minRow, row);
    maxRow = std::max(maxRow, row);
    minColumn = std::min(minColumn, column);
    maxColumn = std::max(maxColumn, column);
  }
  int const c = maxColumn - minColumn + 1;
  int const r = maxRow - minRow + 1;
  double const W = m_DisplaySignalWidth;
  double const H = m_DisplaySignalHeight;
  double const Ox = m_DisplaySignalXOverlap;
  double const Oy = m_DisplaySignalYOverlap;
  double const contentWidth = M * W - (M / c - 1) * Ox;
  double const contentHeight = N * H - (N / r - 1) * Oy;
  double const sectionWidth = c * W;
  double const sectionHeight = r * H;
  if (contentWidth == 0.0 || contentHeight == 0.0 || sectionWidth == 0.0 || sectionHeight == 0.0)
  {
    kvxErrorMacro(<< "Sectioned content needs the display signal resolution");
    return;
  }
  scaleU = contentWidth / sectionWidth;
  scaleV = contentHeight / sectionHeight;
  offsetU = (minColumn / c) * (sectionWidth - Ox) / contentWidth;
  offsetV = (minRow / r) * (sectionHeight - Oy) / contentHeight;
}

void CreateWarpingRepresentation::UpdateVerticiesInPlaceWithNewAssignments(int *const triangle,
                                                                           int const *assignments)
{
  for (int k = 0; k < 3; ++k)
  {
    triangle[k] = assignments[triangle[k]];
  }
}

int CreateWarpingRepresentation::CreateTriangleMesh(TriangleMesh *&mesh, DataArray<float> *&alphas,
                                                    DataArray<Vector2> *&textureCoordinates,
                                                    int const &numTriangles,
                                                    int const &numPoints) const
{
  auto merged = MakeNew<TriangleMesh>();
  auto alpha = MakeNew<DataArray<float>>();
  auto tuv = MakeNew<DataArray<Vector2>>();
  int const points = numPoints > 0 ? numPoints : 0;
  int const triangles = numTriangles > 0 ? numTriangles : 0;
  merged->SetNumPoints(points);
  merged->SetNumTriangles(triangles);
  alpha->SetNumElements(static_cast<unsigned>(points));
  tuv->SetNumElements(static_cast<unsigned>(points));
  mesh = nullptr;
  alphas = nullptr;
  textureCoordinates = nullptr;
  if (merged->Allocate() || alpha->Allocate() || tuv->Allocate())
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  alpha->Fill(0.0f);
  TriangleMesh const *T = m_TextureMapTriMesh;
  int const P = T ? T->GetNumPoints() : 0;
  int k = 0;
  for (int i = 0; i < m_AllocatedCount && T; ++i)
  {
    DataArray<float> const *a = m_TriangleMeshAlphas[i];
    DataArray<Vector2> const *xy = m_InputSpaceCorrespondences[i];
    for (int j = 0; j < P && k < points; ++j, ++k)
    {
      if (a && j < static_cast<int>(a->GetNumElements()))
      {
        (*alpha)[k] = (*a)[j];
      }
      if (xy && j < static_cast<int>(xy->GetNumElements()))
      {
        Vector2 const &p = (*xy)[j];
        merged->AddPoint(k, p.Getx() - 0.5f, p.Gety() - 0.5f);
      }
      (*tuv)[k] = T->GetPoint(j);
    }
  }
  int added = 0;
  for (int i = 0; i < m_AllocatedCount && T; ++i)
  {
    DataArray<unsigned char> const *negator = m_TriangleNegator[i];
    if (!negator || !negator->GetDataPointer())
    {
      continue;
    }
    int const bytes = static_cast<int>(negator->GetNumElements());
    for (int t = 0; t < T->GetNumTriangles() && t < bytes && added < triangles; ++t)
    {
      if ((*negator)[t])
      {
        continue;
      }
      int corner[3];
      Corners(*T, t, corner);
      merged->AddTriangle(added++, corner[0] + i * P, corner[1] + i * P, corner[2] + i * P);
    }
  }
  // The caller's references: the holders here drop theirs on return.
  mesh = merged.Get();
  alphas = alpha.Get();
  textureCoordinates = tuv.Get();
  mesh->Register();
  alphas->Register();
  textureCoordinates->Register();
  return KVX_SUCCESS;
}

void CreateWarpingRepresentation::FindBoundingBox(Vector2 &minimum, Vector2 &maximum,
                                                  int const *used) const
{
  minimum = Vector2(3.4028235e38f, 3.4028235e38f);
  maximum = Vector2(-3.4028235e38f, -3.4028235e38f);
  TriangleMesh const *T = m_TextureMapTriMesh;
  for (int j = 0; T && used && j < T->GetNumPoints(); ++j)
  {
    if (used[j] > 0)
    {
      Vector2 const &p = T->GetPoint(j);
      minimum = Vector2(std::min(minimum.Getx(), p.Getx()), std::min(minimum.Gety(), p.Gety()));
      maximum = Vector2(std::max(maximum.Getx(), p.Getx()), std::max(maximum.Gety(), p.Gety()));
    }
  }
}

void CreateWarpingRepresentation::GetDefaultEyePointAndView(Vector3 &eye, Matrix3x3 &view)
{
  double e[3] = {0, 0, 0};
  double r[3] = {0, 0, 0};
  char const *const eyeKeys[3] = {"FrustumEyeA", "FrustumEyeB", "FrustumEyeC"};
  char const *const rotationKeys[3] = {"FrustumRotationDegreesA", "FrustumRotationDegreesB",
                                       "FrustumRotationDegreesC"};
  for (int k = 0; k < 3; ++k)
  {
    ClassInitializer::Get(eyeKeys[k], e[k], 0.0, -1e10, 1e10);
    ClassInitializer::Get(rotationKeys[k], r[k], 0.0, -1e10, 1e10);
    r[k] *= DegreesToRadians;
  }
  eye = Vector3(e[0], e[1], e[2]);
  view.FillRotationFromEuler(r);
}

int CreateWarpingRepresentation::FillFrustumTransform(DataArray<unsigned char> const *selected,
                                                      FrustumTransform *out) const
{
  TriangleMesh *T = m_TextureMapTriMesh;
  if (!T || !selected || !out)
  {
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_INVALID_PARAMETERS, "The frustum needs the texture mesh and a projector selection");
  }
  // One character per projector: "0110" selects the middle two of four.
  std::string selection;
  for (int i = 0; i < m_AllocatedCount; ++i)
  {
    bool const on = i < static_cast<int>(selected->GetNumElements()) && (*selected)[i];
    selection += on ? '1' : '0';
  }
  // A triangle stays out only when every selected projector leaves it out.
  auto negator = MakeNew<DataArray<unsigned char>>();
  negator->SetNumElements(static_cast<unsigned>(T->GetNumTriangles()));
  if (int const err = negator->Allocate())
  {
    return err;
  }
  negator->Fill(1);
  for (int i = 0; i < m_AllocatedCount; ++i)
  {
    DataArray<unsigned char> const *own = m_TriangleNegator[i];
    if (selection[static_cast<size_t>(i)] != '1' || !own || !own->GetDataPointer())
    {
      continue;
    }
    for (unsigned t = 0; t < negator->GetNumElements(); ++t)
    {
      unsigned char const excluded = t < own->GetNumElements() ? (*own)[t] : 1;
      (*negator)[t] = static_cast<unsigned char>((*negator)[t] && excluded);
    }
  }
  auto mapper = MakeNew<TextureTo3D>();
  mapper->SetScreenRegion(m_ScreenRegion);
  auto builder = MakeNew<CreateFrustumTransformFromTextureMesh>();
  builder->SetTextureTo3D(mapper.Get());
  builder->SetTriangleMesh(T);
  builder->SetTriangleNegator(negator.Get());

  double angle[3] = {0, 0, 0};
  bool anyAngle = false;
  char const letters[3] = {'A', 'B', 'C'};
  for (int k = 0; k < 3; ++k)
  {
    std::string const key = std::string("FrustumViewAngle") + letters[k] + selection;
    anyAngle = ClassInitializer::Get(key.c_str(), angle[k], 0.0, -360.0, 360.0) != 0 || anyAngle;
    angle[k] *= DegreesToRadians;
  }
  Vector3 eye;
  auto view = MakeNew<Matrix3x3>();
  GetDefaultEyePointAndView(eye, *view);
  builder->SetEyePoint(eye);
  builder->SetEyeView(view.Get());
  if (anyAngle)
  {
    builder->SetWantedViewAngles(Vector3(angle[0], angle[1], angle[2]));
  }
  if (int const err = builder->Update())
  {
    return err;
  }
  out->CopyFrom(builder->GetOutputFrustumTransform());
  return KVX_SUCCESS;
}

int CreateWarpingRepresentation::FillFrustumTransform(int const &first, int const &last,
                                                      FrustumTransform *out) const
{
  auto selected = MakeNew<DataArray<unsigned char>>();
  selected->SetNumElements(static_cast<unsigned>(m_AllocatedCount));
  if (int const err = selected->Allocate())
  {
    return err;
  }
  for (int i = 0; i < m_AllocatedCount; ++i)
  {
    (*selected)[i] = static_cast<unsigned char>(i >= first && i < last);
  }
  int const result = FillFrustumTransform(selected.Get(), out);
  int silent = 1;
  ClassInitializer::Get("FillFrustumIsSilent", silent, 1, 0, 1);
  if (!silent && out)
  {
    kvxMessageMacro(<< "Frustum [" << first << "]: ");
    std::ostringstream printed;
    out->PrintSelf(printed, Indent());
    kvxMessageMacro(<< printed.str());
  }
  return result;
}

void CreateWarpingRepresentation::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "UseFrustumView: " << m_UseFrustumView << "\n";
  os << indent << "NumInputTriangleMesh: " << m_NumInputTriangleMesh << "\n";
  PrintObjectField(os, indent, "TriMesh: ", m_TextureMapTriMesh);
  PrintObjectField(os, indent, "Display: ", m_Display);
  PrintEntries(os, indent, "TriNegate: ", "TriNegate", m_TriangleNegator, m_AllocatedCount);
  PrintEntries(os, indent, "TriData: ", "TriData", m_InputSpaceCorrespondences, m_AllocatedCount);
  PrintEntries(os, indent, "Alpha:", "Alpha", m_TriangleMeshAlphas, m_AllocatedCount);
  PrintEntries(os, indent, "ProjectorCalibrationData:", "ProjectorCalibrationData",
               m_ProjectorCalibrationData, m_AllocatedCount);
}
} // namespace kvx

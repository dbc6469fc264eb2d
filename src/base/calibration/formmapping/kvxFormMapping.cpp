#include "kvxFormMapping.h"

#include "kvxCameraCollectedInfo.h"
#include "kvxClassInitializer.h"
#include "kvxConnectivityGraphMxN.h"
#include "kvxCreateWarpingRepresentation.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxEdgeBlend.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxImageWriter.h"
#include "kvxMeasureIntensityVariations.h"
#include "kvxMultiResMesh.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGridIntersectTriangleMesh.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxScreenRegion.h"
#include "kvxScreenToTextureSpace.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"
#include "kvxTriangleMeshIntersectTriangleMesh.h"
#include "kvxWriteTriangleMesh.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace kvx
{
FormMapping::FormMapping() : m_ScreenToTexture(ScreenToTextureSpace::New()) {}

FormMapping::~FormMapping()
{
  CleanUpInputSpaceCorrespondencesOfScreenSpaceMesh();
  ReleaseCalibrations();
  ReleaseCountedObject(m_Display);
  ReleaseCountedObject(m_RepresentationCreator);
  ReleaseCountedObject(m_ScreenToTexture);
  ReleaseCountedObject(m_SpatialIntensityVariations);
}

void FormMapping::ClassInitialize()
{
  ClassInitializer::Get("Gamma", m_Gamma, 2.4f, 0.001f, 5.0f);
  ClassInitializer::Get("BulgeAmplitude", m_BulgeAmplitude, 0.0f, -1.0f, 1.0f);
  ClassInitializer::Get("BulgeSpread", m_BulgeSpread, 0.0f, -6.0f, 8.0f);
  ClassInitializer::Get("OverlapSubdivideIncrease", m_OverlapSubdivideIncrease, 2, 0, 100);
  ClassInitializer::Get("InterpolateExtraCorrespondencesCount",
                        m_InterpolateExtraCorrespondencesCount, 1, 0, 10);
  ClassInitializer::Get("CurvyBlend", m_CurvyBlend, 0, 0, 10000);
}

void FormMapping::SetSpatialIntensityVariations(MeasureIntensityVariations *m)
{
  SetCountedObject(m_SpatialIntensityVariations, m);
}

void FormMapping::SetDisplay(Display *display)
{
  SetCountedObject(m_Display, display);
}

void FormMapping::SetRepresentationCreator(CreateWarpingRepresentation *writer)
{
  SetCountedObject(m_RepresentationCreator, writer);
}

void FormMapping::SetScreenToTextureSpace(ScreenToTextureSpace *s)
{
  SetCountedObject(m_ScreenToTexture, s);
}

void FormMapping::SetScreenRegion(ScreenRegion *region)
{
  if (m_ScreenToTexture)
  {
    m_ScreenToTexture->SetScreenRegion(region);
  }
}

ScreenRegion *FormMapping::GetScreenRegion() const
{
  return m_ScreenToTexture ? m_ScreenToTexture->GetScreenRegion() : nullptr;
}

void FormMapping::ReleaseCalibrations()
{
  ReleaseCountedArray(m_ProjectorCalibration, m_NumProjector);
  m_NumProjector = -1;
}

void FormMapping::SetAllProjectorCalibration(int const &n, ProjectorCalibrationBase **all)
{
  CleanUpInputSpaceCorrespondencesOfScreenSpaceMesh();
  ReleaseCalibrations();
  if (n <= 0)
  {
    return;
  }
  m_NumProjector = n;
  m_ProjectorCalibration = NewCountedArray(n, all);
}

void FormMapping::FormAllScreenSpaceCalibrationMesh(TriangleMesh **meshes) const
{
  for (int p = 0; p < m_NumProjector; ++p)
  {
    meshes[p] = nullptr;
    ProjectorCalibrationBase const *data = m_ProjectorCalibration[p];
    RectilinearConnectivityTriangleMesh const *input = data->GetInputSpaceMesh();
    DataArray<Vector2> const *screen = data->GetDeprecatedCameraSpaceCorrespondences();
    if (!input || !screen || screen->GetNumElements() != unsigned(input->GetNumPoints()))
    {
      kvxErrorMacro(<< "Projector " << p << " has no screen-space correspondences to map");
      continue;
    }
    meshes[p] = TriangleMesh::New();
    meshes[p]->Copy(input);
    meshes[p]->OverWritePoints(screen->GetDataPointer());
  }
}

void FormMapping::ReleaseAllScreenSpaceCalibrationMesh(TriangleMesh **meshes) const
{
  for (int p = 0; p < m_NumProjector; ++p)
  {
    ReleaseCountedObject(meshes[p]);
  }
}

void FormMapping::CleanUpInputSpaceCorrespondencesOfScreenSpaceMesh()
{
  if (!m_InputSpaceCorrespondences)
  {
    return;
  }
  for (int p = 0; p < m_NumProjector; ++p)
  {
    ReleaseCountedObject(m_InputSpaceCorrespondences[p]);
  }
  delete[] m_InputSpaceCorrespondences;
  m_InputSpaceCorrespondences = nullptr;
}

int FormMapping::FindInputSpaceCorrespondences(bool const &useTriangleMesh,
                                               NonUniformRectilinearGrid *grid, TriangleMesh *mesh)
{
  int const n =
      useTriangleMesh ? (mesh ? mesh->GetNumPoints() : 0) : (grid ? grid->GetNumPoints() : 0);
  if (n <= 0)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "The screen has no samples to map");
  }
  std::vector<TriangleMesh *> meshes(size_t(m_NumProjector), nullptr);
  FormAllScreenSpaceCalibrationMesh(meshes.data());
  int result = KVX_SUCCESS;
  for (int p = 0; p < m_NumProjector && result == KVX_SUCCESS; ++p)
  {
    auto *points = DataArray<Vector2>::New();
    points->SetNumElements(unsigned(n));
    if (points->Allocate() != KVX_SUCCESS)
    {
      points->Release();
      result = KVX_FAILED_TO_ALLOCATE_MEMORY;
      break;
    }
    m_InputSpaceCorrespondences[p] = points;
    // A sample outside the projector's mesh stays unplaced.
    std::fill_n(points->GetDataPointer(), n, Vector2(-5, -5));
    if (!meshes[p])
    {
      continue;
    }
    Vector2 const *targets = m_ProjectorCalibration[p]->GetInputSpaceMesh()->GetPoints();
    if (useTriangleMesh)
    {
      TriangleMeshIntersectTriangleMesh::Intersect(*mesh, *meshes[p], targets,
                                                   points->GetDataPointer(), 0.0005f);
    }
    else
    {
      RectilinearGridIntersectTriangleMesh::Intersect(*grid, *meshes[p], targets,
                                                      points->GetDataPointer(), 0.05f);
    }
  }
  ReleaseAllScreenSpaceCalibrationMesh(meshes.data());
  return result;
}

void FormMapping::SetTextureSpaceVariablesOfMesher(MultiResMesh *mesher) const
{
  if (m_ScreenToTexture->UseTriangleMesh())
  {
    mesher->SetInput(m_ScreenToTexture->GetTextureSpaceMesh());
  }
  else
  {
    mesher->SetInput(m_ScreenToTexture->GetTextureSpaceGrid());
  }
}

int FormMapping::SetInputSpaceVariablesOfMesher(MultiResMesh *mesher)
{
  CleanUpInputSpaceCorrespondencesOfScreenSpaceMesh();
  m_InputSpaceCorrespondences = new DataArray<Vector2> *[m_NumProjector]();
  // Correspondences of an earlier screen-to-input step are taken over only
  // when every projector holds them; a mixed set is computed afresh.
  bool all = true;
  for (int p = 0; p < m_NumProjector; ++p)
  {
    all =
        all && m_ProjectorCalibration[p]->GetScreenToInputSpaceCorrespondences() &&
        int(m_ProjectorCalibration[p]->GetScreenToInputSpaceCorrespondences()->GetNumElements()) ==
            m_ScreenToTexture->GetNumPointsSlow();
  }
  int result = KVX_SUCCESS;
  if (all)
  {
    for (int p = 0; p < m_NumProjector; ++p)
    {
      SetCountedObject(m_InputSpaceCorrespondences[p],
                       m_ProjectorCalibration[p]->GetScreenToInputSpaceCorrespondences());
      m_ProjectorCalibration[p]->SetScreenToInputSpaceCorrespondences(nullptr);
    }
  }
  else
  {
    if (m_ProjectorCalibration[0]->GetScreenToInputSpaceCorrespondences())
    {
      kvxWarningMacro(<< "Not every projector holds screen-to-input correspondences that fit the "
                         "sampling: all are computed from the screen-space calibration");
    }
    result = FindInputSpaceCorrespondences(m_ScreenToTexture->UseTriangleMesh(),
                                           m_ScreenToTexture->GetScreenSpaceGrid(),
                                           m_ScreenToTexture->GetScreenSpaceMesh());
  }
  if (result == KVX_SUCCESS)
  {
    for (int p = 0; p < m_NumProjector; ++p)
    {
      mesher->SetCorrespondenceRange(p, m_ProjectorCalibration[p]->GetInputSpaceRange());
      mesher->SetCorrespondences(p, m_InputSpaceCorrespondences[p]);
    }
  }
  CleanUpInputSpaceCorrespondencesOfScreenSpaceMesh();
  return result;
}

void FormMapping::Rotate90Degrees(MultiResMesh *mesher)
{
  TriangleMesh *mesh = mesher ? mesher->GetOutputTriangleMesh() : nullptr;
  for (int i = 0; mesh && i < mesh->GetNumPoints(); ++i)
  {
    Vector2 const p = mesh->GetPoint(i);
    mesh->SetPoint(i) = Vector2(1.0f - p.Gety(), p.Getx());
  }
}

bool FormMapping::FindEdgeBlendInputRange(int const &i, int const &perRow, int const &perColumn,
                                          bool const &columnMajor, int const &resX, int const &resY,
                                          int const &overlapX, int const &overlapY, int const &z,
                                          Rectangle &range, float &W, float &H)
{
  if (overlapX == 0 && overlapY == 0 && z == 0)
  {
    return false;
  }
  int const e = perRow;
  int const f = perColumn;
  // A projector of a further layer takes its place in the first.
  int const l = i % (e * f);
  int const column = columnMajor ? l / f : l % e;
  int const row = columnMajor ? l % f : l / e;
  W = float(e * resX - (e - 1) * overlapX);
  H = float(f * resY - (f - 1) * overlapY);
  float x0 = overlapX != 0 ? float((resX - overlapX) * column) : 0.0f;
  float x1 = overlapX != 0 ? x0 + float(resX) : W;
  float y0 = overlapY != 0 ? float((resY - overlapY) * row) : 0.0f;
  float y1 = overlapY != 0 ? y0 + float(resY) : H;
  // Inward by the dead zone on every side that has a neighbour.
  if (column > 0)
  {
    x0 += float(z);
  }
  if (column < e - 1)
  {
    x1 -= float(z);
  }
  if (row > 0)
  {
    y0 += float(z);
  }
  if (row < f - 1)
  {
    y1 -= float(z);
  }
  range = Rectangle(x0 / W, y0 / H, x1 / W, y1 / H);
  return true;
}

int FormMapping::ApplyEdgeBlendDeadZone(int const &i, EdgeBlend *blend) const
{
  int adjust = 1;
  ClassInitializer::Get("AdjustBlendForMissingPixels", adjust, 1, 0, 1);
  if (adjust != 1)
  {
    return KVX_SUCCESS;
  }
  int z = 0;
  ClassInitializer::Get("EdgeBlendDeadZone", z, 0, 0, 100000);
  int resX = 0;
  int resY = 0;
  int overlapX = 0;
  int overlapY = 0;
  m_RepresentationCreator->GetDisplaySignalResolutionAndOverlap(resX, resY, overlapX, overlapY);
  if (overlapX == 0 && overlapY == 0 && z == 0)
  {
    return KVX_SUCCESS;
  }
  ConnectivityGraphMxN const *graph = m_RepresentationCreator->GetConnectivityGraph();
  if (!graph || graph->GetNumMonitorPerRow() <= 0 || graph->GetNumMonitorPerColumn() <= 0)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "The edge-blend dead zone needs the writer's wall layout");
  }
  Rectangle range;
  float W = 0;
  float H = 0;
  if (FindEdgeBlendInputRange(i, graph->GetNumMonitorPerRow(), graph->GetNumMonitorPerColumn(),
                              graph->GetUseColumnMajorOrder() != 0, resX, resY, overlapX, overlapY,
                              z, range, W, H))
  {
    blend->SetInputSpaceCorrespondenceRange(i, range);
    blend->SetInputSpaceMultiplier(W, H);
  }
  return KVX_SUCCESS;
}

int FormMapping::Update()
{
  if (!m_ScreenToTexture || !m_RepresentationCreator || m_NumProjector <= 0 ||
      std::find(m_ProjectorCalibration, m_ProjectorCalibration + m_NumProjector, nullptr) !=
          m_ProjectorCalibration + m_NumProjector)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "The form mapping needs the sampling, the writer and every "
                               "projector calibration");
  }
  if (int const e = m_ScreenToTexture->Update())
  {
    return e;
  }
  ScreenRegion const *region = m_ScreenToTexture->GetScreenRegion();
  int const selection = region ? region->GetRegionSelection() : -1;
  auto mesher = MakeNew<MultiResMesh>();
  mesher->SetNumMesh(m_NumProjector);
  mesher->Allocate();
  mesher->SetRegionSelection(selection);
  mesher->SetOverlapSubdivideIncrease(m_OverlapSubdivideIncrease);
  mesher->SetBorderSubdivideIncrease(m_BorderSubdivideIncrease);
  mesher->SetInterpolateExtraCorrespondencesCount(m_InterpolateExtraCorrespondencesCount);
  SetTextureSpaceVariablesOfMesher(mesher);
  if (int const e = SetInputSpaceVariablesOfMesher(mesher))
  {
    return e;
  }
  // The mesher holds its own references by now; the next run samples anew.
  bool const rotate = m_ScreenToTexture->GetRotate90Degrees();
  m_ScreenToTexture->ResetOutputs();
  if (int const e = mesher->Update())
  {
    kvxErrorMacro(<< "The multi-resolution mesh failed: " << e);
    return e;
  }
  if (rotate)
  {
    Rotate90Degrees(mesher);
  }
  auto blend = MakeNew<EdgeBlend>();
  blend->SetRegionSelection(selection);
  blend->SetNumSetsOfCorrespondences(m_NumProjector);
  blend->Allocate();
  blend->SetCurvyBlend(m_CurvyBlend);
  blend->SetContentEdgeIsNoBlendSide(m_ContentEdgeIsNoBlendSide);
  blend->SetGamma(m_Gamma);
  blend->SetBulgeAmplitude(m_BulgeAmplitude);
  blend->SetBulgeSpread(m_BulgeSpread);
  for (int i = 0; i < m_NumProjector; ++i)
  {
    blend->SetTextureMapTriMesh(mesher->GetOutputTriangleMesh());
    blend->SetOutputSpaceCorrespondenceRange(i, mesher->GetCorrespondenceRange(i));
    if (m_SpatialIntensityVariations && mesher->GetOutputTriangleMesh())
    {
      ScreenRegion const *screen = m_ScreenToTexture->GetScreenRegion();
      auto correction =
          SmartPointer<DataArray<float>>::Take(m_SpatialIntensityVariations->FindCorrection(
              i, *mesher->GetOutputTriangleMesh(),
              screen ? screen->GetScreenSpaceRec() : Rectangle()));
      blend->SetProjectorOutputCorrection(i, correction.Get());
    }
    if (int const e = ApplyEdgeBlendDeadZone(i, blend))
    {
      return e;
    }
    blend->SetOutputSpaceCorrespondences(i, mesher->GetOutputCorrespondences(i));
    blend->SetTriangleNegator(i, mesher->GetTriangleNegator(i));
  }
  if (int const e = blend->Update())
  {
    kvxErrorMacro(<< "The edge blend failed: " << e);
    return e;
  }
  CreateWarpingRepresentation *writer = m_RepresentationCreator;
  writer->SetNumInputTriangleMesh(m_NumProjector);
  writer->Allocate();
  writer->SetTextureMapTriMesh(mesher->GetOutputTriangleMesh());
  writer->SetDisplay(m_Display);
  writer->SetScreenRegion(m_ScreenToTexture->GetScreenRegion());
  for (int i = 0; i < m_NumProjector; ++i)
  {
    writer->SetInputSpaceCorrespondences(i, mesher->GetOutputCorrespondences(i));
    writer->SetTriangleNegator(i, mesher->GetTriangleNegator(i));
    writer->SetTriangleMeshAlphas(i, blend->GetAlpha(i));
    writer->SetProjectorCalibrationData(i, m_ProjectorCalibration[i]);
  }
  return KVX_SUCCESS;
}

void FormMapping::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "NumProjector:  " << m_NumProjector << "\n";
  os << indent << "Gamma: " << m_Gamma << "\n";
  auto field = [&](char const *label, Object const *o)
  {
    os << indent << label << (o ? " Not Null" : " NULL") << "\n";
    if (o)
    {
      o->PrintSelf(os, indent.GetNextIndent());
    }
  };
  field("Display: ", m_Display);
  field("RepresentationCreator: ", m_RepresentationCreator);
  field("ScreenToTexture: ", m_ScreenToTexture);
  os << indent << "ProjectorCalibration: " << (m_ProjectorCalibration ? " Not Null" : " NULL")
     << "\n";
  for (int i = 0; m_ProjectorCalibration && i < m_NumProjector; ++i)
  {
    os << indent << i << "\n";
    field(("ArrayName[" + std::to_string(i) + "]: ").c_str(), m_ProjectorCalibration[i]);
  }
}

namespace
{
using Mono = Data2D<unsigned char, 1>;

SmartPointer<Mono> BlankPicture(int width, int height)
{
  auto picture = MakeNew<Mono>();
  picture->SetWidth(width);
  picture->SetHeight(height);
  if (picture->Allocate())
  {
    return {};
  }
  picture->Zero();
  return picture;
}

// The triangles of `mesh` (those `negator` does not mark, when given) with
// vertex k at points[k] x scale + offset.
void DrawMesh(Mono &picture, TriangleMesh const &mesh, Vector2 const *points,
              DataArray<unsigned char> const *negator, float scale, float offset,
              unsigned char value)
{
  for (int t = 0; t < mesh.GetNumTriangles(); ++t)
  {
    if (negator && unsigned(t) < negator->GetNumElements() && (*negator)[size_t(t)])
    {
      continue;
    }
    int c[3];
    mesh.GetTriangleVerticiesInArray(t, c);
    auto x = [&](int k) { return int(points[c[k]].Getx() * scale + offset); };
    auto y = [&](int k) { return int(points[c[k]].Gety() * scale + offset); };
    picture.DrawTriangle(&value, x(0), y(0), x(1), y(1), x(2), y(2));
  }
}

std::string TempFile(char const *format, int const number = -1)
{
  char name[64];
  std::snprintf(name, sizeof name, format, number);
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
}
} // namespace

void FormMapping::DebugImages1(NonUniformRectilinearGrid *grid) const
{
  RunLengthEncodedImage<unsigned char> *bright = nullptr;
  for (int p = 0; p < m_NumProjector && !bright && m_ProjectorCalibration; ++p)
  {
    ProjectorCalibrationBase *c = m_ProjectorCalibration[p];
    DataArray<CameraCollectedInfo> *infos = c ? c->GetCameraDeterminedInfo() : nullptr;
    if (infos && infos->GetNumElements() > 0)
    {
      bright = (*infos)[0].GetCompressedBrightImage();
    }
  }
  if (!bright || !grid)
  {
    return;
  }
  auto picture = MakeNew<Mono>();
  bright->Uncompress(*picture);
  auto mesh = MakeNew<RectilinearConnectivityTriangleMesh>();
  if (mesh->CreateTriangleMesh(grid) != KVX_SUCCESS)
  {
    return;
  }
  unsigned char const value = 150;
  for (int t = 0; t < std::min(2, mesh->GetNumTriangles()); ++t)
  {
    int c[3];
    mesh->GetTriangleVerticiesInArray(t, c);
    Vector2 const *v = mesh->GetPoints();
    picture->DrawTriangle(&value, int(v[c[0]].Getx()), int(v[c[0]].Gety()), int(v[c[1]].Getx()),
                          int(v[c[1]].Gety()), int(v[c[2]].Getx()), int(v[c[2]].Gety()));
  }
  ImageWriter::Write(TempFile("tempbright2.tif").c_str(), picture.Get());
}

void FormMapping::DebugImages3(MultiResMesh *mesher) const
{
  TriangleMesh *out = mesher ? mesher->GetOutputTriangleMesh() : nullptr;
  if (!out || !m_Display)
  {
    return;
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  m_Display->GetFullWindowSize(left, top, right, bottom);
  int64_t const width = right - left, height = bottom - top;
  if (width <= 0 || height <= 0 || width * height > 25000000)
  {
    return;
  }
  auto square = BlankPicture(900, 900);
  auto screen = BlankPicture(int(width), int(height));
  if (!square || !screen)
  {
    return;
  }
  unsigned char const outline = 180;
  square->DrawRectangle(&outline, 20, 20, 620, 620);
  // The unit square of texture space lies in the outline.
  DrawMesh(*square, *out, out->GetPoints(), nullptr, 600.0f, 20.0f, 80);
  ImageWriter::Write(TempFile("inspace-mesh.tif").c_str(), square.Get());
  unsigned char const full = 255;
  for (int i = 0; i < mesher->GetNumMesh(); ++i)
  {
    DataArray<Vector2> *points = mesher->GetOutputCorrespondences(i);
    DataArray<unsigned char> *negator = mesher->GetTriangleNegator(i);
    screen->Zero();
    Rectangle const range = mesher->GetCorrespondenceRange(i);
    screen->DrawRectangle(&full, int(range.GetMinX()), int(range.GetMinY()), int(range.GetMaxX()),
                          int(range.GetMaxY()));
    if (points && points->GetNumElements() >= unsigned(out->GetNumPoints()))
    {
      DrawMesh(*screen, *out, points->GetDataPointer(), negator, 1.0f, 0.0f, 150);
    }
    ImageWriter::Write(TempFile("texturespace2%d.tif", i).c_str(), screen.Get());
    square->Zero();
    DrawMesh(*square, *out, out->GetPoints(), negator, 600.0f, 20.0f, 150);
    ImageWriter::Write(TempFile("inspace3%d.tif", i).c_str(), square.Get());
  }
}

void FormMapping::DebugImages4(MultiResMesh *mesher) const
{
  TriangleMesh *out = mesher ? mesher->GetOutputTriangleMesh() : nullptr;
  if (!out)
  {
    return;
  }
  for (int i = 0; i < mesher->GetNumMesh(); ++i)
  {
    std::ofstream file(TempFile("inspace3%d.trimesh", i));
    if (!file)
    {
      kvxErrorMacro(<< "Could not write " << TempFile("inspace3%d.trimesh", i));
      continue;
    }
    auto writer = MakeNew<WriteTriangleMesh>();
    writer->SetTriMesh(out);
    writer->SetCorrespondences(mesher->GetOutputCorrespondences(i));
    writer->SetCellData(mesher->GetTriangleNegator(i));
    writer->Write(&file);
  }
}
} // namespace kvx

#include "kvxCreateDirectXMesh2.h"

#include "kvxClassInitializer.h"
#include "kvxData2D.h"
#include "kvxDebugDraw.h"
#include "kvxDirectXDisplay.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxImageWriter.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxRectilinearGridIntersectTriangleMesh.h"
#include "kvxSmartPointer.h"
#include "kvxWindowsRandom.h"

#include <cmath>
#include <string>

namespace kvx
{
namespace
{
d3d::D3DCOLOR const White = 0xFFFFFFFFu;

void SetIndex(void *indices, bool indices32, std::size_t i, int value)
{
  if (indices32)
  {
    static_cast<std::uint32_t *>(indices)[i] = static_cast<std::uint32_t>(value);
  }
  else
  {
    static_cast<std::uint16_t *>(indices)[i] = static_cast<std::uint16_t>(value);
  }
}

void SetTriangle(void *indices, bool indices32, int const &triangle, int a, int b, int c)
{
  std::size_t const at = 3 * static_cast<std::size_t>(triangle);
  SetIndex(indices, indices32, at, a);
  SetIndex(indices, indices32, at + 1, b);
  SetIndex(indices, indices32, at + 2, c);
}

float SquaredDistance(Vector2 const &a, Vector2 const &b)
{
  float const dx = a.Getx() - b.Getx();
  float const dy = a.Gety() - b.Gety();
  return dx * dx + dy * dy;
}

// An empty extent maps everything onto its start rather than dividing by 0.
double Extent(double from, double to)
{
  double const e = to - from;
  return e != 0.0 ? e : 1.0;
}

SmartPointer<DataArray<Vector2>> NewPoints(int n)
{
  auto points = MakeNew<DataArray<Vector2>>();
  points->SetNumElements(static_cast<unsigned>(n > 0 ? n : 0));
  if (points->Allocate() != 0)
  {
    return SmartPointer<DataArray<Vector2>>();
  }
  points->Fill(Vector2());
  return points;
}
} // namespace

void CreateDirectXMesh2::PrintSelf(std::ostream &os, Indent indent) const
{
  this->CreateWarpingRepresentation::PrintSelf(os, indent);
}

void CreateDirectXMesh2::ClassInitialize()
{
  WindowsRandom::Shared().Seed(1);
  ClassInitializer::Get("DiagonalChoice", m_DiagonalChoice, 1, 1, 5);
  ClassInitializer::Get("XMeshSample", m_XMeshSample, 100, 3, 10000);
  ClassInitializer::Get("YMeshSample", m_YMeshSample, 100, 3, 10000);
}

int CreateDirectXMesh2::Update()
{
  if (!GetDirectXDisplay())
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_CREATE_MESH, MeshCreationText);
  }
  for (int i = 0; i < m_AllocatedCount; ++i)
  {
    int left = 0, top = 0, right = 0, bottom = 0;
    m_Display->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
    ProjectorCalibrationData const *data = GetProjectorCalibrationData(i);
    int const orientation = data ? data->GetDisplayOrientation() : 0;
    if (m_DoForward)
    {
      if (int const err = Forward(i, orientation))
      {
        return err;
      }
    }
    if (m_DoReverse)
    {
      if (int const err = Reverse(i, left, top, right - left, bottom - top, orientation))
      {
        return err;
      }
    }
  }
  return KVX_SUCCESS;
}

int CreateDirectXMesh2::Forward(int const &projector, int const &orientation)
{
  RectilinearConnectivityTriangleMesh *mesh = nullptr;
  DataArray<Vector2> *textures = nullptr;
  if (int const err = ForwardHelper(projector, mesh, textures))
  {
    return err;
  }
  int const err =
      CreateTheMesh(&mesh, &textures, &White, 1, orientation, Rectangle(0, 0, 1, 1), 3);
  mesh->Release();
  textures->Release();
  return err;
}

int CreateDirectXMesh2::Reverse(int const &projector, int const &left, int const &top,
                                int const &width, int const &height, int const &orientation)
{
  RectilinearConnectivityTriangleMesh *mesh = nullptr;
  DataArray<Vector2> *textures = nullptr;
  if (int const err = ReverseHelper(projector, left, top, width, height, mesh, textures))
  {
    return err;
  }
  int const err =
      CreateTheMesh(&mesh, &textures, &White, 1, orientation, Rectangle(0, 0, 1, 1), 4);
  mesh->Release();
  textures->Release();
  return err;
}

void CreateDirectXMesh2::CreateRectilinearGrid(RectilinearGrid &grid, int const &left,
                                               int const &top, int const &width,
                                               int const &height) const
{
  grid.SetOffsetx(static_cast<float>(left) - 0.5f);
  grid.SetOffsety(static_cast<float>(top) - 0.5f);
  grid.SetSpacex(static_cast<float>(width) / static_cast<float>(m_XMeshSample - 1));
  grid.SetSpacey(static_cast<float>(height) / static_cast<float>(m_YMeshSample - 1));
  grid.SetNumx(m_XMeshSample);
  grid.SetNumy(m_YMeshSample);
}

RectilinearConnectivityTriangleMesh *
CreateDirectXMesh2::GridMesh(RectilinearGrid const &grid, DataArray<Vector2> const *points) const
{
  auto mesh = MakeNew<RectilinearConnectivityTriangleMesh>();
  if (!mesh || mesh->CreateTriangleMesh(&grid) != 0)
  {
    return nullptr;
  }
  if (points)
  {
    mesh->OverWritePoints(points->GetDataPointer());
  }
  mesh->Register();
  return mesh.Get();
}

void CreateDirectXMesh2::ReSamplePoints(TriangleMesh const &mesh, RectilinearGrid const &grid,
                                        DataArray<Vector2> const &values, DataArray<Vector2> &out,
                                        double const matrix[3][3])
{
  RectilinearGridIntersectTriangleMesh::Intersect(grid, mesh, values.GetDataPointer(),
                                                  out.GetDataPointer(), 0.05f);
  for (unsigned i = 0; i < out.GetNumElements(); ++i)
  {
    double const x = out[i].Getx();
    double const y = out[i].Gety();
    out[i] = Vector2(static_cast<float>(matrix[0][0] * x + matrix[0][1] * y + matrix[0][2]),
                     static_cast<float>(matrix[1][0] * x + matrix[1][1] * y + matrix[1][2]));
  }
}

namespace
{
// The projector's input-space mesh and camera positions, one a mesh point;
// null when they are missing or do not match (logged).
bool ProjectorMeshes(ProjectorCalibrationData const *data, int const &projector,
                     RectilinearConnectivityTriangleMesh *&input, DataArray<Vector2> *&camera)
{
  input = data ? data->GetInputSpaceMesh() : nullptr;
  // Without camera records there is nothing to ask for.
  bool const seen =
      data && (data->GetProcessedCorrespondences() || data->GetNumCameraSpaceCorrespondences() > 0);
  camera = seen ? data->GetDeprecatedCameraSpaceCorrespondences() : nullptr;
  if (!input || !camera || !camera->GetDataPointer() || input->GetNumPoints() <= 0 ||
      camera->GetNumElements() < static_cast<unsigned>(input->GetNumPoints()))
  {
    kvxErrorMacro(<< "Projector " << projector
                  << " has no input-space mesh with camera correspondences to resample");
    return false;
  }
  return true;
}
} // namespace

int CreateDirectXMesh2::ForwardHelper(int const &projector,
                                      RectilinearConnectivityTriangleMesh *&mesh,
                                      DataArray<Vector2> *&textures)
{
  mesh = nullptr;
  textures = nullptr;
  RectilinearConnectivityTriangleMesh *input = nullptr;
  DataArray<Vector2> *camera = nullptr;
  if (!ProjectorMeshes(GetProjectorCalibrationData(projector), projector, input, camera))
  {
    return KVX_FAILURE;
  }
  int const nx = m_XMeshSample;
  int const ny = m_YMeshSample;
  auto grid = MakeNew<RectilinearGrid>();
  grid->SetOffsetx(m_CameraRec.GetMinX());
  grid->SetOffsety(m_CameraRec.GetMinY());
  grid->SetSpacex((m_CameraRec.GetMaxX() - m_CameraRec.GetMinX()) / static_cast<float>(nx - 1));
  grid->SetSpacey((m_CameraRec.GetMaxY() - m_CameraRec.GetMinY()) / static_cast<float>(ny - 1));
  grid->SetNumx(nx);
  grid->SetNumy(ny);

  // The correspondence mesh laid out in the camera, carrying the projector
  // positions: each grid point gets the position that shows it.
  auto inCamera = MakeNew<TriangleMesh>();
  inCamera->Copy(input);
  inCamera->OverWritePoints(camera->GetDataPointer());
  auto positions = NewPoints(input->GetNumPoints());
  auto out = NewPoints(nx * ny);
  auto unit = MakeNew<RectilinearGrid>();
  auto uv = NewPoints(nx * ny);
  if (!positions || !out || !uv)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  for (int k = 0; k < input->GetNumPoints(); ++k)
  {
    (*positions)[static_cast<unsigned>(k)] = input->GetPoint(k);
  }
  double const identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  ReSamplePoints(*inCamera, *grid, *positions, *out, identity);

  unit->SetOffsetx(0.0f);
  unit->SetOffsety(0.0f);
  unit->SetSpacex(1.0f / static_cast<float>(nx - 1));
  unit->SetSpacey(1.0f / static_cast<float>(ny - 1));
  unit->SetNumx(nx);
  unit->SetNumy(ny);
  unit->FillInPoints(uv->GetDataPointer());
  mesh = GridMesh(*grid, out.Get());
  if (!mesh)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  uv->Register();
  textures = uv.Get();
  return KVX_SUCCESS;
}

int CreateDirectXMesh2::ReverseHelper(int const &projector, int const &left, int const &top,
                                      int const &width, int const &height,
                                      RectilinearConnectivityTriangleMesh *&mesh,
                                      DataArray<Vector2> *&textures)
{
  mesh = nullptr;
  textures = nullptr;
  RectilinearConnectivityTriangleMesh *input = nullptr;
  DataArray<Vector2> *camera = nullptr;
  if (!ProjectorMeshes(GetProjectorCalibrationData(projector), projector, input, camera))
  {
    return KVX_FAILURE;
  }
  auto grid = MakeNew<RectilinearGrid>();
  CreateRectilinearGrid(*grid, left, top, width, height);
  auto out = NewPoints(grid->GetNumPoints());
  if (!out)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  // Camera positions become texture coordinates of the camera rectangle.
  double const x0 = m_CameraRec.GetMinX();
  double const y0 = m_CameraRec.GetMinY();
  double const w = Extent(x0, m_CameraRec.GetMaxX());
  double const h = Extent(y0, m_CameraRec.GetMaxY());
  double const toUnit[3][3] = {{1 / w, 0, -x0 / w}, {0, 1 / h, -y0 / h}, {0, 0, 1}};
  ReSamplePoints(*input, *grid, *camera, *out, toUnit);
  mesh = GridMesh(*grid, nullptr);
  if (!mesh)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  out->Register();
  textures = out.Get();
  return KVX_SUCCESS;
}

void CreateDirectXMesh2::AddPointsFromOneMesh(CUSTOMVERTEX *vertices,
                                              RectilinearConnectivityTriangleMesh const &mesh,
                                              DataArray<Vector2> const &textures,
                                              d3d::D3DCOLOR const &colour,
                                              Rectangle const &textureRec)
{
  double const u0 = textureRec.GetMinX();
  double const v0 = textureRec.GetMinY();
  double const w = Extent(u0, textureRec.GetMaxX());
  double const h = Extent(v0, textureRec.GetMaxY());
  int const n = mesh.GetNumPoints();
  for (int i = 0; i < n; ++i)
  {
    Vector2 const &p = mesh.GetPoint(i);
    Vector2 const t =
        static_cast<unsigned>(i) < textures.GetNumElements() ? textures[i] : Vector2();
    CUSTOMVERTEX &v = vertices[i];
    v.x = p.Getx() - 0.5f;
    v.y = p.Gety() - 0.5f;
    v.z = 0.0f;
    v.color = colour;
    v.u = static_cast<float>((t.Getx() - u0) / w);
    v.v = static_cast<float>((t.Gety() - v0) / h);
  }
}

int CreateDirectXMesh2::AddTrianglePair(void *indices, bool indices32, int const &triangle,
                                        int const &base, int const &p,
                                        RectilinearConnectivityTriangleMesh const &mesh,
                                        DataArray<Vector2> const &textures,
                                        int const &orientation)
{
  int const nx = mesh.GetNumx();
  int const tl = p, tr = p + 1, bl = p + nx, br = p + nx + 1;
  bool const keep = orientation >= 4;
  int const a = base + (keep ? tl : br);
  int const b = base + (keep ? br : tl);
  int const TR = base + tr;
  int const BL = base + bl;
  bool mainDiagonal = false;
  switch (m_DiagonalChoice)
  {
  case 1:
    mainDiagonal = true;
    break;
  case 2:
    mainDiagonal = false;
    break;
  case 3:
    mainDiagonal = SquaredDistance(mesh.GetPoint(tr), mesh.GetPoint(bl)) >
                   SquaredDistance(mesh.GetPoint(tl), mesh.GetPoint(br));
    break;
  case 4:
    mainDiagonal = SquaredDistance(textures[static_cast<unsigned>(tr)],
                                   textures[static_cast<unsigned>(bl)]) >
                   SquaredDistance(textures[static_cast<unsigned>(tl)],
                                   textures[static_cast<unsigned>(br)]);
    break;
  case 5:
    mainDiagonal = WindowsRandom::Shared().Next() < 0x3FFF;
    break;
  default:
    return 0;
  }
  if (mainDiagonal)
  {
    SetTriangle(indices, indices32, triangle, a, b, TR);
    SetTriangle(indices, indices32, triangle + 1, b, a, BL);
  }
  else
  {
    SetTriangle(indices, indices32, triangle, TR, BL, b);
    SetTriangle(indices, indices32, triangle + 1, BL, TR, a);
  }
  return 2;
}

int CreateDirectXMesh2::AddTrianglesFromOneMesh(void *indices, bool indices32, int triangle,
                                                int const &base,
                                                RectilinearConnectivityTriangleMesh const &mesh,
                                                DataArray<Vector2> const &textures,
                                                int const &orientation)
{
  int const nx = mesh.GetNumx();
  int const ny = mesh.GetNumy();
  int const start = triangle;
  for (int j = 0; j + 1 < ny; ++j)
  {
    for (int i = 0; i + 1 < nx; ++i)
    {
      triangle += AddTrianglePair(indices, indices32, triangle, base, j * nx + i, mesh, textures,
                                  orientation);
    }
  }
  return triangle - start;
}

int CreateDirectXMesh2::CreateTheMesh(RectilinearConnectivityTriangleMesh *const *meshes,
                                      DataArray<Vector2> *const *textures,
                                      d3d::D3DCOLOR const *colours, int const &count,
                                      int const &orientation, Rectangle const &textureRec,
                                      int const &number)
{
  DirectXDisplay *display = GetDirectXDisplay();
  long vertices = 0;
  long triangles = 0;
  for (int k = 0; k < count; ++k)
  {
    vertices += meshes[k]->GetNumPoints();
    triangles += meshes[k]->GetNumTriangles();
  }
  d3d::Mesh *mesh = nullptr;
  if (!display || display->GetMesh()->CreateMesh(static_cast<unsigned long>(triangles),
                                                 static_cast<unsigned long>(vertices), mesh) != 0)
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_CREATE_MESH, MeshCreationText);
  }
  void *vertexData = nullptr;
  if (d3d::Failed(mesh->LockVertexBuffer(0, &vertexData)))
  {
    kvxErrorMacro(<< "Unable to lock the vertex buffer");
    return KVX_UNABLE_TO_LOCK_VERTEX_BUFFER;
  }
  auto *v = static_cast<CUSTOMVERTEX *>(vertexData);
  for (int k = 0; k < count; ++k)
  {
    // Kept for the installations that read them from the log.
    float hackA = 0.0f;
    float hackB = 0.0f;
    ClassInitializer::Get("HackA", hackA, 0.0f, -1000000.0f, 1000000.0f);
    ClassInitializer::Get("HackB", hackB, 0.0f, -1000000.0f, 1000000.0f);
    int left = 0, top = 0, right = 0, bottom = 0;
    m_Display->GetGlobalMonitorCoordinates(0, left, top, right, bottom);
    kvxMessageMacro(<< "HackA " << hackA);
    kvxMessageMacro(<< "HackB " << hackB);
    kvxMessageMacro(<< "Hack "
                    << static_cast<long long>(std::trunc(static_cast<double>(top) * hackB + hackA)));
    AddPointsFromOneMesh(v, *meshes[k], *textures[k], colours[k], textureRec);
    v += meshes[k]->GetNumPoints();
  }
  mesh->UnlockVertexBuffer();

  void *indexData = nullptr;
  if (d3d::Failed(mesh->LockIndexBuffer(0, &indexData)))
  {
    kvxErrorMacro(<< "Unable to lock the index buffer");
    return KVX_UNABLE_TO_LOCK_INDEX_BUFFER;
  }
  int triangle = 0;
  int base = 0;
  for (int k = 0; k < count; ++k)
  {
    triangle += AddTrianglesFromOneMesh(indexData, mesh->Has32BitIndices(), triangle, base,
                                        *meshes[k], *textures[k], orientation);
    base += meshes[k]->GetNumPoints();
  }
  if (d3d::Failed(mesh->UnlockIndexBuffer()))
  {
    kvxErrorMacro(<< "Unable to unlock the index buffer");
    return KVX_UNABLE_TO_UNLOCK_INDEX_BUFFER;
  }
  std::string file = DirectoryInitializer::GetMeshFileName();
  if (!m_WriteMainMesh)
  {
    file += std::to_string(number);
  }
  return display->GetMesh()->WriteMesh(file.c_str());
}

void CreateDirectXMesh2::VisualizeWarping(char const *file, RectilinearGrid const &grid,
                                          DataArray<Vector2> const &points)
{
  auto image = MakeNew<Data2D<unsigned char, 1>>();
  image->SetWidth(1824);
  image->SetHeight(1568);
  if (image->Allocate() != 0)
  {
    kvxErrorMacro(<< "No memory for the warping picture " << (file ? file : "(null)"));
    return;
  }
  image->Zero();
  unsigned char const outline = 100;
  image->DrawLine(&outline, 400, 400, 1424, 400);
  image->DrawLine(&outline, 1424, 400, 1424, 1168);
  image->DrawLine(&outline, 1424, 1168, 400, 1168);
  image->DrawLine(&outline, 400, 1168, 400, 400);
  unsigned char const white = 255;
  DebugDraw::Draw(image.Get(), white, grid, points, 0, 0);
  ImageWriter::Write(file, image.Get());
}
} // namespace kvx

#include "kvxFindCameraToControlPointWarp.h"

#include "kvxDirectoryInitializer.h"
#include "kvxDoublePoints.h"
#include "kvxErrorHelper.h"
#include "kvxImageWriter.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"
#include "kvxSmoothCorrespondencesSecondDeriv.h"

#include <cmath>
#include <string>

namespace kvx
{
namespace
{
// A black colour picture, or null (logged).
SmartPointer<Data2D<unsigned char, 3>> BlackPicture(int const &width, int const &height)
{
  if (width <= 0 || height <= 0)
  {
    kvxErrorMacro(<< "No picture of " << width << " x " << height << " pixels");
    return {};
  }
  auto image = MakeNew<Data2D<unsigned char, 3>>();
  if (!image)
  {
    return {};
  }
  image->SetWidth(width);
  image->SetHeight(height);
  if (image->Allocate() != KVX_SUCCESS)
  {
    return {};
  }
  image->Zero();
  return image;
}

std::string TempFile(char const *stem, int const &camera)
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + stem + std::to_string(camera) +
         ".tif";
}
} // namespace

FindCameraToControlPointWarp::~FindCameraToControlPointWarp()
{
  ReleaseTables();
}

void FindCameraToControlPointWarp::ReleaseTables()
{
  for (CameraToControlPointWarp *&w : m_Warps)
  {
    ReleaseCountedObject(w);
  }
  for (Data2D<Vector2, 1> *&g : m_Grids)
  {
    ReleaseCountedObject(g);
  }
  m_Warps.clear();
  m_Grids.clear();
  m_CameraWidths.clear();
  m_CameraHeights.clear();
}

void FindCameraToControlPointWarp::SetCameraSpaceControlPoints(int const &numCameras,
                                                               Data2D<Vector2, 1> *const *grids)
{
  ReleaseTables();
  if (numCameras < 0 || (numCameras > 0 && !grids))
  {
    kvxErrorMacro(<< "No control-point grids for " << numCameras << " cameras");
    m_NumCameras = -1;
    return;
  }
  m_NumCameras = numCameras;
  size_t const n = static_cast<size_t>(numCameras);
  m_Grids.assign(n, nullptr);
  m_Warps.assign(n, nullptr);
  m_CameraWidths.assign(n, -1);
  m_CameraHeights.assign(n, -1);
  for (size_t c = 0; c < n; ++c)
  {
    SetCountedObject(m_Grids[c], grids[c]);
  }
}

void FindCameraToControlPointWarp::SetCameraSize(int const &camera, int const &width,
                                                 int const &height)
{
  if (!IsCamera(camera))
  {
    kvxErrorMacro(<< "Camera " << camera << " is not one of the " << m_NumCameras << " cameras");
    return;
  }
  m_CameraWidths[static_cast<size_t>(camera)] = width;
  m_CameraHeights[static_cast<size_t>(camera)] = height;
}

CameraToControlPointWarp *FindCameraToControlPointWarp::GetWarp(int const &camera) const
{
  return IsCamera(camera) ? m_Warps[static_cast<size_t>(camera)] : nullptr;
}

int FindCameraToControlPointWarp::Update()
{
  // The top control row must lie at screen y = 1: only two rows fit.
  for (int c = 0; c < m_NumCameras; ++c)
  {
    Data2D<Vector2, 1> const *g = m_Grids[static_cast<size_t>(c)];
    if (!g || !g->GetDataPointer() || g->GetWidth() < 2 || g->GetHeight() != 2 ||
        g->GetNumElements() < static_cast<unsigned>(2 * g->GetWidth()))
    {
      kvxErrorMacro(<< "Camera " << c << " needs a grid of at least 2 x 2 control points, two rows"
                    << " high");
      return ErrorHelper::ErrorWithCustomMessage(
          KVX_INVALID_PARAMETERS, "Control points must form two rows of at least 2 points.");
    }
  }
  for (int c = 0; c < m_NumCameras; ++c)
  {
    CameraToControlPointWarp *&warp = m_Warps[static_cast<size_t>(c)];
    // A caller that keeps an earlier warp holds its own reference.
    ReleaseCountedObject(warp);
    warp = CameraToControlPointWarp::New();
    if (!warp)
    {
      kvxErrorMacro(<< "Unable to allocate the warp of camera " << c);
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    GetSomething(c);
  }
  return KVX_SUCCESS;
}

void FindCameraToControlPointWarp::GetSomething(int const &camera)
{
  size_t const cam = static_cast<size_t>(camera);
  Data2D<Vector2, 1> const &controls = *m_Grids[cam];
  int const nx = controls.GetWidth();
  int const columns = nx + 2;
  int const rows = 6;

  // One extra column and row outside the screen on every side.
  auto grid = MakeNew<RectilinearGrid>();
  auto points = MakeNew<DataArray<Vector2>>();
  auto weights = MakeNew<DataArray<float>>();
  if (!grid || !points || !weights)
  {
    kvxErrorMacro(<< "Unable to allocate the fitting grid");
    return;
  }
  float const dx = 1.5f / static_cast<float>(nx - 1);
  float const dy = 1.0f / 3.0f;
  grid->SetNumx(columns);
  grid->SetNumy(rows);
  grid->SetSpacex(dx);
  grid->SetSpacey(dy);
  grid->SetOffsetx(-dx);
  grid->SetOffsety(-dy);
  points->SetNumElements(static_cast<unsigned>(columns * rows));
  weights->SetNumElements(static_cast<unsigned>(columns * rows));
  if (points->Allocate() != KVX_SUCCESS || weights->Allocate() != KVX_SUCCESS)
  {
    return;
  }
  Vector2 *p = points->GetDataPointer();
  Vector2 const *c = controls.GetDataPointer();
  for (int i = 0; i < nx; ++i)
  {
    p[1 * columns + i + 1] = c[i];
    p[4 * columns + i + 1] = c[nx + i];
  }
  // The screen's side edges are straight between the two rows.
  for (int i : {1, nx})
  {
    Vector2 const bottom = p[1 * columns + i];
    Vector2 const top = p[4 * columns + i];
    if (bottom.IsInitialized() && top.IsInitialized())
    {
      p[2 * columns + i] = bottom * (2.0f / 3.0f) + top * (1.0f / 3.0f);
      p[3 * columns + i] = bottom * (1.0f / 3.0f) + top * (2.0f / 3.0f);
    }
  }
  for (int k = 0; k < columns * rows; ++k)
  {
    (*weights)[k] = p[k].IsInitialized() ? 1000.0f : 0.0f;
  }

  auto smoother = MakeNew<SmoothCorrespondencesSecondDeriv>();
  auto doubler = MakeNew<DoublePoints>();
  auto screenMesh = MakeNew<RectilinearConnectivityTriangleMesh>();
  auto cameraMesh = MakeNew<TriangleMesh>();
  auto screenPoints = MakeNew<DataArray<Vector2>>();
  if (!smoother || !doubler || !screenMesh || !cameraMesh || !screenPoints)
  {
    kvxErrorMacro(<< "Unable to allocate the control-point fit");
    return;
  }
  smoother->SetMeasurementGrid(grid);
  smoother->SetCorrespondences(points);
  smoother->SetWeights(weights);
  smoother->Update();

  doubler->SetMeasurementGrid(grid);
  doubler->SetInputCorrespondences(points);
  doubler->UpdateNTimes(3);
  RectilinearGrid *fineGrid = doubler->GetOutputGrid();
  DataArray<Vector2> *fine = doubler->GetOutputCorrespondences();
  if (!fineGrid || !fine)
  {
    kvxErrorMacro(<< "Refining the control points of camera " << camera << " failed");
    return;
  }

  if (screenMesh->CreateTriangleMesh(fineGrid) != KVX_SUCCESS)
  {
    return;
  }
  cameraMesh->Copy(screenMesh);
  cameraMesh->OverWritePoints(fine->GetDataPointer());
  screenPoints->SetNumElements(static_cast<unsigned>(screenMesh->GetNumPoints()));
  if (screenPoints->Allocate() != KVX_SUCCESS)
  {
    return;
  }
  std::copy_n(screenMesh->GetPoints(), screenMesh->GetNumPoints(), screenPoints->GetDataPointer());

  CameraToControlPointWarp *warp = m_Warps[cam];
  warp->SetScreenSpaceMesh(screenMesh);
  warp->SetCameraSpaceMesh(cameraMesh);
  warp->SetCameraSpaceCorrespondences(fine);
  warp->SetScreenSpaceCorrespondences(screenPoints);

  auto image = BlackPicture(m_CameraWidths[cam], m_CameraHeights[cam]);
  if (!image)
  {
    return;
  }
  for (unsigned k = 0; k < fine->GetNumElements(); ++k)
  {
    ShowPoint(image, 0, 255, 0, (*fine)[k]);
  }
  ImageWriter::Write(TempFile("control-point-grid", camera).c_str(), image.Get());
}

void FindCameraToControlPointWarp::ShowPoint(Data2D<unsigned char, 3> *image,
                                             unsigned char const &c0, unsigned char const &c1,
                                             unsigned char const &c2, Vector2 const &p)
{
  if (!image || !image->GetDataPointer())
  {
    return;
  }
  double const fx = std::floor(static_cast<double>(p.Getx()) + 0.5);
  double const fy = std::floor(static_cast<double>(p.Gety()) + 0.5);
  // Comparing as doubles keeps far-off or not-a-number points out.
  if (!(fx >= 0.0 && fy >= 0.0 && fx < image->GetWidth() && fy < image->GetHeight()))
  {
    return;
  }
  unsigned char *pixel = image->GetPixel(static_cast<int>(fx), static_cast<int>(fy));
  pixel[0] = c0;
  pixel[1] = c1;
  pixel[2] = c2;
}

void FindCameraToControlPointWarp::FormCameraPoints(Vector2 *top, Vector2 *bottom, Vector2 *left,
                                                    Vector2 *right, int const &n,
                                                    CameraToControlPointWarp const *warp)
{
  if (!warp || n < 2)
  {
    kvxErrorMacro(<< "Edge samples need a warp and at least 2 samples");
    return;
  }
  for (int i = 0; i < n; ++i)
  {
    double const x = i * 1.5 / (n - 1);
    double const y = static_cast<double>(i) / (n - 1);
    double u = 0.0;
    double v = 0.0;
    warp->Forward(x, 1.0, u, v);
    top[i] = Vector2(static_cast<float>(u), static_cast<float>(v));
    warp->Forward(x, 0.0, u, v);
    bottom[i] = Vector2(static_cast<float>(u), static_cast<float>(v));
    warp->Forward(0.0, y, u, v);
    left[i] = Vector2(static_cast<float>(u), static_cast<float>(v));
    warp->Forward(1.5, y, u, v);
    right[i] = Vector2(static_cast<float>(u), static_cast<float>(v));
  }
}

void FindCameraToControlPointWarp::FormScreenPoints(double *top, double *bottom, double *left,
                                                    double *right, int const &n,
                                                    CameraToControlPointWarp const *)
{
  if (n < 2)
  {
    kvxErrorMacro(<< "Edge samples need at least 2 samples");
    return;
  }
  for (int i = 0; i < n; ++i)
  {
    double const x = i * 1.5 / (n - 1);
    double const y = static_cast<double>(i) / (n - 1);
    double const values[4][3] = {{x, 1.0, 0.0}, {x, 0.0, 0.0}, {0.0, y, 0.0}, {1.5, y, 0.0}};
    double *out[4] = {top, bottom, left, right};
    for (int e = 0; e < 4; ++e)
    {
      std::copy_n(values[e], 3, out[e] + 3 * i);
    }
  }
}

void FindCameraToControlPointWarp::VisualizeWarp(CameraToControlPointWarp const *warp,
                                                 int const &camera, int const &width,
                                                 int const &height, Vector2 const *points,
                                                 int const &n)
{
  auto image = BlackPicture(width, height);
  if (!image || !warp)
  {
    return;
  }
  unsigned char const blue[3] = {0, 0, 255};
  for (int i = 0; i < n; ++i)
  {
    ShowPoint(image, 0, 0, 255, points[i]);
    // Two polylines of n / 2 points each.
    if (i + 1 < n && i != n / 2 - 1)
    {
      image->DrawLine(blue, static_cast<int>(points[i].Getx()), static_cast<int>(points[i].Gety()),
                      static_cast<int>(points[i + 1].Getx()),
                      static_cast<int>(points[i + 1].Gety()));
    }
  }
  int const samples = 100;
  std::vector<Vector2> edges(4 * samples);
  FormCameraPoints(edges.data(), edges.data() + samples, edges.data() + 2 * samples,
                   edges.data() + 3 * samples, samples, warp);
  for (Vector2 const &e : edges)
  {
    ShowPoint(image, 0, 255, 0, e);
  }
  ImageWriter::Write(TempFile("controlpoint-agreement", camera).c_str(), image.Get());
}
} // namespace kvx

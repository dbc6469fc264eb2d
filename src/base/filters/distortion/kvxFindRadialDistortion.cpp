#include "kvxFindRadialDistortion.h"

#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxImageWriter.h"
#include "kvxNRMat.h"
#include "kvxNRVec.h"
#include "kvxRadialWarpTransform.h"
#include "kvxSmartPointer.h"
#include "kvxSmoothCorrespondencesPolynomial.h"
#include "kvxTriangle.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
// The input-space position of grid node k (row by row, x fastest).
Vector2 NodePosition(RectilinearGrid const *grid, int k)
{
  int const nx = grid->GetNumx();
  return Vector2(grid->GetPointx(k % nx), grid->GetPointy(k / nx));
}
} // namespace

FindRadialDistortion::FindRadialDistortion() : m_CameraCalibration(RadialLensWarp::New()) {}

FindRadialDistortion::~FindRadialDistortion()
{
  ReleaseCountedObject(m_InputSpaceGrid);
  ReleaseCountedObject(m_CameraSpacePoints);
  ReleaseCountedObject(m_CameraImage);
  ReleaseCountedObject(m_CameraCalibration);
}

int FindRadialDistortion::Update()
{
  if (!m_InputSpaceGrid || !m_CameraSpacePoints || !m_CameraImage || !m_CameraCalibration ||
      !m_CameraSpacePoints->GetDataPointer() ||
      m_CameraSpacePoints->GetNumElements() <
          static_cast<unsigned>(std::max(0, m_InputSpaceGrid->GetNumPoints())))
  {
    return kvxCustomErrorMacro(
        KVX_INVALID_PARAMETERS,
        "The lens measurement needs a grid, one camera point per node and a camera image");
  }
  int const width = m_CameraImage->GetWidth();
  int const height = m_CameraImage->GetHeight();
  RadialLensWarp *warp = m_CameraCalibration;
  warp->SetCenterX(width * 0.5f - 0.5f);
  warp->SetCenterY(height * 0.5f - 0.5f);
  warp->Setk1(0.0f);
  warp->Setk2(0.0f);
  warp->SetCameraDimensions(width, height);
  // The second pass finds the centre again through the fitted warp.
  for (int pass = 0; pass < 2; ++pass)
  {
    int const n = this->InitializeCameraPosition();
    if (n == 0)
    {
      return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                                 "Unable to find the input centre of the lens");
    }
    std::vector<float> input(static_cast<size_t>(n));
    std::vector<float> camera(static_cast<size_t>(n));
    this->FindRadialDependenceCurve(input.data(), camera.data());
    if (int const err = this->FitCurve(input.data(), camera.data(), n))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int FindRadialDistortion::InitializeCameraPosition()
{
  RadialLensWarp const *warp = m_CameraCalibration;
  Vector2 const centre(warp->GetCenterX(), warp->GetCenterY());
  int const nodes = m_InputSpaceGrid->GetNumPoints();
  int nearest[3] = {-1, -1, -1};
  float distance[3] = {0.0f, 0.0f, 0.0f};
  int count = 0;
  for (int k = 0; k < nodes; ++k)
  {
    Vector2 const &p = (*m_CameraSpacePoints)[static_cast<size_t>(k)];
    if (!p.IsInitialized())
    {
      continue;
    }
    ++count;
    float const d = p.DistanceSquared(centre);
    // Strictly nearer moves ahead; an equal distance stays behind.
    for (int slot = 0; slot < 3; ++slot)
    {
      if (nearest[slot] < 0 || d < distance[slot])
      {
        for (int s = 2; s > slot; --s)
        {
          nearest[s] = nearest[s - 1];
          distance[s] = distance[s - 1];
        }
        nearest[slot] = k;
        distance[slot] = d;
        break;
      }
    }
  }
  if (count < 3)
  {
    kvxErrorMacro(<< "Only " << count << " grid nodes seen: at least three are needed");
    return 0;
  }
  Vector2 undistorted[3];
  for (int i = 0; i < 3; ++i)
  {
    warp->Invert((*m_CameraSpacePoints)[static_cast<size_t>(nearest[i])], undistorted[i]);
  }
  if (Triangle::SignedArea(undistorted[0], undistorted[1], undistorted[2]) == 0.0f)
  {
    kvxErrorMacro(<< "The three grid nodes nearest the centre lie on one line");
    return 0;
  }
  Triangle triangle(&undistorted[0], &undistorted[1], &undistorted[2]);
  float beta[3];
  triangle.GetBaryCoord(centre, beta);
  Vector2 c(0.0f, 0.0f);
  for (int i = 0; i < 3; ++i)
  {
    c += NodePosition(m_InputSpaceGrid, nearest[i]) * beta[i];
  }
  m_InputCenter = c;
  return count;
}

void FindRadialDistortion::FindRadialDependenceCurve(float *inputRadiusSquared,
                                                     float *cameraRadiusSquared)
{
  RadialLensWarp const *warp = m_CameraCalibration;
  Vector2 const centre(warp->GetCenterX(), warp->GetCenterY());
  int const nodes = m_InputSpaceGrid->GetNumPoints();
  int k = 0;
  for (int node = 0; node < nodes; ++node)
  {
    Vector2 const &p = (*m_CameraSpacePoints)[static_cast<size_t>(node)];
    if (!p.IsInitialized())
    {
      continue;
    }
    cameraRadiusSquared[k] = p.DistanceSquared(centre);
    inputRadiusSquared[k] = NodePosition(m_InputSpaceGrid, node).DistanceSquared(m_InputCenter);
    kvxMessageMacro(<< std::sqrt(cameraRadiusSquared[k]) << " "
                    << std::sqrt(inputRadiusSquared[k]));
    ++k;
  }
}

int FindRadialDistortion::FitCurve(float const *inputRadiusSquared,
                                   float const *cameraRadiusSquared, int const &n)
{
  // r_camera = r_input (a0 + a1 s + a2 s^2) with s = r_input^2: the normal
  // equations are sum s^(i+j+1) a_j = sum r_input r_camera s^i.
  double power[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double right[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < n; ++i)
  {
    double const s = inputRadiusSquared[i];
    double const p = std::sqrt(s * static_cast<double>(cameraRadiusSquared[i]));
    double sk = 1.0;
    for (int e = 0; e < 6; ++e)
    {
      power[e] += sk;
      sk *= s;
    }
    right[0] += p;
    right[1] += p * s;
    right[2] += p * s * s;
  }
  NRMat<double> m(3, 3);
  NRVec<double> a(3);
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      m[i][j] = power[i + j + 1];
    }
    a[i] = right[i];
  }
  if (SmoothCorrespondencesPolynomial::InPlaceSolve(&a, &m, 3) != 0 || a[0] == 0.0 ||
      !std::isfinite(a[0]))
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Unable to fit the radial distortion curve");
  }
  m_ScaleFactor = static_cast<float>(a[0]);
  m_CameraCalibration->Setk1(static_cast<float>(a[1] / a[0]));
  m_CameraCalibration->Setk2(static_cast<float>(a[2] / a[0]));
  kvxMessageMacro(<< a[0] << " " << a[1] << " " << a[2]);
  return KVX_SUCCESS;
}

void FindRadialDistortion::Test(Data2D<unsigned char, 3> *picture)
{
  int const width = picture->GetWidth();
  int const height = picture->GetHeight();
  auto grid = MakeNew<RectilinearGrid>();
  auto points = MakeNew<DataArray<Vector2>>();
  auto lens = MakeNew<RadialLensWarp>();
  auto find = MakeNew<FindRadialDistortion>();
  if (!grid || !points || !lens || !find)
  {
    return;
  }
  grid->SetOffsetx(0.0f);
  grid->SetOffsety(0.0f);
  grid->SetSpacex(width / 9.0f);
  grid->SetSpacey(height / 9.0f);
  grid->SetNumx(10);
  grid->SetNumy(10);
  points->SetNumElements(100);
  if (points->Allocate())
  {
    return;
  }
  lens->SetCenterX(width * 0.5f - 0.5f);
  lens->SetCenterY(height * 0.5f - 0.5f);
  lens->Setk0(1.0f);
  lens->Setk1(2e-7f);
  lens->Setk2(2e-11f);
  for (int k = 0; k < 100; ++k)
  {
    lens->Forward(NodePosition(grid, k), (*points)[static_cast<size_t>(k)]);
  }
  find->SetCameraImage(picture);
  find->SetInputSpaceGrid(grid);
  find->SetCameraSpacePoints(points);
  find->Update();
}

void FindRadialDistortion::VisualizeHelper(Data2D<unsigned char, 3> *picture, RadialLensWarp *warp)
{
  using Transform = RadialWarpTransform<Data2D<unsigned char, 3>>;
  auto transform = SmartPointer<Transform>::Take(Transform::New());
  if (!transform)
  {
    return;
  }
  transform->SetInput(picture);
  transform->SetRadialWarp(warp);
  if (transform->SetOutputImageSizeToInputImageSize() || transform->Update())
  {
    return;
  }
  Data2D<unsigned char, 3> *out = transform->GetOutput();
  // The lit pixels furthest along x + y, x - y, y - x and nearest along x + y.
  int corner[4][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
  long best[4] = {0, 0, 0, 0};
  bool found = false;
  for (int y = 0; y < out->GetHeight(); ++y)
  {
    for (int x = 0; x < out->GetWidth(); ++x)
    {
      if (out->GetPixel(x, y)[0] == 0)
      {
        continue;
      }
      long const measure[4] = {x + y, x - y, y - x, -(x + y)};
      for (int c = 0; c < 4; ++c)
      {
        if (!found || measure[c] > best[c])
        {
          best[c] = measure[c];
          corner[c][0] = x;
          corner[c][1] = y;
        }
      }
      found = true;
    }
  }
  if (found)
  {
    unsigned char const red[3] = {255, 0, 0};
    int const lines[4][2] = {{3, 2}, {3, 1}, {0, 1}, {0, 2}};
    for (auto const &l : lines)
    {
      out->DrawLine(red, corner[l[0]][0], corner[l[0]][1], corner[l[1]][0], corner[l[1]][1]);
    }
  }
  std::string const file =
      std::string(DirectoryInitializer::GetTempDirectoryName()) + "brightwarp.bmp";
  ImageWriter::Write(file.c_str(), out);
}
} // namespace kvx

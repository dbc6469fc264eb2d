// The update passes of the edge-blend correction: comparing the current
// picture with the target at every overlap vertex, moving the alphas, the
// exponent schedule and the final bicubic smoothing of the overlap alphas.
#include "kvxCorrectEdgeBlendIntensities.h"

#include "kvxCompareLocalAverages.h"
#include "kvxCreateWarpingRepresentation.h"
#include "kvxDilateImage.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxImageContainer.h"
#include "kvxImageWriter.h"
#include "kvxSmartPointer.h"
#include "kvxSvdFit.h"
#include "kvxTriangle.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kvx
{
namespace
{
// Alphas this close to 0 or 1 are left: they are outside the overlap.
float const LowestAlpha = 0.001f;
float const HighestAlpha = 0.999f;
int const WindowSize = 25;
int const MaximumPasses = 100;

template <class TSample> Data2D<TSample, 3> *PictureData(ImageContainer *c);
template <> Data2D<unsigned short, 3> *PictureData<unsigned short>(ImageContainer *c)
{
  return c->GetTriColor16bitImageData();
}
template <> Data2D<unsigned char, 3> *PictureData<unsigned char>(ImageContainer *c)
{
  return c->GetTriColor8bitImageData();
}

std::string TempFile(char const *name)
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
}
} // namespace

float CorrectEdgeBlendIntensities::NextAlphaExponent(float const &e)
{
  float const negated = -e;
  float const sign = negated >= 0.0f ? 1.0f : -1.0f;
  return sign * ((std::fabs(negated) - 1.0f) * 0.5f + 1.0f);
}

void CorrectEdgeBlendIntensities::FindCameraSpaceCorners(Vector2 *const corners) const
{
  Rectangle const &r = m_ScreenSpaceRec;
  Vector2 const screen[4] = {Vector2(r.GetMinX(), r.GetMinY()), Vector2(r.GetMaxX(), r.GetMinY()),
                             Vector2(r.GetMaxX(), r.GetMaxY()), Vector2(r.GetMinX(), r.GetMaxY())};
  for (int k = 0; k < 4; ++k)
  {
    ScreenToCameraSpace(screen[k], corners[k]);
  }
}

MonochromeImage<unsigned char> *CorrectEdgeBlendIntensities::GetFillRegion()
{
  if (m_FillRegion)
  {
    return m_FillRegion;
  }
  if (m_BrightImages.empty() || !m_BrightImages[0])
  {
    return nullptr;
  }
  int const width = m_BrightImages[0]->GetWidth();
  int const height = m_BrightImages[0]->GetHeight();
  kvxErrorMacro(<< " Assuming a trapezoidal fill region.  Not valid for curved screens.");
  Vector2 c[4];
  FindCameraSpaceCorners(c);
  auto quad = MakeNew<MonochromeImage<unsigned char>>();
  quad->SetWidth(width);
  quad->SetHeight(height);
  if (quad->Allocate())
  {
    return nullptr;
  }
  quad->Zero();
  Triangle const first(&c[0], &c[1], &c[3]);
  Triangle const second(&c[1], &c[2], &c[3]);
  float bary[3];
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      Vector2 const p{float(x), float(y)};
      if (first.TestInsidedness(p, 0.0f, bary) || second.TestInsidedness(p, 0.0f, bary))
      {
        *quad->GetPixel(x, y) = 1;
      }
    }
  }
  auto erode =
      MakeNew<DilateImage<MonochromeImage<unsigned char>, MonochromeImage<unsigned char>>>();
  erode->SetInput(quad.Get());
  if (erode->SetOutputImageSizeToInputImageSize())
  {
    return nullptr;
  }
  erode->SetMode(-1);
  erode->SetDilateNumber(5);
  erode->Update();
  SetCountedObject(m_FillRegion, erode->GetOutput());
  ImageWriter::Write(TempFile("fillregion.bmp").c_str(), m_FillRegion);
  return m_FillRegion;
}

int CorrectEdgeBlendIntensities::UpdateAlphas()
{
  return m_Use16bitCamera ? UpdateAlphasTemplated<unsigned short>(65535.0)
                          : UpdateAlphasTemplated<unsigned char>(255.0);
}

template <class TSample>
int CorrectEdgeBlendIntensities::UpdateAlphasTemplated(double const &maximum)
{
  typedef Data2D<TSample, 3> Picture;
  kvxMessageMacro(<< "Start Templated Update Alphas");
  CreateWarpingRepresentation *writer = m_RepresentationCreator;
  TriangleMesh const *T = writer ? writer->GetTextureMapTriMesh() : nullptr;
  if (!T || !m_CameraImages[0] || !m_CameraImages[0]->GetImageData() || !m_CameraImages[1] ||
      !m_CameraImages[1]->GetImageData() || !m_CameraToScreenWarp ||
      writer->GetNumInputTriangleMesh() < m_NumberOfProjectors)
  {
    kvxErrorMacro(<< "An update of the alphas needs the main writer's mesh and alphas of every "
                     "projector, the target and the current picture and the camera-to-screen warp");
    return KVX_INVALID_PARAMETERS;
  }
  int const N = m_NumberOfProjectors;
  int const P = T->GetNumPoints();
  if (m_SharedVertices.empty())
  {
    m_SharedVertices.assign(size_t(N - 1), nullptr);
    for (DataArray<int> *&list : m_SharedVertices)
    {
      list = DataArray<int>::New();
      list->SetNumElements(unsigned(P));
      if (int const err = list->Allocate())
      {
        return err;
      }
      list->Fill(-1);
    }
  }
  std::vector<DataArray<float> *> alphas(size_t(N), nullptr);
  for (int j = 0; j < N; ++j)
  {
    alphas[size_t(j)] = writer->GetTriangleMeshAlphas(j);
  }

  kvxMessageMacro(<< "About to Calculate Vertex Used");
  std::vector<unsigned char> used(size_t(N) * size_t(P), 0);
  for (int i = 0; i < N; ++i)
  {
    // A projector without a negator draws nothing, as in the writers.
    DataArray<unsigned char> const *negator = writer->GetTriangleNegator(i);
    int const drawn = negator && negator->GetDataPointer() ? int(negator->GetNumElements()) : 0;
    for (int t = 0; t < T->GetNumTriangles() && t < drawn; ++t)
    {
      if ((*negator)[size_t(t)])
      {
        continue;
      }
      int corner[3];
      T->GetTriangleVerticiesInArray(t, corner);
      for (int k : corner)
      {
        if (k >= 0 && k < P)
        {
          used[size_t(i) * size_t(P) + size_t(k)] = 1;
        }
      }
    }
  }

  kvxMessageMacro(<< "Starting Check Mesh Points");
  Picture *target = PictureData<TSample>(m_CameraImages[0]);
  Picture *current = PictureData<TSample>(m_CameraImages[1]);
  int const width = target->GetWidth();
  int const height = target->GetHeight();
  if (!target->GetDataPointer() || !current->GetDataPointer() || current->GetWidth() != width ||
      current->GetHeight() != height)
  {
    kvxErrorMacro(<< "The target and the current picture must hold pixels of one size");
    return KVX_INVALID_PARAMETERS;
  }
  auto diagnostic = MakeNew<Picture>();
  diagnostic->DeepCopy(*target);
  kvxErrorMacro(<< " Assuming a trapezoidal fill region.  Not valid for curved screens.");
  Vector2 corners[4];
  FindCameraSpaceCorners(corners);
  TSample const cyan[3] = {0, TSample(maximum), TSample(maximum)};
  for (int k = 0; k < 4; ++k)
  {
    Vector2 const &a = corners[k];
    Vector2 const &b = corners[(k + 1) % 4];
    diagnostic->DrawLine(cyan, int(std::floor(a.Getx() + 0.5f)), int(std::floor(a.Gety() + 0.5f)),
                         int(std::floor(b.Getx() + 0.5f)), int(std::floor(b.Gety() + 0.5f)));
  }

  kvxMessageMacro(<< "Starting Compare Local Averages");
  auto compare = MakeNew<CompareLocalAverages<Picture>>();
  compare->SetWindowSize(WindowSize);
  compare->SetMask(GetFillRegion());
  compare->SetOutput(target);
  compare->SetInput(current);

  float const noise = float(m_AlphaNoiseThreshold * maximum);
  float const e = m_AlphaExponent;
  Rectangle const &rec = m_ScreenSpaceRec;
  std::vector<int> listed(size_t(N - 1), 0);
  int updated = 0;
  double sum = 0.0;
  bool changed = false;
  TSample const blue[3] = {0, 0, TSample(maximum)};
  kvxMessageMacro(<< "Beginning Massive Loop over verticies");
  for (int v = 0; v < P; ++v)
  {
    int users = 0;
    for (int i = 0; i < N; ++i)
    {
      users += used[size_t(i) * size_t(P) + size_t(v)];
    }
    if (users < 2)
    {
      continue;
    }
    for (int i = 0; i + 1 < N; ++i)
    {
      if (used[size_t(i) * size_t(P) + size_t(v)] && used[size_t(i + 1) * size_t(P) + size_t(v)])
      {
        (*m_SharedVertices[size_t(i)])[size_t(listed[size_t(i)]++)] = v;
      }
    }
    Vector2 const &uw = T->GetPoint(v);
    Vector2 const screen(rec.GetMinX() + uw.Getx() * (rec.GetMaxX() - rec.GetMinX()),
                         rec.GetMinY() + uw.Gety() * (rec.GetMaxY() - rec.GetMinY()));
    Vector2 camera;
    ScreenToCameraSpace(screen, camera);
    // A vertex the camera does not see has nothing to compare.
    float const cx = camera.Getx() + 0.5f;
    float const cy = camera.Gety() + 0.5f;
    if (!(cx >= 0.0f && cy >= 0.0f && cx < float(width) && cy < float(height)))
    {
      continue;
    }
    int const x = int(cx);
    int const y = int(cy);
    compare->SetPosition(x, y);
    if (int const err = compare->Update())
    {
      return err;
    }
    float const R = compare->GetDifference();
    std::copy_n(blue, 3, diagnostic->GetPixel(x, y));
    for (int j = 0; j < N; ++j)
    {
      DataArray<float> *a = alphas[size_t(j)];
      if (!a || !a->GetDataPointer() || v >= int(a->GetNumElements()))
      {
        continue;
      }
      float &alpha = (*a)[size_t(v)];
      if (!(alpha > LowestAlpha && alpha < HighestAlpha))
      {
        continue;
      }
      if (e > 0.0f && R > noise)
      {
        alpha = std::pow(alpha, 1.0f / e);
      }
      else if (e <= 0.0f && R < -noise)
      {
        alpha = std::pow(alpha, std::fabs(e));
      }
      else
      {
        continue;
      }
      ++updated;
      sum += std::fabs(R);
      changed = true;
    }
  }
  kvxMessageMacro(<< "Finished Massive Loop over verticies");
  int candidates = 0;
  for (int n : listed)
  {
    candidates += 2 * n;
  }
  ImageWriter::Write(TempFile("target_image_with_mesh_points.bmp").c_str(), diagnostic.Get());
  float const mean = updated ? float(sum / updated) : 0.0f;
  kvxMessageMacro(<< "MeanComparison = " << mean << " NoiseLevel = " << noise
                  << " NumAlphasUpdated = " << updated << " NumUpdateCandidates = " << candidates);

  bool finishedPass = !changed;
  if (updated > 0 && double(updated) < 0.01 * double(candidates) && 2.0f * noise > mean)
  {
    kvxMessageMacro(<< "Relaxing the noise threshold for the last " << updated << " holdouts to "
                    << 2.0f * noise);
    finishedPass = true;
  }
  if (!finishedPass)
  {
    ReleaseCountedObject(m_CameraImages[1]);
    ++m_NumberOfPasses;
    return m_NumberOfPasses < MaximumPasses ? KVX_TASK_SEQUENCE_MAINTAIN_CONTROL
                                            : KVX_FAILED_TO_CONVERGE_ON_INTENSITIES;
  }
  m_AlphaExponent = NextAlphaExponent(m_AlphaExponent);
  if (m_MinAlphaExponent > std::fabs(m_AlphaExponent) - 1.0f)
  {
    ReleaseCountedObject(m_CameraImages[0]);
    ReleaseCountedObject(m_CameraImages[1]);
    if (m_SmoothAlphas)
    {
      SmoothAlphas();
    }
    return KVX_SUCCESS;
  }
  return UpdateAlphasTemplated<TSample>(maximum);
}

int CorrectEdgeBlendIntensities::SmoothAlphas()
{
  CreateWarpingRepresentation *writer = m_RepresentationCreator;
  TriangleMesh const *T = writer ? writer->GetTextureMapTriMesh() : nullptr;
  if (!T || writer->GetNumInputTriangleMesh() < m_NumberOfProjectors)
  {
    return KVX_SUCCESS;
  }
  // Bicubic in the texture coordinates (u, w): f_(4r + s) = u^s w^r.
  auto basis = [T](double x, double *f)
  {
    Vector2 const &p = T->GetPoint(int(x));
    double const u = p.Getx();
    double const w = p.Gety();
    double wr = 1.0;
    for (int r = 0; r < 4; ++r, wr *= w)
    {
      double us = 1.0;
      for (int s = 0; s < 4; ++s, us *= u)
      {
        f[4 * r + s] = us * wr;
      }
    }
  };
  for (size_t g = 0; g < m_SharedVertices.size(); ++g)
  {
    DataArray<int> const *list = m_SharedVertices[g];
    std::vector<double> x;
    for (unsigned k = 0; list && k < list->GetNumElements() && (*list)[k] >= 0; ++k)
    {
      x.push_back(double((*list)[k]));
    }
    if (x.empty())
    {
      continue;
    }
    std::vector<double> const sigma(x.size(), 1.0);
    for (int t = 0; t < 2; ++t)
    {
      DataArray<float> *a = writer->GetTriangleMeshAlphas(int(g) + t);
      if (!a || !a->GetDataPointer() || x.back() >= double(a->GetNumElements()))
      {
        continue;
      }
      std::vector<double> y;
      for (double v : x)
      {
        y.push_back(double((*a)[size_t(v)]));
      }
      std::vector<double> c;
      double chiSquare = 0.0;
      if (SvdFit(x, y, sigma, 16, basis, c, chiSquare))
      {
        // The pair keeps its corrected alphas unsmoothed.
        continue;
      }
      std::vector<double> f(16);
      for (double v : x)
      {
        basis(v, f.data());
        double s = 0.0;
        for (int j = 0; j < 16; ++j)
        {
          s += c[size_t(j)] * f[size_t(j)];
        }
        (*a)[size_t(v)] = float(std::clamp(s, 0.0, 1.0));
      }
    }
  }
  return KVX_SUCCESS;
}
} // namespace kvx

#include "kvxSimulatorEngine.h"

#include "kvxMatrix3x3.h"
#include "kvxParallelFor.h"
#include "kvxTriangle.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

namespace kvx
{
float SimulatorEngine::m_Epsilon = 1e-5f;

unsigned char const SimulatorEngine::Palette[6][3] = {{255, 128, 128}, {255, 255, 128},
                                                      {128, 255, 128}, {128, 255, 255},
                                                      {128, 128, 255}, {255, 128, 255}};

namespace
{
bool IsUnseen(Vector2 const &p)
{
  return p.Getx() == -5.0f && p.Gety() == -5.0f;
}

template <class T> void ReleaseAll(VarArray<T *> &list)
{
  for (int i = 0; i < list.GetNumElements(); ++i)
  {
    if (list[i])
    {
      list[i]->UnRegister();
    }
  }
  list.Clear();
}

// The columns of one row of a triangle's box that its inside test can
// accept. The test's A and B are affine in the pixel in exact arithmetic;
// here they are taken with the test's own single-precision constants, the
// rounding of its float evaluation is bounded over the box (first order,
// twice over), and the tolerance is widened by that bound: no pixel the
// test accepts falls outside, and the test still decides every pixel
// inside. A triangle whose bound is not small (a sliver) keeps its box.
class RowSpan
{
public:
  RowSpan(Vector2 const *c, float const &tolerance, int const &x0, int const &y0, int const &x1,
          int const &y1)
  {
    // As Triangle::InsideTest computes them.
    Vector2 const u = c[1] - c[0];
    Vector2 const w = c[2] - c[1];
    float const uu = u.Dot(u);
    float const uw = u.Dot(w);
    float const den = w.Dot(w) - uw * uw / uu;
    float const q = uw / uu;
    double const e = std::ldexp(1.0, -24);
    double const rx =
        std::max(std::fabs(x0 - double(c[0].Getx())), std::fabs(x1 - double(c[0].Getx())));
    double const ry =
        std::max(std::fabs(y0 - double(c[0].Gety())), std::fabs(y1 - double(c[0].Gety())));
    double const su = std::fabs(u.Getx()) * rx + std::fabs(u.Gety()) * ry;
    double const sw = std::fabs(w.Getx()) * rx + std::fabs(w.Gety()) * ry;
    double const r = std::fabs(double(uw) / uu);
    double const bMax = (sw + r * su) / std::fabs(den);
    double const aMax = su / uu + std::fabs(q) * bMax;
    double const errB = (8.0 * e * sw + 10.0 * e * r * su) / std::fabs(den);
    double const errA = 7.0 * e * su / uu + std::fabs(q) * (errB + e * bMax) + e * aMax;
    double const bound = 2.0 * (errA + errB + e * (aMax + 1.0));
    m_Usable = uu > 0.0f && den != 0.0f && std::isfinite(bound) && bound <= 0.01;
    m_Margin = double(tolerance) + bound;
    // B = (wr - uw ur / uu) / den, A = ur / uu - B q, with ur = u.r and
    // wr = w.r for r = p - c0.
    m_Ox = c[0].Getx();
    m_Oy = c[0].Gety();
    m_Bx = (double(w.Getx()) - double(uw) / uu * u.Getx()) / den;
    m_By = (double(w.Gety()) - double(uw) / uu * u.Gety()) / den;
    m_Ax = double(u.Getx()) / uu - m_Bx * q;
    m_Ay = double(u.Gety()) / uu - m_By * q;
    m_Usable = m_Usable && std::isfinite(m_Ax) && std::isfinite(m_Ay) && std::isfinite(m_Bx) &&
               std::isfinite(m_By) && std::isfinite(m_Ox) && std::isfinite(m_Oy);
  }

  // Shrinks [first, last] to the row's candidates; none gives last < first.
  void Narrow(int const &y, int &first, int &last) const
  {
    if (!m_Usable)
    {
      return;
    }
    double const ry = y - m_Oy;
    // A = aSlope x + aOffset, and so B.
    double const aSlope = m_Ax;
    double const aOffset = m_Ay * ry - m_Ax * m_Ox;
    double const bSlope = m_Bx;
    double const bOffset = m_By * ry - m_Bx * m_Ox;
    double const t = m_Margin;
    double lo = -INFINITY;
    double hi = INFINITY;
    // Each condition as slope x + offset >= 0.
    Clip(aSlope, aOffset + t, lo, hi);                    // A >= -t
    Clip(-aSlope, 1.0 + t - aOffset, lo, hi);             // A <= 1 + t
    Clip(bSlope, bOffset + t, lo, hi);                    // B >= -t
    Clip(-bSlope, 1.0 + t - bOffset, lo, hi);             // B <= 1 + t
    Clip(aSlope - bSlope, t + aOffset - bOffset, lo, hi); // B <= A + t
    if (!(lo <= hi))
    {
      last = first - 1;
      return;
    }
    // A column more each side for the double arithmetic.
    double const from = std::ceil(lo) - 1.0;
    double const to = std::floor(hi) + 1.0;
    if (from > first)
    {
      first = from > last ? last + 1 : static_cast<int>(from);
    }
    if (to < last)
    {
      last = to < first ? first - 1 : static_cast<int>(to);
    }
  }

private:
  static void Clip(double const &slope, double const &offset, double &lo, double &hi)
  {
    if (slope > 0.0)
    {
      lo = std::max(lo, -offset / slope);
    }
    else if (slope < 0.0)
    {
      hi = std::min(hi, -offset / slope);
    }
    else if (!(offset >= 0.0))
    {
      lo = INFINITY;
    }
  }

  bool m_Usable = false;
  double m_Margin = 0.0;
  double m_Ox = 0.0;
  double m_Oy = 0.0;
  double m_Ax = 0.0;
  double m_Ay = 0.0;
  double m_Bx = 0.0;
  double m_By = 0.0;
};
} // namespace

void SimulatorEngine::SetProjectorGamma(double const &gamma)
{
  if (!(gamma > 0.0))
  {
    kvxErrorMacro(<< "The projector gamma must be positive, not " << gamma);
    return;
  }
  m_ProjectorGamma = gamma;
  for (int v = 0; v < 256; ++v)
  {
    m_Response[v] = static_cast<float>(255.0 * std::pow(v / 255.0, gamma));
  }
}

void SimulatorEngine::ProjectorModulation(int projector, Vector2 pixel, float *light)
{
  if (projector >= 0 && projector < m_SimProjectors.GetNumElements() && m_SimProjectors[projector])
  {
    float const *own = m_SimProjectors[projector]->m_Light;
    float const *gain = m_SimProjectors[projector]->m_Gain;
    // A gain above 1 brightens no further than the projector's full light.
    for (int c = 0; c < 3; ++c)
    {
      light[c] = std::min(light[c] * std::max(gain[c], 0.0f), 255.0f) * std::max(own[c], 0.0f);
    }
  }
  Data2D<unsigned char, 3> const *picture = GetProjectorImage(projector);
  if (m_ProjectorFallOff == 0.0 || !picture || picture->GetWidth() < 2 || picture->GetHeight() < 2)
  {
    return;
  }
  double const cx = 0.5 * (picture->GetWidth() - 1);
  double const cy = 0.5 * (picture->GetHeight() - 1);
  double const dx = (pixel.Getx() - cx) / cx;
  double const dy = (pixel.Gety() - cy) / cy;
  // 1 at the centre, 1 - fall-off at the corners.
  double const factor = std::max(0.0, 1.0 - m_ProjectorFallOff * (dx * dx + dy * dy) / 2.0);
  for (int c = 0; c < 3; ++c)
  {
    light[c] = static_cast<float>(light[c] * factor);
  }
}

SimulatorEngine::~SimulatorEngine()
{
  ReleaseCountedObject(m_Screen);
  ReleaseAll(m_ProjectorPixelCaches);
  ReleaseAll(m_CameraPixelCaches);
  ReleaseAll(m_SimProjectors);
  ReleaseAll(m_SimCameras);
  ReleaseAll(m_ScreenPointSets);
}

void SimulatorEngine::AddAndCacheProjector(SimulatorOpticalObject *projector)
{
  if (!projector)
  {
    kvxErrorMacro(<< "No projector to add");
    return;
  }
  if (m_SimProjectors.TryAppend(projector))
  {
    kvxErrorMacro(<< "Unable to add the projector");
    return;
  }
  projector->Register();
  CacheOpticalObjectPoints(*projector, m_ProjectorPixelCaches);
}

void SimulatorEngine::AddAndCacheCamera(SimulatorOpticalObject *camera)
{
  if (!camera)
  {
    kvxErrorMacro(<< "No camera to add");
    return;
  }
  if (m_SimCameras.TryAppend(camera))
  {
    kvxErrorMacro(<< "Unable to add the camera");
    return;
  }
  camera->Register();
  CacheOpticalObjectPoints(*camera, m_CameraPixelCaches);
}

void SimulatorEngine::AddScreenPoints(DataArray<Vector3> *points)
{
  if (!points || m_ScreenPointSets.TryAppend(points))
  {
    kvxErrorMacro(<< "No point set to add");
    return;
  }
  points->Register();
}

SimulatorOpticalObject *SimulatorEngine::GetCamera(int const &i) const
{
  return i >= 0 && i < m_SimCameras.GetNumElements() ? m_SimCameras[i] : nullptr;
}

Data2D<unsigned char, 3> *SimulatorEngine::GetCameraImage(int const &i) const
{
  SimulatorOpticalObject const *c = GetCamera(i);
  return c ? c->m_Picture : nullptr;
}

Data2D<unsigned char, 3> *SimulatorEngine::GetProjectorImage(int const &i) const
{
  return i >= 0 && i < m_SimProjectors.GetNumElements() ? m_SimProjectors[i]->m_Picture : nullptr;
}

void SimulatorEngine::InsertCachedOpticalObjectPixels(DataArray<Vector2> &cache, int const &index,
                                                      int const &stride, Vector2 const *pixels,
                                                      int const &count)
{
  for (int k = 0; k < count; ++k)
  {
    cache[static_cast<size_t>(index + k * stride)] = pixels[k];
  }
}

void SimulatorEngine::CacheOpticalObjectPoints(ModeledOpticalObject const &object,
                                               VarArray<DataArray<Vector2> *> &list)
{
  // The cache always joins the list, so that index i of a cache list stays
  // object i; without a screen mesh it is empty and sees nothing.
  DataArray<Vector2> *cache = DataArray<Vector2>::New();
  TriangleMesh const *mesh = m_Screen ? m_Screen->m_Mesh : nullptr;
  PinHoleProjection const *projection = object.m_Projection;
  if (!mesh)
  {
    kvxErrorMacro(<< "No screen mesh: the object sees nothing of the screen");
  }
  else if (!projection || !projection->IsInitialized())
  {
    kvxErrorMacro(<< "The object has no pose: it sees nothing of the screen");
  }
  else
  {
    cache->SetNumElements(static_cast<unsigned int>(mesh->GetNumPoints()));
    if (cache->Allocate())
    {
      kvxErrorMacro(<< "Unable to allocate the pixel cache");
      cache->SetNumElements(0);
    }
    else
    {
      Vector3 const eye = projection->GetPinHole();
      for (int i = 0; i < mesh->GetNumPoints(); ++i)
      {
        Vector2 const &coordinate = mesh->GetPoint(i);
        Vector3 const x = m_Screen->ScreenCoordinatesTo3D(coordinate);
        double u = 0;
        double v = 0;
        Vector2 pixel;
        if (projection->GetPixel(x, u, v) && !m_Screen->IsOccluded(coordinate, x, eye))
        {
          pixel = Vector2(static_cast<float>(u), static_cast<float>(v));
        }
        InsertCachedOpticalObjectPixels(*cache, i, 1, &pixel, 1);
      }
    }
  }
  if (list.TryAppend(cache))
  {
    kvxErrorMacro(<< "Unable to keep the pixel cache");
    cache->UnRegister();
  }
}

bool SimulatorEngine::HasCameraPicture(int i) const
{
  SimulatorOpticalObject const *c = m_SimCameras[i];
  Data2D<unsigned char, 3> const *p = c->m_Picture;
  return p && p->GetDataPointer() && p->GetWidth() > 0 && p->GetHeight() > 0 &&
         static_cast<int64_t>(p->GetNumTuple()) ==
             static_cast<int64_t>(p->GetWidth()) * p->GetHeight();
}

void SimulatorEngine::CollectPictureOfRoomBackground(int const &camera, int const &y0,
                                                     int const &y1)
{
  if (!HasCameraPicture(camera))
  {
    return;
  }
  Data2D<unsigned char, 3> *p = m_SimCameras[camera]->m_Picture;
  size_t const row = static_cast<size_t>(p->GetWidth()) * 3;
  size_t const last = y1 < 0 ? static_cast<size_t>(p->GetHeight()) : static_cast<size_t>(y1) + 1;
  std::fill(p->GetDataPointer() + static_cast<size_t>(y0) * row, p->GetDataPointer() + last * row,
            50);
}

void SimulatorEngine::FindPointsInside(Data2D<unsigned char, 3> const &picture, Vector2 const &min,
                                       Vector2 const &max, int &x0, int &y0, int &x1, int &y1,
                                       float const &tolerance)
{
  // Clamped in float first: a far-off corner would overflow an int.
  auto const cut = [](float v, float lo, float hi)
  { return static_cast<int>(v >= lo ? (v <= hi ? v : hi) : lo); };
  float const w = static_cast<float>(picture.GetWidth());
  float const h = static_cast<float>(picture.GetHeight());
  x0 = cut(std::ceil(min.Getx() - tolerance), 0.0f, w);
  y0 = cut(std::ceil(min.Gety() - tolerance), 0.0f, h);
  x1 = cut(std::floor(max.Getx() + tolerance), -1.0f, w - 1.0f);
  y1 = cut(std::floor(max.Gety() + tolerance), -1.0f, h - 1.0f);
}

void SimulatorEngine::Sample(Data2D<unsigned char, 3> const &picture, float x, float y,
                             float const &fallback, float *out, float const *response)
{
  int const w = picture.GetWidth();
  int const h = picture.GetHeight();
  if (!(x >= 0.0f) || !(y >= 0.0f) || x > static_cast<float>(w - 1) ||
      y > static_cast<float>(h - 1))
  {
    out[0] = out[1] = out[2] = fallback;
    return;
  }
  int const i = static_cast<int>(x);
  int const j = static_cast<int>(y);
  float const fx = x - static_cast<float>(i);
  float const fy = y - static_cast<float>(j);
  unsigned char const *data = picture.GetDataPointer();
  size_t const here = (static_cast<size_t>(j) * w + i) * 3;
  size_t const right = here + (i < w - 1 ? 3 : 0);
  size_t const down = j < h - 1 ? static_cast<size_t>(w) * 3 : 0;
  auto const value = [&](size_t const at)
  { return response ? response[data[at]] : static_cast<float>(data[at]); };
  for (int c = 0; c < 3; ++c)
  {
    float const p00 = value(here + c);
    float const p10 = value(right + c);
    float const p01 = value(here + down + c);
    float const p11 = value(right + down + c);
    float const top = p00 + (p10 - p00) * fx;
    float const bottom = p01 + (p11 - p01) * fx;
    out[c] = top + (bottom - top) * fy;
  }
}

void SimulatorEngine::ClampedInPlaceAdd(unsigned char *pixel, float const *values)
{
  for (int c = 0; c < 3; ++c)
  {
    float const sum = static_cast<float>(pixel[c]) + values[c];
    // Light is never negative, so truncation is the floor (without SSE4.1
    // std::floor is a long sequence).
    pixel[c] = sum > 255.0f ? 255 : static_cast<unsigned char>(static_cast<int>(sum + 0.5f));
  }
}

void SimulatorEngine::FindProjectorContributionsToCameraPixel(int const *vertices,
                                                              float const *weights,
                                                              int const &camera,
                                                              Vector2 const &pixel,
                                                              unsigned char *out)
{
  CameraModulation(camera, pixel, nullptr);
  for (int k = 0; k < m_SimProjectors.GetNumElements(); ++k)
  {
    Data2D<unsigned char, 3> const *picture = m_SimProjectors[k]->m_Picture;
    DataArray<Vector2> const *cache = m_ProjectorPixelCaches[k];
    if (!picture || !picture->GetDataPointer() || !cache || cache->GetNumElements() == 0)
    {
      continue;
    }
    Vector2 const &qa = (*cache)[vertices[0]];
    Vector2 const &qb = (*cache)[vertices[1]];
    Vector2 const &qc = (*cache)[vertices[2]];
    if (IsUnseen(qa) || IsUnseen(qb) || IsUnseen(qc))
    {
      continue;
    }
    float const px = weights[0] * qa.Getx() + weights[1] * qb.Getx() + weights[2] * qc.Getx();
    float const py = weights[0] * qa.Gety() + weights[1] * qb.Gety() + weights[2] * qc.Gety();
    float light[3];
    // The camera sees the light of the projector's pixels.
    Sample(*picture, px, py, 0.0f, light, m_Response);
    ProjectorModulation(k, Vector2(px, py), light);
    // The camera's exposure and gain scale what it sees; the sensor clips.
    float const sensitivity = std::max(m_SimCameras[camera]->m_Light[0], 0.0f);
    for (float &l : light)
    {
      l *= sensitivity;
    }
    ClampedInPlaceAdd(out, light);
  }
}

// One band of a camera's rows and the screen triangles that reach it, in
// mesh order.
struct SimulatorEngine::Band
{
  // A mesh triangle the camera sees whole: its points and pixel box.
  struct Seen
  {
    int Vertices[3];
    Vector2 Corners[3];
    int X0, Y0, X1, Y1;
  };
  int Camera = 0;
  int Y0 = 0;
  int Y1 = -1;
  std::vector<Seen const *> Triangles;
};

void SimulatorEngine::DrawBand(Band const &band)
{
  Data2D<unsigned char, 3> &picture = *m_SimCameras[band.Camera]->m_Picture;
  unsigned char *data = picture.GetDataPointer();
  int const width = picture.GetWidth();
  // The room first, by the thread that draws over it while the rows are
  // still in its cache.
  CollectPictureOfRoomBackground(band.Camera, band.Y0, band.Y1);
  for (Band::Seen const *seen : band.Triangles)
  {
    Vector2 corners[3] = {seen->Corners[0], seen->Corners[1], seen->Corners[2]};
    Triangle const triangle(&corners[0], &corners[1], &corners[2]);
    Triangle::InsideTest const inside(triangle);
    RowSpan const span(corners, m_Epsilon, seen->X0, seen->Y0, seen->X1, seen->Y1);
    int const y0 = std::max(seen->Y0, band.Y0);
    int const y1 = std::min(seen->Y1, band.Y1);
    for (int y = y0; y <= y1; ++y)
    {
      int first = seen->X0;
      int last = seen->X1;
      span.Narrow(y, first, last);
      for (int x = first; x <= last; ++x)
      {
        Vector2 const pixel(static_cast<float>(x), static_cast<float>(y));
        float weights[3];
        if (!inside.Test(pixel, m_Epsilon, weights))
        {
          continue;
        }
        // Summed in a local pixel: stores through the picture's bytes would
        // make the compiler reload the engine's state for every projector.
        unsigned char sum[3] = {0, 0, 0};
        FindProjectorContributionsToCameraPixel(seen->Vertices, weights, band.Camera, pixel, sum);
        std::copy_n(sum, 3, data + (static_cast<size_t>(y) * width + x) * 3);
      }
    }
  }
}

void SimulatorEngine::TakePicture()
{
  TriangleMesh const *mesh = m_Screen ? m_Screen->m_Mesh : nullptr;
  if (!mesh)
  {
    kvxErrorMacro(<< "No screen mesh: nothing to take a picture of");
    return;
  }
  kvxErrorAtLineMacro(209, << "Not doing per color stuff");

  unsigned int const numPoints = static_cast<unsigned int>(mesh->GetNumPoints());
  int const numCameras = m_SimCameras.GetNumElements();
  for (int i = 0; i < numCameras; ++i)
  {
    if (!HasCameraPicture(i))
    {
      kvxErrorMacro(<< "Camera " << i << " has no picture of its size: not drawn");
    }
  }
  // Every camera's triangles first, in mesh order; a pixel on the edge of
  // two takes the later one, as in one pass over the mesh.
  std::vector<std::vector<Band::Seen>> seen(static_cast<size_t>(numCameras));
  Vector2 const *base = mesh->GetPoints();
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    int vertices[3];
    mesh->GetTriangle(t).GetVertexNumInArray(base, vertices);
    for (int i = 0; i < numCameras; ++i)
    {
      DataArray<Vector2> const *cache = m_CameraPixelCaches[i];
      if (!cache || cache->GetNumElements() != numPoints || !HasCameraPicture(i))
      {
        continue;
      }
      Band::Seen s;
      for (int k = 0; k < 3; ++k)
      {
        s.Vertices[k] = vertices[k];
        s.Corners[k] = (*cache)[vertices[k]];
      }
      if (IsUnseen(s.Corners[0]) || IsUnseen(s.Corners[1]) || IsUnseen(s.Corners[2]))
      {
        continue;
      }
      Triangle const triangle(&s.Corners[0], &s.Corners[1], &s.Corners[2]);
      Vector2 lo;
      Vector2 hi;
      triangle.GetBoundingBox(lo, hi);
      FindPointsInside(*m_SimCameras[i]->m_Picture, lo, hi, s.X0, s.Y0, s.X1, s.Y1, m_Epsilon);
      if (s.X0 <= s.X1 && s.Y0 <= s.Y1)
      {
        seen[static_cast<size_t>(i)].push_back(s);
      }
    }
  }
  // The rows in bands, each band drawn by one thread: the pixels do not
  // depend on how the bands are shared out.
  int const rowsPerBand = 32;
  std::vector<Band> bands;
  for (int i = 0; i < numCameras; ++i)
  {
    if (seen[static_cast<size_t>(i)].empty())
    {
      // Only the room: no band draws it.
      CollectPictureOfRoomBackground(i, 0, -1);
      continue;
    }
    size_t const first = bands.size();
    int const height = m_SimCameras[i]->m_Picture->GetHeight();
    for (int y = 0; y < height; y += rowsPerBand)
    {
      Band band;
      band.Camera = i;
      band.Y0 = y;
      band.Y1 = std::min(height, y + rowsPerBand) - 1;
      bands.push_back(std::move(band));
    }
    for (Band::Seen const &s : seen[static_cast<size_t>(i)])
    {
      for (int b = s.Y0 / rowsPerBand; b <= s.Y1 / rowsPerBand; ++b)
      {
        bands[first + static_cast<size_t>(b)].Triangles.push_back(&s);
      }
    }
  }
  ParallelFor(bands.size(), [&](size_t k) { DrawBand(bands[k]); });
  ShowPointsOnTheScreen();
  if (m_ShowOpticalObjects)
  {
    ShowOpticalObjects();
  }
}

void SimulatorEngine::ShowPointsOnTheScreen()
{
  for (int i = 0; i < m_SimCameras.GetNumElements(); ++i)
  {
    PinHoleProjection const *projection = m_SimCameras[i]->m_Projection;
    if (!HasCameraPicture(i) || !projection || !projection->IsInitialized())
    {
      continue;
    }
    Data2D<unsigned char, 3> &picture = *m_SimCameras[i]->m_Picture;
    double const w = picture.GetWidth();
    double const h = picture.GetHeight();
    for (int j = 0; j < m_ScreenPointSets.GetNumElements(); ++j)
    {
      DataArray<Vector3> const &set = *m_ScreenPointSets[j];
      for (unsigned int p = 0; p < set.GetNumElements(); ++p)
      {
        double u = 0;
        double v = 0;
        projection->GetPixel(set[p], u, v);
        if (u >= 0 && u < w - 0.5 && v >= 0 && v < h - 0.5)
        {
          unsigned char *out = picture.GetPixel(static_cast<int>(std::floor(u + 0.5)),
                                                static_cast<int>(std::floor(v + 0.5)));
          std::copy_n(Palette[j % 6], 3, out);
        }
      }
    }
  }
}

void SimulatorEngine::ShowOpticalObjects()
{
  for (int i = 0; i < m_SimCameras.GetNumElements(); ++i)
  {
    unsigned char own[3];
    std::copy_n(Palette[i % 6], 3, own);
    for (int j = 0; j < m_SimCameras.GetNumElements(); ++j)
    {
      if (j != i)
      {
        CameraCollectOpticalObjectPic(i, m_SimCameras[j], own);
      }
    }
    for (int k = 0; k < m_SimProjectors.GetNumElements(); ++k)
    {
      unsigned char colour[3];
      std::copy_n(Palette[k % 6], 3, colour);
      CameraCollectOpticalObjectPic(i, m_SimProjectors[k], colour);
    }
  }
}

void SimulatorEngine::CameraCollectOpticalObjectPic(int const &camera, ModeledOpticalObject *object,
                                                    unsigned char *colour)
{
  if (camera < 0 || camera >= m_SimCameras.GetNumElements() || !HasCameraPicture(camera) ||
      !object || !object->m_Projection || !object->m_Projection->IsInitialized() ||
      !object->m_Projection->GetRotationMatrix())
  {
    return;
  }
  PinHoleProjection const *view = m_SimCameras[camera]->m_Projection;
  if (!view || !view->IsInitialized())
  {
    return;
  }
  Data2D<unsigned char, 3> &picture = *m_SimCameras[camera]->m_Picture;
  double const w = picture.GetWidth();
  double const h = picture.GetHeight();
  auto const strictlyInside = [&](double u, double v)
  { return u > 0 && u < w - 1 && v > 0 && v < h - 1; };
  Vector3 const eye = object->m_Projection->GetPinHole();
  double ue = 0;
  double ve = 0;
  if (!view->GetPixel(eye, ue, ve) || !strictlyInside(ue, ve))
  {
    return;
  }
  Matrix3x3 const *r = object->m_Projection->GetRotationMatrix();
  Vector3 c[3];
  for (int k = 0; k < 3; ++k)
  {
    r->GetColumn(k, c[k]);
  }
  double const f = object->m_Projection->GetFocalLengthInPixels();
  Vector3 const corners[5] = {eye + (c[0] + c[1]) * 0.1, eye + (c[0] - c[1]) * 0.1,
                              eye - (c[0] - c[1]) * 0.1, eye - (c[0] + c[1]) * 0.1,
                              eye + c[2] * (0.001 * f)};
  int px[5];
  int py[5];
  for (int k = 0; k < 5; ++k)
  {
    double u = 0;
    double v = 0;
    if (!view->GetPixel(corners[k], u, v) || !strictlyInside(u, v))
    {
      u = ue;
      v = ve;
    }
    px[k] = static_cast<int>(std::floor(u + 0.5));
    py[k] = static_cast<int>(std::floor(v + 0.5));
  }
  int const ex = static_cast<int>(std::floor(ue + 0.5));
  int const ey = static_cast<int>(std::floor(ve + 0.5));
  picture.DrawLine(colour, px[0], py[0], px[1], py[1]);
  picture.DrawLine(colour, px[2], py[2], px[3], py[3]);
  picture.DrawLine(colour, px[0], py[0], px[2], py[2]);
  picture.DrawLine(colour, px[1], py[1], px[3], py[3]);
  picture.DrawLine(colour, ex, ey, px[4], py[4]);
}
} // namespace kvx

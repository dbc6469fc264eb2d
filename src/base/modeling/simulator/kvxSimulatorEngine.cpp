#include "kvxSimulatorEngine.h"

#include "kvxMatrix3x3.h"
#include "kvxParallelFor.h"
#include "kvxTriangle.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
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
    m_Bound = bound;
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

  // A usable span bounds the rounding of the test's A and B by Bound() / 2
  // each, over the triangle's box, against the affine A and B of AB().
  bool Usable() const { return m_Usable; }
  double Bound() const { return m_Bound; }
  void AB(double const &x, double const &y, double &A, double &B) const
  {
    A = m_Ax * (x - m_Ox) + m_Ay * (y - m_Oy);
    B = m_Bx * (x - m_Ox) + m_By * (y - m_Oy);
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
  double m_Bound = 0.0;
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

namespace
{
typedef float F4 __attribute__((vector_size(16)));
typedef int I4 __attribute__((vector_size(16)));

// A mesh triangle a camera sees whole: its points and pixel box.
struct SeenTriangle
{
  int Vertices[3];
  Vector2 Corners[3];
  int X0, Y0, X1, Y1;
};

bool SameTriangles(std::vector<SeenTriangle> const &a, std::vector<SeenTriangle> const &b)
{
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(SeenTriangle)) == 0);
}

// Pixels X0 to X1 of a row, drawn by seen triangle Seen.
struct OwnedRun
{
  int X0;
  int X1;
  int Seen;
};

// The terms of Triangle::InsideTest, with its single-precision arithmetic
// operation for operation, for four pixels of a row at once.
struct Barycentric
{
  explicit Barycentric(Vector2 const *c)
  {
    Vector2 const u = c[1] - c[0];
    Vector2 const w = c[2] - c[1];
    Ox = c[0].Getx();
    Oy = c[0].Gety();
    Ux = u.Getx();
    Uy = u.Gety();
    Wx = w.Getx();
    Wy = w.Gety();
    UU = u.Dot(u);
    UW = u.Dot(w);
    Denominator = w.Dot(w) - UW * UW / UU;
    UWOverUU = UW / UU;
  }

  void GetAB(F4 const &x, float const &y, F4 &A, F4 &B) const
  {
    F4 const rx = x - Ox;
    float const ry = y - Oy;
    F4 const ur = Ux * rx + Uy * ry;
    F4 const wr = Wx * rx + Wy * ry;
    F4 const numerator = wr - UW * ur / UU;
    B = numerator / Denominator;
    A = ur / UU - B * UWOverUU;
  }

  float Ox, Oy, Ux, Uy, Wx, Wy, UU, UW, Denominator, UWOverUU;
};

// A projector pixel's light in its three channels (and a zero).
struct Texel
{
  F4 Light;
};

// The side of the square tiles over which a projector's picture is known to
// be dark or of one colour.
int const TileSide = 4;

F4 const Full = {255.0f, 255.0f, 255.0f, 255.0f};

// ProjectorModulation's gain and own light of a sample, the three channels
// side by side.
inline F4 Gained(F4 const &light, F4 const &gain, F4 const &own)
{
  F4 const gained = light * gain;
  return (255.0f < gained ? Full : gained) * own;
}

// The camera's sensitivity, then ClampedInPlaceAdd.
inline F4 Added(F4 const &sum, F4 const &light, float const &sensitivity)
{
  F4 const added = sum + light * sensitivity;
  I4 const rounded = __builtin_convertvector(added + 0.5f, I4) & 255;
  return 255.0f < added ? Full : __builtin_convertvector(rounded, F4);
}

// The sum's three channels as bytes.
inline void Store(F4 const &sum, unsigned char *out)
{
  I4 const bytes = __builtin_convertvector(sum, I4);
  out[0] = static_cast<unsigned char>(bytes[0]);
  out[1] = static_cast<unsigned char>(bytes[1]);
  out[2] = static_cast<unsigned char>(bytes[2]);
}

// Whether bytes [0, n) are all 0: 64 at a time, which a loop that stops at
// the first byte would not be.
inline bool AllZero(unsigned char const *p, size_t const n)
{
  size_t b = 0;
  for (; b + 64 <= n; b += 64)
  {
    uint64_t w[8];
    std::memcpy(w, p + b, sizeof w);
    if ((w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) != 0)
    {
      return false;
    }
  }
  for (; b < n; ++b)
  {
    if (p[b] != 0)
    {
      return false;
    }
  }
  return true;
}

// Whether bytes [0, n) of a row are one pixel over and over.
inline bool OneColour(unsigned char const *p, size_t const n)
{
  for (size_t b = 3; b < n; ++b)
  {
    if (p[b] != p[b - 3])
    {
      return false;
    }
  }
  return true;
}
} // namespace

struct SimulatorEngine::CameraLayout
{
  // What its triangles were found from: whether it had a picture of its
  // size, and which, and its pixels of the mesh's points (when it had them
  // all and a picture).
  bool WasDrawn = false;
  bool Drawable = false;
  std::vector<Vector2> Pixels;
  int PictureWidth = 0;
  int PictureHeight = 0;
  // The camera has a picture of its size.
  bool Drawn = false;
  // Rows hold the owners of Seen, for this size and tolerance.
  bool Known = false;
  int Width = 0;
  int Height = 0;
  float Epsilon = 0.0f;
  std::vector<SeenTriangle> Seen;
  std::vector<Barycentric> Terms;
  std::vector<RowSpan> Spans;
  std::vector<std::vector<OwnedRun>> Rows;
  // Per picture: whether projector k's light can reach seen triangle t at
  // [t * projectors + k]; without the shortcut (a light factor that is not
  // finite) every pixel takes the projectors' light one by one.
  bool Shortcut = false;
  std::vector<unsigned char> Lit;
  // Per picture and seen triangle: 0 no light reaches it, 1 every pixel
  // has the colour in the next three bytes (the projectors' light of one
  // colour over it), 2 the light varies.
  std::vector<std::array<unsigned char, 4>> Fill;
};

struct SimulatorEngine::ProjectorLight
{
  // It has a picture and its pixels of the mesh.
  bool Shown = false;
  // Some byte of its picture is not 0.
  bool Bright = false;
  // Every byte of its picture is 0 (found before the light is made).
  bool Black = false;
  int Width = 0;
  int Height = 0;
  Vector2 const *Pixels = nullptr;
  // The light of each pixel through the response, a copy of the last column
  // and row beyond the picture: (Width + 1) x (Height + 1).
  std::unique_ptr<Texel[]> Light;
  size_t Texels = 0;
  int LightWidth = 0;
  // Counts of the tiles holding a byte other than 0, summed from the top
  // left: (TilesX + 1) x (TilesY + 1).
  int TilesX = 0;
  int TilesY = 0;
  std::vector<int> Tiles;
  std::vector<unsigned char> TileBright;
  // Counts of the tiles not of one colour with the next column and row, as
  // Tiles.
  std::vector<int> Mixed;
  std::vector<unsigned char> TileMixed;
  // Per row of tiles: its rows of Light are all 0.
  std::vector<unsigned char> DarkRows;
  F4 Gain = {1.0f, 1.0f, 1.0f, 0.0f};
  F4 Own = {1.0f, 1.0f, 1.0f, 0.0f};
  bool Finite = true;
  bool FallOff = false;
  double Cx = 0.0;
  double Cy = 0.0;

  // True when some pixel of [x0, x1] x [y0, y1] is not black.
  bool HasLight(double x0, double y0, double x1, double y1) const
  {
    if (!(x0 <= Width - 1.0) || !(y0 <= Height - 1.0) || !(x1 >= 0.0) || !(y1 >= 0.0))
    {
      return false;
    }
    return Count(Tiles, x0, y0, x1, y1) > 0;
  }
  // What a bilinear sample reading only pixels of [x0, x1] x [y0, y1] can
  // add: 0 nothing (black or outside the picture), 1 the one light
  // `colour` (one colour, inside the picture, no fall-off), 2 light that
  // varies.
  int Reach(double x0, double y0, double x1, double y1, F4 &colour) const
  {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
    {
      return 2;
    }
    if (!HasLight(x0, y0, x1, y1))
    {
      return 0;
    }
    if (FallOff || x0 < 1.0 || y0 < 1.0 || x1 > Width - 1.0 || y1 > Height - 1.0 ||
        !IsOneColour(x0, y0, x1, y1))
    {
      return 2;
    }
    Texel const &texel =
        Light[static_cast<size_t>(y0) * (static_cast<size_t>(Width) + 1) + static_cast<size_t>(x0)];
    colour = Gained(texel.Light, Gain, Own);
    return 1;
  }
  // True when every pixel of [x0, x1] x [y0, y1] (inside the picture) has
  // one colour.
  bool IsOneColour(double x0, double y0, double x1, double y1) const
  {
    return Count(Mixed, x0, y0, x1, y1) == 0;
  }
  int Count(std::vector<int> const &sums, double x0, double y0, double x1, double y1) const
  {
    int const tx0 = static_cast<int>(std::max(x0, 0.0)) / TileSide;
    int const ty0 = static_cast<int>(std::max(y0, 0.0)) / TileSide;
    int const tx1 = static_cast<int>(std::min(x1, Width - 1.0)) / TileSide + 1;
    int const ty1 = static_cast<int>(std::min(y1, Height - 1.0)) / TileSide + 1;
    size_t const row = static_cast<size_t>(TilesX) + 1;
    return sums[ty1 * row + tx1] - sums[ty0 * row + tx1] - sums[ty1 * row + tx0] +
           sums[ty0 * row + tx0];
  }
};

struct SimulatorEngine::Layout
{
  // The mesh, its triangles' points and the tolerance the cameras'
  // triangles were found with.
  TriangleMesh const *Mesh = nullptr;
  std::vector<int> Vertices;
  float Epsilon = 0.0f;
  std::vector<CameraLayout> Cameras;
  std::vector<ProjectorLight> Projectors;
  // The light block of the projector that went dark last, with its
  // layout and its rows known dark, for the next one of its size that shows
  // something (the captures light one projector after another).
  std::unique_ptr<Texel[]> SpareLight;
  size_t SpareTexels = 0;
  int SpareWidth = 0;
  std::vector<unsigned char> SpareDarkRows;

  // Keeps p's light block as the spare, if it has one.
  void PutAway(ProjectorLight &p)
  {
    if (p.Light)
    {
      SpareLight = std::move(p.Light);
      SpareTexels = p.Texels;
      SpareWidth = p.LightWidth;
      SpareDarkRows.swap(p.DarkRows);
    }
    p.Texels = 0;
  }

  // Gives p the spare when it has p's layout.
  bool TakeSpare(ProjectorLight &p, size_t const &texels)
  {
    if (!SpareLight || SpareTexels != texels || SpareWidth != p.Width)
    {
      return false;
    }
    p.Light = std::move(SpareLight);
    p.Texels = texels;
    p.LightWidth = p.Width;
    p.DarkRows.swap(SpareDarkRows);
    SpareTexels = 0;
    return true;
  }
};

SimulatorEngine::~SimulatorEngine()
{
  ReleaseCountedObject(m_Screen);
  ReleaseAll(m_ProjectorPixelCaches);
  ReleaseAll(m_CameraPixelCaches);
  ReleaseAll(m_SimProjectors);
  ReleaseAll(m_SimCameras);
  ReleaseAll(m_ScreenPointSets);
  delete m_Layout;
}

void SimulatorEngine::FindOwners(CameraLayout &camera, int const &y0, int const &y1,
                                 std::vector<int> const &triangles) const
{
  int const width = camera.Width;
  // Triangle::InsideTest::Test, four pixels at a time, row by row over the
  // band's triangles in mesh order.
  float const tolerance = m_Epsilon;
  float const top = 1.0f + tolerance;
  std::vector<int> row(static_cast<size_t>(width));
  for (int y = y0; y <= y1; ++y)
  {
    std::fill(row.begin(), row.end(), -1);
    for (int const t : triangles)
    {
      SeenTriangle const &seen = camera.Seen[static_cast<size_t>(t)];
      if (y < seen.Y0 || y > seen.Y1)
      {
        continue;
      }
      int first = seen.X0;
      int last = seen.X1;
      camera.Spans[static_cast<size_t>(t)].Narrow(y, first, last);
      Barycentric const &terms = camera.Terms[static_cast<size_t>(t)];
      for (int x = first; x <= last; x += 4)
      {
        float const fx = static_cast<float>(x);
        F4 const xs = {fx, fx + 1.0f, fx + 2.0f, fx + 3.0f};
        F4 A;
        F4 B;
        terms.GetAB(xs, static_cast<float>(y), A, B);
        I4 const inside =
            (A >= -tolerance) & (A <= top) & (B >= -tolerance) & (B <= top) & (B <= A + tolerance);
        int const lanes = std::min(4, last - x + 1);
        for (int l = 0; l < lanes; ++l)
        {
          if (inside[l])
          {
            row[static_cast<size_t>(x + l)] = t;
          }
        }
      }
    }
    std::vector<OwnedRun> &runs = camera.Rows[static_cast<size_t>(y)];
    runs.clear();
    for (int x = 0; x < width;)
    {
      int const owner = row[static_cast<size_t>(x)];
      int const from = x;
      while (x < width && row[static_cast<size_t>(x)] == owner)
      {
        ++x;
      }
      if (owner >= 0)
      {
        runs.push_back({from, x - 1, owner});
      }
    }
    runs.shrink_to_fit();
  }
}

void SimulatorEngine::FindLitTriangles(int const &camera)
{
  CameraLayout &c = m_Layout->Cameras[static_cast<size_t>(camera)];
  std::vector<ProjectorLight> const &projectors = m_Layout->Projectors;
  size_t const n = projectors.size();
  float const sensitivity = std::max(m_SimCameras[camera]->m_Light[0], 0.0f);
  // A light of 0 stays 0 through finite factors and leaves the pixel as it
  // is; that lets a dark projector be left out.
  c.Shortcut = std::isfinite(sensitivity) && std::isfinite(m_ProjectorFallOff);
  for (ProjectorLight const &p : projectors)
  {
    c.Shortcut = c.Shortcut && (!p.Shown || p.Finite);
  }
  if (!c.Shortcut)
  {
    return;
  }
  c.Lit.assign(c.Seen.size() * n, 0);
  c.Fill.resize(c.Seen.size());
  double const e = std::fabs(static_cast<double>(m_Epsilon));
  for (size_t t = 0; t < c.Seen.size(); ++t)
  {
    int const *v = c.Seen[t].Vertices;
    int kind = 0;
    F4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
    for (size_t k = 0; k < n; ++k)
    {
      ProjectorLight const &p = projectors[k];
      if (!p.Shown || !p.Bright)
      {
        continue;
      }
      Vector2 const q[3] = {p.Pixels[v[0]], p.Pixels[v[1]], p.Pixels[v[2]]};
      if (IsUnseen(q[0]) || IsUnseen(q[1]) || IsUnseen(q[2]))
      {
        continue;
      }
      // The weights of an accepted pixel are each at least -e and add up to
      // 1: its projector pixel lies in the box of the three widened by 3 e
      // of the box's size, and by the rounding of the float sums.
      double lo[2];
      double hi[2];
      for (int a = 0; a < 2; ++a)
      {
        double const q0 = a == 0 ? q[0].Getx() : q[0].Gety();
        double const q1 = a == 0 ? q[1].Getx() : q[1].Gety();
        double const q2 = a == 0 ? q[2].Getx() : q[2].Gety();
        double const l = std::min({q0, q1, q2});
        double const h = std::max({q0, q1, q2});
        double const margin = (3.0 * e + 1e-6) * (h - l) +
                              1e-5 * (1.0 + 6.0 * e) * std::max(std::fabs(l), std::fabs(h)) + 0.5;
        lo[a] = std::floor(l - margin);
        // The bilinear sample reads the next pixel too.
        hi[a] = std::floor(h + margin) + 1.0;
      }
      F4 colour;
      int const reach = p.Reach(lo[0], lo[1], hi[0], hi[1], colour);
      c.Lit[t * n + k] = reach != 0;
      if (reach == 1 && kind < 2)
      {
        // Every pixel samples this one colour, whatever its weights.
        sum = Added(sum, colour, sensitivity);
      }
      kind = std::max(kind, reach);
    }
    c.Fill[t] = {static_cast<unsigned char>(kind), 0, 0, 0};
    if (kind == 1)
    {
      Store(sum, c.Fill[t].data() + 1);
    }
  }
}

void SimulatorEngine::DrawRows(int const &camera, int const &y0, int const &y1)
{
  CameraLayout const &c = m_Layout->Cameras[static_cast<size_t>(camera)];
  std::vector<ProjectorLight> const &projectors = m_Layout->Projectors;
  size_t const n = projectors.size();
  unsigned char *data = m_SimCameras[camera]->m_Picture->GetDataPointer();
  size_t const width = static_cast<size_t>(c.Width);
  float const sensitivity = std::max(m_SimCameras[camera]->m_Light[0], 0.0f);
  double const fallOff = m_ProjectorFallOff;

  // One projector whose light may reach a run: its pixels of the
  // triangle's corners, the one light it adds to every pixel of the run
  // when Flat, else for four pixels at a time where they sample it.
  struct Source
  {
    ProjectorLight const *Projector;
    bool Flat;
    F4 Constant;
    float Ax, Ay, Bx, By, Cx, Cy;
    float Fx[4], Fy[4], Px[4], Py[4];
    int At[4];
    int In[4];
  };
  std::vector<Source> sources(n);

  for (int y = y0; y <= y1; ++y)
  {
    unsigned char *row = data + static_cast<size_t>(y) * width * 3;
    // Pixels [next, x) are still to be written with `pending`.
    int next = 0;
    int pending = 50;
    auto const flush = [&](int const &x, int const &value)
    {
      if (value != pending)
      {
        std::memset(row + static_cast<size_t>(next) * 3, pending,
                    static_cast<size_t>(x - next) * 3);
        next = x;
        pending = value;
      }
    };
    int end = 0; // past the last run
    for (OwnedRun const &run : c.Rows[static_cast<size_t>(y)])
    {
      if (run.X0 > end)
      {
        flush(end, 50); // the room between triangles
      }
      end = run.X1 + 1;
      static std::array<unsigned char, 4> const varies = {2, 0, 0, 0};
      std::array<unsigned char, 4> const &fill =
          c.Shortcut ? c.Fill[static_cast<size_t>(run.Seen)] : varies;
      if (fill[0] == 0)
      {
        flush(run.X0, 0);
        continue;
      }
      flush(run.X0, -1);
      next = end;
      SeenTriangle const &seen = c.Seen[static_cast<size_t>(run.Seen)];
      unsigned char *out = row + static_cast<size_t>(run.X0) * 3;
      if (!c.Shortcut)
      {
        // Light factors that are not finite: each pixel as the helpers add it.
        Vector2 corners[3] = {seen.Corners[0], seen.Corners[1], seen.Corners[2]};
        Triangle const triangle(&corners[0], &corners[1], &corners[2]);
        Triangle::InsideTest const inside(triangle);
        for (int x = run.X0; x <= run.X1; ++x, out += 3)
        {
          Vector2 const pixel(static_cast<float>(x), static_cast<float>(y));
          float weights[3] = {0.0f, 0.0f, 0.0f};
          inside.Test(pixel, m_Epsilon, weights);
          unsigned char sum[3] = {0, 0, 0};
          FindProjectorContributionsToCameraPixel(seen.Vertices, weights, camera, pixel, sum);
          std::copy_n(sum, 3, out);
        }
        continue;
      }
      if (fill[0] == 1)
      {
        for (int x = run.X0; x <= run.X1; ++x, out += 3)
        {
          out[0] = fill[1];
          out[1] = fill[2];
          out[2] = fill[3];
        }
        continue;
      }
      // Parts of a row at most 16 pixels long, each reached by less light.
      unsigned char *const start = out;
      auto const part = [&](int const from, int const to, unsigned char *out)
      {
        // What each projector can add to the part's pixels: their exact
        // barycentric weights are affine along the row, so their projector
        // pixels lie between those of the part's ends, widened by the
        // rounding of the weights (the span's bound) and of the sums.
        RowSpan const &span = c.Spans[static_cast<size_t>(run.Seen)];
        double A[2] = {0.0, 0.0};
        double B[2] = {0.0, 0.0};
        span.AB(from, y, A[0], B[0]);
        span.AB(to, y, A[1], B[1]);
        double const spread =
            std::max(std::fabs(A[0]) + std::fabs(B[0]), std::fabs(A[1]) + std::fabs(B[1])) + 1.0 +
            span.Bound();
        size_t lit = 0;
        bool flat = true;
        for (size_t k = 0; k < n; ++k)
        {
          if (!c.Lit[static_cast<size_t>(run.Seen) * n + k])
          {
            continue;
          }
          ProjectorLight const &p = projectors[k];
          Vector2 const &qa = p.Pixels[seen.Vertices[0]];
          Vector2 const &qb = p.Pixels[seen.Vertices[1]];
          Vector2 const &qc = p.Pixels[seen.Vertices[2]];
          Source &s = sources[lit];
          s.Projector = &p;
          s.Flat = false;
          s.Ax = qa.Getx();
          s.Ay = qa.Gety();
          s.Bx = qb.Getx();
          s.By = qb.Gety();
          s.Cx = qc.Getx();
          s.Cy = qc.Gety();
          if (span.Usable())
          {
            double lo[2];
            double hi[2];
            for (int a = 0; a < 2; ++a)
            {
              double const q0 = a == 0 ? s.Ax : s.Ay;
              double const q1 = a == 0 ? s.Bx : s.By;
              double const q2 = a == 0 ? s.Cx : s.Cy;
              double const at0 = (1.0 - A[0]) * q0 + (A[0] - B[0]) * q1 + B[0] * q2;
              double const at1 = (1.0 - A[1]) * q0 + (A[1] - B[1]) * q1 + B[1] * q2;
              double const margin =
                  (span.Bound() + 2e-6 * spread) * (std::fabs(q0) + std::fabs(q1) + std::fabs(q2)) +
                  0.5;
              lo[a] = std::floor(std::min(at0, at1) - margin);
              hi[a] = std::floor(std::max(at0, at1) + margin) + 1.0;
            }
            int const reach = p.Reach(lo[0], lo[1], hi[0], hi[1], s.Constant);
            if (reach == 0)
            {
              continue;
            }
            s.Flat = reach == 1;
          }
          flat = flat && s.Flat;
          ++lit;
        }
        if (lit == 0 || flat)
        {
          // One value over the part.
          F4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
          for (size_t j = 0; j < lit; ++j)
          {
            sum = Added(sum, sources[j].Constant, sensitivity);
          }
          unsigned char value[3];
          Store(sum, value);
          for (int x = from; x <= to; ++x, out += 3)
          {
            out[0] = value[0];
            out[1] = value[1];
            out[2] = value[2];
          }
          return;
        }
        Barycentric const &terms = c.Terms[static_cast<size_t>(run.Seen)];
        for (int x = from; x <= to; x += 4)
        {
          float const fx = static_cast<float>(x);
          F4 const xs = {fx, fx + 1.0f, fx + 2.0f, fx + 3.0f};
          F4 a;
          F4 b;
          terms.GetAB(xs, static_cast<float>(y), a, b);
          F4 const w0 = 1.0f - a;
          F4 const w1 = a - b;
          F4 const w2 = b;
          for (size_t j = 0; j < lit; ++j)
          {
            Source &s = sources[j];
            if (s.Flat)
            {
              continue;
            }
            ProjectorLight const &p = *s.Projector;
            F4 const px = w0 * s.Ax + w1 * s.Bx + w2 * s.Cx;
            F4 const py = w0 * s.Ay + w1 * s.By + w2 * s.Cy;
            I4 const in = (px >= 0.0f) & (py >= 0.0f) & ~(px > static_cast<float>(p.Width - 1)) &
                          ~(py > static_cast<float>(p.Height - 1));
            F4 const sx = in ? px : F4{0.0f, 0.0f, 0.0f, 0.0f};
            F4 const sy = in ? py : F4{0.0f, 0.0f, 0.0f, 0.0f};
            I4 const i = __builtin_convertvector(sx, I4);
            I4 const k = __builtin_convertvector(sy, I4);
            F4 const ffx = sx - __builtin_convertvector(i, F4);
            F4 const ffy = sy - __builtin_convertvector(k, F4);
            I4 const at = k * (p.Width + 1) + i;
            std::memcpy(s.Fx, &ffx, sizeof(s.Fx));
            std::memcpy(s.Fy, &ffy, sizeof(s.Fy));
            std::memcpy(s.Px, &px, sizeof(s.Px));
            std::memcpy(s.Py, &py, sizeof(s.Py));
            std::memcpy(s.At, &at, sizeof(s.At));
            std::memcpy(s.In, &in, sizeof(s.In));
          }
          int const lanes = std::min(4, to - x + 1);
          for (int l = 0; l < lanes; ++l, out += 3)
          {
            F4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
            for (size_t j = 0; j < lit; ++j)
            {
              Source const &s = sources[j];
              if (s.Flat)
              {
                sum = Added(sum, s.Constant, sensitivity);
                continue;
              }
              if (!s.In[l])
              {
                continue; // no light, no change
              }
              ProjectorLight const &p = *s.Projector;
              // Sample and ProjectorModulation, the three channels side by
              // side.
              Texel const *t = p.Light.get() + s.At[l];
              size_t const down = static_cast<size_t>(p.Width) + 1;
              F4 const p00 = t[0].Light;
              F4 const p10 = t[1].Light;
              F4 const p01 = t[down].Light;
              F4 const p11 = t[down + 1].Light;
              F4 const top = p00 + (p10 - p00) * s.Fx[l];
              F4 const bottom = p01 + (p11 - p01) * s.Fx[l];
              F4 light = Gained(top + (bottom - top) * s.Fy[l], p.Gain, p.Own);
              if (p.FallOff)
              {
                double const dx = (s.Px[l] - p.Cx) / p.Cx;
                double const dy = (s.Py[l] - p.Cy) / p.Cy;
                double const factor = std::max(0.0, 1.0 - fallOff * (dx * dx + dy * dy) / 2.0);
                for (int ch = 0; ch < 3; ++ch)
                {
                  light[ch] = static_cast<float>(light[ch] * factor);
                }
              }
              sum = Added(sum, light, sensitivity);
            }
            Store(sum, out);
          }
        }
      };
      for (int from = run.X0; from <= run.X1; from += 16)
      {
        part(from, std::min(run.X1, from + 15), start + static_cast<size_t>(from - run.X0) * 3);
      }
    }
    flush(end, 50);
    flush(c.Width, -1);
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
  int const numProjectors = m_SimProjectors.GetNumElements();
  for (int i = 0; i < numCameras; ++i)
  {
    if (!HasCameraPicture(i))
    {
      kvxErrorMacro(<< "Camera " << i << " has no picture of its size: not drawn");
    }
  }
  if (!m_Layout)
  {
    m_Layout = new (std::nothrow) Layout;
    if (!m_Layout)
    {
      kvxErrorMacro(<< "Unable to allocate the simulator's layout: the pictures stay black");
      for (int i = 0; i < numCameras; ++i)
      {
        if (HasCameraPicture(i))
        {
          Data2D<unsigned char, 3> &p = *m_SimCameras[i]->m_Picture;
          std::fill_n(p.GetDataPointer(), static_cast<size_t>(p.GetNumTuple()) * 3, 0);
        }
      }
      return;
    }
  }
  Layout &layout = *m_Layout;
  layout.Cameras.resize(static_cast<size_t>(numCameras));
  layout.Projectors.resize(static_cast<size_t>(numProjectors));

  // What the cameras' triangles follow from: the mesh's triangles, the
  // cameras' pixels of its points, their pictures' sizes and the tolerance.
  Vector2 const *base = mesh->GetPoints();
  std::vector<int> corners(static_cast<size_t>(mesh->GetNumTriangles()) * 3);
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    mesh->GetTriangle(t).GetVertexNumInArray(base, corners.data() + static_cast<size_t>(t) * 3);
  }
  bool same = layout.Mesh == mesh && layout.Epsilon == m_Epsilon && layout.Vertices == corners;
  for (int i = 0; i < numCameras; ++i)
  {
    CameraLayout const &c = layout.Cameras[static_cast<size_t>(i)];
    DataArray<Vector2> const *cache = m_CameraPixelCaches[i];
    bool const drawn = HasCameraPicture(i);
    bool const drawable = cache && cache->GetNumElements() == numPoints && drawn;
    same = same && c.WasDrawn == drawn && c.Drawable == drawable &&
           (!drawn || (c.PictureWidth == m_SimCameras[i]->m_Picture->GetWidth() &&
                       c.PictureHeight == m_SimCameras[i]->m_Picture->GetHeight()));
    if (same && drawable)
    {
      same = c.Pixels.size() == numPoints && std::memcmp(c.Pixels.data(), cache->GetDataPointer(),
                                                         numPoints * sizeof(Vector2)) == 0;
    }
  }

  // Every camera's triangles first, in mesh order; a pixel on the edge of
  // two takes the later one, as in one pass over the mesh.
  std::vector<std::vector<SeenTriangle>> seen(static_cast<size_t>(numCameras));
  for (int t = 0; !same && t < mesh->GetNumTriangles(); ++t)
  {
    int const *vertices = corners.data() + static_cast<size_t>(t) * 3;
    for (int i = 0; i < numCameras; ++i)
    {
      DataArray<Vector2> const *cache = m_CameraPixelCaches[i];
      if (!cache || cache->GetNumElements() != numPoints || !HasCameraPicture(i))
      {
        continue;
      }
      SeenTriangle s;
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

  // Which triangle draws each pixel, found again only when a camera's
  // triangles, size or the tolerance changed; bands of rows, each found by
  // one thread: the owners do not depend on how the bands are shared out.
  int const rowsPerBand = 32;
  struct OwnerBand
  {
    int Camera;
    int Y0;
    int Y1;
    std::vector<int> Triangles;
  };
  std::vector<OwnerBand> stale;
  if (!same)
  {
    layout.Mesh = mesh;
    layout.Epsilon = m_Epsilon;
    layout.Vertices = std::move(corners);
  }
  for (int i = 0; i < numCameras; ++i)
  {
    CameraLayout &c = layout.Cameras[static_cast<size_t>(i)];
    c.Drawn = HasCameraPicture(i);
    if (!same)
    {
      DataArray<Vector2> const *cache = m_CameraPixelCaches[i];
      c.WasDrawn = c.Drawn;
      c.Drawable = cache && cache->GetNumElements() == numPoints && c.Drawn;
      c.Pixels.assign(c.Drawable ? cache->GetDataPointer() : nullptr,
                      c.Drawable ? cache->GetDataPointer() + numPoints : nullptr);
      c.PictureWidth = c.Drawn ? m_SimCameras[i]->m_Picture->GetWidth() : 0;
      c.PictureHeight = c.Drawn ? m_SimCameras[i]->m_Picture->GetHeight() : 0;
    }
    if (!c.Drawn || same)
    {
      continue;
    }
    Data2D<unsigned char, 3> const &picture = *m_SimCameras[i]->m_Picture;
    std::vector<SeenTriangle> &now = seen[static_cast<size_t>(i)];
    if (c.Known && c.Width == picture.GetWidth() && c.Height == picture.GetHeight() &&
        c.Epsilon == m_Epsilon && SameTriangles(c.Seen, now))
    {
      continue;
    }
    c.Known = true;
    c.Width = picture.GetWidth();
    c.Height = picture.GetHeight();
    c.Epsilon = m_Epsilon;
    c.Seen = std::move(now);
    c.Terms.clear();
    c.Spans.clear();
    for (SeenTriangle const &s : c.Seen)
    {
      c.Terms.emplace_back(s.Corners);
      c.Spans.emplace_back(s.Corners, m_Epsilon, s.X0, s.Y0, s.X1, s.Y1);
    }
    c.Rows.assign(static_cast<size_t>(c.Height), {});
    size_t const first = stale.size();
    for (int y = 0; y < c.Height; y += rowsPerBand)
    {
      stale.push_back({i, y, std::min(c.Height, y + rowsPerBand) - 1, {}});
    }
    for (size_t t = 0; t < c.Seen.size(); ++t)
    {
      for (int b = c.Seen[t].Y0 / rowsPerBand; b <= c.Seen[t].Y1 / rowsPerBand; ++b)
      {
        stale[first + static_cast<size_t>(b)].Triangles.push_back(static_cast<int>(t));
      }
    }
  }
  ParallelFor(stale.size(),
              [&](size_t k)
              {
                OwnerBand const &band = stale[k];
                FindOwners(layout.Cameras[static_cast<size_t>(band.Camera)], band.Y0, band.Y1,
                           band.Triangles);
              });

  // The projectors' light, then what of it reaches each triangle.
  struct LightRows
  {
    int Projector;
    int Tile;
  };
  std::vector<LightRows> tiles;
  // Those that show nothing first: their light blocks go to those that
  // show something.
  std::vector<int> order;
  for (int pass = 0; pass < 2; ++pass)
  {
    for (int k = 0; k < numProjectors; ++k)
    {
      SimulatorOpticalObject const *object = m_SimProjectors[k];
      Data2D<unsigned char, 3> const *shown = object ? object->m_Picture : nullptr;
      bool const black =
          !shown || !shown->GetDataPointer() ||
          AllZero(shown->GetDataPointer(), static_cast<size_t>(shown->GetNumElements()));
      layout.Projectors[static_cast<size_t>(k)].Black = black;
      if (black == (pass == 0))
      {
        order.push_back(k);
      }
    }
  }
  for (int const k : order)
  {
    MakeProjectorLight(k, numPoints);
    ProjectorLight const &p = layout.Projectors[static_cast<size_t>(k)];
    for (int t = 0; p.Shown && t < p.TilesY; ++t)
    {
      tiles.push_back({k, t});
    }
  }
  ParallelFor(tiles.size(), [&](size_t k) { MakeLightRows(tiles[k].Projector, tiles[k].Tile); });
  for (ProjectorLight &p : layout.Projectors)
  {
    if (p.Shown)
    {
      SumBrightTiles(p);
    }
  }
  for (int i = 0; i < numCameras; ++i)
  {
    if (layout.Cameras[static_cast<size_t>(i)].Drawn)
    {
      FindLitTriangles(i);
    }
  }

  // The rows in bands, each band drawn by one thread.
  struct DrawBand
  {
    int Camera;
    int Y0;
    int Y1;
  };
  std::vector<DrawBand> bands;
  for (int i = 0; i < numCameras; ++i)
  {
    CameraLayout const &c = layout.Cameras[static_cast<size_t>(i)];
    for (int y = 0; c.Drawn && y < c.Height; y += rowsPerBand)
    {
      bands.push_back({i, y, std::min(c.Height, y + rowsPerBand) - 1});
    }
  }
  ParallelFor(bands.size(), [&](size_t k) { DrawRows(bands[k].Camera, bands[k].Y0, bands[k].Y1); });
  ShowPointsOnTheScreen();
  if (m_ShowOpticalObjects)
  {
    ShowOpticalObjects();
  }
}

void SimulatorEngine::MakeProjectorLight(int const &projector, unsigned const &numPoints)
{
  ProjectorLight &p = m_Layout->Projectors[static_cast<size_t>(projector)];
  SimulatorOpticalObject const *object = m_SimProjectors[projector];
  Data2D<unsigned char, 3> const *picture = object ? object->m_Picture : nullptr;
  DataArray<Vector2> const *cache = m_ProjectorPixelCaches[projector];
  p.Shown = picture && picture->GetDataPointer() && picture->GetWidth() > 0 &&
            picture->GetHeight() > 0 && cache && cache->GetNumElements() >= numPoints &&
            cache->GetNumElements() > 0;
  p.Bright = false;
  if (!p.Shown)
  {
    // Not read while it shows nothing.
    m_Layout->PutAway(p);
    return;
  }
  p.Width = picture->GetWidth();
  p.Height = picture->GetHeight();
  p.Pixels = cache->GetDataPointer();
  p.TilesX = (p.Width + TileSide - 1) / TileSide;
  p.TilesY = (p.Height + TileSide - 1) / TileSide;
  p.TileBright.resize(static_cast<size_t>(p.TilesX) * p.TilesY);
  p.TileMixed.resize(p.TileBright.size());
  size_t const texels = (static_cast<size_t>(p.Width) + 1) * (static_cast<size_t>(p.Height) + 1);
  // A black picture's light is never read (its projector is left out):
  // none is made, and its block is put away for the next that shows
  // something.
  if (p.Black)
  {
    m_Layout->PutAway(p);
  }
  else if ((p.Texels != texels || p.LightWidth != p.Width) && !m_Layout->TakeSpare(p, texels))
  {
    // Left unset: every row is written by the threads that make the light.
    p.Light.reset(new (std::nothrow) Texel[texels]);
    p.Texels = p.Light ? texels : 0;
    p.LightWidth = p.Width;
    p.DarkRows.assign(static_cast<size_t>(p.TilesY), 0);
    p.Shown = p.Light != nullptr;
    if (!p.Shown)
    {
      kvxErrorMacro(<< "Unable to allocate the light of projector " << projector);
    }
  }
  p.Tiles.resize((static_cast<size_t>(p.TilesX) + 1) * (static_cast<size_t>(p.TilesY) + 1));
  p.Mixed.resize(p.Tiles.size());
  p.Finite = true;
  for (int c = 0; c < 3; ++c)
  {
    float const gain = std::max(object->m_Gain[c], 0.0f);
    float const own = std::max(object->m_Light[c], 0.0f);
    p.Gain[c] = gain;
    p.Own[c] = own;
    p.Finite = p.Finite && std::isfinite(gain) && std::isfinite(own);
  }
  p.FallOff = m_ProjectorFallOff != 0.0 && p.Width >= 2 && p.Height >= 2;
  p.Cx = 0.5 * (p.Width - 1);
  p.Cy = 0.5 * (p.Height - 1);
}

void SimulatorEngine::SumBrightTiles(ProjectorLight &p)
{
  size_t const row = static_cast<size_t>(p.TilesX) + 1;
  auto const sum = [&](std::vector<unsigned char> const &flags, std::vector<int> &sums)
  {
    std::fill_n(sums.begin(), row, 0);
    for (int ty = 0; ty < p.TilesY; ++ty)
    {
      int line = 0;
      sums[(ty + 1) * row] = 0;
      for (int tx = 0; tx < p.TilesX; ++tx)
      {
        line += flags[static_cast<size_t>(ty) * p.TilesX + tx];
        sums[(ty + 1) * row + tx + 1] = sums[ty * row + tx + 1] + line;
      }
    }
  };
  sum(p.TileBright, p.Tiles);
  sum(p.TileMixed, p.Mixed);
  p.Bright = p.Tiles.back() > 0;
}

void SimulatorEngine::MakeLightRows(int const &projector, int const &tile)
{
  ProjectorLight &p = m_Layout->Projectors[static_cast<size_t>(projector)];
  Data2D<unsigned char, 3> const &picture = *m_SimProjectors[projector]->m_Picture;
  unsigned char *bright = p.TileBright.data() + static_cast<size_t>(tile) * p.TilesX;
  std::fill_n(bright, p.TilesX, 0);
  int const y0 = tile * TileSide;
  int const y1 = std::min(p.Height, y0 + TileSide);
  size_t const bytes = static_cast<size_t>(p.Width) * 3;
  size_t const tileBytes = TileSide * 3;
  bool any = false;
  // A tile is of one colour when its pixels and those of the next column
  // and row (inside the picture) are.
  unsigned char *mixed = p.TileMixed.data() + static_cast<size_t>(tile) * p.TilesX;
  int const yEnd = std::min(p.Height - 1, y0 + TileSide);
  for (int tx = 0; tx < p.TilesX; ++tx)
  {
    size_t const from = static_cast<size_t>(tx) * tileBytes;
    size_t const n = std::min(bytes, from + tileBytes + 3) - from;
    unsigned char const *first = picture.GetPixel(0, y0) + from;
    bool one = OneColour(first, n);
    for (int y = y0 + 1; one && y <= yEnd; ++y)
    {
      one = std::memcmp(picture.GetPixel(0, y) + from, first, n) == 0;
    }
    mixed[tx] = !one;
  }
  for (int y = y0; y < y1; ++y)
  {
    unsigned char const *row = picture.GetPixel(0, y);
    for (int tx = 0; tx < p.TilesX; ++tx)
    {
      size_t const from = static_cast<size_t>(tx) * tileBytes;
      size_t const to = std::min(bytes, from + tileBytes);
      uint64_t word = 0;
      size_t b = from;
      for (; b + sizeof(word) <= to; b += sizeof(word))
      {
        uint64_t w;
        std::memcpy(&w, row + b, sizeof(w));
        word |= w;
      }
      for (; b < to; ++b)
      {
        word |= row[b];
      }
      bright[tx] |= word != 0;
      any = any || word != 0;
    }
  }
  // The light of these rows (and of the copy of the last): rows known dark
  // are left as they are.
  size_t const stride = static_cast<size_t>(p.Width) + 1;
  size_t const rows = static_cast<size_t>(y1 - y0) + (y1 == p.Height ? 1 : 0);
  if (!any)
  {
    if (p.Light && !p.DarkRows[static_cast<size_t>(tile)])
    {
      std::fill_n(p.Light.get() + static_cast<size_t>(y0) * stride, rows * stride, Texel{});
      p.DarkRows[static_cast<size_t>(tile)] = 1;
    }
    return;
  }
  p.DarkRows[static_cast<size_t>(tile)] = 0;
  for (int y = y0; y < y1; ++y)
  {
    unsigned char const *in = picture.GetPixel(0, y);
    Texel *out = p.Light.get() + static_cast<size_t>(y) * stride;
    for (int x = 0; x < p.Width; ++x, in += 3)
    {
      out[x].Light = F4{m_Response[in[0]], m_Response[in[1]], m_Response[in[2]], 0.0f};
    }
    out[p.Width] = out[p.Width - 1];
    if (y == p.Height - 1)
    {
      std::copy_n(out, stride, out + stride);
    }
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

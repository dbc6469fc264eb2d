#include "kvxCreateDrawMesh.h"

#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxImageWriter.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kvx
{
std::string CreateDrawMesh::GetPictureFileName()
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + "full-mesh.tif";
}

void CreateDrawMesh::GetProjectorColour(int const &i, unsigned char colour[3])
{
  colour[0] = colour[1] = colour[2] = 0;
  colour[((i % 3) + 3) % 3] = 255;
}

void CreateDrawMesh::DrawEdge(Data2D<unsigned char, 3> *picture, unsigned char const colour[3],
                              int const &x0, int const &y0, float const &w0, int const &x1,
                              int const &y1, float const &w1)
{
  if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0 ||
      !picture->GetDataPointer())
  {
    return;
  }
  // 64-bit spans: far-off ends of a bad measurement must not overflow.
  int64_t const dx = static_cast<int64_t>(x1) - x0;
  int64_t const dy = static_cast<int64_t>(y1) - y0;
  int64_t const n = std::max(std::llabs(dx), std::llabs(dy));
  // Only the steps near the picture are walked (the ends always): a bad
  // measurement far outside must not cost billions of steps.
  double lo = 0.0;
  double hi = static_cast<double>(n);
  auto clip = [&](int const start, int64_t const d, int const size)
  {
    if (d == 0)
    {
      if (start < -1 || start > size)
      {
        hi = -1.0;
      }
      return;
    }
    double const a = (-1.0 - start) * static_cast<double>(n) / static_cast<double>(d);
    double const b = (static_cast<double>(size) - start) * static_cast<double>(n) /
                     static_cast<double>(d);
    lo = std::max(lo, std::min(a, b) - 1.0);
    hi = std::min(hi, std::max(a, b) + 1.0);
  };
  clip(x0, dx, picture->GetWidth());
  clip(y0, dy, picture->GetHeight());
  auto plot = [&](int64_t const k)
  {
    double const s = n == 0 ? 0.0 : static_cast<double>(k) / static_cast<double>(n);
    int64_t x = x0 + static_cast<int64_t>(std::floor(s * static_cast<double>(dx) + 0.5));
    int64_t y = y0 + static_cast<int64_t>(std::floor(s * static_cast<double>(dy) + 0.5));
    x = std::clamp<int64_t>(x, 0, picture->GetWidth() - 1);
    y = std::clamp<int64_t>(y, 0, picture->GetHeight() - 1);
    double const w = s * w1 + (1.0 - s) * w0;
    unsigned char *pixel = picture->GetPixel(static_cast<int>(x), static_cast<int>(y));
    for (int c = 0; c < 3; ++c)
    {
      if (colour[c] != 0)
      {
        double const v = std::floor(colour[c] * w + 0.5);
        pixel[c] = static_cast<unsigned char>(std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 255.0));
      }
    }
  };
  plot(0);
  int64_t const first = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(lo)));
  int64_t const last = std::min<int64_t>(n - 1, static_cast<int64_t>(std::floor(hi)));
  for (int64_t k = first; k <= last; ++k)
  {
    plot(k);
  }
  if (n > 0)
  {
    plot(n);
  }
}

void CreateDrawMesh::DrawTriangle(Data2D<unsigned char, 3> *picture,
                                  unsigned char const colour[3], TriangleMesh const *mesh,
                                  DataArray<Vector2> const *xy, DataArray<float> const *alphas,
                                  int const &triangle)
{
  if (!mesh || !xy || !alphas || triangle < 0 || triangle >= mesh->GetNumTriangles())
  {
    return;
  }
  int corners[3];
  mesh->GetTriangleVerticiesInArray(triangle, corners);
  int x[3];
  int y[3];
  float w[3];
  for (int c = 0; c < 3; ++c)
  {
    if (corners[c] < 0 || static_cast<unsigned>(corners[c]) >= xy->GetNumElements() ||
        static_cast<unsigned>(corners[c]) >= alphas->GetNumElements())
    {
      return;
    }
    Vector2 const &p = (*xy)[corners[c]];
    double const px = std::floor(static_cast<double>(p.Getx()) + 0.5);
    double const py = std::floor(static_cast<double>(p.Gety()) + 0.5);
    // Kept inside int: the drawing clamps to the picture anyway.
    x[c] = static_cast<int>(std::isnan(px) ? 0.0 : std::clamp(px, -1.0e9, 1.0e9));
    y[c] = static_cast<int>(std::isnan(py) ? 0.0 : std::clamp(py, -1.0e9, 1.0e9));
    w[c] = (*alphas)[corners[c]];
  }
  DrawEdge(picture, colour, x[0], y[0], w[0], x[1], y[1], w[1]);
  DrawEdge(picture, colour, x[0], y[0], w[0], x[2], y[2], w[2]);
  DrawEdge(picture, colour, x[1], y[1], w[1], x[2], y[2], w[2]);
}

SmartPointer<Data2D<unsigned char, 3>>
CreateDrawMesh::NewFullWindowPicture(Display const *display)
{
  if (!display)
  {
    kvxErrorMacro(<< "No display to draw the meshes for");
    return {};
  }
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  display->GetFullWindowSize(left, top, right, bottom);
  auto picture = MakeNew<Data2D<unsigned char, 3>>();
  picture->SetWidth(std::max(right - left, 0));
  picture->SetHeight(std::max(bottom - top, 0));
  if (picture->Allocate() != KVX_SUCCESS)
  {
    return {};
  }
  picture->Zero();
  return picture;
}

int CreateDrawMesh::Update()
{
  auto picture = NewFullWindowPicture(m_Display);
  if (!picture)
  {
    return KVX_SUCCESS;
  }
  int const T = m_TextureMapTriMesh ? m_TextureMapTriMesh->GetNumTriangles() : 0;
  int const used = std::min(m_Display->GetNumMonitorUsed(), m_AllocatedCount);
  for (int i = 0; i < used; ++i)
  {
    unsigned char colour[3];
    GetProjectorColour(i, colour);
    DataArray<unsigned char> const *negator = GetTriangleNegator(i);
    if (!negator)
    {
      continue;
    }
    int const drawn = std::min(T, static_cast<int>(negator->GetNumElements()));
    for (int t = 0; t < drawn; ++t)
    {
      if ((*negator)[t] == 0)
      {
        DrawTriangle(picture.Get(), colour, m_TextureMapTriMesh, GetInputSpaceCorrespondences(i),
                     GetTriangleMeshAlphas(i), t);
      }
    }
  }
  if (ImageWriter::Write(GetPictureFileName().c_str(), picture.Get()) != KVX_SUCCESS)
  {
    kvxErrorMacro(<< "Could not write the mesh picture " << GetPictureFileName());
  }
  return KVX_SUCCESS;
}
} // namespace kvx

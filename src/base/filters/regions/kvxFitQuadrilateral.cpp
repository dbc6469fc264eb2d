#include "kvxFitQuadrilateral.h"

#include "kvxDirectoryInitializer.h"
#include "kvxImageWriter.h"
#include "kvxSmartPointer.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace kvx
{
namespace
{
bool HasPixels(Data2D<unsigned char, 1> const *mask)
{
  return mask && mask->GetDataPointer() && mask->GetWidth() > 0 && mask->GetHeight() > 0 &&
         uint64_t(mask->GetWidth()) * uint64_t(mask->GetHeight()) <= mask->GetNumElements();
}

// A rounded bound as a pixel index, far values pinned.
int Bound(float v)
{
  if (!(v == v))
  {
    return 0;
  }
  if (v > float(INT_MAX / 2))
  {
    return INT_MAX / 2;
  }
  if (v < float(INT_MIN / 2))
  {
    return INT_MIN / 2;
  }
  return int(v);
}
} // namespace

void FitQuadrilateral::Fit(Data2D<unsigned char, 1> const *mask, OrderedQuadrilateral &corners)
{
  bool found[4] = {false, false, false, false};
  int best[4] = {0, 0, 0, 0};
  Vector2 at[4];
  if (HasPixels(mask))
  {
    int const width = mask->GetWidth();
    for (int y = 0; y < mask->GetHeight(); ++y)
    {
      unsigned char const *row = mask->GetDataPointer() + int64_t(y) * width;
      for (int x = 0; x < width; ++x)
      {
        if (!row[x])
        {
          continue;
        }
        // Corners 0 (smallest x + y, kept as largest -(x + y)), 1, 2 and 3.
        int const key[4] = {-(x + y), x - y, y - x, x + y};
        for (int k = 0; k < 4; ++k)
        {
          bool const qualifies = k != 3 || key[k] > 0;
          if (qualifies && (!found[k] || key[k] > best[k]))
          {
            found[k] = true;
            best[k] = key[k];
            at[k] = Vector2(float(x), float(y));
          }
        }
      }
    }
  }
  for (int k = 0; k < 4; ++k)
  {
    corners.SetPoint(k, found[k] ? at[k] : Vector2(-1.0f, -1.0f));
  }
}

void FitQuadrilateral::Mask(Data2D<unsigned char, 1> *mask, OrderedQuadrilateral const &quad)
{
  if (!HasPixels(mask))
  {
    return;
  }
  Rectangle outer;
  Rectangle inner;
  Vector2 normals[4];
  quad.GetValuesForTestingInsidedness(outer, inner, normals);
  int const ox0 = Bound(std::floor(outer.GetMinX()));
  int const ox1 = Bound(std::ceil(outer.GetMaxX()));
  int const oy0 = Bound(std::floor(outer.GetMinY()));
  int const oy1 = Bound(std::ceil(outer.GetMaxY()));
  int const ix0 = Bound(std::ceil(inner.GetMinX()));
  int const ix1 = Bound(std::floor(inner.GetMaxX()));
  int const iy0 = Bound(std::ceil(inner.GetMinY()));
  int const iy1 = Bound(std::floor(inner.GetMaxY()));
  int const width = mask->GetWidth();
  for (int y = 0; y < mask->GetHeight(); ++y)
  {
    unsigned char *row = mask->GetDataPointer() + int64_t(y) * width;
    for (int x = 0; x < width; ++x)
    {
      if (x < ox0 || x > ox1 || y < oy0 || y > oy1)
      {
        row[x] = 0;
      }
      else if (x >= ix0 && x <= ix1 && y >= iy0 && y <= iy1)
      {
        continue;
      }
      else if (!quad.IsInside(outer, inner, normals, Vector2(float(x), float(y)), 0.01f))
      {
        row[x] = 0;
      }
    }
  }
}

void FitQuadrilateral::Mask(Data2D<unsigned char, 1> *mask, Rectangle const &rect)
{
  if (!HasPixels(mask))
  {
    return;
  }
  int const x0 = Bound(std::floor(rect.GetMinX()));
  int const x1 = Bound(std::ceil(rect.GetMaxX()));
  int const y0 = Bound(std::floor(rect.GetMinY()));
  int const y1 = Bound(std::ceil(rect.GetMaxY()));
  int const width = mask->GetWidth();
  for (int y = 0; y < mask->GetHeight(); ++y)
  {
    unsigned char *row = mask->GetDataPointer() + int64_t(y) * width;
    for (int x = 0; x < width; ++x)
    {
      if (x < x0 || x > x1 || y < y0 || y > y1)
      {
        row[x] = 0;
      }
    }
  }
}

int FitQuadrilateral::DebugDraw(Data2D<unsigned char, 1> const *mask,
                                OrderedQuadrilateral const &quad)
{
  if (!HasPixels(mask))
  {
    kvxErrorMacro(<< "No mask to draw");
    return KVX_INVALID_PARAMETERS;
  }
  auto picture = MakeNew<Data2D<unsigned char, 3>>();
  picture->SetWidth(mask->GetWidth());
  picture->SetHeight(mask->GetHeight());
  if (int const err = picture->Allocate())
  {
    return err;
  }
  int64_t const n = int64_t(mask->GetWidth()) * mask->GetHeight();
  for (int64_t i = 0; i < n; ++i)
  {
    unsigned char const v = mask->GetDataPointer()[i];
    unsigned char *p = picture->GetDataPointer() + 3 * i;
    p[0] = p[1] = p[2] = v;
  }
  unsigned char const colour[3] = {255, 100, 0};
  auto x = [&quad](int k) { return int(quad.GetPoint(k).Getx()); };
  auto y = [&quad](int k) { return int(quad.GetPoint(k).Gety()); };
  picture->DrawLine(colour, x(0), y(0), x(1), y(1));
  picture->DrawLine(colour, x(2), y(2), x(3), y(3));
  picture->DrawLine(colour, x(0), y(0), x(2), y(2));
  picture->DrawLine(colour, x(1), y(1), x(3), y(3));
  char const *temp = DirectoryInitializer::GetTempDirectoryName();
  std::string const name = std::string(temp ? temp : "") + "FitQuad.tif";
  return ImageWriter::Write(name.c_str(), picture.Get());
}
} // namespace kvx

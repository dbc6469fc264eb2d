#include "kvxFindImagePointsUsed.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvx
{
FindImagePointsUsed::~FindImagePointsUsed()
{
  ReleaseCountedObject(m_Correspondences);
}

void FindImagePointsUsed::SetFillColor(unsigned char r, unsigned char g, unsigned char b)
{
  m_FillColor[0] = r;
  m_FillColor[1] = g;
  m_FillColor[2] = b;
}

void FindImagePointsUsed::SetMarkingColor(unsigned char r, unsigned char g, unsigned char b)
{
  m_MarkingColor[0] = r;
  m_MarkingColor[1] = g;
  m_MarkingColor[2] = b;
}

void FindImagePointsUsed::SetCorrespondences(DataArray<Vector2> *points)
{
  SetCountedObject(m_Correspondences, points);
}

void FindImagePointsUsed::Update()
{
  Data2D<unsigned char, 3> *picture = this->m_Output;
  int const width = picture->GetWidth();
  int const height = picture->GetHeight();
  if (!picture->GetDataPointer() || width <= 0 || height <= 0)
  {
    kvxErrorMacro(<< "No picture to paint");
    return;
  }
  if (m_ResetImage)
  {
    for (int y = 0; y < height; ++y)
    {
      for (int x = 0; x < width; ++x)
      {
        std::copy(m_FillColor, m_FillColor + 3, picture->GetPixel(x, y));
      }
    }
  }
  TriangleMesh const *mesh = m_TriangleMesh;
  if (!mesh || !m_Correspondences)
  {
    return;
  }
  unsigned const numPoints = m_Correspondences->GetNumElements();
  auto clamp = [](float v, int size)
  {
    if (!(v > 0.0f))
    {
      return 0;
    }
    return v >= float(size - 1) ? size - 1 : int(v);
  };
  float bary[3];
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    Triangle const &triangle = mesh->GetTriangle(t);
    if (!triangle.IsInitialized())
    {
      continue;
    }
    int corners[3];
    mesh->GetTriangleVerticiesInArray(t, corners);
    if (corners[0] < 0 || corners[1] < 0 || corners[2] < 0 || unsigned(corners[0]) >= numPoints ||
        unsigned(corners[1]) >= numPoints || unsigned(corners[2]) >= numPoints)
    {
      continue;
    }
    Vector2 const &a = (*m_Correspondences)[corners[0]];
    Vector2 const &b = (*m_Correspondences)[corners[1]];
    Vector2 const &c = (*m_Correspondences)[corners[2]];
    Vector2 lo, hi;
    triangle.GetBoundingBox(lo, hi);
    int const c0 = clamp(std::ceil(lo.Getx() - 0.05f), width);
    int const c1 = clamp(std::floor(hi.Getx() + 0.05f), width);
    int const r0 = clamp(std::ceil(lo.Gety() - 0.05f), height);
    int const r1 = clamp(std::floor(hi.Gety() + 0.05f), height);
    for (int r = r0; r <= r1; ++r)
    {
      for (int col = c0; col <= c1; ++col)
      {
        if (!triangle.TestInsidedness(Vector2(float(col), float(r)), m_Epsilon, bary))
        {
          continue;
        }
        Vector2 const p(bary[0] * a.Getx() + bary[1] * b.Getx() + bary[2] * c.Getx(),
                        bary[0] * a.Gety() + bary[1] * b.Gety() + bary[2] * c.Gety());
        if (m_CorrespondenceRectangle.IsInRange(p, 0.05f))
        {
          std::copy(m_MarkingColor, m_MarkingColor + 3, picture->GetPixel(col, r));
        }
      }
    }
  }
}

void FindImagePointsUsed::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "CorrespondenceRectangle" << m_CorrespondenceRectangle << "\n";
  PrintObjectField(os, indent, "Correspondences: ", m_Correspondences);
}
} // namespace kvx

// kvx::CreateImageFromMesh<T> paints, into a one-channel 8-bit mask, the
// pixels covered by the triangles of a mesh whose points are in pixel
// coordinates (255 covered, 0 not). Its two filters combine meshes run one
// after another on the same mask: kvx::CreateIntersectionImage keeps the
// pixels covered by every mesh, kvx::CreateUnionImage those covered by any.
//
//   f->SetOutputImage(mask);            // sized and allocated by the caller
//   f->SetResetImage(1); f->SetTriangleMesh(mesh0); f->Update();
//   f->SetResetImage(0); f->SetTriangleMesh(mesh1); f->Update();
#ifndef kvxCreateImageFromMesh_h
#define kvxCreateImageFromMesh_h

#include "kvxImageSource.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvx
{
template <class T> class CreateImageFromMesh : public ImageSource<T>
{
public:
  using Superclass = ImageSource<T>;
  char const *GetClassName() const override { return "CreateImageFromMesh"; }

  static constexpr unsigned char Covered = 255;

  // Non-zero: Update starts the mask afresh; 0: it combines with what the
  // mask holds.
  void SetResetImage(int const &v) { m_ResetImage = v; }
  int GetResetImage() const { return m_ResetImage; }
  // Tolerance of the point-in-triangle test, in pixels.
  void SetEpsilon(float const &v) { m_Epsilon = v; }
  float GetEpsilon() const { return m_Epsilon; }
  void SetTriangleMesh(TriangleMesh *const mesh) { SetCountedObject(m_TriangleMesh, mesh); }
  TriangleMesh *GetTriangleMesh() const { return m_TriangleMesh; }
  // Draws into the given mask (counted) in place of the source's own.
  void SetOutputImage(T *const image)
  {
    if (image)
    {
      SetCountedObject(this->m_Output, image);
    }
  }

  virtual void Update() = 0;

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "Epsilon: " << m_Epsilon << "\n";
    os << indent << "ResetImage: " << m_ResetImage << "\n";
    PrintObjectField(os, indent, "TriangleMesh: ", m_TriangleMesh);
  }

protected:
  CreateImageFromMesh() = default;
  ~CreateImageFromMesh() override { ReleaseCountedObject(m_TriangleMesh); }

  bool HasMask() const
  {
    T const *m = this->m_Output;
    return m->GetDataPointer() && m->GetWidth() > 0 && m->GetHeight() > 0 &&
           uint64_t(m->GetWidth()) * uint64_t(m->GetHeight()) <= m->GetNumElements();
  }

  // For every triangle, in mesh order, every pixel (c, r) of its padded and
  // clamped bounding box, row by row, whose point lies in the triangle
  // (within Epsilon) and holds `from` becomes 255.
  void PaintTriangles(unsigned char from)
  {
    if (!m_TriangleMesh || !HasMask())
    {
      return;
    }
    T *mask = this->m_Output;
    int const width = mask->GetWidth();
    int const height = mask->GetHeight();
    unsigned char *pixels = mask->GetDataPointer();
    float bary[3];
    for (int t = 0; t < m_TriangleMesh->GetNumTriangles(); ++t)
    {
      Triangle const &triangle = m_TriangleMesh->GetTriangle(t);
      if (!triangle.IsInitialized())
      {
        continue;
      }
      Vector2 lo;
      Vector2 hi;
      triangle.GetBoundingBox(lo, hi);
      int const c0 = Clamp(std::ceil(lo.Getx() - 0.05f), width);
      int const c1 = Clamp(std::floor(hi.Getx() + 0.05f), width);
      int const r0 = Clamp(std::ceil(lo.Gety() - 0.05f), height);
      int const r1 = Clamp(std::floor(hi.Gety() + 0.05f), height);
      for (int r = r0; r <= r1; ++r)
      {
        unsigned char *row = pixels + int64_t(r) * width;
        for (int c = c0; c <= c1; ++c)
        {
          if (row[c] == from &&
              triangle.TestInsidedness(Vector2(float(c), float(r)), m_Epsilon, bary))
          {
            row[c] = Covered;
          }
        }
      }
    }
  }

  int m_ResetImage = -1;
  float m_Epsilon = 0.01f;
  TriangleMesh *m_TriangleMesh = nullptr;

private:
  // Into 0 .. size - 1 (a NaN gives 0).
  static int Clamp(float v, int size)
  {
    if (!(v > 0.0f))
    {
      return 0;
    }
    return v >= float(size - 1) ? size - 1 : int(v);
  }

  kvxNoCopyMacro(CreateImageFromMesh);
};
} // namespace kvx

#endif

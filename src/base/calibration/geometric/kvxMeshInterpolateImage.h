// kvx::MeshInterpolateImage<TInput,TOutput,TInterpolator> resamples one
// picture into another through a 2-D triangle mesh: the mesh points are
// output positions, the correspondences the input positions of the same
// points. Inside each triangle an output pixel's input position is the
// barycentric mix of its corners' correspondences; the input is sampled
// there (nearest or bilinear, 0 outside the input), optionally scaled by the
// mix of per-point factors clamped to [0, 1], rounded (floor(v + 0.5)) and
// written. A pixel covered by two triangles takes the later one.
//
//   auto f = kvx::MakeNew<kvx::MeshInterpolateImage<Image, Image,
//                                                   kvx::InterpolateTriLinear<Image>>>();
//   f->SetInput(cameraPicture);
//   f->SetTriMesh(mesh);                     // output-space points
//   f->SetCorrespondences(inputPositions);   // one per mesh point
//   f->SetOutputImageSize(width, height);    // the caller sizes the output
//   f->Update();
//
// Output pixel (x, y) stands for mesh position (x + OutputOriginX,
// y + OutputOriginY). With ClearOutput 0 the output keeps what it held where
// no triangle lies. Update allocates nothing.
#ifndef kvxMeshInterpolateImage_h
#define kvxMeshInterpolateImage_h

#include "kvxDataArray.h"
#include "kvxImageToImageFilter.h"
#include "kvxImageTraits.h"
#include "kvxTriangleMesh.h"
#include "kvxVector2.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvx
{
template <class TInput, class TOutput, class TInterpolator>
class MeshInterpolateImage : public ImageToImageFilter<TInput, TOutput>
{
public:
  typedef ImageToImageFilter<TInput, TOutput> Superclass;
  typedef typename ImageTraits<TOutput>::SampleType OutputSampleType;
  static constexpr int Channels = ImageTraits<TOutput>::Components;
  static_assert(Channels == TInterpolator::Channels, "input and output differ in channels");

  char const *GetClassName() const override { return "MeshInterpolateImage"; }
  static MeshInterpolateImage *New() { return new (std::nothrow) MeshInterpolateImage; }

  void SetTriMesh(TriangleMesh *mesh) { SetCountedObject(m_TriMesh, mesh); }
  TriangleMesh *GetTriMesh() const { return m_TriMesh; }
  void SetCorrespondences(DataArray<Vector2> *c) { SetCountedObject(m_Correspondences, c); }
  DataArray<Vector2> *GetCorrespondences() const { return m_Correspondences; }
  void SetAlpha(DataArray<float> *a) { SetCountedObject(m_Alpha, a); }
  DataArray<float> *GetAlpha() const { return m_Alpha; }
  void SetTolerance(float const &t) { m_Tolerance = t; }
  float GetTolerance() const { return m_Tolerance; }
  void SetClearOutput(int const &v) { m_ClearOutput = v; }
  int GetClearOutput() const { return m_ClearOutput; }
  void SetOutputOriginX(int const &v) { m_OutputOriginX = v; }
  void SetOutputOriginY(int const &v) { m_OutputOriginY = v; }
  int GetOutputOriginX() const { return m_OutputOriginX; }
  int GetOutputOriginY() const { return m_OutputOriginY; }

  // Draws the mesh into the sized output. Without a mesh, or with fewer
  // correspondences (or factors) than mesh points, nothing is drawn (logged).
  void Update()
  {
    TOutput *output = this->m_Output;
    int const width = output->GetWidth();
    int const height = output->GetHeight();
    OutputSampleType *out = output->GetDataPointer();
    if (!out || width <= 0 || height <= 0 ||
        output->GetNumElements() < static_cast<uint64_t>(width) * height * Channels)
    {
      return;
    }
    if (m_ClearOutput)
    {
      std::fill_n(out, static_cast<size_t>(width) * height * Channels, OutputSampleType(0));
    }
    if (!m_TriMesh || m_TriMesh->GetNumTriangles() == 0)
    {
      return;
    }
    unsigned const points = static_cast<unsigned>(std::max(m_TriMesh->GetNumPoints(), 0));
    if (!m_Correspondences || !m_Correspondences->GetDataPointer() ||
        m_Correspondences->GetNumElements() < points ||
        (m_Alpha && (!m_Alpha->GetDataPointer() || m_Alpha->GetNumElements() < points)))
    {
      kvxErrorMacro(<< "Need one correspondence (and factor) for each of the " << points
                    << " mesh points");
      return;
    }
    TInterpolator sampler(this->m_Input);
    Vector2 const *base = m_TriMesh->GetPoints();
    Vector2 const *c = m_Correspondences->GetDataPointer();
    float const *alpha = m_Alpha ? m_Alpha->GetDataPointer() : nullptr;
    for (int t = 0; t < m_TriMesh->GetNumTriangles(); ++t)
    {
      Triangle const &triangle = m_TriMesh->GetTriangle(t);
      if (!triangle.IsInitialized())
      {
        continue;
      }
      Vector2 min;
      Vector2 max;
      triangle.GetBoundingBox(min, max);
      // The fixed margin keeps pixels on the box's edges.
      double const x0d = std::ceil(double(min.Getx()) - 0.05) - m_OutputOriginX;
      double const x1d = std::floor(double(max.Getx()) + 0.05) - m_OutputOriginX;
      double const y0d = std::ceil(double(min.Gety()) - 0.05) - m_OutputOriginY;
      double const y1d = std::floor(double(max.Gety()) + 0.05) - m_OutputOriginY;
      // Written so that a NaN corner skips the triangle.
      if (!(x1d >= 0.0 && y1d >= 0.0 && x0d <= width && y0d <= height))
      {
        continue;
      }
      int const x0 = x0d < 0.0 ? 0 : (x0d >= width ? width - 1 : int(x0d));
      int const x1 = x1d >= width ? width - 1 : int(x1d);
      int const y0 = y0d < 0.0 ? 0 : (y0d >= height ? height - 1 : int(y0d));
      int const y1 = y1d >= height ? height - 1 : int(y1d);
      int corner[3];
      triangle.GetVertexNumInArray(base, corner);
      Triangle::InsideTest const inside(triangle);
      for (int y = y0; y <= y1; ++y)
      {
        OutputSampleType *row = out + static_cast<size_t>(y) * width * Channels;
        float const py = static_cast<float>(y + m_OutputOriginY);
        for (int x = x0; x <= x1; ++x)
        {
          float w[3];
          if (!inside.Test(Vector2(static_cast<float>(x + m_OutputOriginX), py), m_Tolerance, w))
          {
            continue;
          }
          Vector2 const at = c[corner[0]] * w[0] + c[corner[1]] * w[1] + c[corner[2]] * w[2];
          float sample[Channels];
          sampler.Interpolate(at, 0.0f, sample);
          float factor = 1.0f;
          if (alpha)
          {
            factor = alpha[corner[0]] * w[0] + alpha[corner[1]] * w[1] + alpha[corner[2]] * w[2];
            factor = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
          }
          OutputSampleType *pixel = row + static_cast<size_t>(x) * Channels;
          for (int k = 0; k < Channels; ++k)
          {
            pixel[k] = Round(sample[k] * factor);
          }
        }
      }
    }
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    PrintObjectField(os, indent, "Correspondences ", m_Correspondences);
    PrintObjectField(os, indent, "TriMesh ", m_TriMesh);
    PrintObjectField(os, indent, "Alpha ", m_Alpha);
    os << indent << m_Tolerance << "\n";
    os << indent << m_ClearOutput << "\n";
  }

protected:
  MeshInterpolateImage() = default;
  ~MeshInterpolateImage() override
  {
    ReleaseCountedObject(m_TriMesh);
    ReleaseCountedObject(m_Alpha);
    ReleaseCountedObject(m_Correspondences);
  }

  // floor(v + 0.5) in the output's range.
  static OutputSampleType Round(float const &v)
  {
    float const r = std::floor(v + 0.5f);
    float const largest = static_cast<float>(std::numeric_limits<OutputSampleType>::max());
    return r > largest ? OutputSampleType(largest)
                       : (r > 0.0f ? static_cast<OutputSampleType>(r) : OutputSampleType(0));
  }

  int m_ClearOutput = -1;
  int m_OutputOriginX = 0;
  int m_OutputOriginY = 0;
  float m_Tolerance = 0.01f;
  TriangleMesh *m_TriMesh = nullptr;
  DataArray<float> *m_Alpha = nullptr;
  DataArray<Vector2> *m_Correspondences = nullptr;

  kvxNoCopyMacro(MeshInterpolateImage);
};
} // namespace kvx

#endif

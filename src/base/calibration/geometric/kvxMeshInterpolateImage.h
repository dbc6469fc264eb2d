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
// no triangle lies. Update allocates no picture. Large outputs are drawn in
// bands of rows on several threads, with the same pixels as one pass.
#ifndef kvxMeshInterpolateImage_h
#define kvxMeshInterpolateImage_h

#include "kvxDataArray.h"
#include "kvxImageToImageFilter.h"
#include "kvxImageTraits.h"
#include "kvxParallelFor.h"
#include "kvxTriangleMesh.h"
#include "kvxVector2.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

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
    TInterpolator const sampler(this->m_Input);
    Vector2 const *base = m_TriMesh->GetPoints();
    Vector2 const *c = m_Correspondences->GetDataPointer();
    float const *alpha = m_Alpha ? m_Alpha->GetDataPointer() : nullptr;
    // Each triangle's pixel box, in mesh order.
    std::vector<Box> boxes;
    boxes.reserve(static_cast<size_t>(m_TriMesh->GetNumTriangles()));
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
      Box box;
      box.Index = t;
      box.X0 = x0d < 0.0 ? 0 : (x0d >= width ? width - 1 : int(x0d));
      box.X1 = x1d >= width ? width - 1 : int(x1d);
      box.Y0 = y0d < 0.0 ? 0 : (y0d >= height ? height - 1 : int(y0d));
      box.Y1 = y1d >= height ? height - 1 : int(y1d);
      boxes.push_back(box);
    }
    // Bands of rows side by side: every band runs through the triangles in
    // mesh order, so each pixel sees the same writes in the same order as in
    // one pass, whatever the number of threads.
    int const rows = static_cast<size_t>(width) * height < BandPixels ? height : BandRows;
    size_t const bands = static_cast<size_t>((height + rows - 1) / rows);
    ParallelFor(bands,
                [&](size_t band)
                {
                  int const top = static_cast<int>(band) * rows;
                  int const bottom = std::min(top + rows, height) - 1;
                  for (Box const &box : boxes)
                  {
                    int const y0 = std::max(box.Y0, top);
                    int const y1 = std::min(box.Y1, bottom);
                    if (y0 > y1)
                    {
                      continue;
                    }
                    DrawRows(m_TriMesh->GetTriangle(box.Index), base, c, alpha, sampler, box.X0,
                             box.X1, y0, y1, width, out);
                  }
                });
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
  // The columns of one row worth testing against a triangle. In exact
  // arithmetic the barycentric coordinates are affine along a row, so the
  // pixels that pass the inside test lie in one interval; it is computed
  // with the tolerance widened by a margin far above the rounding of the
  // single-precision test, so that no pixel the test would accept is left
  // out (the test itself still decides). Near-degenerate triangles keep the
  // whole box.
  class RowSpan
  {
  public:
    RowSpan(Triangle const &t, float const &tolerance)
    {
      Vector2 const &c0 = *t.GetCorner(0);
      Vector2 const &c1 = *t.GetCorner(1);
      Vector2 const &c2 = *t.GetCorner(2);
      m_Origin[0] = c0.Getx();
      m_Origin[1] = c0.Gety();
      m_U[0] = double(c1.Getx()) - c0.Getx();
      m_U[1] = double(c1.Gety()) - c0.Gety();
      m_W[0] = double(c2.Getx()) - c1.Getx();
      m_W[1] = double(c2.Gety()) - c1.Gety();
      m_Cross = m_U[0] * m_W[1] - m_U[1] * m_W[0];
      double const lengths = std::hypot(m_U[0], m_U[1]) * std::hypot(m_W[0], m_W[1]);
      m_Usable = std::isfinite(m_Cross) && std::abs(m_Cross) >= 0.01 * lengths;
      m_Bound = double(tolerance) + 0.01;
    }

    // Shrinks [first, last] (output columns) to the candidates of the row
    // at mesh height y; an empty row gives last < first.
    void Narrow(float const &y, int const &originX, int &first, int &last) const
    {
      if (!m_Usable)
      {
        return;
      }
      // r = p - c0 = A u + B w: A = (r x w) / (u x w), B = (u x r) / (u x w).
      double const ry = double(y) - m_Origin[1];
      double const aSlope = m_W[1] / m_Cross;
      double const aOffset = (-m_Origin[0] * m_W[1] - ry * m_W[0]) / m_Cross;
      double const bSlope = -m_U[1] / m_Cross;
      double const bOffset = (m_U[0] * ry + m_U[1] * m_Origin[0]) / m_Cross;
      double lo = -std::numeric_limits<double>::infinity();
      double hi = std::numeric_limits<double>::infinity();
      double const t = m_Bound;
      // Each condition as slope * x + offset >= 0.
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
      // One more column each side for the conversion to pixels.
      double const from = std::ceil(lo) - originX - 1.0;
      double const to = std::floor(hi) - originX + 1.0;
      if (from > first)
      {
        first = from > last ? last + 1 : int(from);
      }
      if (to < last)
      {
        last = to < first ? first - 1 : int(to);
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
      else if (offset < 0.0)
      {
        hi = -std::numeric_limits<double>::infinity();
      }
    }

    double m_Origin[2];
    double m_U[2];
    double m_W[2];
    double m_Cross;
    double m_Bound;
    bool m_Usable;
  };

  struct Box
  {
    int Index;
    int X0;
    int X1;
    int Y0;
    int Y1;
  };

  // Outputs of at least BandPixels pixels are drawn in bands of BandRows
  // rows side by side.
  static constexpr size_t BandPixels = 1u << 16;
  static constexpr int BandRows = 16;

  // Rows y0..y1 of one triangle's box x0..x1 (output pixels).
  void DrawRows(Triangle const &triangle, Vector2 const *base, Vector2 const *c, float const *alpha,
                TInterpolator const &sampler, int const x0, int const x1, int const y0,
                int const y1, int const width, OutputSampleType *out) const
  {
    int corner[3];
    triangle.GetVertexNumInArray(base, corner);
    Triangle::InsideTest const inside(triangle);
    RowSpan const span(triangle, m_Tolerance);
    for (int y = y0; y <= y1; ++y)
    {
      OutputSampleType *row = out + static_cast<size_t>(y) * width * Channels;
      float const py = static_cast<float>(y + m_OutputOriginY);
      int first = x0;
      int last = x1;
      span.Narrow(py, m_OutputOriginX, first, last);
      for (int x = first; x <= last; ++x)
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

  MeshInterpolateImage() = default;
  ~MeshInterpolateImage() override
  {
    ReleaseCountedObject(m_TriMesh);
    ReleaseCountedObject(m_Alpha);
    ReleaseCountedObject(m_Correspondences);
  }

  // floor(v + 0.5) in the output's range. For whole-number samples the
  // floor of a value of at least 1 is its truncation, which spares the
  // std::floor per channel (a call without SSE4.1).
  static OutputSampleType Round(float const &v)
  {
    float const largest = static_cast<float>(std::numeric_limits<OutputSampleType>::max());
    if constexpr (std::is_integral_v<OutputSampleType>)
    {
      float const r = v + 0.5f;
      // Written so that NaN gives 0.
      if (!(r >= 1.0f))
      {
        return OutputSampleType(0);
      }
      return r >= largest + 1.0f ? OutputSampleType(largest) : static_cast<OutputSampleType>(r);
    }
    else
    {
      float const r = std::floor(v + 0.5f);
      return r > largest ? OutputSampleType(largest)
                         : (r > 0.0f ? static_cast<OutputSampleType>(r) : OutputSampleType(0));
    }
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

#include "kvxMeshInterpolateImage.h"

#include "kvxInterpolateNearestNeighbor.h"
#include "kvxInterpolateTriLinear.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using Gray = kvx::Data2D<unsigned char, 1>;
using Gray16 = kvx::Data2D<unsigned short, 1>;
using Colour = kvx::Data2D<unsigned char, 3>;
template <class T>
using Nearest = kvx::MeshInterpolateImage<T, T, kvx::InterpolateNearestNeighbor<T>>;
template <class T> using Bilinear = kvx::MeshInterpolateImage<T, T, kvx::InterpolateTriLinear<T>>;

// The six instances the system uses.
template class kvx::MeshInterpolateImage<Gray, Gray, kvx::InterpolateNearestNeighbor<Gray>>;
template class kvx::MeshInterpolateImage<Gray, Gray, kvx::InterpolateTriLinear<Gray>>;
template class kvx::MeshInterpolateImage<Gray16, Gray16, kvx::InterpolateNearestNeighbor<Gray16>>;
template class kvx::MeshInterpolateImage<Gray16, Gray16, kvx::InterpolateTriLinear<Gray16>>;
template class kvx::MeshInterpolateImage<Colour, Colour, kvx::InterpolateNearestNeighbor<Colour>>;
template class kvx::MeshInterpolateImage<Colour, Colour, kvx::InterpolateTriLinear<Colour>>;

namespace
{
// A mesh of separate triangles, each given by its three corners; points are
// not shared between triangles.
kvx::SmartPointer<kvx::TriangleMesh> Triangles(std::vector<kvx::Vector2> const &corners)
{
  auto mesh = kvx::MakeNew<kvx::TriangleMesh>();
  int const n = static_cast<int>(corners.size());
  mesh->SetNumPoints(n);
  mesh->SetNumTriangles(n / 3);
  EXPECT_EQ(mesh->Allocate(), 0);
  for (int i = 0; i < n; ++i)
  {
    mesh->AddPoint(i, corners[i].Getx(), corners[i].Gety());
  }
  for (int t = 0; t < n / 3; ++t)
  {
    mesh->AddTriangle(t, 3 * t, 3 * t + 1, 3 * t + 2);
  }
  return mesh;
}

// The square [x0, x1] x [y0, y1] as two triangles.
kvx::SmartPointer<kvx::TriangleMesh> Square(float x0, float y0, float x1, float y1)
{
  return Triangles({kvx::Vector2(x0, y0), kvx::Vector2(x1, y0), kvx::Vector2(x0, y1),
                    kvx::Vector2(x1, y0), kvx::Vector2(x1, y1), kvx::Vector2(x0, y1)});
}

template <class T> kvx::SmartPointer<kvx::DataArray<T>> Filled(unsigned n, T const &v)
{
  auto a = kvx::MakeNew<kvx::DataArray<T>>();
  a->SetNumElements(n);
  EXPECT_EQ(a->Allocate(), 0);
  a->Fill(v);
  return a;
}

template <class T> kvx::SmartPointer<T> Picture(int w, int h, int value)
{
  auto p = kvx::MakeNew<T>();
  p->SetWidth(w);
  p->SetHeight(h);
  EXPECT_EQ(p->Allocate(), 0);
  p->Fill(static_cast<typename kvx::ImageTraits<T>::SampleType>(value));
  return p;
}

// A filter over an input picture, with an output of w x h.
template <class TFilter, class TImage>
kvx::SmartPointer<TFilter> Filter(TImage *input, kvx::TriangleMesh *mesh,
                                  kvx::DataArray<kvx::Vector2> *correspondences, int w, int h)
{
  auto f = kvx::SmartPointer<TFilter>::Take(TFilter::New());
  f->SetInput(input);
  f->SetTriMesh(mesh);
  f->SetCorrespondences(correspondences);
  EXPECT_EQ(f->SetOutputImageSize(w, h), 0);
  return f;
}

template <class TImage> std::vector<int> Pixels(TImage const &image)
{
  auto const *p = image.GetDataPointer();
  return std::vector<int>(p, p + image.GetNumElements());
}
} // namespace

TEST(MeshInterpolateImage, FactorsRoundAndClamp)
{
  struct Case
  {
    int value;
    float alpha;
    int expected;
  };
  // 100.5 rounds up; factors above 1 are clamped to 1.
  Case const cases[] = {{200, 0.5f, 100}, {201, 0.5f, 101}, {201, 2.0f, 201}, {201, -1.0f, 0}};
  for (Case const &c : cases)
  {
    auto input = Picture<Gray>(4, 4, c.value);
    auto mesh = Square(0, 0, 3, 3);
    auto at = Filled(6, kvx::Vector2(1.5f, 1.5f));
    auto f = Filter<Bilinear<Gray>>(input.Get(), mesh.Get(), at.Get(), 4, 4);
    f->SetAlpha(Filled(6, c.alpha));
    f->Update();
    EXPECT_EQ(Pixels(*f->GetOutput()), std::vector<int>(16, c.expected))
        << c.value << " " << c.alpha;
  }
}

// The rounding to whole-number samples, against floor(v + 0.5) clamped.
template <class T> struct Rounding : Bilinear<T>
{
  using Bilinear<T>::Round;
};

template <class T> void ExpectRoundingIsTheClampedFloor()
{
  using Sample = typename kvx::ImageTraits<T>::SampleType;
  float const largest = float(std::numeric_limits<Sample>::max());
  auto expected = [&](float v)
  {
    float const r = std::floor(v + 0.5f);
    return r > largest ? Sample(largest) : (r > 0.0f ? Sample(r) : Sample(0));
  };
  std::vector<float> values = {0.0f,
                               -0.0f,
                               0.49999997f,
                               0.5f,
                               std::nextafter(0.5f, 0.0f),
                               -0.5f,
                               -1e30f,
                               largest - 0.5f,
                               std::nextafter(largest + 0.5f, 0.0f),
                               largest + 0.5f,
                               1e30f,
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
  for (float v = -3.0f; v < largest + 3.0f; v += 0.125f)
  {
    values.push_back(v);
    values.push_back(std::nextafter(v, -1e9f));
    values.push_back(std::nextafter(v, 1e9f));
  }
  for (float const v : values)
  {
    ASSERT_EQ(Rounding<T>::Round(v), expected(v)) << v;
  }
  EXPECT_EQ(Rounding<T>::Round(std::numeric_limits<float>::quiet_NaN()), Sample(0));
}

TEST(MeshInterpolateImage, RoundingIsTheClampedFloorOfHalfMore)
{
  ExpectRoundingIsTheClampedFloor<Gray>();
  ExpectRoundingIsTheClampedFloor<Gray16>();
}

TEST(MeshInterpolateImage, SamplingAtTheInputBorders)
{
  // Input 3 x 1: 10, 20, 30.
  auto input = Picture<Gray>(3, 1, 0);
  input->GetDataPointer()[0] = 10;
  input->GetDataPointer()[1] = 20;
  input->GetDataPointer()[2] = 30;
  auto mesh = Square(0, 0, 1, 1);
  struct Case
  {
    float x;
    bool nearest;
    int expected;
  };
  Case const cases[] = {
      {2.0f, false, 30},   {2.001f, false, 0}, {1.5f, false, 25},
      {-0.001f, false, 0}, {-0.4f, true, 10},  {-0.6f, true, 0},
      {2.4f, true, 30},    {2.6f, true, 0},    {0.5f, true, 20}, // floor(x + 0.5)
  };
  for (Case const &c : cases)
  {
    auto at = Filled(6, kvx::Vector2(c.x, 0.0f));
    std::vector<int> out;
    if (c.nearest)
    {
      auto f = Filter<Nearest<Gray>>(input.Get(), mesh.Get(), at.Get(), 2, 2);
      f->Update();
      out = Pixels(*f->GetOutput());
    }
    else
    {
      auto f = Filter<Bilinear<Gray>>(input.Get(), mesh.Get(), at.Get(), 2, 2);
      f->Update();
      out = Pixels(*f->GetOutput());
    }
    EXPECT_EQ(out, std::vector<int>(4, c.expected)) << c.x << (c.nearest ? " nearest" : "");
  }
}

TEST(MeshInterpolateImage, ASharedEdgeTakesTheLaterTriangle)
{
  // Input 2 x 1: 50, 150. The first triangle samples column 0, the second
  // column 1; they meet on the diagonal x + y = 3.
  auto input = Picture<Gray>(2, 1, 50);
  input->GetDataPointer()[1] = 150;
  auto mesh = Triangles({kvx::Vector2(0, 0), kvx::Vector2(3, 0), kvx::Vector2(0, 3),
                         kvx::Vector2(3, 0), kvx::Vector2(3, 3), kvx::Vector2(0, 3)});
  auto at = Filled(6, kvx::Vector2(1, 0));
  for (int i = 0; i < 3; ++i)
  {
    (*at)[i] = kvx::Vector2(0, 0);
  }
  auto f = Filter<Nearest<Gray>>(input.Get(), mesh.Get(), at.Get(), 4, 4);
  f->Update();
  std::vector<int> const expected = {50,  50,  50,  150, //
                                     50,  50,  150, 150, //
                                     50,  150, 150, 150, //
                                     150, 150, 150, 150};
  EXPECT_EQ(Pixels(*f->GetOutput()), expected);
}

TEST(MeshInterpolateImage, InterpolatesPositionsInsideTriangles)
{
  // The identity mapping over a ramp reproduces the ramp, also in colour.
  auto input = Picture<Colour>(5, 4, 0);
  for (int y = 0; y < 4; ++y)
  {
    for (int x = 0; x < 5; ++x)
    {
      unsigned char *p = input->GetPixel(x, y);
      p[0] = static_cast<unsigned char>(10 * x);
      p[1] = static_cast<unsigned char>(20 * y);
      p[2] = static_cast<unsigned char>(x + y);
    }
  }
  auto mesh = Square(0, 0, 4, 3);
  auto at = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  at->SetNumElements(6);
  ASSERT_EQ(at->Allocate(), 0);
  std::copy_n(mesh->GetPoints(), 6, at->GetDataPointer());
  auto f = Filter<Bilinear<Colour>>(input.Get(), mesh.Get(), at.Get(), 5, 4);
  f->Update();
  EXPECT_EQ(Pixels(*f->GetOutput()), Pixels(*input));
}

TEST(MeshInterpolateImage, OutputOriginAndClipping)
{
  auto input = Picture<Gray>(1, 1, 99);
  auto at = Filled(6, kvx::Vector2(0, 0));
  struct Case
  {
    kvx::SmartPointer<kvx::TriangleMesh> mesh;
    int ox;
    int oy;
    std::vector<int> expected;
  };
  Case const cases[] = {
      // The square [1, 2] x [2, 3] drawn with origin (1, 2) lands at (0, 0).
      {Square(1, 2, 2, 3), 1, 2, {99, 99, 0, 99, 99, 0, 0, 0, 0}},
      // Wholly left of or above the picture: nothing.
      {Square(-5, 0, -1, 2), 0, 0, std::vector<int>(9, 0)},
      {Square(0, -4, 2, -0.5f), 0, 0, std::vector<int>(9, 0)},
      // Straddling the border: only the part inside.
      {Square(-3, 1, 1, 5), 0, 0, {0, 0, 0, 99, 99, 0, 99, 99, 0}},
  };
  for (Case const &c : cases)
  {
    auto f = Filter<Nearest<Gray>>(input.Get(), c.mesh.Get(), at.Get(), 3, 3);
    f->SetOutputOriginX(c.ox);
    f->SetOutputOriginY(c.oy);
    f->Update();
    EXPECT_EQ(Pixels(*f->GetOutput()), c.expected);
  }
}

TEST(MeshInterpolateImage, EmptyMeshAndTheClearFlag)
{
  auto input = Picture<Gray16>(2, 2, 40000);
  auto empty = kvx::MakeNew<kvx::TriangleMesh>();
  auto at = Filled(0, kvx::Vector2());
  auto f = Filter<Nearest<Gray16>>(input.Get(), empty.Get(), at.Get(), 2, 2);
  EXPECT_EQ(f->GetClearOutput(), -1);
  EXPECT_EQ(f->GetTolerance(), 0.01f);
  f->GetOutput()->Fill(7);
  f->SetClearOutput(0);
  f->Update();
  EXPECT_EQ(Pixels(*f->GetOutput()), std::vector<int>(4, 7));
  f->SetClearOutput(1);
  f->Update();
  EXPECT_EQ(Pixels(*f->GetOutput()), std::vector<int>(4, 0));

  // Sixteen-bit values keep their range.
  auto mesh = Square(0, 0, 1, 1);
  f->SetTriMesh(mesh);
  f->SetCorrespondences(Filled(6, kvx::Vector2(1, 1)));
  f->SetAlpha(Filled(6, 0.5f));
  f->Update();
  EXPECT_EQ(Pixels(*f->GetOutput()), std::vector<int>(4, 20000));
}

TEST(MeshInterpolateImage, TooFewCorrespondencesDrawNothing)
{
  auto input = Picture<Gray>(2, 2, 9);
  auto mesh = Square(0, 0, 1, 1);
  auto f =
      Filter<Nearest<Gray>>(input.Get(), mesh.Get(), Filled(5, kvx::Vector2(0, 0)).Get(), 2, 2);
  f->Update();
  EXPECT_EQ(Pixels(*f->GetOutput()), std::vector<int>(4, 0));
  EXPECT_STREQ(f->GetClassName(), "MeshInterpolateImage");
}

TEST(MeshInterpolateImage, DrawsWhatTheInsideTestAcceptsOnRandomMeshes)
{
  // Every pixel of each triangle's clamped box tested one by one, as the
  // reference for the pixels the filter draws: thin, large, tiny, flipped
  // and partly outside triangles alike. The larger output is drawn in bands
  // of rows, with triangles that overlap across bands.
  std::mt19937 random(135);
  for (int round = 0; round < 36; ++round)
  {
    int const scale = round < 30 ? 1 : 6;
    int const w = 48 * scale;
    int const h = 40 * scale;
    std::uniform_real_distribution<float> coordinate(-20.0f * scale, 70.0f * scale);
    std::vector<kvx::Vector2> corners;
    for (int i = 0; i < 3 * 12; ++i)
    {
      corners.emplace_back(coordinate(random), coordinate(random));
    }
    // A sliver and a point-like triangle.
    corners.insert(corners.end(),
                   {kvx::Vector2(1, 1), kvx::Vector2(40, 30), kvx::Vector2(20.5f, 15.6f),
                    kvx::Vector2(5, 5), kvx::Vector2(5.01f, 5), kvx::Vector2(5, 5.02f)});
    auto mesh = Triangles(corners);
    int const ox = round % 3 - 1;
    int const oy = round % 5 - 2;
    float const tolerance = round % 2 ? 0.01f : 0.2f;
    // Each triangle samples a value of its own.
    auto values = Picture<Gray>(mesh->GetNumTriangles(), 1, 0);
    auto at = Filled(static_cast<unsigned>(corners.size()), kvx::Vector2());
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
    {
      values->GetDataPointer()[t] = static_cast<unsigned char>(1 + t);
      for (int k = 0; k < 3; ++k)
      {
        (*at)[3 * t + k] = kvx::Vector2(float(t), 0);
      }
    }
    auto f = Filter<Nearest<Gray>>(values.Get(), mesh.Get(), at.Get(), w, h);
    f->SetOutputOriginX(ox);
    f->SetOutputOriginY(oy);
    f->SetTolerance(tolerance);
    f->Update();

    std::vector<int> expected(w * h, 0);
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
    {
      kvx::Triangle const &tri = mesh->GetTriangle(t);
      kvx::Vector2 min;
      kvx::Vector2 max;
      tri.GetBoundingBox(min, max);
      int const x0 = std::max(0, int(std::ceil(double(min.Getx()) - 0.05)) - ox);
      int const x1 = std::min(w - 1, int(std::floor(double(max.Getx()) + 0.05)) - ox);
      int const y0 = std::max(0, int(std::ceil(double(min.Gety()) - 0.05)) - oy);
      int const y1 = std::min(h - 1, int(std::floor(double(max.Gety()) + 0.05)) - oy);
      for (int y = y0; y <= y1; ++y)
      {
        for (int x = x0; x <= x1; ++x)
        {
          float bary[3];
          if (tri.TestInsidedness(kvx::Vector2(float(x + ox), float(y + oy)), tolerance, bary))
          {
            expected[y * w + x] = 1 + t;
          }
        }
      }
    }
    ASSERT_EQ(Pixels(*f->GetOutput()), expected) << "round " << round;
  }
}

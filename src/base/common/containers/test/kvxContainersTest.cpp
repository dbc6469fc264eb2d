#include "kvxFixedArray.h"
#include "kvxHashTable.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSmartPointer.h"
#include "kvxStack.h"
#include "kvxTestSupport.h"
#include "kvxVarArray.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

template class kvx::detail::GrowableBuffer<int>;
template class kvx::detail::GrowableBuffer<kvx::Vector2>;
template class kvx::Stack<int>;
template class kvx::Stack<kvx::Vector2>;
template class kvx::VarArray<int>;
template class kvx::VarArray<int *>;
template class kvx::HashTable<kvx::Vector2 const *>;
template class kvx::RunLengthEncodedArray<unsigned char>;
template class kvx::RunLengthEncodedImage<unsigned char>;
template class kvx::FixedArray<kvx::Vector2, 3>;

namespace
{
template <class T> kvx::SmartPointer<T> Make()
{
  return kvx::SmartPointer<T>::Take(T::New());
}

struct Region
{
  int label;
  int size;
  bool operator==(Region const &) const = default;
};

int BySize(void const *a, void const *b)
{
  return static_cast<Region const *>(a)->size - static_cast<Region const *>(b)->size;
}

using Mask = kvx::RunLengthEncodedImage<unsigned char>;
using Gray = kvx::Data2D<unsigned char, 1>;

// A one-row mask from run values and lengths.
kvx::SmartPointer<Mask> MakeMask(std::vector<unsigned char> const &values,
                                 std::vector<uint32_t> const &lengths)
{
  auto m = Make<Mask>();
  uint32_t total = 0;
  for (uint32_t l : lengths)
  {
    total += l;
  }
  EXPECT_EQ(m->SetRuns(values.data(), lengths.data(), static_cast<uint32_t>(values.size()), total),
            0);
  m->SetNumx(static_cast<int>(total));
  m->SetNumy(1);
  return m;
}

std::vector<std::pair<int, uint32_t>> Runs(kvx::RunLengthEncodedArray<unsigned char> const &m)
{
  std::vector<std::pair<int, uint32_t>> out;
  for (uint32_t i = 0; i < m.GetNumRuns(); ++i)
  {
    out.push_back({m.GetRunValues()[i], m.GetRunLengths()[i]});
  }
  return out;
}

kvx::SmartPointer<Gray> Row(std::vector<unsigned char> const &pixels)
{
  auto img = Make<Gray>();
  img->SetWidth(static_cast<int>(pixels.size()));
  img->SetHeight(1);
  EXPECT_EQ(img->Allocate(), 0);
  std::copy(pixels.begin(), pixels.end(), img->GetDataPointer());
  return img;
}
} // namespace

TEST(Stack, DoublesCapacityAndPopsInReverse)
{
  kvx::Stack<int> s(2);
  EXPECT_EQ(s.GetCapacity(), 2);
  EXPECT_EQ(s.Push(1), 1);
  s.Push(2);
  s.Push(3);
  EXPECT_EQ(s.GetCapacity(), 4);
  EXPECT_EQ(s.GetNumElements(), 3);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s.Pop(), 3);
  EXPECT_EQ(s.Pop(), 2);
  EXPECT_EQ(s.Pop(), 1);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(Stack, PopOfEmptyStackLogsAndGivesDefault)
{
  kvx::testing::LogCapture log;
  kvx::Stack<kvx::Vector2> s(1);
  EXPECT_EQ(s.Pop().IsInitialized(), 0);
  EXPECT_EQ(s.GetNumElements(), 0);
  EXPECT_EQ(log.CountContaining("ERROR:.\\kvxStack, "), 1);
}

TEST(Stack, PushOfOwnElementSurvivesGrowth)
{
  kvx::Stack<kvx::Vector2> s(1);
  s.Push(kvx::Vector2(1, 2));
  for (int i = 0; i < 10; ++i)
  {
    s.Push(s[0]);
  }
  EXPECT_TRUE(s[10] == kvx::Vector2(1, 2));
}

TEST(Stack, GrowthStopsAtThirtyTwoBitLimit)
{
  kvx::testing::LogCapture log;
  struct Case
  {
    int capacity;
    size_t size;
    int code;
    int doubled;
  };
  Case const cases[] = {
      {2, 4, 0, 4},
      {0, 4, 0, 1},
      {1 << 28, 4, 0, 1 << 29},
      // 2^30 ints of 4 bytes pass 2^32 - 1 bytes.
      {1 << 29, 4, kvx::KVX_FAILED_TO_ALLOCATE_MEMORY, 0},
      {1 << 30, 1, kvx::KVX_FAILED_TO_ALLOCATE_MEMORY, 0},
      {1 << 20, 4096, kvx::KVX_FAILED_TO_ALLOCATE_MEMORY, 0},
  };
  for (Case const &c : cases)
  {
    int doubled = 0;
    EXPECT_EQ(kvx::detail::DoubleCapacity(c.capacity, c.size, doubled), c.code) << c.capacity;
    if (c.code == 0)
    {
      EXPECT_EQ(doubled, c.doubled);
    }
  }
  EXPECT_EQ(log.CountContaining("ERROR:.\\kvxStack, "), 3);
  EXPECT_TRUE(log.Contains(": Currently can have 536870912 points, doubling will pass UINT_MAX"));
}

TEST(Stack, SortIsStableAndFindComparesAllFields)
{
  kvx::Stack<Region> s(4);
  Region const input[] = {{1, 30}, {2, 10}, {3, 30}, {4, 20}, {5, 10}};
  for (Region const &r : input)
  {
    s.Push(r);
  }
  s.Sort(BySize);
  int const order[] = {2, 5, 4, 1, 3};
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_EQ(s[i].label, order[i]);
  }
  EXPECT_EQ(s.Find(Region{4, 20}), 2);
  EXPECT_EQ(s.Find(Region{4, 21}), 5);
}

TEST(VarArray, AppendAndSetWellPastTheEnd)
{
  kvx::VarArray<int> a(1);
  EXPECT_EQ(a.Append(5), 5);
  a.Append(6);
  EXPECT_EQ(a.GetNumElements(), 2);
  EXPECT_EQ(a.GetCapacity(), 2);
  ASSERT_EQ(a.SetElement(1500, 9), 0);
  EXPECT_EQ(a.GetNumElements(), 1501);
  EXPECT_EQ(a.GetCapacity(), 2048);
  EXPECT_EQ(a[0], 5);
  EXPECT_EQ(a[1], 6);
  EXPECT_EQ(a[700], 0); // new elements start value-initialised
  EXPECT_EQ(a[1500], 9);
  ASSERT_EQ(a.SetElement(3, 4), 0);
  EXPECT_EQ(a.GetNumElements(), 1501);
  kvx::testing::LogCapture log;
  EXPECT_EQ(a.SetElement(-1, 4), kvx::KVX_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(a.RemoveLast(), 9);
  EXPECT_EQ(a.GetNumElements(), 1500);

  kvx::VarArray<int *> edges(6);
  edges.SetElement(10, nullptr);
  EXPECT_EQ(edges[4], nullptr);
}

TEST(HashTable, BucketFillsToItsLimit)
{
  kvx::testing::LogCapture log;
  kvx::HashTable<int const *> table(3);
  int values[3] = {0, 1, 2};
  EXPECT_EQ(table.GetNumElements(1), 0);
  EXPECT_EQ(table.GetElements(1), nullptr);
  for (int i = 0; i < 65535; ++i)
  {
    ASSERT_EQ(table.Insert(1, &values[i % 3]), 0) << i;
  }
  EXPECT_EQ(table.GetNumElements(1), 65535);
  EXPECT_EQ(table.Insert(1, &values[0]), kvx::KVX_TOO_MANY_ELEMENTS);
  EXPECT_EQ(table.GetNumElements(1), 65535);
  EXPECT_EQ(table.GetElements(1)[65534], &values[65534 % 3]);
  EXPECT_EQ(log.CountContaining("ERROR:.\\kvxHashTable, "), 1);
  EXPECT_TRUE(log.Contains(": About to pass USHRT_MAX num elements with same hash"));
  // Other buckets are unaffected; values keep insertion order.
  EXPECT_EQ(table.Insert(0, &values[2]), 0);
  EXPECT_EQ(table.Insert(0, &values[1]), 0);
  EXPECT_EQ(table.GetNumElements(0), 2);
  EXPECT_EQ(table.GetElements(0)[0], &values[2]);
  EXPECT_EQ(table.GetElements(0)[1], &values[1]);
  EXPECT_EQ(table.Insert(3, &values[0]), kvx::KVX_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(table.Insert(-1, &values[0]), kvx::KVX_INDEX_OUT_OF_RANGE);
}

TEST(FixedArray, ElementsStartDefaultConstructed)
{
  kvx::FixedArray<kvx::Vector2, 3> points;
  kvx::FixedArray<kvx::Vector3, 3> vectors;
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(points[i].IsInitialized(), 0);
    EXPECT_EQ(vectors[i].IsInitialized(), 0);
  }
  points[1] = kvx::Vector2(1, 2);
  kvx::FixedArray<kvx::Vector2, 3> copy = points;
  points[1] = kvx::Vector2(3, 4);
  EXPECT_TRUE(copy[1] == kvx::Vector2(1, 2));
}

TEST(RunLengthEncodedImage, CompressAndUncompress)
{
  struct Case
  {
    std::vector<unsigned char> pixels;
    std::vector<std::pair<int, uint32_t>> runs;
  };
  Case const cases[] = {
      {{0, 0, 5, 5, 5, 0}, {{0, 2}, {5, 3}, {0, 1}}},
      {{0, 0, 0, 0}, {{0, 4}}},
      {{7, 7, 7}, {{7, 3}}},
      {{1, 2, 3}, {{1, 1}, {2, 1}, {3, 1}}},
  };
  for (Case const &c : cases)
  {
    auto img = Row(c.pixels);
    auto m = Make<Mask>();
    ASSERT_EQ(m->Compress(*img, 1), 0);
    EXPECT_EQ(Runs(*m), c.runs);
    EXPECT_EQ(m->GetNumElements(), c.pixels.size());
    kvx::UncompressedImage back(m);
    ASSERT_EQ(back.GetError(), 0);
    ASSERT_EQ(back.GetImage()->GetWidth(), static_cast<int>(c.pixels.size()));
    EXPECT_TRUE(std::equal(c.pixels.begin(), c.pixels.end(), back.GetImage()->GetDataPointer()));
  }
}

// Runs of every length around the sixteen-pixel steps of the scan, and
// runs ending at the row's end, give the same runs as pixel-by-pixel
// counting.
TEST(RunLengthEncodedImage, RunsAroundTheScanStepsArePixelExact)
{
  std::vector<unsigned char> pixels;
  std::vector<std::pair<int, uint32_t>> runs;
  uint32_t const lengths[] = {1, 15, 16, 17, 31, 32, 33, 2, 48, 1, 5, 64, 7};
  for (size_t k = 0; k < sizeof lengths / sizeof lengths[0]; ++k)
  {
    unsigned char const v = static_cast<unsigned char>(k % 2 == 0 ? 200 : k);
    pixels.insert(pixels.end(), lengths[k], v);
    runs.emplace_back(v, lengths[k]);
  }
  for (size_t size : {pixels.size(), pixels.size() - 3, size_t(16), size_t(47)})
  {
    std::vector<unsigned char> const part(pixels.begin(), pixels.begin() + long(size));
    std::vector<std::pair<int, uint32_t>> expected;
    for (unsigned char v : part)
    {
      if (!expected.empty() && expected.back().first == v)
      {
        ++expected.back().second;
      }
      else
      {
        expected.emplace_back(v, 1);
      }
    }
    auto m = Make<Mask>();
    ASSERT_EQ(m->Compress(*Row(part), 1), 0);
    EXPECT_EQ(Runs(*m), expected) << size << " pixels";
  }
  auto m = Make<Mask>();
  ASSERT_EQ(m->Compress(*Row(pixels)), 0);
  EXPECT_EQ(Runs(*m), runs);
}

TEST(RunLengthEncodedImage, TwoDimensionalRoundTrip)
{
  auto img = Make<Gray>();
  img->SetWidth(13);
  img->SetHeight(7);
  ASSERT_EQ(img->Allocate(), 0);
  for (unsigned i = 0; i < img->GetNumElements(); ++i)
  {
    img->GetDataPointer()[i] = static_cast<unsigned char>((i / 5) % 3 == 0 ? 0 : 200 + i % 2);
  }
  auto m = Make<Mask>();
  ASSERT_EQ(m->Compress(*img), 0);
  EXPECT_EQ(m->GetNumx(), 13);
  EXPECT_EQ(m->GetNumy(), 7);
  auto copy = Make<Mask>();
  ASSERT_EQ(copy->DeepCopy(*m), 0);
  auto out = Make<Gray>();
  ASSERT_EQ(copy->Uncompress(*out), 0);
  EXPECT_TRUE(std::equal(img->GetDataPointer(), img->GetDataPointer() + img->GetNumElements(),
                         out->GetDataPointer()));
}

TEST(RunLengthEncodedImage, IntersectAndUnion)
{
  struct Case
  {
    std::vector<unsigned char> av;
    std::vector<uint32_t> al;
    std::vector<unsigned char> bv;
    std::vector<uint32_t> bl;
    std::vector<std::pair<int, uint32_t>> intersection;
    std::vector<std::pair<int, uint32_t>> unionRuns;
  };
  Case const cases[] = {
      {{0, 1}, {2, 4}, {1, 0}, {3, 3}, {{0, 2}, {1, 1}, {0, 3}}, {{1, 6}}},
      // Other non-zero values count as set; results hold 0 and 1 only.
      {{5, 0, 9}, {2, 2, 2}, {3, 0}, {1, 5}, {{1, 1}, {0, 5}}, {{1, 2}, {0, 2}, {1, 2}}},
      {{0}, {4}, {0}, {4}, {{0, 4}}, {{0, 4}}},
      {{1, 1, 0, 0}, {1, 1, 1, 1}, {1, 0, 1, 0}, {1, 1, 1, 1}, {{1, 1}, {0, 3}}, {{1, 3}, {0, 1}}},
  };
  for (Case const &c : cases)
  {
    auto a = MakeMask(c.av, c.al);
    auto b = MakeMask(c.bv, c.bl);
    auto i = Make<Mask>();
    ASSERT_EQ(i->DeepCopy(*a), 0);
    ASSERT_EQ(i->Intersect(*b), 0);
    EXPECT_EQ(Runs(*i), c.intersection);
    EXPECT_EQ(i->GetNumElements(), a->GetNumElements());
    auto u = Make<Mask>();
    ASSERT_EQ(u->DeepCopy(*a), 0);
    ASSERT_EQ(u->Union(*b), 0);
    EXPECT_EQ(Runs(*u), c.unionRuns);
  }
}

TEST(RunLengthEncodedImage, PrintSelf)
{
  auto m = Make<Mask>();
  std::ostringstream os;
  m->PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str(),
            "Reference Count: 1\nDataType: unsigned char\nm_NumRuns: 0\n"
            "m_NumElements: 0\nm_RunLengths:  NULL\nm_Colors:  NULL\nNumx: -1\nNumy: -1\n");
  EXPECT_STREQ(m->GetClassName(), "RunLengthEncodedImage");
}

TEST(RunLengthEncodedImage, SetOperationsMatchPixelwiseOnRandomMasks)
{
  std::mt19937 random(20);
  for (int round = 0; round < 40; ++round)
  {
    // Masks of long and short runs alike, with other non-zero values mixed in.
    int const width = 1 + static_cast<int>(random() % 37);
    int const height = 1 + static_cast<int>(random() % 23);
    auto a = Make<Gray>();
    auto b = Make<Gray>();
    for (Gray *img : {a.Get(), b.Get()})
    {
      img->SetWidth(width);
      img->SetHeight(height);
      ASSERT_EQ(img->Allocate(), 0);
      unsigned const runScale = 1 + random() % 40;
      unsigned char value = 0;
      for (unsigned i = 0; i < img->GetNumElements(); ++i)
      {
        if (random() % runScale == 0)
        {
          value = value ? 0 : static_cast<unsigned char>(1 + random() % 255);
        }
        img->GetDataPointer()[i] = value;
      }
    }
    auto ma = Make<Mask>();
    auto mb = Make<Mask>();
    ASSERT_EQ(ma->Compress(*a), 0);
    ASSERT_EQ(mb->Compress(*b), 0);
    for (bool intersect : {true, false})
    {
      auto m = Make<Mask>();
      ASSERT_EQ(m->DeepCopy(*ma), 0);
      ASSERT_EQ(intersect ? m->Intersect(*mb) : m->Union(*mb), 0);
      kvx::UncompressedImage result(m);
      ASSERT_EQ(result.GetError(), 0);
      unsigned char const *r = result.GetImage()->GetDataPointer();
      for (unsigned i = 0; i < a->GetNumElements(); ++i)
      {
        bool const sa = a->GetDataPointer()[i] != 0;
        bool const sb = b->GetDataPointer()[i] != 0;
        ASSERT_EQ(r[i], (intersect ? (sa && sb) : (sa || sb)) ? 1 : 0)
            << (intersect ? "intersection" : "union") << " round " << round << " pixel " << i;
      }
      // Maximal runs: neighbouring runs always differ.
      for (uint32_t k = 1; k < m->GetNumRuns(); ++k)
      {
        EXPECT_NE(m->GetRunValues()[k], m->GetRunValues()[k - 1]);
      }
    }
  }
}

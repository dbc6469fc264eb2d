#include "kvxHistogramStructure.h"
#include "kvxSmartPointer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace
{
// Fills bins through the protected counting operation, as derived
// histograms do.
class CountingHistogram : public kvx::HistogramStructure
{
public:
  kvxNewMacro(CountingHistogram);

  static kvx::SmartPointer<CountingHistogram> With(std::vector<int> const &counts)
  {
    auto h = kvx::SmartPointer<CountingHistogram>::Take(New());
    h->SetNumBins(static_cast<int>(counts.size()));
    h->Allocate();
    for (size_t i = 0; i < counts.size(); ++i)
    {
      for (int k = 0; k < counts[i]; ++k)
      {
        h->AddBin(static_cast<int>(i));
      }
    }
    return h;
  }

  std::vector<int> Counts() const
  {
    std::vector<int> out;
    for (int i = 0; i < GetNumBins(); ++i)
    {
      out.push_back(GetBin(i));
    }
    return out;
  }

  void Print(std::ostream &os, float w) const { PrintHistogram(os, w); }
};
} // namespace

TEST(HistogramStructure, NewIsEmpty)
{
  auto h = kvx::SmartPointer<kvx::HistogramStructure>::Take(kvx::HistogramStructure::New());
  EXPECT_EQ(h->GetNumBins(), 0);
  EXPECT_EQ(h->GetNumEntries(), 0);
  ASSERT_NE(h->GetHistogramArray(), nullptr);
  EXPECT_STREQ(h->GetClassName(), "HistogramStructure");
}

TEST(HistogramStructure, FractionalBinsAndMedian)
{
  auto h = CountingHistogram::With({1, 2, 3, 4});
  EXPECT_EQ(h->GetNumEntries(), 10);
  EXPECT_EQ(h->FindMedianBin(), 2);
  struct Case
  {
    float f;
    int bin;
  };
  Case const cases[] = {{0.1f, 0}, {0.11f, 1}, {0.3f, 1},   {0.31f, 2},
                        {1.0f, 3}, {0.0f, -1}, {-0.5f, -1}, {1.5f, 3}};
  for (Case const &c : cases)
  {
    EXPECT_EQ(h->FindFractionalBin(c.f), c.bin) << c.f;
  }
}

TEST(HistogramStructure, Smooth)
{
  struct Case
  {
    std::vector<int> in;
    std::vector<int> out;
  };
  Case const cases[] = {
      {{3, 0, 3}, {2, 1, 2}},
      {{4}, {2}},
      {{4, 8}, {5, 6}},
      {{0, 4, 0, 0}, {1, 2, 1, 0}},
      {{10, 10, 10, 10, 10}, {10, 10, 10, 10, 10}},
  };
  for (Case const &c : cases)
  {
    auto h = CountingHistogram::With(c.in);
    int const entries = h->GetNumEntries();
    h->Smooth();
    EXPECT_EQ(h->Counts(), c.out);
    EXPECT_EQ(h->GetNumEntries(), entries);
  }
}

TEST(HistogramStructure, Entropy)
{
  EXPECT_NEAR(CountingHistogram::With({5, 5})->GetEntropy(), std::log(2.0), 1e-6);
  EXPECT_NEAR(CountingHistogram::With({0, 9, 0})->GetEntropy(), 0.0, 1e-6);
  EXPECT_NEAR(CountingHistogram::With({2, 2, 2, 2})->GetEntropy(), std::log(4.0), 1e-6);
  // 1, 3: ln 4 - (3 ln 3) / 4
  EXPECT_NEAR(CountingHistogram::With({1, 3})->GetEntropy(), std::log(4.0) - 0.75 * std::log(3.0),
              1e-6);
}

TEST(HistogramStructure, ClearAndPrinting)
{
  auto h = CountingHistogram::With({1, 2});
  std::ostringstream bins;
  h->Print(bins, 10.0f);
  EXPECT_EQ(bins.str(), "Bin 5 : 1\nBin 15 : 2\n");
  std::ostringstream os;
  h->PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str().rfind("Reference Count: 1\nNumEntries: 3\nNumBins: 2\nHist: Not Null\n"
                           "  Reference Count: 1\n  DataType: int\n",
                           0),
            0u)
      << os.str();
  h->Clear();
  EXPECT_EQ(h->GetNumEntries(), 0);
  EXPECT_EQ(h->GetBinNum(1), 0);
}

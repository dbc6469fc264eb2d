#include "kvxLookupTable.h"
#include "kvxErrorCode.h"
#include "kvxMultiValuedLookupTable.h"
#include "kvxSmartPointer.h"
#include "kvxSparselySampledLookupTable.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <sstream>
#include <vector>

namespace
{
kvx::SmartPointer<kvx::DataArray<float>> Values(std::initializer_list<float> values)
{
  auto array = kvx::MakeNew<kvx::DataArray<float>>();
  array->SetNumElements(static_cast<unsigned>(values.size()));
  EXPECT_EQ(array->Allocate(), 0);
  int i = 0;
  for (float v : values)
  {
    array->GetDataPointer()[i++] = v;
  }
  return array;
}

template <class Table>
kvx::SmartPointer<Table> MakeTable(std::initializer_list<float> values, float min, float step)
{
  auto table = kvx::MakeNew<Table>();
  table->SetOutputValues(Values(values));
  table->SetMinInput(min);
  table->SetInputStep(step);
  return table;
}

std::vector<float> Samples(kvx::LookupTable const &table)
{
  kvx::DataArray<float> const *v = table.GetOutputValues();
  return std::vector<float>(v->GetDataPointer(), v->GetDataPointer() + v->GetNumElements());
}
} // namespace

TEST(LookupTable, NewTableIsEmpty)
{
  auto table = kvx::MakeNew<kvx::LookupTable>();
  EXPECT_STREQ(table->GetClassName(), "LookupTable");
  EXPECT_EQ(table->GetOutputValues(), nullptr);
  EXPECT_EQ(table->GetMinInput(), -1.0f);
  EXPECT_EQ(table->GetInputStep(), -1.0f);
}

TEST(LookupTable, InterpolatesAndInvertsTheWorkedTable)
{
  auto table = MakeTable<kvx::LookupTable>({0, 10, 20, 30}, 100, 10);
  EXPECT_FLOAT_EQ(table->GetMaxInput(), 130.0f);
  struct Case
  {
    float In;
    float Out;
  };
  for (Case c : {Case{100, 0}, Case{115, 15}, Case{130, 30}, Case{127.5f, 27.5f}})
  {
    EXPECT_FLOAT_EQ(table->GetOutput(c.In), c.Out) << c.In;
  }
  // Inside, on a sample and extrapolated beyond either end.
  for (Case c : {Case{25, 125}, Case{20, 120}, Case{35, 135}, Case{-5, 95}, Case{0, 100}})
  {
    EXPECT_FLOAT_EQ(table->Invert(c.In), c.Out) << c.In;
  }
}

TEST(LookupTable, InvertOfAFlatIntervalGivesItsMiddle)
{
  auto table = MakeTable<kvx::LookupTable>({0, 5, 5}, 0, 1);
  EXPECT_FLOAT_EQ(table->Invert(5.0f), 1.5f);
}

TEST(LookupTable, InputsBeyondTheTableHoldTheEndValues)
{
  kvx::testing::LogCapture log;
  auto table = MakeTable<kvx::LookupTable>({0, 10, 20, 30}, 100, 10);
  EXPECT_FLOAT_EQ(table->GetOutput(50.0f), 0.0f);
  EXPECT_FLOAT_EQ(table->GetOutput(1e9f), 30.0f);
  auto empty = kvx::MakeNew<kvx::LookupTable>();
  EXPECT_EQ(empty->GetOutput(1.0f), 0.0f);
  EXPECT_EQ(empty->Invert(1.0f), -1.0f);
  EXPECT_EQ(log.CountContaining("ERROR:"), 2);
}

TEST(LookupTable, DoublePointsInsertsLinearEndsAndCubicInnerMidpoints)
{
  struct Case
  {
    std::vector<float> In;
    std::vector<float> Out;
  };
  std::vector<Case> const cases = {
      {{0, 10, 20, 30}, {0, 5, 10, 15, 20, 25, 30}},
      {{0, 1, 8, 27}, {0, 0.5f, 1, 3.375f, 8, 17.5f, 27}},
      {{2, 4}, {2, 3, 4}},
      {{0, 1, 8, 27, 64}, {0, 0.5f, 1, 3.375f, 8, 0.5625f * 35 - 0.0625f * 65, 27, 45.5f, 64}},
  };
  for (Case const &c : cases)
  {
    auto table = kvx::MakeNew<kvx::LookupTable>();
    auto values = kvx::MakeNew<kvx::DataArray<float>>();
    values->SetNumElements(static_cast<unsigned>(c.In.size()));
    ASSERT_EQ(values->Allocate(), 0);
    std::copy(c.In.begin(), c.In.end(), values->GetDataPointer());
    table->SetOutputValues(values);
    table->SetMinInput(3);
    table->SetInputStep(2);
    table->DoublePoints();
    EXPECT_EQ(Samples(*table), c.Out);
    EXPECT_EQ(table->GetInputStep(), 1.0f);
    EXPECT_EQ(table->GetMinInput(), 3.0f);
    // The old array is released; the table holds the only reference to the new one.
    EXPECT_EQ(values->GetReferenceCount(), 1);
    EXPECT_EQ(table->GetOutputValues()->GetReferenceCount(), 1);
  }
}

TEST(LookupTable, DoublePointsRefusesATableOfOneSample)
{
  kvx::testing::LogCapture log;
  auto table = MakeTable<kvx::LookupTable>({7}, 0, 1);
  table->DoublePoints();
  EXPECT_EQ(Samples(*table), std::vector<float>{7});
  EXPECT_EQ(table->GetInputStep(), 1.0f);
  EXPECT_EQ(log.CountContaining("ERROR:"), 1);
}

TEST(LookupTable, PrintSelfShowsTheFields)
{
  auto table = MakeTable<kvx::LookupTable>({1, 2}, 0.5f, 2);
  std::ostringstream os;
  table->PrintSelf(os, kvx::Indent());
  std::string const text = os.str();
  EXPECT_NE(text.find("MinInput: 0.5\n"), std::string::npos);
  EXPECT_NE(text.find("InputStep: 2\n"), std::string::npos);
  EXPECT_NE(text.find("OutputValues Not Null\n"), std::string::npos);
  EXPECT_NE(text.find("DataType: float"), std::string::npos);
}

TEST(MultiValuedLookupTable, InterpolatesAndRefinesEveryValueOfASample)
{
  auto table = MakeTable<kvx::MultiValuedLookupTable>({0, 100, 10, 200, 20, 300}, 0, 128);
  EXPECT_STREQ(table->GetClassName(), "MultiValuedLookupTable");
  float out[2] = {-1, -1};
  table->GetMultiValuedOutput(64.0f, out);
  EXPECT_EQ(out[0], -1.0f) << "nothing is written while the count is unset";
  table->SetNumValuesPerInput(2);
  table->GetMultiValuedOutput(64.0f, out);
  EXPECT_FLOAT_EQ(out[0], 5.0f);
  EXPECT_FLOAT_EQ(out[1], 150.0f);
  table->GetMultiValuedOutput(256.0f, out);
  EXPECT_FLOAT_EQ(out[0], 20.0f);
  EXPECT_FLOAT_EQ(out[1], 300.0f);

  table->DoublePoints();
  EXPECT_EQ(Samples(*table), (std::vector<float>{0, 100, 5, 150, 10, 200, 15, 250, 20, 300}));
  EXPECT_EQ(table->GetInputStep(), 64.0f);
}

TEST(SparselySampledLookupTable, SaturationFromTheTwoNearestMeasurements)
{
  auto table = kvx::MakeNew<kvx::SparselySampledLookupTable>();
  table->SetInputRange(0, 100, 10);
  ASSERT_NE(table->GetOutputValues(), nullptr);
  ASSERT_EQ(table->GetOutputValues()->GetNumElements(), 11u);
  for (int x = 0; x <= 100; x += 10)
  {
    EXPECT_EQ(table->GetOutput(x), -1.0f);
  }
  EXPECT_EQ(table->AddMeasuredValue(20, 5.0f), kvx::KVX_SUCCESS);
  EXPECT_EQ(table->WouldInputValueAchieveSaturation(40, 50.0f), kvx::SaturationUnknown);
  EXPECT_EQ(table->AddMeasuredValue(60, 50.0f), kvx::KVX_SUCCESS);
  EXPECT_EQ(table->GetOutput(65), 50.0f);

  struct Case
  {
    int X;
    float Target;
    kvx::SaturationResult Expected;
  };
  Case const cases[] = {
      {40, 50.0f, kvx::SaturationAchieved},
      {40, 40.0f, kvx::SaturationNotAchieved},
      {40, 45.0f, kvx::SaturationNotAchieved},
      // Both measurements below: the nearer one is the upper.
      {90, 50.0f, kvx::SaturationAchieved},
      {100, 44.0f, kvx::SaturationNotAchieved},
      // Both above: none lies below the upper one.
      {0, 50.0f, kvx::SaturationUnknown},
      // Inputs past the table search what lies below it.
      {1000, 50.0f, kvx::SaturationAchieved},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(table->WouldInputValueAchieveSaturation(c.X, c.Target), c.Expected) << c.X;
  }
}

TEST(SparselySampledLookupTable, InputsOutsideTheRangeAreRefused)
{
  kvx::testing::LogCapture log;
  auto table = kvx::MakeNew<kvx::SparselySampledLookupTable>();
  EXPECT_EQ(table->AddMeasuredValue(0, 1.0f), kvx::KVX_INDEX_OUT_OF_RANGE) << "no range yet";
  table->SetInputRange(0, 100, 10);
  for (int x : {-1, -10, 101, 110, 1 << 30})
  {
    EXPECT_EQ(table->AddMeasuredValue(x, 1.0f), kvx::KVX_INDEX_OUT_OF_RANGE) << x;
    EXPECT_EQ(table->GetOutput(x), -1.0f) << x;
  }
  EXPECT_EQ(log.CountContaining("ERROR:"), 6);
  for (int x = 0; x <= 100; x += 10)
  {
    EXPECT_EQ(table->GetOutput(x), -1.0f) << "nothing was written for " << x;
  }
  EXPECT_EQ(table->AddMeasuredValue(100, 3.0f), kvx::KVX_SUCCESS);
  EXPECT_EQ(table->GetOutput(100), 3.0f);
}

TEST(SparselySampledLookupTable, AZeroStepIsRefused)
{
  kvx::testing::LogCapture log;
  auto table = kvx::MakeNew<kvx::SparselySampledLookupTable>();
  table->SetInputRange(0, 100, 10);
  table->SetInputRange(0, 100, 0);
  EXPECT_EQ(log.CountContaining("ERROR:"), 1);
  EXPECT_EQ(table->GetInputStep(), 10);
  EXPECT_EQ(table->GetOutputValues()->GetNumElements(), 11u);
}

TEST(SparselySampledLookupTable, ANewRangeReplacesTheMeasurements)
{
  auto table = kvx::MakeNew<kvx::SparselySampledLookupTable>();
  table->SetInputRange(0, 100, 10);
  table->AddMeasuredValue(50, 2.0f);
  table->SetInputRange(0, 40, 20);
  EXPECT_EQ(table->GetMaxInput(), 40);
  EXPECT_EQ(table->GetOutputValues()->GetNumElements(), 3u);
  EXPECT_EQ(table->GetOutput(20), -1.0f);
  std::ostringstream os;
  table->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("InputStep: 20\n"), std::string::npos);
}

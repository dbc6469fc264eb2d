#include "kvxConnectivityUtility.h"
#include "kvxDataArray.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxSpatialConnectivity.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
typedef kvx::ConnectivityUtility Utility;
typedef Utility::LocalRectilinear Local;

class Builder : public kvx::SpatialConnectivity
{
public:
  static Builder *New() { return new Builder; }
  using kvx::SpatialConnectivity::AddCameraSpaceNeighbor;
  using kvx::SpatialConnectivity::AddProjectorInputSpaceNeighbor;
  using kvx::SpatialConnectivity::Reset;
  using kvx::SpatialConnectivity::SetLocalRectilinearConnectivity;

  void Add(int p, int n, kvx::SpatialDirection d, bool overlapping = true)
  {
    int same = 0;
    EXPECT_EQ(AddProjectorInputSpaceNeighbor(0, p, n, overlapping, d, same), 0);
  }
};
typedef kvx::SmartPointer<Builder> BuilderPointer;

// n projectors (one camera), in the layout asked.
BuilderPointer MakeConnectivity(int n, bool local)
{
  BuilderPointer c = BuilderPointer::Take(Builder::New());
  c->SetLocalRectilinearConnectivity(local);
  EXPECT_EQ(c->Reset(1, n, 1), 0);
  return c;
}

// A row of n local rectilinear projectors, each the +x neighbour of the
// one before (overlapping) and the -x neighbour of the one after.
BuilderPointer MakeRow(int n)
{
  BuilderPointer c = MakeConnectivity(n, true);
  for (int p = 0; p + 1 < n; ++p)
  {
    c->Add(p, p + 1, kvx::DIRECTION_PLUS_X);
    c->Add(p + 1, p, kvx::DIRECTION_MINUS_X);
  }
  return c;
}

template <class T> kvx::SmartPointer<kvx::DataArray<T>> MakeArray()
{
  return kvx::SmartPointer<kvx::DataArray<T>>::Take(kvx::DataArray<T>::New());
}

std::vector<int> Values(kvx::DataArray<int> const &a)
{
  if (!a.GetDataPointer())
  {
    return {};
  }
  return std::vector<int>(a.GetDataPointer(), a.GetDataPointer() + a.GetNumElements());
}

struct Chain
{
  int result = -1;
  std::vector<int> projectors;
  bool looped = false;
};

Chain Walk(kvx::SpatialConnectivity const *c, int start, kvx::SpatialDirection d,
           bool overlappingOnly = false)
{
  auto chain = MakeArray<int>();
  Chain r;
  r.result =
      Local::FindProjectorChainInProjectorInputSpace(c, start, d, overlappingOnly, chain, r.looped);
  r.projectors = Values(*chain);
  return r;
}
} // namespace

TEST(ConnectivityUtility, ChainsFollowTheFirstNeighbor)
{
  BuilderPointer row = MakeRow(4);
  struct Case
  {
    char const *name;
    int start;
    kvx::SpatialDirection d;
    std::vector<int> chain;
  };
  Case const cases[] = {
      {"to the right", 1, kvx::DIRECTION_PLUS_X, {1, 2, 3}},
      {"to the left", 3, kvx::DIRECTION_MINUS_X, {3, 2, 1, 0}},
      {"no neighbour", 2, kvx::DIRECTION_PLUS_Y, {2}},
      {"at the edge", 3, kvx::DIRECTION_PLUS_X, {3}},
  };
  for (Case const &c : cases)
  {
    Chain const r = Walk(row, c.start, c.d);
    EXPECT_EQ(r.result, 0) << c.name;
    EXPECT_EQ(r.projectors, c.chain) << c.name;
    EXPECT_FALSE(r.looped) << c.name;
  }
}

TEST(ConnectivityUtility, ChainStopsAtALoop)
{
  // Two projectors that name each other as +x neighbour.
  BuilderPointer c = MakeConnectivity(2, true);
  c->Add(0, 1, kvx::DIRECTION_PLUS_X);
  c->Add(1, 0, kvx::DIRECTION_PLUS_X);
  Chain const r = Walk(c, 0, kvx::DIRECTION_PLUS_X);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.projectors, (std::vector<int>{0, 1}));
  EXPECT_TRUE(r.looped);
}

TEST(ConnectivityUtility, ChainOfTwoThousandIsCut)
{
  kvx::testing::LogCapture log;
  BuilderPointer c = MakeRow(2005);
  Chain const r = Walk(c, 0, kvx::DIRECTION_PLUS_X);
  EXPECT_EQ(r.result, 196);
  ASSERT_EQ(r.projectors.size(), 2000u);
  EXPECT_EQ(r.projectors.back(), 1999);
  EXPECT_FALSE(r.looped);
}

TEST(ConnectivityUtility, OverlappingOnlyIgnoresOtherRecords)
{
  BuilderPointer c = MakeConnectivity(3, true);
  c->Add(0, 1, kvx::DIRECTION_PLUS_X, false);
  c->Add(1, 2, kvx::DIRECTION_PLUS_X, true);
  EXPECT_EQ(Walk(c, 0, kvx::DIRECTION_PLUS_X, true).projectors, (std::vector<int>{0}));
  EXPECT_EQ(Walk(c, 0, kvx::DIRECTION_PLUS_X, false).projectors, (std::vector<int>{0, 1, 2}));

  auto edge = MakeArray<int>();
  ASSERT_EQ(Utility::FindEdgeProjectorsInProjectorInputSpace(c, kvx::DIRECTION_PLUS_X, edge, true),
            0);
  EXPECT_EQ(Values(*edge), (std::vector<int>{0, 2}));
  ASSERT_EQ(Utility::FindEdgeProjectorsInProjectorInputSpace(c, kvx::DIRECTION_PLUS_X, edge, false),
            0);
  EXPECT_EQ(Values(*edge), (std::vector<int>{2}));
}

TEST(ConnectivityUtility, EdgeProjectorsOfARow)
{
  BuilderPointer c = MakeRow(2);
  auto edge = MakeArray<int>();
  ASSERT_EQ(
      Utility::FindEdgeProjectorsInProjectorInputSpace(c, kvx::DIRECTION_MINUS_X, edge, false), 0);
  EXPECT_EQ(Values(*edge), (std::vector<int>{0}));
  ASSERT_EQ(Utility::FindEdgeProjectorsInProjectorInputSpace(c, kvx::DIRECTION_PLUS_Y, edge, false),
            0);
  EXPECT_EQ(Values(*edge), (std::vector<int>{0, 1}));

  // In the camera's view nothing was added: every projector is on every edge.
  ASSERT_EQ(Utility::FindEdgeProjectorsInCameraSpace(c, 0, kvx::DIRECTION_MINUS_X, edge, false), 0);
  EXPECT_EQ(Values(*edge), (std::vector<int>{0, 1}));
}

TEST(ConnectivityUtility, NeighborsInADirectionAreAppended)
{
  BuilderPointer c = MakeConnectivity(3, false);
  c->Add(0, 1, kvx::DIRECTION_PLUS_X);
  c->Add(0, 2, kvx::DIRECTION_PLUS_Y);
  c->Add(0, 2, kvx::DIRECTION_PLUS_X, false);
  auto out = MakeArray<int>();
  out->SetNumElements(1);
  out->Allocate();
  out->GetDataPointer()[0] = 42;
  ASSERT_EQ(Utility::FindProjectorInputSpaceNeighborsInDirection(c, 0, kvx::DIRECTION_PLUS_X, out),
            0);
  EXPECT_EQ(Values(*out), (std::vector<int>{42, 1, 2}));

  auto records = MakeArray<kvx::SpatialNeighbor>();
  ASSERT_EQ(
      Utility::FindProjectorInputSpaceNeighborsInDirection(c, 0, kvx::DIRECTION_PLUS_Y, records),
      0);
  ASSERT_EQ(records->GetNumElements(), 1u);
  EXPECT_EQ(records->GetDataPointer()[0], kvx::SpatialNeighbor(2, 0, true, kvx::DIRECTION_PLUS_Y));

  int same = 0;
  ASSERT_EQ(c->AddCameraSpaceNeighbor(0, 0, 1, 0, false, kvx::DIRECTION_MINUS_Y, same), 0);
  auto seen = MakeArray<int>();
  ASSERT_EQ(Utility::FindCameraSpaceNeighborsInDirection(c, 0, 1, kvx::DIRECTION_MINUS_Y, seen), 0);
  EXPECT_EQ(Values(*seen), (std::vector<int>{0}));

  // A record counts by its direction alone, whatever its neighbour index.
  c->Add(1, -1, kvx::DIRECTION_MINUS_X);
  EXPECT_TRUE(Utility::IsThereAtLeastOneNeighborInADirection(c->GetProjectorInputSpaceNeighbors(1),
                                                             kvx::DIRECTION_MINUS_X, false));
  EXPECT_FALSE(Utility::IsThereAtLeastOneNeighborInADirection(c->GetProjectorInputSpaceNeighbors(1),
                                                              kvx::DIRECTION_PLUS_Y, false));
}

TEST(ConnectivityUtility, CameraSpaceChain)
{
  BuilderPointer c = MakeConnectivity(3, true);
  int same = 0;
  ASSERT_EQ(c->AddCameraSpaceNeighbor(0, 0, 2, 1, true, kvx::DIRECTION_PLUS_Y, same), 0);
  ASSERT_EQ(c->AddCameraSpaceNeighbor(0, 0, 1, 0, true, kvx::DIRECTION_PLUS_Y, same), 0);
  auto chain = MakeArray<int>();
  bool looped = true;
  ASSERT_EQ(
      Local::FindProjectorChainInCameraSpace(c, 0, 2, kvx::DIRECTION_PLUS_Y, false, chain, looped),
      0);
  EXPECT_EQ(Values(*chain), (std::vector<int>{2, 1, 0}));
  EXPECT_FALSE(looped);
}

TEST(ConnectivityUtility, FirstNeighborInList)
{
  auto list = MakeArray<kvx::SpatialNeighbor>();
  EXPECT_EQ(Local::GetFirstNeighborInDirection(*list, kvx::DIRECTION_PLUS_X, false), -1)
      << "empty list";
  list->SetNumElements(3);
  list->Allocate();
  list->GetDataPointer()[0] = kvx::SpatialNeighbor(4, 0, false, kvx::DIRECTION_PLUS_X);
  list->GetDataPointer()[1] = kvx::SpatialNeighbor(5, 0, true, kvx::DIRECTION_PLUS_X);
  list->GetDataPointer()[2] = kvx::SpatialNeighbor(6, 0, true, kvx::DIRECTION_MINUS_Y);
  EXPECT_EQ(Local::GetFirstNeighborInDirection(*list, kvx::DIRECTION_PLUS_X, false), 4);
  EXPECT_EQ(Local::GetFirstNeighborInDirection(*list, kvx::DIRECTION_PLUS_X, true), 5);
  EXPECT_EQ(Local::GetFirstNeighborInDirection(*list, kvx::DIRECTION_PLUS_Y, false), -1);
}

TEST(ConnectivityUtility, AdjacencyArray)
{
  kvx::testing::LogCapture log;
  BuilderPointer row = MakeRow(3);
  row->Add(1, 0, kvx::DIRECTION_PLUS_Y);
  auto out = MakeArray<int>();
  out->SetNumElements(12);
  out->Allocate();
  ASSERT_EQ(Local::FillAdjacencyArrayInProjectorInputSpace(row, out), 0);
  // Per projector: -x, +x, +y, -y.
  EXPECT_EQ(Values(*out), (std::vector<int>{-1, 1, -1, -1, 0, 2, 0, -1, 1, -1, -1, -1}));

  // The array must hold four entries per projector; nothing is written past it.
  auto small = MakeArray<int>();
  small->SetNumElements(11);
  small->Allocate();
  small->Fill(-7);
  int const tooSmall = Local::FillAdjacencyArrayInProjectorInputSpace(row, small);
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(tooSmall), 149);
  EXPECT_EQ(Values(*small), std::vector<int>(11, -7));

  BuilderPointer generic = MakeConnectivity(2, false);
  int const err = Local::FillAdjacencyArrayInProjectorInputSpace(generic, out);
  EXPECT_EQ(err, 149 | 0x8000);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(err),
               "SpatialConnectivity MUST be LocalRectilinear in order to get an adjacency array.");
}

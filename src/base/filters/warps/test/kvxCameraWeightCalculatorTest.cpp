// Camera weights along chains of overlapping projectors, and the weighted
// merge of per-camera results.
#include "kvxCameraWeightCalculator.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A connectivity whose relations the test states directly.
class Connectivity : public kvx::SpatialConnectivity
{
public:
  static Connectivity *New() { return new Connectivity; }
  using kvx::SpatialConnectivity::Reset;
  using kvx::SpatialConnectivity::SetLocalRectilinearConnectivity;

  // Projectors 0 .. n-1 in a row, each the +x neighbour of the one before.
  void Row(int n)
  {
    for (int p = 0; p + 1 < n; ++p)
    {
      int same = 0;
      EXPECT_EQ(AddProjectorInputSpaceNeighbor(0, p, p + 1, true, kvx::DIRECTION_PLUS_X, same), 0);
      EXPECT_EQ(AddProjectorInputSpaceNeighbor(0, p + 1, p, true, kvx::DIRECTION_MINUS_X, same), 0);
    }
  }
  // The camera sees projectors a and b (neighbours in its picture).
  void Sees(int camera, int a, int b)
  {
    int same = 0;
    EXPECT_EQ(AddCameraSpaceNeighbor(camera, 0, a, b, true, kvx::DIRECTION_PLUS_X, same), 0);
  }
};

kvx::SmartPointer<Connectivity> MakeConnectivity(int cameras, int projectors)
{
  auto c = kvx::SmartPointer<Connectivity>::Take(Connectivity::New());
  c->SetLocalRectilinearConnectivity(true);
  EXPECT_EQ(c->Reset(cameras, projectors, 1), 0);
  c->Row(projectors);
  return c;
}

char const *const OtherCameraLine = "ERROR:.\\kvxCameraWeightCalculator, 294: wrong for 3 cameras";
} // namespace

TEST(CameraWeightCalculator, ProjectorOfOneCameraWeighsOne)
{
  auto connectivity = MakeConnectivity(2, 3);
  connectivity->Sees(0, 0, 1);
  connectivity->Sees(1, 1, 2);
  auto w = kvx::MakeNew<kvx::CameraWeightCalculator>();
  w->SetSpatialConnectivity(connectivity);
  w->SetNumCamera(2);
  kvx::testing::LogCapture log;
  w->SetProjector(0, kvx::Rectangle(0, 0, 100, 50));
  EXPECT_EQ(w->GetProjectorNum(), 0);
  for (float x : {0.0f, 30.0f, 100.0f})
  {
    EXPECT_DOUBLE_EQ(w->GetCameraWeight(0, x, 20.0f), 1.0);
  }
  EXPECT_FALSE(log.Contains("ERROR:"));
}

TEST(CameraWeightCalculator, CameraThatSeesLessRampsTowardTheOther)
{
  // Projector 1 of the row 0-1-2: camera A sees 1 and 2, camera B sees all
  // three. Both reach one projector in +x; B reaches one more in -x.
  auto connectivity = MakeConnectivity(2, 3);
  connectivity->Sees(0, 1, 2);
  connectivity->Sees(1, 0, 1);
  connectivity->Sees(1, 1, 2);
  auto w = kvx::MakeNew<kvx::CameraWeightCalculator>();
  w->SetSpatialConnectivity(connectivity);
  w->SetNumCamera(2);
  kvx::testing::LogCapture log;
  w->SetProjector(1, kvx::Rectangle(100, 0, 300, 50));
  // A: rising on x, span e2 + e1 + 1 = 2, offset e2 = 0.
  for (float x : {100.0f, 150.0f, 300.0f})
  {
    double const expected = ((x - 100.0) / 200.0 + 0.0) / 2.0;
    EXPECT_DOUBLE_EQ(w->GetCameraWeight(0, x, 10.0f), expected) << x;
    EXPECT_DOUBLE_EQ(w->GetCameraWeight(1, x, 10.0f), 1.0) << x;
  }
  // One line for every other camera's record, on both axes.
  EXPECT_EQ(log.CountContaining(OtherCameraLine), 4);
}

TEST(CameraWeightCalculator, BadCameraIndexIsLogged)
{
  kvx::testing::LogCapture log;
  auto w = kvx::MakeNew<kvx::CameraWeightCalculator>();
  w->SetNumCamera(1);
  EXPECT_DOUBLE_EQ(w->GetCameraWeight(3, 1.0f, 1.0f), 0.0);
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxCameraWeightCalculator"));
}

TEST(CameraWeightCalculator, MergeUsesSmoothsteppedShares)
{
  double xs[] = {0.0, 4.0};
  double ys[] = {0.0, 8.0};
  double weights[] = {1.0, 3.0};
  double sum = 4.0;
  kvx::Vector2 const r =
      kvx::CameraWeightCalculator::ConvertWeightedResultsToRealResult(2, xs, ys, weights, sum, 2);
  EXPECT_DOUBLE_EQ(weights[0], 0.15625);
  EXPECT_DOUBLE_EQ(weights[1], 0.84375);
  EXPECT_DOUBLE_EQ(sum, 1.0);
  EXPECT_FLOAT_EQ(r.Getx(), 3.375f);
  EXPECT_FLOAT_EQ(r.Gety(), 6.75f);
}

TEST(CameraWeightCalculator, MergeSpecialCases)
{
  kvx::testing::LogCapture log;
  double xs[] = {1.0, 2.0, 6.0};
  double ys[] = {3.0, 5.0, 7.0};
  double weights[] = {0.0, 0.0, 0.0};
  double sum = 0.0;
  kvx::Vector2 const mean =
      kvx::CameraWeightCalculator::ConvertWeightedResultsToRealResult(3, xs, ys, weights, sum, 3);
  EXPECT_FLOAT_EQ(mean.Getx(), 3.0f);
  EXPECT_FLOAT_EQ(mean.Gety(), 5.0f);
  EXPECT_EQ(log.CountContaining("WARNING:.\\kvxCameraWeightCalculator, 373: This should be rare "
                                "-- many cameras, all weights are zero"),
            1);

  double one[] = {0.0};
  double oneSum = 0.0;
  EXPECT_EQ(
      kvx::CameraWeightCalculator::ConvertWeightedResultsToRealResult(1, xs, ys, one, oneSum, 1),
      kvx::Vector2(1.0f, 3.0f));
  EXPECT_EQ(
      kvx::CameraWeightCalculator::ConvertWeightedResultsToRealResult(0, xs, ys, one, oneSum, 1),
      kvx::Vector2(-5.0f, -5.0f));
}

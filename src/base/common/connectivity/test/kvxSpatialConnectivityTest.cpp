#include "kvxSpatialConnectivity.h"
#include "kvxDataArray.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>
#include <sstream>

namespace
{
// A test view of the operations the builder of the relations uses.
class Builder : public kvx::SpatialConnectivity
{
public:
  static Builder *New() { return new Builder; }
  using kvx::SpatialConnectivity::AddCameraSpaceNeighbor;
  using kvx::SpatialConnectivity::AddProjectorInputSpaceNeighbor;
  using kvx::SpatialConnectivity::Reset;
  using kvx::SpatialConnectivity::SetGlobalMxN;
  using kvx::SpatialConnectivity::SetLocalRectilinearConnectivity;
};
typedef kvx::SmartPointer<Builder> BuilderPointer;

BuilderPointer MakeBuilder()
{
  return BuilderPointer::Take(Builder::New());
}

// The custom text that an error code carries (logged by the lookup).
std::string CustomText(int code)
{
  EXPECT_NE(kvx::ErrorHelper::DoesErrorHaveCustomMessage(code), 0) << code;
  return kvx::ErrorHelper::GetErrorMessage(code);
}

int Plain(int code)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code);
}

std::string Text(kvx::SpatialConnectivity const &c)
{
  std::ostringstream os;
  EXPECT_EQ(c.WriteToStream(os), 0);
  return os.str();
}

// One camera, two projectors: 0 has 1 on its right in input space, and
// camera 0 sees 1 on the left of 0.
BuilderPointer MakeSmall()
{
  BuilderPointer c = MakeBuilder();
  EXPECT_EQ(c->Reset(1, 2, 1), 0);
  int same = -1;
  EXPECT_EQ(c->AddProjectorInputSpaceNeighbor(0, 0, 1, true, kvx::DIRECTION_PLUS_X, same), 0);
  EXPECT_EQ(c->AddCameraSpaceNeighbor(0, 0, 0, 1, false, kvx::DIRECTION_MINUS_X, same), 0);
  return c;
}

// Two cameras, three projectors in a row, local rectilinear.
BuilderPointer MakeRow()
{
  BuilderPointer c = MakeBuilder();
  c->SetLocalRectilinearConnectivity(true);
  EXPECT_EQ(c->Reset(2, 3, 1), 0);
  c->SetNumMonitorPerRow(3);
  c->SetNumMonitorPerColumn(1);
  c->SetMxNGridOrdering(kvx::SpatialConnectivity::COLUMN_MAJOR);
  int same = -1;
  for (int p = 0; p < 2; ++p)
  {
    EXPECT_EQ(c->AddProjectorInputSpaceNeighbor(0, p, p + 1, true, kvx::DIRECTION_PLUS_X, same), 0);
    EXPECT_EQ(c->AddProjectorInputSpaceNeighbor(0, p + 1, p, p == 0, kvx::DIRECTION_MINUS_X, same),
              0);
    EXPECT_EQ(c->AddCameraSpaceNeighbor(1, 0, p, p + 1, true, kvx::DIRECTION_PLUS_Y, same), 0);
  }
  return c;
}
} // namespace

TEST(SpatialConnectivity, NewObjectIsNotInitializedAndAnswersFallbacks)
{
  kvx::testing::LogCapture log;
  BuilderPointer c = MakeBuilder();
  EXPECT_STREQ(c->GetClassName(), "SpatialConnectivity");
  EXPECT_FALSE(c->IsInitialized());
  EXPECT_EQ(c->GetNumProjector(), -1);
  EXPECT_EQ(c->GetMxNGridOrdering(), 0);
  EXPECT_EQ(c->GetNumProjectorInputSpaceNeighbors(0), 0);
  EXPECT_EQ(c->GetLayerForProjector(0, 5), 0);
  EXPECT_FALSE(c->DoesCameraSeeProjector(0, 0));

  // The fallback list is the connectivity's own: eight empty records for the
  // asked projector, the same list each time.
  kvx::DataArray<kvx::SpatialNeighbor> *a = c->GetProjectorInputSpaceNeighbors(3);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->GetNumElements(), 8u);
  EXPECT_EQ(a->GetDataPointer()[7], kvx::SpatialNeighbor(-1, 3, false, kvx::DIRECTION_NONE));
  kvx::DataArray<kvx::SpatialNeighbor> *b = c->GetCameraSpaceNeighbors(4, 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(b->GetDataPointer()[0].Projector, 4);
  EXPECT_EQ(log.CountContaining("Tried to query uninitialized SpatialConnectivity!"), 5);

  int same = 0;
  int const err = c->AddProjectorInputSpaceNeighbor(0, 0, 1, false, kvx::DIRECTION_PLUS_X, same);
  EXPECT_EQ(Plain(err), 174);
  EXPECT_EQ(CustomText(err), "Faield to add neighbor, SpatialConnectivity is not initialized");

  std::ostringstream os;
  int const w = c->WriteToStream(os);
  EXPECT_EQ(Plain(w), 176);
  EXPECT_EQ(CustomText(w), "Unable to write out un-initializes SpatialConnectivity");
}

TEST(SpatialConnectivity, ResetBuildsEmptyTables)
{
  BuilderPointer c = MakeBuilder();
  ASSERT_EQ(c->Reset(1, 2, 1), 0);
  EXPECT_TRUE(c->IsInitialized());
  EXPECT_EQ(c->GetNumCamera(), 1);
  for (int p = 0; p < 2; ++p)
  {
    EXPECT_EQ(c->GetProjectorInputSpaceNeighbors(p)->GetNumElements(), 0u);
    EXPECT_EQ(c->GetCameraSpaceNeighbors(p, 0)->GetNumElements(), 0u);
    EXPECT_EQ(c->GetNumCameraSpaceNeighbors(p, 0), 0);
    EXPECT_EQ(c->GetLayerForProjector(p, 7), 7) << "no layer: the default";
    EXPECT_FALSE(c->DoesCameraSeeProjector(0, p));
  }
  EXPECT_NE(Plain(c->Reset(-1, 2, 1)), 0);
  EXPECT_FALSE(c->IsInitialized());
  ASSERT_EQ(c->Reset(1, 2, 0), 0);
  EXPECT_FALSE(c->IsInitialized()) << "no layer";
}

TEST(SpatialConnectivity, GenericListsCountSameDirections)
{
  BuilderPointer c = MakeBuilder();
  ASSERT_EQ(c->Reset(1, 3, 1), 0);
  int same = -1;
  ASSERT_EQ(c->AddProjectorInputSpaceNeighbor(2, 0, 1, true, kvx::DIRECTION_PLUS_X, same), 0);
  EXPECT_EQ(same, 0);
  ASSERT_EQ(c->AddProjectorInputSpaceNeighbor(2, 0, 2, false, kvx::DIRECTION_PLUS_X, same), 0);
  EXPECT_EQ(same, 1);
  ASSERT_EQ(c->AddProjectorInputSpaceNeighbor(2, 0, 2, false, kvx::DIRECTION_PLUS_Y, same), 0);
  EXPECT_EQ(same, 0);
  EXPECT_EQ(c->GetNumProjectorInputSpaceNeighbors(0), 3);
  kvx::DataArray<kvx::SpatialNeighbor> const *list = c->GetProjectorInputSpaceNeighbors(0);
  ASSERT_EQ(list->GetNumElements(), 3u);
  EXPECT_EQ(list->GetDataPointer()[1], kvx::SpatialNeighbor(2, 0, false, kvx::DIRECTION_PLUS_X));
  EXPECT_EQ(c->GetLayerForProjector(1, 9), 2) << "neighbours share the layer";

  ASSERT_EQ(c->AddCameraSpaceNeighbor(0, 5, 1, 2, true, kvx::DIRECTION_MINUS_Y, same), 0);
  EXPECT_TRUE(c->DoesCameraSeeProjector(0, 1));
  EXPECT_TRUE(c->DoesCameraSeeProjectorFast(0, 2));
  EXPECT_FALSE(c->DoesCameraSeeProjector(0, 0));
  EXPECT_EQ(c->GetNumCameraSpaceNeighbors(1, 0), 1);
}

TEST(SpatialConnectivity, LocalRectilinearSlots)
{
  kvx::testing::LogCapture log;
  BuilderPointer c = MakeBuilder();
  ASSERT_EQ(c->Reset(1, 3, 1), 0);
  ASSERT_EQ(c->ForceLocalRectilinearConnectivity(), 0) << "empty tables: nothing to re-add";
  EXPECT_TRUE(c->IsLocalConnectivityRectilinear());
  EXPECT_FALSE(c->IsGlobalMxN());
  EXPECT_FALSE(log.Contains("You have FORCED"));
  ASSERT_EQ(c->GetProjectorInputSpaceNeighbors(0)->GetNumElements(), 8u);

  int same = -1;
  ASSERT_EQ(c->AddProjectorInputSpaceNeighbor(0, 0, 1, true, kvx::DIRECTION_PLUS_Y_PLUS_X, same),
            0);
  EXPECT_EQ(same, 0);
  EXPECT_EQ(c->GetProjectorInputSpaceNeighbors(0)->GetDataPointer()[1].Neighbor, 1);
  EXPECT_EQ(c->GetNumProjectorInputSpaceNeighbors(0), 1);

  int const twice =
      c->AddProjectorInputSpaceNeighbor(0, 0, 2, false, kvx::DIRECTION_PLUS_Y_PLUS_X, same);
  EXPECT_EQ(Plain(twice), 174);
  EXPECT_EQ(CustomText(twice), "Unable to add neighbor { 0 -> 2 , 0 5}, valid neighbor already in "
                               "that direction: { 0 -> 1 , 1 5} and using local rectilinear "
                               "connectivity");

  int const badDirection = c->AddProjectorInputSpaceNeighbor(
      0, 0, 2, false, static_cast<kvx::SpatialDirection>(3), same);
  EXPECT_EQ(Plain(badDirection), 174);
  EXPECT_EQ(CustomText(badDirection),
            "Unable to add neighbor { 0 -> 2 , 0 3}, invalid rectilinear neighbor index.");
  int const badCamera =
      c->AddCameraSpaceNeighbor(0, 0, 0, 2, false, static_cast<kvx::SpatialDirection>(3), same);
  EXPECT_EQ(CustomText(badCamera),
            "Unable to add camera 0 neighbor { 0 -> 2 , 0 3}, invalid rectilinear neighbor index.");

  // Every direction has its slot.
  kvx::SpatialDirection const order[8] = {kvx::DIRECTION_PLUS_Y,  kvx::DIRECTION_PLUS_Y_PLUS_X,
                                          kvx::DIRECTION_PLUS_X,  kvx::DIRECTION_PLUS_X_MINUS_Y,
                                          kvx::DIRECTION_MINUS_Y, kvx::DIRECTION_MINUS_Y_MINUS_X,
                                          kvx::DIRECTION_MINUS_X, kvx::DIRECTION_MINUS_X_PLUS_Y};
  for (int k = 0; k < 8; ++k)
  {
    EXPECT_EQ(kvx::SpatialConnectivity::MapDirectionToLocalRectilinearNeighborIndex(order[k]), k);
  }
  EXPECT_EQ(
      kvx::SpatialConnectivity::MapDirectionToLocalRectilinearNeighborIndex(kvx::DIRECTION_NONE),
      -1);
}

TEST(SpatialConnectivity, InconsistentLayersAreReported)
{
  BuilderPointer c = MakeBuilder();
  ASSERT_EQ(c->Reset(1, 3, 2), 0);
  int same = -1;
  ASSERT_EQ(c->AddProjectorInputSpaceNeighbor(1, 0, 1, true, kvx::DIRECTION_PLUS_X, same), 0);
  int const err = c->AddProjectorInputSpaceNeighbor(0, 0, 2, true, kvx::DIRECTION_MINUS_X, same);
  EXPECT_EQ(Plain(err), 175);
  EXPECT_EQ(CustomText(err), "Unable to infer projector layer from neighbor { 0 -> 2 , 1 2},"
                             "source projector already had layer 1");
  int const other = c->AddProjectorInputSpaceNeighbor(0, 2, 1, true, kvx::DIRECTION_MINUS_X, same);
  EXPECT_EQ(CustomText(other), "Unable to infer projector layer from neighbor { 2 -> 1 , 1 2},"
                               "neighbor projector already had layer 1");
}

TEST(SpatialConnectivity, IndicesOutsideTheTablesAreRefused)
{
  kvx::testing::LogCapture log;
  BuilderPointer c = MakeBuilder();
  ASSERT_EQ(c->Reset(1, 2, 1), 0);
  int same = -1;
  EXPECT_EQ(Plain(c->AddProjectorInputSpaceNeighbor(0, 2, 0, true, kvx::DIRECTION_PLUS_X, same)),
            174);
  EXPECT_EQ(Plain(c->AddProjectorInputSpaceNeighbor(0, 0, 5, true, kvx::DIRECTION_PLUS_X, same)),
            174);
  EXPECT_EQ(Plain(c->AddCameraSpaceNeighbor(3, 0, 0, 1, true, kvx::DIRECTION_PLUS_X, same)), 174);
  EXPECT_EQ(c->GetProjectorInputSpaceNeighbors(9)->GetNumElements(), 8u) << "the fallback";
  EXPECT_EQ(c->GetNumCameraSpaceNeighbors(0, 4), 0);
  EXPECT_TRUE(log.Contains(
      "Could not find projector->neighNum mapping for camera 4, but structure initialized."));
  EXPECT_FALSE(c->DoesCameraSeeProjector(2, 0));
  EXPECT_TRUE(log.Contains(
      "Could not find camera--[sees]->projector mapping for camera 2, but structure initialized."));
}

TEST(SpatialConnectivity, WritesTheTextForm)
{
  BuilderPointer c = MakeSmall();
  EXPECT_EQ(Text(*c),
            kvx::testing::ReadFile(std::string(KVX_TEST_DATA_DIR) + "/spatial_connectivity.txt"));
}

TEST(SpatialConnectivity, WriteThenReadGivesAnEqualObject)
{
  for (BuilderPointer original : {MakeSmall(), MakeRow()})
  {
    std::string const text = Text(*original);
    std::istringstream in(text);
    BuilderPointer copy = MakeBuilder();
    ASSERT_EQ(copy->ReadFromStream(in), 0);
    EXPECT_EQ(Text(*copy), text);
    EXPECT_EQ(copy->IsLocalConnectivityRectilinear(), original->IsLocalConnectivityRectilinear());
    EXPECT_EQ(copy->GetNumMonitorPerRow(), original->GetNumMonitorPerRow());
    EXPECT_EQ(copy->GetMxNGridOrdering(), original->GetMxNGridOrdering());
    for (int p = 0; p < original->GetNumProjector(); ++p)
    {
      EXPECT_EQ(copy->GetLayerForProjector(p, -3), original->GetLayerForProjector(p, -3));
      for (int cam = 0; cam < original->GetNumCamera(); ++cam)
      {
        EXPECT_EQ(copy->DoesCameraSeeProjector(cam, p), original->DoesCameraSeeProjector(cam, p));
        auto const *a = original->GetCameraSpaceNeighbors(p, cam);
        auto const *b = copy->GetCameraSpaceNeighbors(p, cam);
        ASSERT_EQ(a->GetNumElements(), b->GetNumElements());
        for (unsigned k = 0; k < a->GetNumElements(); ++k)
        {
          EXPECT_EQ(a->GetDataPointer()[k], b->GetDataPointer()[k]);
        }
      }
    }

    BuilderPointer viaCopy = MakeBuilder();
    ASSERT_EQ(viaCopy->CopyFrom(original), 0);
    EXPECT_EQ(Text(*viaCopy), text);
  }
}

TEST(SpatialConnectivity, ForceGlobalMxNReAddsTheRecords)
{
  kvx::testing::LogCapture log;
  BuilderPointer c = MakeBuilder();
  ASSERT_EQ(c->Reset(1, 2, 1), 0);
  int same = -1;
  ASSERT_EQ(c->AddProjectorInputSpaceNeighbor(0, 0, 1, true, kvx::DIRECTION_PLUS_X, same), 0);
  ASSERT_EQ(c->AddCameraSpaceNeighbor(0, 0, 1, 0, true, kvx::DIRECTION_MINUS_X, same), 0);
  ASSERT_EQ(c->ForceGlobalMxN(), 0);
  EXPECT_TRUE(c->IsGlobalMxN());
  EXPECT_TRUE(c->IsLocalConnectivityRectilinear());
  EXPECT_TRUE(log.Contains("You have FORCED the SpatialConnectivity to be GloablMxN, but it "
                           "already had neighbor information, so we will try to re-add teh data "
                           "as MxN. This is VERY dangerous and is likely to fail and return an "
                           "error."));
  auto const *list = c->GetProjectorInputSpaceNeighbors(0);
  ASSERT_EQ(list->GetNumElements(), 8u);
  EXPECT_EQ(list->GetDataPointer()[2], kvx::SpatialNeighbor(1, 0, true, kvx::DIRECTION_PLUS_X));
  EXPECT_EQ(c->GetCameraSpaceNeighbors(1, 0)->GetDataPointer()[6].Neighbor, 0);
  EXPECT_EQ(c->ForceGlobalMxN(), 0) << "already global";

  // Two records in one direction cannot share a slot.
  BuilderPointer d = MakeBuilder();
  ASSERT_EQ(d->Reset(1, 3, 1), 0);
  ASSERT_EQ(d->AddProjectorInputSpaceNeighbor(0, 0, 1, true, kvx::DIRECTION_PLUS_X, same), 0);
  ASSERT_EQ(d->AddProjectorInputSpaceNeighbor(0, 0, 2, true, kvx::DIRECTION_PLUS_X, same), 0);
  int const err = d->ForceGlobalMxN();
  EXPECT_EQ(Plain(err), 172);
  std::string const text = CustomText(err);
  EXPECT_EQ(text.rfind("Failed to force GlobalMxN SpatialConnectivity, unable to re-add data, "
                       "error: Failed to re-add projector input space neighbor 2->0, error: "
                       "Unable to add neighbor { 0 -> 2 , 1 1}, valid neighbor already",
                       0),
            0u)
      << text;

  BuilderPointer fresh = MakeBuilder();
  EXPECT_EQ(CustomText(fresh->ForceGlobalMxN()),
            "Failed to force global MxN connectivity, SpatialConnectivity is not initialized.");
  EXPECT_EQ(
      CustomText(fresh->ForceLocalRectilinearConnectivity()),
      "Failed to force local rectilinear connectivity, SpatialConnectivity is not initialized.");
}

TEST(SpatialConnectivity, BadTextIsRefused)
{
  kvx::testing::LogCapture log;
  std::string const good = Text(*MakeSmall());
  struct Case
  {
    char const *name;
    std::string text;
    int code;
    std::string message;
  };
  Case const cases[] = {
      {"other word", "{ Spatial Connectivity 1.0 }", 177,
       "Failed to read SpatialConnectivyt, found 'Spatial' instead."},
      {"not an object", "  SpatialConnectivity", 179,
       "Fialed to read SpatialConnectivity, stream was not at start of object, first character "
       "peek was 'S'"},
      {"empty object", "\n{}", 177, "Failed to read SpatialConnectivity, empty object found."},
      {"bad header", "{SpatialConnectivity 1.0 }", 177,
       "Failed to read SpatialConnectivity, parsing error, found incorrect object header"},
      {"version", "{ SpatialConnectivity 2.0" + good.substr(good.find(" 0 0 -1")), 177,
       "Failed to read SpatialConnectivyt, incorrect version '2.0' found, expected '1.0'."},
      {"array type", "{ SpatialConnectivity 1.0 0 0 -1 -1 0 1 1 2 { DataList 1.0 2 1 0 } }", 179,
       "Failed to read DataArray from stream, incorrect object type 'DataList' found."},
      {"truncated", good.substr(0, good.size() / 2), 179, ""},
      {"counts beyond the arrays",
       "{ SpatialConnectivity 1.0" + std::string(" 0 0 -1 -1 0 1 1 3") +
           good.substr(good.find(" \n  { DataArray")),
       177,
       "Failed to read SpatialConnectivity, the arrays do not match 1 cameras and 3 projectors."},
      {"no layer",
       "{ SpatialConnectivity 1.0" + std::string(" 0 0 -1 -1 0 0 1 2") +
           good.substr(good.find(" \n  { DataArray")),
       177,
       "Failed to read SpatialConnectivity, it needs a layer, a camera and a projector, found 0 "
       "layers, 1 cameras and 2 projectors."},
  };
  for (Case const &c : cases)
  {
    std::istringstream in(c.text);
    BuilderPointer s = MakeBuilder();
    int const err = s->ReadFromStream(in);
    EXPECT_EQ(Plain(err), c.code) << c.name;
    if (!c.message.empty())
    {
      EXPECT_EQ(CustomText(err), c.message) << c.name;
    }
  }

  std::istringstream failed;
  failed.setstate(std::ios::failbit);
  BuilderPointer s = MakeBuilder();
  EXPECT_EQ(CustomText(s->ReadFromStream(failed)),
            "Failed to read in SpatialConnectivity, the handed input stream was bad");
}

TEST(SpatialConnectivity, HugeCountsDoNotAllocate)
{
  kvx::testing::LogCapture log;
  // A count of two billion records followed by two: the read stops at the
  // end of the text and keeps what it read.
  std::string const text = "{ SpatialConnectivity 1.0 0 0 -1 -1 0 1 1 2 \n"
                           "  { DataArray 1.0 \n  2000000000 \n    1 \n    0 \n  } \n";
  std::istringstream in(text);
  BuilderPointer s = MakeBuilder();
  int const err = s->ReadFromStream(in);
  EXPECT_EQ(Plain(err), 179);
  EXPECT_EQ(s->GetNumProjector(), -1) << "the counts of a refused file are not kept";
  EXPECT_FALSE(s->IsInitialized());
}

TEST(SpatialConnectivity, AFailedReadLeavesTheObjectUninitialised)
{
  kvx::testing::LogCapture log;
  std::string const good = Text(*MakeSmall());
  // Cut inside the layers: every other table is complete.
  std::string const cut = good.substr(0, good.rfind("    0 \n    0 \n  } "));
  // A neighbour 7 (and a record owner 5) in a file of two projectors.
  std::string farNeighbor = good;
  size_t const at = farNeighbor.find("{ 0 -> 1 ");
  ASSERT_NE(at, std::string::npos) << good;
  std::string badOwner = farNeighbor;
  farNeighbor.replace(at, 9, "{ 0 -> 7 ");
  badOwner.replace(at, 9, "{ 5 -> 1 ");
  // The header claims 2147483647 projectors.
  std::string huge = good;
  size_t const header = huge.find('\n');
  huge.replace(0, header, "{ SpatialConnectivity 1.0 0 0 -1 -1 0 1 1 2147483647 ");
  struct Case
  {
    char const *what;
    std::string text;
    int code;
  } const cases[] = {{"cut short", cut, 179},
                     {"neighbour outside", farNeighbor, 177},
                     {"owner outside", badOwner, 177},
                     {"huge projector count", huge, 177}};
  for (Case const &c : cases)
  {
    std::istringstream in(c.text);
    BuilderPointer s = MakeBuilder();
    EXPECT_EQ(Plain(s->ReadFromStream(in)), c.code) << c.what;
    EXPECT_FALSE(s->IsInitialized()) << c.what;
    EXPECT_EQ(s->GetNumProjector(), -1) << c.what;
    EXPECT_EQ(s->GetNumCamera(), -1) << c.what;
    log.Clear();
    EXPECT_EQ(s->GetNumProjectorInputSpaceNeighbors(0), 0) << c.what;
    EXPECT_EQ(log.CountContaining("uninitialized SpatialConnectivity"), 1) << c.what;
    // Reading a good file afterwards frees what the failed read held.
    std::istringstream again(good);
    EXPECT_EQ(s->ReadFromStream(again), 0) << c.what;
    EXPECT_EQ(s->GetLayerForProjector(0, 8), 0) << c.what;
  }
}

TEST(SpatialConnectivity, TablesPrintTheirElementTypes)
{
  EXPECT_EQ(kvx::DataTypeName<kvx::SpatialNeighbor>::Get(), "SpatialNeighbor");
  EXPECT_EQ(kvx::DataTypeName<kvx::SpatialDirection>::Get(), "SpatialDirection");
  EXPECT_EQ(kvx::DataTypeName<kvx::DataArray<kvx::SpatialNeighbor> *>::Get(),
            "DataArray<SpatialNeighbor>*");
  EXPECT_EQ(kvx::DataTypeName<kvx::DataArray<kvx::DataArray<kvx::SpatialNeighbor> *> *>::Get(),
            "DataArray<DataArray<SpatialNeighbor>*>*");
  EXPECT_EQ(kvx::DataTypeName<kvx::DataArray<bool> *>::Get(), "DataArray<bool>*");
  EXPECT_EQ(kvx::DataTypeName<kvx::DataArray<int> *>::Get(), "DataArray<int>*");

  auto list = kvx::SmartPointer<kvx::DataArray<kvx::SpatialNeighbor>>::Take(
      kvx::DataArray<kvx::SpatialNeighbor>::New());
  list->SetNumElements(2);
  ASSERT_EQ(list->Allocate(), 0);
  EXPECT_EQ(list->GetDataPointer()[1], kvx::SpatialNeighbor(-1, -1, false, kvx::DIRECTION_NONE))
      << "new records are empty";
  std::ostringstream os;
  list->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("DataType: SpatialNeighbor\n"), std::string::npos) << os.str();
}

// Fuzz target: the spatial-connectivity text, then every query and every
// connectivity utility on what was read; a read that succeeds must write
// a text that reads back to the same text.
// Links: kvxCommon
#include "kvxConnectivityUtility.h"
#include "kvxDataArray.h"
#include "kvxFuzzSupport.h"
#include "kvxSmartPointer.h"
#include "kvxSpatialConnectivity.h"

#include <algorithm>
#include <sstream>

namespace
{
using IntArray = kvx::SmartPointer<kvx::DataArray<int>>;

void Queries(kvx::SpatialConnectivity *c)
{
  int const np = std::clamp(c->GetNumProjector(), 0, 8);
  int const nc = std::clamp(c->GetNumCamera(), 0, 4);
  kvx::SpatialDirection const directions[] = {kvx::DIRECTION_NONE, kvx::DIRECTION_PLUS_X,
                                              kvx::DIRECTION_MINUS_X,
                                              static_cast<kvx::SpatialDirection>(5)};
  for (int p = -1; p <= np; ++p)
  {
    c->GetNumProjectorInputSpaceNeighbors(p);
    c->GetProjectorInputSpaceNeighbors(p);
    c->GetLayerForProjector(p, 3);
    for (int cam = -1; cam <= nc; ++cam)
    {
      c->GetNumCameraSpaceNeighbors(p, cam);
      c->GetCameraSpaceNeighbors(p, cam);
      c->DoesCameraSeeProjector(cam, p);
    }
    for (kvx::SpatialDirection d : directions)
    {
      IntArray found = IntArray::Take(kvx::DataArray<int>::New());
      kvx::ConnectivityUtility::FindProjectorInputSpaceNeighborsInDirection(c, p, d, found);
      kvx::ConnectivityUtility::FindCameraSpaceNeighborsInDirection(c, 0, p, d, found);
      bool looped = false;
      IntArray chain = IntArray::Take(kvx::DataArray<int>::New());
      kvx::ConnectivityUtility::LocalRectilinear::FindProjectorChainInProjectorInputSpace(
          c, p, d, false, chain, looped);
      kvx::ConnectivityUtility::LocalRectilinear::FindProjectorChainInCameraSpace(c, 0, p, d, true,
                                                                                  chain, looped);
    }
  }
  for (kvx::SpatialDirection d : directions)
  {
    IntArray edge = IntArray::Take(kvx::DataArray<int>::New());
    kvx::ConnectivityUtility::FindEdgeProjectorsInProjectorInputSpace(c, d, edge, false);
    kvx::ConnectivityUtility::FindEdgeProjectorsInCameraSpace(c, 0, d, edge, true);
  }
  IntArray adjacency = IntArray::Take(kvx::DataArray<int>::New());
  adjacency->SetNumElements(4u * static_cast<unsigned>(std::max(c->GetNumProjector(), 0)));
  if (adjacency->GetNumElements() <= 4u * 4096u && adjacency->Allocate() == 0)
  {
    kvx::ConnectivityUtility::LocalRectilinear::FillAdjacencyArrayInProjectorInputSpace(c,
                                                                                        adjacency);
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  kvx::fuzz::WriteInput(nullptr, 0, "unused"); // keeps the log bounded
  std::istringstream in(std::string(reinterpret_cast<char const *>(data), size));
  auto c = kvx::SmartPointer<kvx::SpatialConnectivity>::Take(kvx::SpatialConnectivity::New());
  int const read = c->ReadFromStream(in);
  if (read != 0 && c->IsInitialized())
  {
    kvx::fuzz::Fail("a refused connectivity is still initialised");
  }
  Queries(c);
  if (read != 0)
  {
    return 0;
  }
  std::ostringstream first;
  if (c->WriteToStream(first) != 0)
  {
    kvx::fuzz::Fail("a connectivity that was read cannot be written");
  }
  auto copy = kvx::SmartPointer<kvx::SpatialConnectivity>::Take(kvx::SpatialConnectivity::New());
  if (copy->CopyFrom(c) != 0)
  {
    kvx::fuzz::Fail("a written connectivity does not read back");
  }
  std::ostringstream second;
  copy->WriteToStream(second);
  if (first.str() != second.str())
  {
    kvx::fuzz::Fail("a connectivity reads back different");
  }
  c->ForceLocalRectilinearConnectivity();
  c->ForceGlobalMxN();
  Queries(c);
  return 0;
}

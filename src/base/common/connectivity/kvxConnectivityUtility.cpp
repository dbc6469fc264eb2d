#include "kvxConnectivityUtility.h"

#include "kvxDataArray.h"
#include "kvxErrorHelper.h"
#include "kvxSpatialConnectivity.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace kvx
{
namespace
{
typedef DataArray<SpatialNeighbor> NeighborList;

// The longest chain walked before giving up.
constexpr size_t MaxChainLength = 2000;

int MissingArgument(char const *what)
{
  kvxErrorMacro(<< "ConnectivityUtility called without " << what);
  return KVX_INVALID_PARAMETERS;
}

bool Matches(SpatialNeighbor const &r, SpatialDirection const &d, bool const &overlappingOnly)
{
  return r.Direction == d && (!overlappingOnly || r.Overlapping);
}

// The records of a list (none for a missing list or block).
SpatialNeighbor const *Begin(NeighborList const *list)
{
  return list ? list->GetDataPointer() : nullptr;
}
SpatialNeighbor const *End(NeighborList const *list)
{
  SpatialNeighbor const *b = Begin(list);
  return b ? b + list->GetNumElements() : nullptr;
}

// Appends values to out, keeping out's elements; 0 or 89.
template <class T> int Append(DataArray<T> *out, std::vector<T> const &values)
{
  if (values.empty())
  {
    return KVX_SUCCESS;
  }
  unsigned const old = out->GetDataPointer() ? out->GetNumElements() : 0;
  if (!out->GetDataPointer())
  {
    out->SetNumElements(0);
  }
  if (int const err = out->Resize(old + static_cast<unsigned>(values.size())))
  {
    return err;
  }
  std::copy(values.begin(), values.end(), out->GetDataPointer() + old);
  return KVX_SUCCESS;
}

// out holds exactly the values (no block when there are none); 0 or 89.
int Replace(DataArray<int> *out, std::vector<int> const &values)
{
  out->Deallocate();
  out->SetNumElements(static_cast<unsigned>(values.size()));
  if (values.empty())
  {
    return KVX_SUCCESS;
  }
  if (int const err = out->Allocate())
  {
    out->SetNumElements(0);
    return err;
  }
  std::copy(values.begin(), values.end(), out->GetDataPointer());
  return KVX_SUCCESS;
}

template <class T>
int FindInDirection(NeighborList const *list, SpatialDirection const &d, DataArray<T> *out)
{
  std::vector<T> found;
  for (SpatialNeighbor const *r = Begin(list); r != End(list); ++r)
  {
    if (r->Direction == d)
    {
      if constexpr (std::is_same_v<T, int>)
      {
        found.push_back(r->Neighbor);
      }
      else
      {
        found.push_back(*r);
      }
    }
  }
  return Append(out, found);
}

// Walks from start along the first neighbour in d of each list that
// `listOf` gives.
template <class ListOf>
int FindChain(ListOf listOf, int const &start, SpatialDirection const &d,
              bool const &overlappingOnly, DataArray<int> *chain, bool &looped)
{
  looped = false;
  std::vector<int> walked;
  std::unordered_set<int> visited;
  int current = start;
  while (true)
  {
    if (!visited.insert(current).second)
    {
      looped = true;
      break;
    }
    walked.push_back(current);
    NeighborList const *list = listOf(current);
    int const next = list ? ConnectivityUtility::LocalRectilinear::GetFirstNeighborInDirection(
                                *list, d, overlappingOnly)
                          : -1;
    if (next < 0 || walked.size() >= MaxChainLength)
    {
      break;
    }
    current = next;
  }
  if (int const err = Replace(chain, walked))
  {
    return err;
  }
  if (walked.size() >= MaxChainLength)
  {
    kvxErrorMacro(<< "Projector chain from " << start << " in direction " << int(d) << " reached "
                  << MaxChainLength << " projectors");
    return KVX_ITERATIONS_EXCEEDED_LIMIT;
  }
  return KVX_SUCCESS;
}
} // namespace

bool ConnectivityUtility::IsThereAtLeastOneNeighborInADirection(DataArray<SpatialNeighbor> *list,
                                                                SpatialDirection const &d,
                                                                bool const &overlappingOnly)
{
  for (SpatialNeighbor const *r = Begin(list); r != End(list); ++r)
  {
    if (Matches(*r, d, overlappingOnly))
    {
      return true;
    }
  }
  return false;
}

int ConnectivityUtility::FindProjectorInputSpaceNeighborsInDirection(SpatialConnectivity const *c,
                                                                     int const &projector,
                                                                     SpatialDirection const &d,
                                                                     DataArray<int> *out)
{
  if (!c || !out)
  {
    return MissingArgument("a connectivity or an output array");
  }
  return FindInDirection(c->GetProjectorInputSpaceNeighbors(projector), d, out);
}

int ConnectivityUtility::FindProjectorInputSpaceNeighborsInDirection(
    SpatialConnectivity const *c, int const &projector, SpatialDirection const &d,
    DataArray<SpatialNeighbor> *out)
{
  if (!c || !out)
  {
    return MissingArgument("a connectivity or an output array");
  }
  return FindInDirection(c->GetProjectorInputSpaceNeighbors(projector), d, out);
}

int ConnectivityUtility::FindCameraSpaceNeighborsInDirection(SpatialConnectivity const *c,
                                                             int const &camera,
                                                             int const &projector,
                                                             SpatialDirection const &d,
                                                             DataArray<int> *out)
{
  if (!c || !out)
  {
    return MissingArgument("a connectivity or an output array");
  }
  return FindInDirection(c->GetCameraSpaceNeighbors(projector, camera), d, out);
}

int ConnectivityUtility::FindCameraSpaceNeighborsInDirection(SpatialConnectivity const *c,
                                                             int const &camera,
                                                             int const &projector,
                                                             SpatialDirection const &d,
                                                             DataArray<SpatialNeighbor> *out)
{
  if (!c || !out)
  {
    return MissingArgument("a connectivity or an output array");
  }
  return FindInDirection(c->GetCameraSpaceNeighbors(projector, camera), d, out);
}

int ConnectivityUtility::FindEdgeProjectorsInProjectorInputSpace(SpatialConnectivity const *c,
                                                                 SpatialDirection const &d,
                                                                 DataArray<int> *out,
                                                                 bool const &overlappingOnly)
{
  if (!c || !out)
  {
    return MissingArgument("a connectivity or an output array");
  }
  std::vector<int> edge;
  for (int p = 0; p < c->GetNumProjector(); ++p)
  {
    if (!IsThereAtLeastOneNeighborInADirection(c->GetProjectorInputSpaceNeighbors(p), d,
                                               overlappingOnly))
    {
      edge.push_back(p);
    }
  }
  return Replace(out, edge);
}

int ConnectivityUtility::FindEdgeProjectorsInCameraSpace(SpatialConnectivity const *c,
                                                         int const &camera,
                                                         SpatialDirection const &d,
                                                         DataArray<int> *out,
                                                         bool const &overlappingOnly)
{
  if (!c || !out)
  {
    return MissingArgument("a connectivity or an output array");
  }
  std::vector<int> edge;
  for (int p = 0; p < c->GetNumProjector(); ++p)
  {
    if (!IsThereAtLeastOneNeighborInADirection(c->GetCameraSpaceNeighbors(p, camera), d,
                                               overlappingOnly))
    {
      edge.push_back(p);
    }
  }
  return Replace(out, edge);
}

int ConnectivityUtility::LocalRectilinear::GetFirstNeighborInDirection(
    DataArray<SpatialNeighbor> const &list, SpatialDirection const &d, bool const &overlappingOnly)
{
  for (SpatialNeighbor const *r = Begin(&list); r != End(&list); ++r)
  {
    if (Matches(*r, d, overlappingOnly))
    {
      return r->Neighbor;
    }
  }
  return -1;
}

int ConnectivityUtility::LocalRectilinear::FillAdjacencyArrayInProjectorInputSpace(
    SpatialConnectivity const *c, DataArray<int> *out)
{
  if (!c || !out)
  {
    return MissingArgument("a connectivity or an output array");
  }
  if (!c->IsLocalConnectivityRectilinear())
  {
    kvxErrorMacro(<< "SpatialConnectivity MUST be LocalRectilinear in order to get an adjacency "
                     "array.");
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_INVALID_PARAMETERS,
        "SpatialConnectivity MUST be LocalRectilinear in order to get an adjacency array.");
  }
  int const np = c->GetNumProjector() > 0 ? c->GetNumProjector() : 0;
  // Four entries per projector are written: the caller's array must hold them.
  unsigned const needed = 4u * static_cast<unsigned>(np);
  unsigned const held = out->GetDataPointer() ? out->GetNumElements() : 0;
  if (held < needed)
  {
    std::string const text = "The adjacency array holds " + std::to_string(held) +
                             " elements, but " + std::to_string(np) + " projectors need " +
                             std::to_string(needed) + ".";
    kvxErrorMacro(<< text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS, text.c_str());
  }
  // The slots of -x, +x, +y and -y.
  static int const Slots[4] = {6, 2, 0, 4};
  int *a = out->GetDataPointer();
  for (int p = 0; p < np; ++p)
  {
    NeighborList const *list = c->GetProjectorInputSpaceNeighbors(p);
    for (int k = 0; k < 4; ++k)
    {
      SpatialNeighbor const *b = Begin(list);
      bool const hasSlot = b && static_cast<unsigned>(Slots[k]) < list->GetNumElements();
      a[4 * p + k] = hasSlot ? b[Slots[k]].Neighbor : -1;
    }
  }
  return KVX_SUCCESS;
}

int ConnectivityUtility::LocalRectilinear::FindProjectorChainInProjectorInputSpace(
    SpatialConnectivity const *c, int const &start, SpatialDirection const &d,
    bool const &overlappingOnly, DataArray<int> *chain, bool &looped)
{
  looped = false;
  if (!c || !chain)
  {
    return MissingArgument("a connectivity or a chain array");
  }
  return FindChain([c](int p) { return c->GetProjectorInputSpaceNeighbors(p); }, start, d,
                   overlappingOnly, chain, looped);
}

int ConnectivityUtility::LocalRectilinear::FindProjectorChainInCameraSpace(
    SpatialConnectivity const *c, int const &camera, int const &start, SpatialDirection const &d,
    bool const &overlappingOnly, DataArray<int> *chain, bool &looped)
{
  looped = false;
  if (!c || !chain)
  {
    return MissingArgument("a connectivity or a chain array");
  }
  return FindChain([c, camera](int p) { return c->GetCameraSpaceNeighbors(p, camera); }, start, d,
                   overlappingOnly, chain, looped);
}
} // namespace kvx

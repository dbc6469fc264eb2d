// kvx::ConnectivityUtility answers the questions that the geometric
// calibration, the camera weighting and the warp writers ask of a
// kvx::SpatialConnectivity: the neighbours of a projector in a direction,
// the projectors on one edge of the installation, the chain of projectors
// from a start projector in one direction, and the four-neighbour adjacency
// table of a local rectilinear layout. Static operations only; integer
// results are error codes (0 on success).
//
//   bool looped = false;
//   kvx::ConnectivityUtility::LocalRectilinear::FindProjectorChainInProjectorInputSpace(
//     connectivity, start, kvx::DIRECTION_PLUS_X, false, chain, looped);
//
// overlappingOnly restricts a test to records whose Overlapping flag is set.
#ifndef kvxConnectivityUtility_h
#define kvxConnectivityUtility_h

#include "kvxSpatialNeighbor.h"

namespace kvx
{
template <class T> class DataArray;
class SpatialConnectivity;

class ConnectivityUtility
{
public:
  static bool IsThereAtLeastOneNeighborInADirection(DataArray<SpatialNeighbor> *list,
                                                    SpatialDirection const &d,
                                                    bool const &overlappingOnly);

  // Append to out, in list order, every record (or its neighbour index) of
  // the projector's list with direction d; out's earlier elements stay.
  static int FindProjectorInputSpaceNeighborsInDirection(SpatialConnectivity const *c,
                                                         int const &projector,
                                                         SpatialDirection const &d,
                                                         DataArray<int> *out);
  static int FindProjectorInputSpaceNeighborsInDirection(SpatialConnectivity const *c,
                                                         int const &projector,
                                                         SpatialDirection const &d,
                                                         DataArray<SpatialNeighbor> *out);
  static int FindCameraSpaceNeighborsInDirection(SpatialConnectivity const *c, int const &camera,
                                                 int const &projector, SpatialDirection const &d,
                                                 DataArray<int> *out);
  static int FindCameraSpaceNeighborsInDirection(SpatialConnectivity const *c, int const &camera,
                                                 int const &projector, SpatialDirection const &d,
                                                 DataArray<SpatialNeighbor> *out);

  // out becomes the increasing list of projectors without a record for d.
  static int FindEdgeProjectorsInProjectorInputSpace(SpatialConnectivity const *c,
                                                     SpatialDirection const &d, DataArray<int> *out,
                                                     bool const &overlappingOnly);
  static int FindEdgeProjectorsInCameraSpace(SpatialConnectivity const *c, int const &camera,
                                             SpatialDirection const &d, DataArray<int> *out,
                                             bool const &overlappingOnly);

  // Operations that need local rectilinear connectivity.
  class LocalRectilinear
  {
  public:
    // The neighbour of the first record with direction d; -1 when none.
    static int GetFirstNeighborInDirection(DataArray<SpatialNeighbor> const &list,
                                           SpatialDirection const &d, bool const &overlappingOnly);

    // out[4i..4i+3] = projector i's neighbours in -x, +x, +y, -y (-1: none).
    // out must already hold four elements per projector: 149 otherwise.
    static int FillAdjacencyArrayInProjectorInputSpace(SpatialConnectivity const *c,
                                                       DataArray<int> *out);

    // The projectors met walking from start in direction d, start first.
    // looped is set when the walk comes back to a projector already met;
    // 196 when the chain reaches 2000 projectors.
    static int FindProjectorChainInProjectorInputSpace(SpatialConnectivity const *c,
                                                       int const &start, SpatialDirection const &d,
                                                       bool const &overlappingOnly,
                                                       DataArray<int> *chain, bool &looped);
    static int FindProjectorChainInCameraSpace(SpatialConnectivity const *c, int const &camera,
                                               int const &start, SpatialDirection const &d,
                                               bool const &overlappingOnly, DataArray<int> *chain,
                                               bool &looped);

  private:
    LocalRectilinear &operator=(LocalRectilinear const &) = delete;
  };

  // Global MxN layouts: no operations of their own.
  class GlobalMxN
  {
  private:
    GlobalMxN &operator=(GlobalMxN const &) = delete;
  };

private:
  ConnectivityUtility &operator=(ConnectivityUtility const &) = delete;
};
} // namespace kvx

#endif

// kvx::SpatialConnectivity records which projectors of an installation are
// neighbours and in which direction: once in projector input space and once
// per camera (the layout as that camera sees it), with which camera sees
// which projector and which layer each projector belongs to. The geometric
// calibration fills it (kvx::CreateSpatialConnectivityFromGeometry), saves it
// with WriteToStream and reads it back with ReadFromStream;
// kvx::ConnectivityUtility answers chain and edge questions from it.
//
// Two layouts: generic (a projector has any number of records, in the order
// added) and local rectilinear (exactly eight direction slots per projector,
// an empty slot being {-1, p, false, 0}). Global MxN is local rectilinear
// with the monitor counts of a full grid.
//
// Ownership of the lists the getters return, one rule for all of them: every
// DataArray pointer returned by GetProjectorInputSpaceNeighbors and
// GetCameraSpaceNeighbors is owned by the connectivity. Callers never
// Release or Delete it. It stays valid until the connectivity is Reset, read,
// re-laid-out (ForceGlobalMxN, ForceLocalRectilinearConnectivity), added to,
// or destroyed. When a list cannot be given (not initialised, an index out of
// range, a camera without tables) the answer is the connectivity's own
// fallback list of eight empty records for the asked projector, which the
// next such answer rewrites.
#ifndef kvxSpatialConnectivity_h
#define kvxSpatialConnectivity_h

#include "kvxObject.h"
#include "kvxSpatialNeighbor.h"

#include <istream>
#include <ostream>

namespace kvx
{
template <class T> class DataArray;

class SpatialConnectivity : public Object
{
public:
  kvxTypeMacro(SpatialConnectivity, Object);
  static SpatialConnectivity *New();
  void PrintSelf(std::ostream &os, Indent indent) const override;

  // How the projectors of a global MxN layout are numbered.
  enum GridOrdering : int
  {
    ROW_MAJOR = 0,
    COLUMN_MAJOR = 1
  };

  static void ClassInitialize() {}
  // All six tables exist and the camera, projector and layer counts are
  // positive.
  bool IsInitialized() const;

  bool IsGlobalMxN() const { return m_GlobalMxN; }
  bool IsLocalConnectivityRectilinear() const { return m_LocalConnectivityRectilinear; }

  int GetNumCamera() const { return m_NumCamera; }
  int GetNumProjector() const { return m_NumProjector; }
  int GetNumLayer() const { return m_NumLayer; }
  void SetNumMonitorPerRow(int const &n) { m_NumMonitorPerRow = n; }
  int GetNumMonitorPerRow() const { return m_NumMonitorPerRow; }
  void SetNumMonitorPerColumn(int const &n) { m_NumMonitorPerColumn = n; }
  int GetNumMonitorPerColumn() const { return m_NumMonitorPerColumn; }
  void SetMxNGridOrdering(int const &o) { m_MxNGridOrdering = o; }
  int GetMxNGridOrdering() const { return m_MxNGridOrdering; }

  // The local rectilinear slot (0..7) of a direction; -1 for other values.
  static int MapDirectionToLocalRectilinearNeighborIndex(SpatialDirection const &d);

  // Queries. Each logs "Tried to query uninitialized SpatialConnectivity!"
  // when not initialised. See the ownership rule above for the lists.
  int GetNumProjectorInputSpaceNeighbors(int const &projector) const;
  int GetNumCameraSpaceNeighbors(int const &projector, int const &camera) const;
  DataArray<SpatialNeighbor> *GetProjectorInputSpaceNeighbors(int const &projector) const;
  DataArray<SpatialNeighbor> *GetCameraSpaceNeighbors(int const &projector,
                                                      int const &camera) const;
  // The layer, or defaultLayer when none is set; 0 when not initialised.
  int GetLayerForProjector(int const &projector, int const &defaultLayer) const;
  bool DoesCameraSeeProjector(int const &camera, int const &projector) const;
  // No test at all: the connectivity must be initialised and both indices
  // valid.
  bool DoesCameraSeeProjectorFast(int const &camera, int const &projector) const;

  // Change the layout of an initialised object and re-add its records.
  int ForceGlobalMxN();
  int ForceLocalRectilinearConnectivity();

  // The spatial connectivity text.
  int WriteToStream(std::ostream &os) const;
  int ReadFromStream(std::istream &is);
  // A deep copy through the text form.
  int CopyFrom(SpatialConnectivity const *other);

protected:
  SpatialConnectivity() = default;
  ~SpatialConnectivity() override;

  // The builder of the relations and the default layouts of a calibration
  // run use the protected operations.
  friend class CreateSpatialConnectivityFromGeometry;
  friend class SpatialConnectivityManager;

  void SetGlobalMxN(bool const &b);
  void SetLocalRectilinearConnectivity(bool const &b) { m_LocalConnectivityRectilinear = b; }

  // Frees everything and builds empty tables for the counts. 0, 149 for a
  // negative count, 89 without memory.
  int Reset(int const &numCameras, int const &numProjectors, int const &numLayers);
  void DeAllocate();

  // sameDirectionCount: earlier records of the list with the same direction.
  int AddProjectorInputSpaceNeighbor(int const &layer, int const &projector, int const &neighbor,
                                     bool const &overlapping, SpatialDirection const &direction,
                                     int &sameDirectionCount);
  int AddCameraSpaceNeighbor(int const &camera, int const &layer, int const &projector,
                             int const &neighbor, bool const &overlapping,
                             SpatialDirection const &direction, int &sameDirectionCount);
  int ReAddNeighborData();
  // A camera that measured a projector without seeing any neighbour of it
  // gets no relation that would say so; this sets its see-flag alone. 0, or
  // 174 outside the tables.
  int MarkCameraSeesProjector(int const &camera, int const &projector);

private:
  bool m_GlobalMxN = false;
  bool m_LocalConnectivityRectilinear = false;
  int m_NumMonitorPerRow = -1;
  int m_NumMonitorPerColumn = -1;
  int m_MxNGridOrdering = 0;
  int m_NumLayer = -1;
  int m_NumCamera = -1;
  int m_NumProjector = -1;

  DataArray<DataArray<SpatialNeighbor> *> *m_ProjectorNeighbors = nullptr;
  DataArray<int> *m_ProjectorNeighborCounts = nullptr;
  DataArray<DataArray<DataArray<SpatialNeighbor> *> *> *m_CameraNeighbors = nullptr;
  DataArray<DataArray<int> *> *m_CameraNeighborCounts = nullptr;
  DataArray<DataArray<bool> *> *m_CameraSeesProjector = nullptr;
  DataArray<int> *m_Layers = nullptr;

  // The answer when a list cannot be given; see the ownership rule.
  mutable DataArray<SpatialNeighbor> *m_FallbackNeighbors = nullptr;

  DataArray<SpatialNeighbor> *Fallback(int const &projector) const;
  // Both Force operations: global MxN (true) or local rectilinear alone.
  int ForceLayout(bool global);

  kvxNoCopyMacro(SpatialConnectivity);
};
} // namespace kvx

#endif

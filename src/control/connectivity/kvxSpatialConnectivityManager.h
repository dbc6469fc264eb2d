// kvx::SpatialConnectivityManager keeps the spatial connectivity of a
// calibration run: which projector touches which, in projector input space
// and as each camera sees it. Its sources: a default made from the layout the
// options describe (an M x N wall, in one or more layers, or the walls of a
// cave), the connectivity formed from the measured geometry, and the
// connectivity file of the calibration directory ("SpatialConnectivity").
//
//   auto manager = kvx::MakeNew<kvx::SpatialConnectivityManager>();
//   manager->SetScreenRegion(region);
//   manager->SetNumberOfProjectors(4);
//   if (int err = manager->CreateDefaultConnectivityIfNecessary()) return err;
//   use(manager->GetCurrentConnectivity());
#ifndef kvxSpatialConnectivityManager_h
#define kvxSpatialConnectivityManager_h

#include "kvxObject.h"
#include "kvxScreenRegion.h"

#include <string>

namespace kvx
{
class GeometryCalibrationManager;
class SpatialConnectivity;

class SpatialConnectivityManager : public Object
{
public:
  kvxTypeMacro(SpatialConnectivityManager, Object);
  // Reads the options and the connectivity file, when there is one.
  static SpatialConnectivityManager *New();

  // "NumLayer", "UseGlobalMxNConnectivity", "UseLocalRectilinearConnectivity",
  // "NumSectorPerLayer", "UseColumnMajorOrder", "AreProjectorsInMxNGrid".
  void ClassInitialize();

  kvxSetObjectMacro(ScreenRegion, ScreenRegion);
  kvxGetObjectMacro(ScreenRegion, ScreenRegion);
  // A changed number drops both connectivities.
  void SetNumberOfProjectors(int const &n);
  int GetNumberOfProjectors() const { return m_NumberOfProjectors; }

  // Makes the default from the layout unless one is there, and the current
  // one from it when there is none. 0, or the code of the default's failure.
  int CreateDefaultConnectivityIfNecessary();
  // The connectivity the measured geometry gives becomes the current one;
  // on failure its code, the current connectivity kept.
  int FormFromGeometry(GeometryCalibrationManager *geometry);
  // The connectivity file into the current (or default) connectivity.
  int ReadConnectivity();
  int ReadDefaultConnectivity();
  // The current connectivity into the connectivity file.
  int WriteConnectivity();

  SpatialConnectivity *GetCurrentConnectivity() const { return m_CurrentConnectivity; }
  SpatialConnectivity *GetDefaultConnectivity() const { return m_DefaultConnectivity; }
  bool GetUseColumnMajorOrder() const { return m_UseColumnMajorOrder; }
  int GetNumLayer() const { return m_NumLayer; }
  bool GetUseGlobalMxNConnectivity() const { return m_UseGlobalMxNConnectivity; }
  bool GetUseLocalRectilinearConnectivity() const { return m_UseLocalRectilinearConnectivity; }
  int GetNumSectorPerLayer() const { return m_NumSectorPerLayer; }

  // Calibration directory + "SpatialConnectivity".
  static std::string GetConnectivityFileName();

protected:
  SpatialConnectivityManager();
  ~SpatialConnectivityManager() override;

  int CreateMxNDefault(int const &cameras, int const &perRow, int const &perColumn);
  int CreateCaveDefault(int const &cameras);
  // Adds `neighbor` of `projector` in input space and for every camera.
  int AddNeighbor(SpatialConnectivity *c, int const &cameras, int const &layer,
                  int const &projector, int const &neighbor, int const &direction);
  static int ReadConnectivityInto(SpatialConnectivity *c);

  ScreenRegion *m_ScreenRegion = nullptr;
  int m_NumberOfProjectors = -1;
  bool m_UseColumnMajorOrder = false;
  int m_NumLayer = 1;
  bool m_UseGlobalMxNConnectivity = true;
  bool m_UseLocalRectilinearConnectivity = false;
  int m_NumSectorPerLayer = -1;
  SpatialConnectivity *m_CurrentConnectivity = nullptr;
  SpatialConnectivity *m_DefaultConnectivity = nullptr;

private:
  kvxNoCopyMacro(SpatialConnectivityManager);
};
} // namespace kvx

#endif

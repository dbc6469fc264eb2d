// kvx::CameraToArticulatedScreenWarp is the warp of a screen split into
// rectangular sections by a rectilinear grid in screen space, each section
// mapped into the camera by its own homography
// (kvx::GeneralizedMatrixKeystoneWarp). It holds the grid, the measured
// camera pixel of every grid node, one homography and one camera-space
// bounding box per active section. Forward finds the section of a screen
// point (the nearest border section outside the grid) and applies its
// homography; Invert searches the sections for one whose homography brings
// the pixel back into its own screen rectangle.
//
//   auto *warp = kvx::CameraToArticulatedScreenWarp::New();
//   warp->SetScreenSpaceCoordinates(grid);        // nx x ny nodes
//   warp->SetCameraCoordinates(pixels);           // node (i, j) at j nx + i
//   warp->FindSectionWarpsFromBothCoordinateSets(width, height);
//   warp->Initialize();                           // camera-space boxes
//   warp->Forward(x, y, u, v);
//   warp->Release();
//
// Invert logs a message on every call that ends in the nearest-box fallback
// (always with the default epsilon -1) or in the nearest section;
// SetQuiet(true) silences them for callers that invert every pixel.
// The cave warp derives from this class; the agreement pictures map through
// the virtual VirtualForward and VirtualInvert.
#ifndef kvxCameraToArticulatedScreenWarp_h
#define kvxCameraToArticulatedScreenWarp_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxGeneralizedMatrixKeystoneWarp.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxObject.h"
#include "kvxRectangle.h"
#include "kvxVector2.h"

namespace kvx
{
class CameraToArticulatedScreenWarp : public Object
{
public:
  kvxTypeMacro(CameraToArticulatedScreenWarp, Object);
  kvxNewMacro(CameraToArticulatedScreenWarp);

  typedef DataArray<GeneralizedMatrixKeystoneWarp *> SectionWarpArray;

  // Counted replacements; the getters add no reference.
  void SetScreenSpaceCoordinates(NonUniformRectilinearGrid *g)
  {
    SetCountedObject(m_ScreenSpaceCoordinates, g);
  }
  NonUniformRectilinearGrid *GetScreenSpaceCoordinates() const { return m_ScreenSpaceCoordinates; }
  void SetCameraCoordinates(DataArray<Vector2> *c) { SetCountedObject(m_CameraCoordinates, c); }
  DataArray<Vector2> *GetCameraCoordinates() const { return m_CameraCoordinates; }
  // The array and every warp in it are held.
  void SetSectionWarps(SectionWarpArray *warps);
  SectionWarpArray *GetSectionWarps() const { return m_SectionWarps; }
  // Section warp k (null beyond the array), no reference added.
  GeneralizedMatrixKeystoneWarp *GetSectionWarp(unsigned const &k) const;
  void GetNumSectionWarps(int &n) const;
  void SetActiveSections(DataArray<int> *a) { SetCountedObject(m_ActiveSections, a); }
  DataArray<int> *GetActiveSections() const { return m_ActiveSections; }
  DataArray<Rectangle> *GetCameraSpaceBoundingBoxes() const { return m_CameraSpaceBoundingBoxes; }

  // How far outside a section's camera box (L-infinity, pixels) a pixel may
  // lie for the section to be tried by inversion; -1 tries none.
  void SetCameraSpaceEpsilon(float const &e) { m_CameraSpaceEpsilon = e; }
  float GetCameraSpaceEpsilon() const { return m_CameraSpaceEpsilon; }

  // Off by default: Invert logs its fallback messages.
  void SetQuiet(bool const &quiet) { m_Quiet = quiet; }
  bool GetQuiet() const { return m_Quiet; }

  // One homography per active section (all sections when none are set),
  // fitted jointly with the y column shared by all sections; the centre is
  // the middle of the width x height camera picture. 0, or 149 (logged)
  // without a grid of at least one section or without one camera pixel per
  // node.
  int FindSectionWarpsFromBothCoordinateSets(int const &width, int const &height);
  // The camera-space box of every section warp's four camera corners.
  void Initialize() { this->CreateCameraSpaceBoundingBoxes(); }

  // Through the homography of the point's section (the region id is the
  // index, every section active); with only some sections active, through
  // the section of that region id, else the active section nearest to the
  // point. (-5, -5) (logged) without section warps.
  void Forward(double const &x, double const &y, double &u, double &v) const;
  void Forward(float const &x, float const &y, float &u, float &v) const;
  void Forward(Vector2 const &in, Vector2 &out) const;

  // 0 with the screen point; 1 when the fallback homography is singular for
  // the pixel or there is no section to fall back on.
  int Invert(double const &u, double const &v, double &x, double &y) const;
  int Invert(float const &u, float const &v, float &x, float &y) const;
  int Invert(Vector2 const &in, Vector2 &out) const;

  // Agreement pictures (new, owned by the caller): measured positions in
  // 100, the model's in 250; in camera space and in screen space.
  Data2D<unsigned char, 1> *VisualizeAgreement() const;
  Data2D<unsigned char, 1> *VisualizeAgreement2(int const &width, int const &height) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CameraToArticulatedScreenWarp();
  ~CameraToArticulatedScreenWarp() override;

  // The mappings that the agreement pictures show: this class's own Forward
  // and Invert, the cave's in the cave warp.
  virtual void VirtualForward(double const &x, double const &y, double &u, double &v) const;
  virtual void VirtualInvert(double const &u, double const &v, double &x, double &y) const;

  void CreateCameraSpaceBoundingBoxes();
  // 1 and distance 0 when (x, y) lies in the section (bounds included);
  // else 0 and the largest amount by which it lies outside.
  int AreWeInScreenSpaceSection(int const &regionId, double const &x, double const &y,
                                double &distance) const;
  // One new homography per active section with its camera and rectangle
  // corners and centre, not yet fitted; 0 or 149 (logged).
  int CreateSectionWarps(int const &width, int const &height);
  int GetNumActiveSections() const;
  int GetActiveSection(int const &k) const { return m_ActiveSections->GetDataPointer()[k]; }

  NonUniformRectilinearGrid *m_ScreenSpaceCoordinates = nullptr;
  DataArray<Vector2> *m_CameraCoordinates = nullptr;
  SectionWarpArray *m_SectionWarps = nullptr;
  DataArray<Rectangle> *m_CameraSpaceBoundingBoxes = nullptr;
  float m_CameraSpaceEpsilon = -1.0f;
  DataArray<int> *m_ActiveSections = nullptr;
  bool m_Quiet = false;

private:
  // Every region id 0 ... (nx - 1)(ny - 1) - 1 in order.
  void SetAllActiveSections();
  void ReleaseSectionWarps();

  kvxNoCopyMacro(CameraToArticulatedScreenWarp);
};
} // namespace kvx

#endif

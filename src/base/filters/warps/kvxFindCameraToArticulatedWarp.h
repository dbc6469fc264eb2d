// kvx::FindCameraToArticulatedWarp fits, for every camera, the warp of an
// articulated screen: a row of flat rectangular panels joined at vertical
// side hinges. It decides for every correspondence point on which panel it
// lies (from the panels' corner quadrilaterals in each camera, then by
// propagation to cameras that see no panel corner), fits every panel with a
// flat-screen fitter over all cameras, and makes the panels agree at their
// hinges: in each camera the hinge lines are forced through one vanishing
// point and the panels are refitted.
//
//   auto fit = kvx::MakeNew<kvx::FindCameraToArticulatedWarp>();
//   fit->SetNumbers(numCameras, numPanels, numSets);
//   fit->SetArticulatedParameters(layout);             // panels in x order
//   fit->SetCameraSpaceControlPoints(c, p, corners);   // per camera and panel
//   fit->SetCameraSpaceCorrespondences(c, s, points);
//   if (fit->Update() == 0) warp = fit->GetWarp(c);     // not registered
#ifndef kvxFindCameraToArticulatedWarp_h
#define kvxFindCameraToArticulatedWarp_h

#include "kvxArticulatedParameters.h"
#include "kvxCameraToArticulatedWarp.h"
#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxVector2.h"

#include <vector>

namespace kvx
{
class FindCameraToFlatScreenWarp;

class FindCameraToArticulatedWarp : public Object
{
public:
  kvxTypeMacro(FindCameraToArticulatedWarp, Object);
  kvxNewMacro(FindCameraToArticulatedWarp);

  // The three numbers, one new warp per camera, undefined corners, no
  // correspondences or identifiers.
  void SetNumbers(int numCameras, int numPanels, int numSets);
  void SetArticulatedParameters(ArticulatedParameters const &layout) { m_Layout = layout; }
  void SetCameraSpaceControlPoints(int camera, int panel, OrderedQuadrilateral const &corners);
  void SetCameraSpaceCorrespondences(int camera, int set, DataArray<Vector2> *points);
  // Optional: the panel of every point of the set, -1 for none.
  void SetCorrespondencePanelIds(int set, DataArray<int> *ids);

  // 0, or 149 with a custom text (the checks, the identifiers, inconsistent
  // sets), or the code of a failed refit at a hinge.
  int Update();

  // The camera's warp, no reference added; null for a bad index.
  CameraToArticulatedWarp *GetWarp(int camera) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FindCameraToArticulatedWarp() = default;
  ~FindCameraToArticulatedWarp() override;

  int CheckParameters();
  int FlattenCorrespondences();
  int SolvePanelIdentifiers();
  int SolveSinglePanelIdentifier(unsigned camera, Vector2 const &point);
  int PropagatePanelIdentifiers();
  // One fitter per panel, fitted; the caller releases them.
  std::vector<FindCameraToFlatScreenWarp *> MakeFlatScreenSolvers();
  int SetWarpsFromFlatScreenSolvers(std::vector<FindCameraToFlatScreenWarp *> const &solvers);
  int EnforceHingeConsistency();
  void Diagnostic() {}

private:
  OrderedQuadrilateral const &ControlPoints(int camera, int panel) const;
  FlatScreenParameters PanelParameters(int panel) const;
  DataArray<Vector2> const *Points(int camera) const;
  void ReleaseTables();

  int m_NumCameras = 0;
  int m_NumSets = 0;
  int m_NumPanels = 0;
  DataArray<OrderedQuadrilateral> *m_CameraSpaceControlPoints = nullptr;
  DataArray<CameraToArticulatedWarp *> *m_Warps = nullptr;
  std::vector<DataArray<Vector2> *> m_CameraSpaceCorrespondences;
  std::vector<DataArray<int> *> m_CorrespondencePanelIds;
  ArticulatedParameters m_Layout;

  kvxNoCopyMacro(FindCameraToArticulatedWarp);
};
} // namespace kvx

#endif

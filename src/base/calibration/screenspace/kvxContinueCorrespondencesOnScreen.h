// kvx::ContinueCorrespondencesOnScreen continues one camera's correspondences
// of a projector beyond its measured spots along the modelled screen rather
// than along the camera picture: each spot is carried onto the screen along
// the posed camera's ray, a pin-hole of the projector is fitted to the
// spots' world points, and every mesh node outside the cells of measured
// spots (or every node) gets the camera pixel of the point where the
// projector's ray meets the screen, continued beyond its edges, shifted by
// the spots' misses of the model about the node. On a curved screen the
// projector's picture bends across a spot spacing more than a continuation
// in the camera picture follows.
//
//   kvx::ContinueCorrespondencesOnScreen::Models m{cameraRay, hit, worldToPixel};
//   kvx::ContinueCorrespondencesOnScreen::Outcome o = kvx::ContinueCorrespondencesOnScreen::
//       Continue(grid, spots, confidences, mesh, correspondences, m, false);
//   // o.Replaced nodes changed in place; o.FitRms the projector fit's residual
#ifndef kvxContinueCorrespondencesOnScreen_h
#define kvxContinueCorrespondencesOnScreen_h

#include "kvxDataArray.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <functional>
#include <vector>

namespace kvx
{
class ContinueCorrespondencesOnScreen
{
public:
  struct Models
  {
    // The ray of camera pixel (u, v): origin and forward direction.
    std::function<bool(double u, double v, Vector3 &origin, Vector3 &direction)> CameraRay;
    // Where a forward ray meets the screen, continued beyond its edges.
    std::function<bool(Vector3 const &origin, Vector3 const &direction, Vector3 &world)> Hit;
    // The camera pixel of a world point; false behind the camera.
    std::function<bool(Vector3 const &world, double &u, double &v)> WorldToPixel;
  };

  struct Outcome
  {
    int Spots = 0;        // spots carried onto the screen
    int Replaced = 0;     // mesh nodes continued on the screen
    double FitRms = -1.0; // the projector fit's residual at the spots, projector pixels
    bool Applied = false; // false: too few spots or no fit, nothing changed
  };

  // Spots: the measurement grid's nodes (j * nx + i) in camera pixels, unset
  // or of confidence <= 0 where none was found. Correspondences: the camera
  // pixel of every mesh point, changed in place: the nodes outside the cells
  // whose four corners are spots, or with `everywhere` every node (the model
  // then also carries the bend between the spots).
  static Outcome Continue(RectilinearGrid const &grid, DataArray<Vector2> const &spots,
                          DataArray<float> const *confidences,
                          RectilinearConnectivityTriangleMesh const &mesh,
                          DataArray<Vector2> &correspondences, Models const &models,
                          bool const &everywhere);

  // The spot fit above this residual (projector pixels) is not trusted: the
  // screen model or the poses do not hold the spots, and nothing is changed.
  static double const MaxFitRms;
};
} // namespace kvx

#endif

// kvx::CameraWeightCalculator gives each camera a weight at every point of a
// projector that several cameras see, so that their measurements merge
// without seams: along the row and the column of overlapping projectors, a
// camera's weight ramps down towards the side where another camera sees
// further. ConvertWeightedResultsToRealResult merges per-camera results with
// smoothstepped weights.
//
//   auto w = kvx::MakeNew<kvx::CameraWeightCalculator>();
//   w->SetSpatialConnectivity(connectivity);
//   w->SetNumCamera(numCameras);
//   w->SetProjector(p, projectorRectangle);
//   double weight = w->GetCameraWeight(camera, x, y);
#ifndef kvxCameraWeightCalculator_h
#define kvxCameraWeightCalculator_h

#include "kvxObject.h"
#include "kvxRectangle.h"
#include "kvxSpatialConnectivity.h"
#include "kvxSpatialDirection.h"
#include "kvxVarArray.h"
#include "kvxVector2.h"

#include <vector>

namespace kvx
{
// How far one camera's view of a projector reaches along one axis: the
// number of chain projectors after the projector that it sees without a gap,
// in the second and in the first direction.
struct ChainInfo
{
  int Camera = -1;
  int NumSecond = -1;
  int NumFirst = -1;
};

class CameraWeightCalculator : public Object
{
public:
  kvxTypeMacro(CameraWeightCalculator, Object);
  kvxNewMacro(CameraWeightCalculator);

  void SetSpatialConnectivity(SpatialConnectivity *c)
  {
    SetCountedObject(m_SpatialConnectivity, c);
  }
  SpatialConnectivity *GetSpatialConnectivity() const { return m_SpatialConnectivity; }
  // N cameras; the per-camera tables start with no ramps.
  void SetNumCamera(int const &n);
  int GetNumCamera() const { return m_NumCamera; }
  // The projector of the last SetProjector (-1 before).
  int GetProjectorNum() const { return m_ProjectorNum; }

  // Prepares the weights of one projector; rect is its region in the
  // coordinates later given to GetCameraWeight.
  void SetProjector(int const &projector, Rectangle const &rect);
  // The camera's weight at (x, y) for the projector last prepared.
  double GetCameraWeight(int const &camera, float const &x, float const &y) const;

  // Merges n per-camera points (xs, ys): one point is taken as it is; with a
  // non-zero weightSum the weights become smoothstepped shares (written back,
  // weightSum their new sum) and the result is the weighted mean; with all
  // weights zero the sum of the points over divisor (logged); nothing gives
  // (-5, -5).
  static Vector2 ConvertWeightedResultsToRealResult(int const &n, double const *xs,
                                                    double const *ys, double *weights,
                                                    double &weightSum, int const &divisor);

protected:
  CameraWeightCalculator() = default;
  ~CameraWeightCalculator() override;

  bool DoesCameraSeeProjector(int const &camera, int const &projector) const;
  int GetNumCameraThatSeeProjector(int const &projector) const;
  void ResetToNoBlend();
  // One record per camera that sees the projector, along the chains from it
  // in the two directions.
  void GetChains(int const &projector, SpatialDirection const &first,
                 SpatialDirection const &second, VarArray<ChainInfo> &records) const;
  // Where camera's view sits among the others' on one axis: the ramp flags,
  // the span of the shared chain and the projector's offset in it.
  void GetProjectorOverlapPosition(int const &camera, VarArray<ChainInfo> const &records,
                                   bool &rising, bool &falling, int &span, int &offset) const;

private:
  // Chain length seen without a gap, from element 1 on.
  int CountSeenWithoutGap(int const &camera, DataArray<int> const &chain) const;

  SpatialConnectivity *m_SpatialConnectivity = nullptr;
  int m_NumCamera = -1;
  double m_XScale = -1.0;
  double m_YScale = -1.0;
  double m_XOrigin = -10.0;
  double m_YOrigin = -10.0;
  std::vector<double> m_XSpanInverse;
  std::vector<double> m_YSpanInverse;
  std::vector<int> m_XOffset;
  std::vector<int> m_YOffset;
  std::vector<unsigned char> m_XRising;
  std::vector<unsigned char> m_YRising;
  std::vector<unsigned char> m_XFalling;
  std::vector<unsigned char> m_YFalling;
  int m_ProjectorNum = -1;

  kvxNoCopyMacro(CameraWeightCalculator);
};
} // namespace kvx

#endif

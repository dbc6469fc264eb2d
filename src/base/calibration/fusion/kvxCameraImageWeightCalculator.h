// kvx::CameraImageWeightCalculator makes, for every camera, a weight picture
// in that camera's pixels: 0 outside the region the projectors light as the
// camera sees it, growing with the city-block distance from the region's
// edge inside. Where a projector seen by one camera only overlaps a
// neighbour that other cameras see too, the overlap is first removed from
// those other cameras, so that across that seam only the one camera counts.
//
//   auto *w = kvx::CameraImageWeightCalculator::New();
//   w->SetSpatialConnectivity(connectivity);
//   w->SetAllProjectorCalibration(n, all);
//   if (int e = w->Update()) return e;
//   kvx::Data2D<unsigned short, 1> *weights = w->GetOutput(camera);
#ifndef kvxCameraImageWeightCalculator_h
#define kvxCameraImageWeightCalculator_h

#include "kvxData2D.h"
#include "kvxObject.h"
#include "kvxRunLengthEncodedImage.h"

namespace kvx
{
class ProjectorCalibrationBase;
class SpatialConnectivity;

class CameraImageWeightCalculator : public Object
{
public:
  kvxTypeMacro(CameraImageWeightCalculator, Object);
  kvxNewMacro(CameraImageWeightCalculator);

  void SetSpatialConnectivity(SpatialConnectivity *c);
  SpatialConnectivity *GetSpatialConnectivity() const { return m_SpatialConnectivity; }
  // Counted references to the n calibrations (a null entry stays null).
  void SetAllProjectorCalibration(int const &n, ProjectorCalibrationBase **all);

  // 0; 149 with one camera or an uninitialised connectivity; 181 when a
  // camera sees no projector (no weight pictures are made then).
  int Update();
  // The camera's weight picture, owned by the calculator; null before Update.
  Data2D<unsigned short, 1> *GetOutput(int const &camera) const;

  int GetNumCamera() const;

protected:
  CameraImageWeightCalculator() = default;
  ~CameraImageWeightCalculator() override;

  int SetupVariablesAndAllocate();
  void Allocate();
  int FindUnionBrightImage(int const &camera);
  bool IsProjectorSeenByOneCamera(int const &projector, int &camera) const;
  void CheckNeighborsOfProjectorAndPruneAccordingly(int const &projector, int const &camera);
  bool DoesAnotherCameraSeeProjector(int const &camera, int const &projector) const;
  RunLengthEncodedImage<unsigned char> *
  FindIntersectionBrightRegion(int const &projector, int const &neighbor, int const &camera) const;
  Data2D<unsigned char, 1> *
  MapBinaryImageToInputSpaceOfProjector(RunLengthEncodedImage<unsigned char> *region,
                                        int const &projector, int const &camera) const;
  virtual void ProcessNeighborInputRegionToRemove(Data2D<unsigned char, 1> *input,
                                                  int const &camera, int const &projector,
                                                  int const &neighbor);
  void PruneNeighborCameraSpaces(Data2D<unsigned char, 1> *input, int const &camera,
                                 int const &projector, int const &neighbor);
  Data2D<unsigned char, 1> *MapBinaryImageToCameraSpaceOfProjector(Data2D<unsigned char, 1> *image,
                                                                   int const &projector,
                                                                   int const &camera) const;
  int FindDistanceTransform(int const &camera);
  void CleanUp();
  bool DoesCameraSeeProjector(int const &camera, int const &projector) const;

private:
  void ReleaseOutputs();

  SpatialConnectivity *m_SpatialConnectivity = nullptr;
  ProjectorCalibrationBase **m_ProjectorCalibration = nullptr;
  Data2D<unsigned short, 1> **m_Output = nullptr;
  Data2D<unsigned char, 1> **m_UnionBrightImage = nullptr;
  int m_NumProjector = -1;
  int m_NumCamera = -1;

  kvxNoCopyMacro(CameraImageWeightCalculator);
};
} // namespace kvx

#endif

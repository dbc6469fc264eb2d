// kvx::ProjectorColorBalanceCameraHelper merges the measurement sets of
// several cameras into one: starting from the camera that saw the start
// projector, each further camera is scaled onto the cameras already merged
// through a projector both saw, walking the layer breadth first.
//
//   helper->SetNumCameras(n); helper->SetDisplaySelectionHelper(selection);
//   helper->SetProjectorCount(layer); helper->SetReference(start);
//   TupleArray<float, 3> *merged = helper->MergeCameraMeasurements(perCamera);
#ifndef kvxProjectorColorBalanceCameraHelper_h
#define kvxProjectorColorBalanceCameraHelper_h

#include "kvxObject.h"
#include "kvxTupleArray.h"

#include <vector>

namespace kvx
{
class ProjectorColorBalanceDisplaySelectionHelper;

class ProjectorColorBalanceCameraHelper : public Object
{
public:
  kvxTypeMacro(ProjectorColorBalanceCameraHelper, Object);
  kvxNewMacro(ProjectorColorBalanceCameraHelper);

  void SetNumCameras(int const &n) { m_NumCameras = n; }
  void SetReference(int const &p) { m_StartProjector = p; }
  int GetReference() const { return m_StartProjector; }
  void SetProjectorCount(int const &n) { m_ProjectorCount = n; }
  void SetDisplaySelectionHelper(ProjectorColorBalanceDisplaySelectionHelper *helper);

  // A new set (the caller releases it), or null without a camera that saw a
  // projector of the layer.
  TupleArray<float, 3> *MergeCameraMeasurements(std::vector<TupleArray<float, 3> *> const &sets);

  void PrintSelf(std::ostream &os, Indent indent) const override { Object::PrintSelf(os, indent); }

protected:
  ProjectorColorBalanceCameraHelper() = default;
  ~ProjectorColorBalanceCameraHelper() override;

  bool Saw(int const &camera, int const &p) const;

  int m_NumCameras = -1;
  int m_StartProjector = -1;
  int m_ProjectorCount = -1;
  ProjectorColorBalanceDisplaySelectionHelper *m_DisplaySelectionHelper = nullptr;

  kvxNoCopyMacro(ProjectorColorBalanceCameraHelper);
};
} // namespace kvx

#endif

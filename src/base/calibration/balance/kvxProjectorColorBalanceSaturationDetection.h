// kvx::ProjectorColorBalanceSaturationDetection keeps, per projector of a
// colour-balanced layer, the measurements and gains of every pass of the
// feedback loop, from which it recognises a channel that no longer gets
// brighter while it is still below its target.
//
//   detection->SetProjectorCount(n);
//   detection->AddHistoryEntry(p, gains, overall, measured);
//   if (detection->IsChannelSaturated(p, c, measured[c], target[c])) ...
#ifndef kvxProjectorColorBalanceSaturationDetection_h
#define kvxProjectorColorBalanceSaturationDetection_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxTupleArray.h"

#include <vector>

namespace kvx
{
class ProjectorColorBalanceSaturationDetection : public Object
{
public:
  kvxTypeMacro(ProjectorColorBalanceSaturationDetection, Object);
  kvxNewMacro(ProjectorColorBalanceSaturationDetection);

  // Entries kept per projector.
  static constexpr int HistoryLength = 256;

  void SetProjectorCount(int const &n);
  int GetProjectorCount() const { return m_ProjectorCount; }
  void AddHistoryEntry(int const &p, int const *gains, int const &overall,
                       float const *measurement);
  int IsChannelSaturated(int const &p, int const &c, float const &current, float const &target);
  void SetSaturatedProjector(int const &p, int const &c, float const *target);
  void GetSaturatedProjector(int &p, int &c, float *target) const;
  // The gains and measurement of p's first kept entry; false without one.
  bool GetFirstHistoryEntry(int const &p, float *measurement, int *gains, int &overall) const;
  // Per projector and channel; 0 turns the test off for good.
  TupleArray<unsigned char, 3> *GetCounters() const { return m_Counters; }
  int GetHistoryLength(int const &p) const;

  void PrintSelf(std::ostream &os, Indent indent) const override { Object::PrintSelf(os, indent); }

protected:
  ProjectorColorBalanceSaturationDetection() = default;
  ~ProjectorColorBalanceSaturationDetection() override;
  void Free();

  struct GainRecord
  {
    int Gains[3];
    int Overall;
  };

  int m_ProjectorCount = -1;
  std::vector<DataArray<float> *> m_MeasurementHistories;
  TupleArray<unsigned char, 3> *m_Counters = nullptr;
  int m_SaturatedProjector = -1;
  int m_SaturatedChannel = -1;
  float m_SaturatedTarget[3] = {-1.0f, -1.0f, -1.0f};
  std::vector<std::vector<GainRecord>> m_GainHistories;
  DataArray<int> *m_HistoryLengths = nullptr;

  kvxNoCopyMacro(ProjectorColorBalanceSaturationDetection);
};
} // namespace kvx

#endif

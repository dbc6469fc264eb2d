// kvx::ProjectorColorBalanceReferenceHelper holds the reference projector of
// a colour-balanced layer and turns each measurement set into targets: a
// multiplier per projector and channel (how much brighter it is than the
// reference, carried outwards seam by seam from the reference) and, per
// side, the colour the projector would show if it matched. It also keeps the
// gold colour the reference itself is steered to.
//
//   helper->SetDisplaySelectionHelper(selection); helper->SetProjectorCount(n);
//   helper->SetMeasurements(0, measured);
//   helper->ComputeTargets();
//   float const *target = helper->GetTargets()->GetTuple(4 * p + side);
#ifndef kvxProjectorColorBalanceReferenceHelper_h
#define kvxProjectorColorBalanceReferenceHelper_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxTupleArray.h"

namespace kvx
{
class ProjectorColorBalanceDisplaySelectionHelper;

class ProjectorColorBalanceReferenceHelper : public Object
{
public:
  kvxTypeMacro(ProjectorColorBalanceReferenceHelper, Object);
  kvxNewMacro(ProjectorColorBalanceReferenceHelper);

  void SetDisplaySelectionHelper(ProjectorColorBalanceDisplaySelectionHelper *helper);
  void SetProjectorCount(int const &n) { m_ProjectorCount = n; }
  int GetProjectorCount() const { return m_ProjectorCount; }

  // Measurement set 0 or 1 (counted); the balancer gives every new set.
  void SetMeasurements(int const &index, TupleArray<float, 3> *measurements);
  TupleArray<float, 3> *GetMeasurements(int const &index) const;

  // The "GoldMeasurements" option: three values become the gold colour.
  void ReadGoldMeasurements();
  void SetGoldMeasurements(float const *gold);
  float const *GetGoldMeasurements() const { return m_GoldMeasurements; }
  bool AreGoldMeasurementsSet() const;

  void SetRequestedReference(int const &p) { m_RequestedReference = p; }
  int GetRequestedReference() const { return m_RequestedReference; }
  // The requested reference becomes the reference when it is a layer position.
  void SetReference();
  void SetReferenceDirectly(int const &p) { m_Reference = p; }
  int GetReference() const { return m_Reference; }
  int GetPreviousReference() const { return m_PreviousReference; }
  bool WasReferenceSwitched() const { return m_PreviousReference >= 0; }

  // Every channel of p is a reference channel when p is the reference, no
  // gold is set and the reference was never switched.
  int IsReferenceChannel(int const &p, int const &channel) const;
  int AreAllChannelsReferenceChannels(int const &p) const;

  // The mean colour of the reference's sides that have a neighbour in the
  // layer, in measurement set 0 (zero when none).
  void GetReferenceMeasurements(float *rgb) const;
  // The mean colour of p's compared sides in measurement set 0.
  void GetComparedMeasurements(int const &p, float *rgb) const;

  void ComputeMultipliers();
  void ComputeTargets();
  void SwitchReference(int const &p);
  // The gold colour from the limits every projector can reach.
  void ApplyLimits(float const *upper, float const *lower, float *gold);

  // The brightest colour of V's hue at or below L (sign +1), or the dimmest
  // at or above L (sign -1).
  static void ScaleColorToLimit(float const *limit, float const *colour, int const &sign,
                                float *result);

  int GetCompareFlag(int const &p, int const &side) const;
  int GetOldCompareFlag(int const &p, int const &side) const;
  TupleArray<double, 3> *GetMultipliers() const { return m_Multipliers; }
  TupleArray<float, 3> *GetTargets() const { return m_Targets; }

  void PrintSelf(std::ostream &os, Indent indent) const override { Object::PrintSelf(os, indent); }

protected:
  ProjectorColorBalanceReferenceHelper() = default;
  ~ProjectorColorBalanceReferenceHelper() override;

  // The multiplier of d from the seams to its processed neighbours.
  void MultiplierFromSeams(int const &d, int const *neighbors, int const *sides, int const &n);
  // The reference's multiplier from its mean and the gold colour.
  void ReferenceMultiplierFromGold();
  float const *Measured(int const &p, int const &side) const;

  ProjectorColorBalanceDisplaySelectionHelper *m_DisplaySelectionHelper = nullptr;
  DataArray<int> *m_CompareFlags = nullptr;
  DataArray<int> *m_OldCompareFlags = nullptr;
  TupleArray<float, 3> *m_Measurements[2] = {nullptr, nullptr};
  TupleArray<double, 3> *m_Multipliers = nullptr;
  TupleArray<float, 3> *m_Targets = nullptr;
  int m_ProjectorCount = -1;
  int m_RequestedReference = -1;
  int m_Reference = -1;
  int m_PreviousReference = -1;
  float m_GoldMeasurements[3] = {-1.0f, -1.0f, -1.0f};

  kvxNoCopyMacro(ProjectorColorBalanceReferenceHelper);
};
} // namespace kvx

#endif

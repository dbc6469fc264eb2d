// The feedback loop of the colour balance, the limits of the projectors that
// set the reference's gold colour, and the switches of the reference when a
// projector saturates or would leave the range of its controls.
#include "kvxProjectorColorBalance3.h"

#include "kvxErrorHelper.h"
#include "kvxProjectorColorBalanceDisplaySelectionHelper.h"
#include "kvxProjectorColorBalanceReferenceHelper.h"
#include "kvxProjectorColorBalanceSaturationDetection.h"
#include "kvxProjectorConnection.h"
#include "kvxSetGet.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kvx
{
int ProjectorColorBalance3::GetCurrentMeasurementsIfNecessary()
{
  return m_CurrentMeasurements ? KVX_SUCCESS : CaptureIntensityBalanceImage(m_ImageNumber);
}

int ProjectorColorBalance3::GetInitialColorConvergenceStep()
{
  int smallest = std::numeric_limits<int>::max();
  for (int p = 0; p < m_NumProjectors; ++p)
  {
    if (ProjectorConnection *connection = GetProjectorConnection(p))
    {
      smallest = std::min(smallest, connection->GetMaxGainStep());
    }
  }
  return smallest < 0 ? m_InitialConvergenceStep : smallest;
}

void ProjectorColorBalance3::IfNecessarySetReferenceProjectorTargetColors()
{
  if (!m_ReferenceHelper->WasReferenceSwitched())
  {
    m_ReferenceHelper->ComputeTargets();
  }
}

int ProjectorColorBalance3::FeedbackLoop()
{
  if (int const err = GetCurrentMeasurementsIfNecessary())
  {
    return err;
  }
  auto steps = MakeNew<Steps>();
  steps->SetNumTuple(m_NumProjectors);
  if (int const err = steps->Allocate())
  {
    return err;
  }
  steps->Fill(GetInitialColorConvergenceStep());
  int pass = 0;
  while (pass < m_MaxPasses)
  {
    IfNecessarySetReferenceProjectorTargetColors();
    bool finished = true;
    int saturated = 0;
    for (int p = 0; p < m_NumProjectors; ++p)
    {
      finished =
          ConvergeProjectorColorWhiteRegions(p, steps->GetTuple(p), saturated) != 0 && finished;
    }
    if (AreAllProjectorsCloseEnoughToTargets() || finished)
    {
      ++pass;
      break;
    }
    if (int const err =
            ApplyStepsAndMeasureAndHandleBoundaryProblemsForNextIteration(saturated, steps.Get()))
    {
      return err;
    }
    ++pass;
  }
  if (pass < m_MaxPasses)
  {
    return KVX_SUCCESS;
  }
  // The bound counts the pass that converged as used.
  kvxMessageMacro(<< "used the " << m_MaxPasses << " steps");
  return KVX_FAILURE_TO_CONVERGE_ON_COLOR;
}

void ProjectorColorBalance3::GetMeasurementsToBeCompared(int const &p, float *const current,
                                                         float *const target, float *const previous)
{
  ProjectorColorBalanceReferenceHelper *reference = m_ReferenceHelper;
  bool const isReference = p == reference->GetReference();
  bool const gold = reference->AreGoldMeasurementsSet();
  if (isReference && !gold && !reference->WasReferenceSwitched())
  {
    kvxMessageMacro(<< "All channels are reference channels. "
                    << "Nothing to compare");
    return;
  }
  bool use[4];
  for (int s = 0; s < 4; ++s)
  {
    if (!isReference)
    {
      use[s] = reference->GetCompareFlag(p, s) != 0;
    }
    else if (gold)
    {
      use[s] = m_DisplaySelectionHelper->GetNeighbor(p, s) >= 0;
    }
    else
    {
      use[s] = reference->GetOldCompareFlag(p, s) != 0;
    }
  }
  std::fill_n(current, 3, 0.0f);
  std::fill_n(target, 3, 0.0f);
  std::fill_n(previous, 3, 0.0f);
  Measurements const *targets = reference->GetTargets();
  int used = 0;
  for (int s = 0; s < 4; ++s)
  {
    if (!use[s] || !m_CurrentMeasurements)
    {
      continue;
    }
    kvxMessageMacro(<< "Proj side: " << p << " " << s);
    for (int c = 0; c < 3; ++c)
    {
      current[c] += GetMeasuredColor(*m_CurrentMeasurements, p, s)[c];
      if (targets)
      {
        target[c] += GetMeasuredColor(*targets, p, s)[c];
      }
      if (m_PreviousMeasurements)
      {
        previous[c] += GetMeasuredColor(*m_PreviousMeasurements, p, s)[c];
      }
    }
    ++used;
  }
  for (int c = 0; c < 3 && used > 0; ++c)
  {
    current[c] /= float(used);
    target[c] /= float(used);
    previous[c] /= float(used);
  }
}

int ProjectorColorBalance3::InitializeColorSteps(int *const steps, float const *const current,
                                                 float const *const target, int const &p)
{
  int any = 0;
  for (int c = 0; c < 3; ++c)
  {
    if (m_ReferenceHelper->IsReferenceChannel(p, c))
    {
      steps[c] = 0;
      continue;
    }
    any = 1;
    steps[c] = target[c] > current[c] ? std::abs(steps[c]) : -std::abs(steps[c]);
  }
  return any;
}

int ProjectorColorBalance3::ConvergeProjectorColorWhiteRegions(int const &p, int *steps,
                                                               int &saturated)
{
  float cur[3] = {0, 0, 0};
  float tgt[3] = {0, 0, 0};
  float prev[3] = {0, 0, 0};
  GetMeasurementsToBeCompared(p, cur, tgt, prev);
  ProjectorColorBalanceReferenceHelper *reference = m_ReferenceHelper;
  if (p != reference->GetReference() || reference->WasReferenceSwitched())
  {
    if (saturated == 0)
    {
      saturated = CheckSaturation(p, cur, tgt, steps) != 0 ? 1 : 0;
    }
    if (!m_CheckSaturation)
    {
      saturated = 0;
    }
    if (saturated == 1)
    {
      return 0;
    }
  }
  if (!m_PreviousMeasurements)
  {
    InitializeColorSteps(steps, cur, tgt, p);
    return 0;
  }
  kvxMessageMacro(<< "Working on projector " << p);
  if (reference->AreAllChannelsReferenceChannels(p))
  {
    kvxMessageMacro(<< "No changes made: all channels are reference channels");
  }
  else
  {
    kvxMessageMacro(<< "Current: " << cur[0] << " " << cur[1] << " " << cur[2]);
    kvxMessageMacro(<< "Old: " << prev[0] << " " << prev[1] << " " << prev[2]);
    kvxMessageMacro(<< "Target: " << tgt[0] << " " << tgt[1] << " " << tgt[2]);
  }
  int finished = 1;
  for (int c = 0; c < 3; ++c)
  {
    if (steps[c] == 0)
    {
      kvxMessageMacro(<< "step was 0, channel " << c);
    }
    else if (tgt[c] > cur[c] && tgt[c] > prev[c])
    {
      kvxMessageMacro(<< "Both too small " << c);
      finished = 0;
      if (prev[c] > cur[c])
      {
        kvxMessageMacro(<< "Updating the direction");
        steps[c] = std::abs(steps[c]);
      }
    }
    else if (tgt[c] < cur[c] && tgt[c] < prev[c])
    {
      kvxMessageMacro(<< "Both too big " << c);
      finished = 0;
      if (prev[c] < cur[c])
      {
        kvxMessageMacro(<< "Updating the direction");
        steps[c] = -std::abs(steps[c]);
      }
    }
    else
    {
      kvxMessageMacro(<< "Halving the step channel " << c);
      if (steps[c] == 1 || steps[c] == -1)
      {
        kvxMessageMacro(<< "done on channel " << c);
        steps[c] = 0;
      }
      else
      {
        int const half = std::abs(steps[c]) / 2;
        steps[c] = prev[c] > cur[c] ? half : -half;
        finished = 0;
      }
    }
  }
  kvxMessageMacro(<< " proj " << p << " finished : " << finished << "Steps " << steps[0] << " "
                  << steps[1] << " " << steps[2]);
  if (finished)
  {
    return 1;
  }
  for (int c = 0; c < 3; ++c)
  {
    if (steps[c] != 0)
    {
      continue;
    }
    if (tgt[c] > cur[c] && tgt[c] > prev[c])
    {
      kvxMessageMacro(<< "Resetting step: both too small " << c);
      steps[c] = 1;
    }
    else if (tgt[c] < cur[c] && tgt[c] < prev[c])
    {
      kvxMessageMacro(<< "Resetting step: both too big " << c);
      steps[c] = -1;
    }
  }
  return 0;
}

int ProjectorColorBalance3::AreAllProjectorsCloseEnoughToTargets()
{
  int const n = m_NumProjectors;
  if (!m_HistoryCounts)
  {
    m_HistoryCounts = TupleArray<int, 3>::New();
    m_HistoryCounts->SetNumTuple(n);
    m_HistoryCounts->Allocate();
    m_HistoryCounts->Zero();
    m_History.assign(size_t(m_HistorySize), nullptr);
    for (TupleArray<float, 3> *&h : m_History)
    {
      h = TupleArray<float, 3>::New();
      h->SetNumTuple(n);
      h->Allocate();
      h->Zero();
    }
  }
  int const size = int(m_History.size());
  int result = 1;
  for (int p = 0; p < n; ++p)
  {
    if (m_ReferenceHelper->AreAllChannelsReferenceChannels(p))
    {
      continue;
    }
    float cur[3] = {0, 0, 0};
    float tgt[3] = {0, 0, 0};
    float prev[3] = {0, 0, 0};
    GetMeasurementsToBeCompared(p, cur, tgt, prev);
    float const maxTarget = std::max({1.0f, tgt[0], tgt[1], tgt[2]});
    for (int c = 0; c < 3; ++c)
    {
      float const dist = std::fabs(cur[c] - tgt[c]) / maxTarget;
      kvxMessageMacro(<< "Channel: " << c << " dist: " << dist
                      << " ColorBalanceTolerance: " << m_Tolerance << " Current[c]: " << cur[c]
                      << " Target[c]: " << tgt[c] << " MaxTarget: " << maxTarget);
      int &count = m_HistoryCounts->GetTuple(p)[c];
      bool stagnated = false;
      float mean = 0.0f;
      if (dist > m_Tolerance)
      {
        for (int k = 0; k < count; ++k)
        {
          mean += m_History[size_t(k)]->GetTuple(p)[c];
        }
        mean = count > 0 ? mean / float(count) : 0.0f;
        float const rel = mean > 0.0f ? std::fabs(dist - mean) / mean : 1.0f;
        stagnated = dist < 0.1f && rel < 0.1f;
      }
      if (count < size)
      {
        m_History[size_t(count)]->GetTuple(p)[c] = dist;
        ++count;
      }
      else
      {
        for (int k = 0; k + 1 < size; ++k)
        {
          m_History[size_t(k)]->GetTuple(p)[c] = m_History[size_t(k + 1)]->GetTuple(p)[c];
        }
        m_History[size_t(size - 1)]->GetTuple(p)[c] = dist;
      }
      if (dist <= m_Tolerance)
      {
        continue;
      }
      if (!stagnated)
      {
        result = 0;
        continue;
      }
      kvxMessageMacro(<< "Projector " << p << " stagnated on channel " << c << " dist: " << dist
                      << " HistoricalAverage: " << mean);
      for (int k = 0; k < count; ++k)
      {
        kvxMessageMacro(<< "History " << k << ": " << m_History[size_t(k)]->GetTuple(p)[c]);
      }
      if (m_StagnationCheck)
      {
        kvxMessageMacro(<< "Color balance stagnation"
                        << " checking is enabled. "
                        << " Disregarding stagnated"
                        << " projector/channel.");
      }
      else
      {
        result = 0;
        kvxMessageMacro(<< "Color balance stagnation"
                        << " checking is disabled. "
                        << " Continuing to iterate"
                        << " stagnated projector/"
                        << " channel.");
      }
    }
  }
  for (int p = 0; p < n; ++p)
  {
    for (int c = 0; c < 3; ++c)
    {
      int const count = m_HistoryCounts->GetTuple(p)[c];
      if (count == 0)
      {
        kvxErrorMacro(<< "Convergence history size is " << count);
      }
      else
      {
        kvxMessageMacro(<< "Projector " << p << " channel " << c << " convergence error "
                        << m_History[size_t(count - 1)]->GetTuple(p)[c]);
      }
    }
  }
  return result;
}

int ProjectorColorBalance3::ApplyStepsAndMeasureAndHandleBoundaryProblemsForNextIteration(
    int const &saturated, Steps *steps)
{
  if (int const err = HandleOutOfRangeProjector(steps))
  {
    return err;
  }
  if (saturated == 0)
  {
    if (int const err = ApplySteps(steps))
    {
      return err;
    }
    return CaptureIntensityBalanceImage(m_ImageNumber);
  }
  kvxMessageMacro(<< "Saturation");
  return DealWithSaturatedProjector(steps);
}

int ProjectorColorBalance3::FindProjectorLimits()
{
  if (int const err = TakeMeasurementsOfProjectorLimits())
  {
    return err;
  }
  float maxOfMin[3];
  float minOfMax[3];
  int maxOfMinProjector[3];
  int minOfMaxProjector[3];
  FindExtremeLimitsFromMeasurements(maxOfMin, maxOfMinProjector, minOfMax, minOfMaxProjector);
  if (int const err =
          CheckThatRangeIsAchievable(maxOfMin, maxOfMinProjector, minOfMax, minOfMaxProjector))
  {
    return err;
  }
  return UpdateReferenceProjectorFromLimitingMeasurements(minOfMax, maxOfMin);
}

int ProjectorColorBalance3::TakeMeasurementsOfProjectorLimits()
{
  if (int const err = SaveProjectorSettings())
  {
    return err;
  }
  if (int const err = SetProjectorsToMinValues())
  {
    return err;
  }
  if (int const err = MeasureRegionColors(0))
  {
    return err;
  }
  ReleaseCountedObject(m_MinValueMeasurements);
  m_MinValueMeasurements = m_CurrentMeasurements;
  m_CurrentMeasurements = nullptr;
  if (int const err = SetProjectorsToMaxValues())
  {
    return err;
  }
  if (int const err = MeasureRegionColors(0))
  {
    return err;
  }
  ReleaseCountedObject(m_MaxValueMeasurements);
  m_MaxValueMeasurements = m_CurrentMeasurements;
  m_CurrentMeasurements = nullptr;
  return RestoreProjectorSettings();
}

void ProjectorColorBalance3::FindExtremeLimitsFromMeasurements(float *maxOfMin,
                                                               int *maxOfMinProjector,
                                                               float *minOfMax,
                                                               int *minOfMaxProjector) const
{
  for (int c = 0; c < 3; ++c)
  {
    maxOfMin[c] = 0.0f;
    minOfMax[c] = std::numeric_limits<float>::max();
    maxOfMinProjector[c] = -1;
    minOfMaxProjector[c] = -1;
  }
  if (!m_MinValueMeasurements || !m_MaxValueMeasurements)
  {
    return;
  }
  for (int i = 0; i < m_NumProjectors; ++i)
  {
    for (int s = 0; s < 4; ++s)
    {
      if (m_DisplaySelectionHelper->GetNeighbor(i, s) < 0)
      {
        continue;
      }
      float const *low = GetMeasuredColor(*m_MinValueMeasurements, i, s);
      float const *high = GetMeasuredColor(*m_MaxValueMeasurements, i, s);
      for (int c = 0; c < 3; ++c)
      {
        if (low[c] > maxOfMin[c])
        {
          maxOfMin[c] = low[c];
          maxOfMinProjector[c] = i;
        }
        if (high[c] < minOfMax[c])
        {
          minOfMax[c] = high[c];
          minOfMaxProjector[c] = i;
        }
      }
    }
  }
}

int ProjectorColorBalance3::CheckThatRangeIsAchievable(float const *maxOfMin,
                                                       int const *maxOfMinProjector,
                                                       float const *minOfMax,
                                                       int const *minOfMaxProjector) const
{
  for (int c = 0; c < 3; ++c)
  {
    if (minOfMax[c] < (1.0f - m_MinMaxIntensityBalanceTolerance) * maxOfMin[c])
    {
      char text[512];
      std::snprintf(text, sizeof text,
                    "Projector %d's maximum value looks dimmer than projector %d's minimum value "
                    "on channel %d.  This could mean that a light bulb is too dim or that a "
                    "projector is unexpectedly bright.",
                    m_DisplaySelectionHelper->GetSystemIndex(minOfMaxProjector[c]) + 1,
                    m_DisplaySelectionHelper->GetSystemIndex(maxOfMinProjector[c]) + 1,
                    ProjectorChannel(c));
      return kvxCustomErrorMacro(KVX_LIGHT_BULB_DIM, text);
    }
  }
  return KVX_SUCCESS;
}

int ProjectorColorBalance3::UpdateReferenceProjectorFromLimitingMeasurements(float const *upper,
                                                                             float const *lower)
{
  float hi[3];
  float lo[3];
  for (int c = 0; c < 3; ++c)
  {
    hi[c] = lower[c] + (upper[c] - lower[c]) * m_UpperLimitingRatio;
    lo[c] = lower[c] + (upper[c] - lower[c]) * m_LowerLimitingRatio;
  }
  if (!m_ReferenceHelper->AreGoldMeasurementsSet())
  {
    if (int const err = CaptureIntensityBalanceImage(m_ImageNumber))
    {
      return err;
    }
  }
  float gold[3];
  m_ReferenceHelper->ApplyLimits(hi, lo, gold);
  return KVX_SUCCESS;
}

int ProjectorColorBalance3::CheckSaturation(int const &p, float const *current, float const *target,
                                            int const *steps)
{
  ProjectorConnection *connection = GetProjectorConnection(p);
  if (!connection)
  {
    return 0;
  }
  int gains[3];
  for (int c = 0; c < 3; ++c)
  {
    if (int const err = connection->GetGain(ProjectorChannel(c), gains[c]))
    {
      return err;
    }
  }
  int overall = 0;
  if (int const err = connection->GetGain(ProjectorConnection::AllChannels, overall))
  {
    return err;
  }
  m_SaturationDetection->AddHistoryEntry(p, gains, overall, current);
  for (int c = 0; c < 3; ++c)
  {
    if (steps[c] != 0 && m_SaturationDetection->IsChannelSaturated(p, c, current[c], target[c]))
    {
      m_SaturationDetection->SetSaturatedProjector(p, c, target);
      return 1;
    }
  }
  return 0;
}

int ProjectorColorBalance3::DealWithSaturatedProjector(Steps *steps)
{
  int p = -1;
  int c = -1;
  float target[3];
  m_SaturationDetection->GetSaturatedProjector(p, c, target);
  if (p < 0 || p >= m_NumProjectors)
  {
    // The saturation check failed reading the gains: no projector to switch to.
    kvxErrorMacro(<< "No saturated projector was recorded to switch the reference to");
    return KVX_INVALID_PARAMETERS;
  }
  m_ReferenceHelper->SwitchReference(p);
  float measured[3];
  int gains[3];
  int overall = 0;
  ProjectorConnection *connection = GetProjectorConnection(p);
  if (connection && m_SaturationDetection->GetFirstHistoryEntry(p, measured, gains, overall))
  {
    for (int k = 0; k < 3; ++k)
    {
      int const ch = ProjectorChannel(k);
      if (int const err = connection->SetGain(ch, gains[k]))
      {
        return err;
      }
      if (m_ProjectorSettings)
      {
        m_ProjectorSettings->GetTuple(p)[ch + 1] = gains[k];
      }
    }
    if (int const err = connection->SetGain(ProjectorConnection::AllChannels, overall))
    {
      return err;
    }
    if (m_ProjectorSettings)
    {
      m_ProjectorSettings->GetTuple(p)[0] = overall;
    }
  }
  m_SaturationDetection->GetCounters()->Zero();
  if (int const err = CaptureIntensityBalanceImage(m_ImageNumber))
  {
    return err;
  }
  ReleaseCountedObject(m_PreviousMeasurements);
  steps->Fill(GetInitialColorConvergenceStep());
  return KVX_SUCCESS;
}

int ProjectorColorBalance3::HandleOutOfRangeProjector(Steps *steps)
{
  if (!m_HandleOutOfRangeProjector)
  {
    return KVX_SUCCESS;
  }
  int noted = -1;
  for (int p = 0; p < m_NumProjectors; ++p)
  {
    bool overall = true;
    int average = 0;
    if (int const err = CanAdjustProjectorOverallGain(p, overall, average, steps))
    {
      return err;
    }
    if (overall)
    {
      continue;
    }
    ProjectorConnection *connection = GetProjectorConnection(p);
    int const *s = steps->GetTuple(p);
    for (int c = 0; c < 3; ++c)
    {
      int const ch = ProjectorChannel(c);
      int gain = 0;
      int minimum = 0;
      int maximum = 0;
      if (int const err = ReadGainAndRange(connection, ch, gain, minimum, maximum))
      {
        return err;
      }
      if (s[c] + gain < minimum || s[c] + gain > maximum)
      {
        noted = p;
        kvxMessageMacro(<< "Projector " << p << " channel " << ch << " is about to go out of range."
                        << " Switching the reference projector.");
        break;
      }
    }
  }
  if (noted < 0)
  {
    return KVX_SUCCESS;
  }
  m_ReferenceHelper->SwitchReference(noted);
  m_SaturationDetection->GetCounters()->Zero();
  if (int const err = CaptureIntensityBalanceImage(m_ImageNumber))
  {
    return err;
  }
  ReleaseCountedObject(m_PreviousMeasurements);
  steps->Fill(-1);
  return KVX_SUCCESS;
}
} // namespace kvx

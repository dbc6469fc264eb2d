#include "kvxProjectorColorBalanceSaturationDetection.h"

#include "kvxSetGet.h"

#include <algorithm>
#include <limits>

namespace kvx
{
ProjectorColorBalanceSaturationDetection::~ProjectorColorBalanceSaturationDetection()
{
  Free();
}

void ProjectorColorBalanceSaturationDetection::Free()
{
  for (DataArray<float> *h : m_MeasurementHistories)
  {
    ReleaseCountedObject(h);
  }
  m_MeasurementHistories.clear();
  m_GainHistories.clear();
  ReleaseCountedObject(m_Counters);
  ReleaseCountedObject(m_HistoryLengths);
  m_ProjectorCount = -1;
}

void ProjectorColorBalanceSaturationDetection::SetProjectorCount(int const &n)
{
  Free();
  int const count = std::max(n, 0);
  m_ProjectorCount = count;
  m_MeasurementHistories.assign(size_t(3 * count), nullptr);
  for (DataArray<float> *&h : m_MeasurementHistories)
  {
    h = DataArray<float>::New();
    h->SetNumElements(HistoryLength);
    h->Allocate();
    h->Fill(std::numeric_limits<float>::max());
  }
  m_Counters = TupleArray<unsigned char, 3>::New();
  m_Counters->SetNumTuple(count);
  m_Counters->Allocate();
  m_Counters->Fill(1);
  m_GainHistories.assign(size_t(count), std::vector<GainRecord>(HistoryLength, GainRecord{}));
  m_HistoryLengths = DataArray<int>::New();
  m_HistoryLengths->SetNumElements(unsigned(count));
  m_HistoryLengths->Allocate();
  m_HistoryLengths->Fill(-1);
}

int ProjectorColorBalanceSaturationDetection::GetHistoryLength(int const &p) const
{
  return p >= 0 && p < m_ProjectorCount ? (*m_HistoryLengths)[unsigned(p)] + 1 : 0;
}

void ProjectorColorBalanceSaturationDetection::AddHistoryEntry(int const &p, int const *gains,
                                                               int const &overall,
                                                               float const *measurement)
{
  if (p < 0 || p >= m_ProjectorCount)
  {
    return;
  }
  int &last = (*m_HistoryLengths)[unsigned(p)];
  std::vector<GainRecord> &records = m_GainHistories[size_t(p)];
  if (last + 1 >= HistoryLength)
  {
    // Full: the entries after the first (the gains at the start, which a
    // saturated projector returns to) move down one.
    for (int c = 0; c < 3; ++c)
    {
      float *h = m_MeasurementHistories[size_t(3 * p + c)]->GetDataPointer();
      std::copy(h + 2, h + HistoryLength, h + 1);
    }
    std::copy(records.begin() + 2, records.end(), records.begin() + 1);
    --last;
  }
  ++last;
  for (int c = 0; c < 3; ++c)
  {
    (*m_MeasurementHistories[size_t(3 * p + c)])[unsigned(last)] = measurement[c];
    records[size_t(last)].Gains[c] = gains[c];
  }
  records[size_t(last)].Overall = overall;
}

int ProjectorColorBalanceSaturationDetection::IsChannelSaturated(int const &p, int const &c,
                                                                 float const &current,
                                                                 float const &target)
{
  if (p < 0 || p >= m_ProjectorCount || c < 0 || c > 2)
  {
    return 0;
  }
  unsigned char &counter = m_Counters->GetTuple(p)[c];
  if (counter != 0)
  {
    // Kept below 255 so that a long run cannot wrap it to 0 (test off).
    counter = target > current ? (counter < 255 ? counter + 1 : 255) : 0;
  }
  int const n = (*m_HistoryLengths)[unsigned(p)];
  if (counter < 5 || n < 3)
  {
    return 0;
  }
  float const *h = m_MeasurementHistories[size_t(3 * p + c)]->GetDataPointer() + (n - 3);
  bool const rising = h[0] <= h[1] && h[1] <= h[2] && h[1] <= h[3];
  return rising ? 0 : 1;
}

void ProjectorColorBalanceSaturationDetection::SetSaturatedProjector(int const &p, int const &c,
                                                                     float const *target)
{
  m_SaturatedProjector = p;
  m_SaturatedChannel = c;
  for (int k = 0; k < 3; ++k)
  {
    m_SaturatedTarget[k] = target[k];
  }
}

void ProjectorColorBalanceSaturationDetection::GetSaturatedProjector(int &p, int &c,
                                                                     float *target) const
{
  p = m_SaturatedProjector;
  c = m_SaturatedChannel;
  for (int k = 0; k < 3; ++k)
  {
    target[k] = m_SaturatedTarget[k];
  }
}

bool ProjectorColorBalanceSaturationDetection::GetFirstHistoryEntry(int const &p,
                                                                    float *measurement, int *gains,
                                                                    int &overall) const
{
  if (GetHistoryLength(p) < 1)
  {
    return false;
  }
  GainRecord const &r = m_GainHistories[size_t(p)][0];
  for (int c = 0; c < 3; ++c)
  {
    measurement[c] = (*m_MeasurementHistories[size_t(3 * p + c)])[0];
    gains[c] = r.Gains[c];
  }
  overall = r.Overall;
  return true;
}
} // namespace kvx

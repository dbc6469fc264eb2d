#include "kvxProjectorColorBalanceReferenceHelper.h"

#include "kvxClassInitializer.h"
#include "kvxProjectorColorBalanceDisplaySelectionHelper.h"
#include "kvxSetGet.h"
#include "kvxSmartPointer.h"

#include <deque>
#include <vector>

namespace kvx
{
namespace
{
int Opposite(int side)
{
  // left <-> right, top <-> bottom
  return side ^ 1;
}

template <class T> SmartPointer<T> NewTuples(int n)
{
  auto a = MakeNew<T>();
  a->SetNumTuple(n);
  if (a->Allocate() != 0)
  {
    return SmartPointer<T>();
  }
  return a;
}
} // namespace

ProjectorColorBalanceReferenceHelper::~ProjectorColorBalanceReferenceHelper()
{
  ReleaseCountedObject(m_Measurements[0]);
  ReleaseCountedObject(m_Measurements[1]);
  ReleaseCountedObject(m_CompareFlags);
  ReleaseCountedObject(m_OldCompareFlags);
  ReleaseCountedObject(m_Multipliers);
  ReleaseCountedObject(m_Targets);
  ReleaseCountedObject(m_DisplaySelectionHelper);
}

void ProjectorColorBalanceReferenceHelper::SetDisplaySelectionHelper(
    ProjectorColorBalanceDisplaySelectionHelper *helper)
{
  SetCountedObject(m_DisplaySelectionHelper, helper);
}

void ProjectorColorBalanceReferenceHelper::SetMeasurements(int const &index,
                                                           TupleArray<float, 3> *measurements)
{
  if (index < 0 || index > 1)
  {
    kvxErrorMacro(<< "No measurement set " << index);
    return;
  }
  SetCountedObject(m_Measurements[index], measurements);
}

TupleArray<float, 3> *ProjectorColorBalanceReferenceHelper::GetMeasurements(int const &index) const
{
  return index >= 0 && index <= 1 ? m_Measurements[index] : nullptr;
}

void ProjectorColorBalanceReferenceHelper::ReadGoldMeasurements()
{
  std::vector<float> values;
  ClassInitializer::Get("GoldMeasurements", values);
  if (values.size() == 3)
  {
    SetGoldMeasurements(values.data());
  }
  else if (!values.empty())
  {
    kvxErrorMacro(<< "Number of gold measurements should be 3.");
  }
}

void ProjectorColorBalanceReferenceHelper::SetGoldMeasurements(float const *gold)
{
  for (int c = 0; c < 3; ++c)
  {
    m_GoldMeasurements[c] = gold[c];
  }
}

bool ProjectorColorBalanceReferenceHelper::AreGoldMeasurementsSet() const
{
  return m_GoldMeasurements[0] >= 0.0f && m_GoldMeasurements[1] >= 0.0f &&
         m_GoldMeasurements[2] >= 0.0f;
}

void ProjectorColorBalanceReferenceHelper::SetReference()
{
  if (m_RequestedReference >= 0 && m_RequestedReference < m_ProjectorCount)
  {
    m_Reference = m_RequestedReference;
  }
}

int ProjectorColorBalanceReferenceHelper::IsReferenceChannel(int const &p, int const &) const
{
  return p == m_Reference && !AreGoldMeasurementsSet() && !WasReferenceSwitched();
}

int ProjectorColorBalanceReferenceHelper::AreAllChannelsReferenceChannels(int const &p) const
{
  return IsReferenceChannel(p, 0) && IsReferenceChannel(p, 1) && IsReferenceChannel(p, 2);
}

float const *ProjectorColorBalanceReferenceHelper::Measured(int const &p, int const &side) const
{
  return m_Measurements[0]->GetTuple(4 * p + side);
}

void ProjectorColorBalanceReferenceHelper::GetReferenceMeasurements(float *rgb) const
{
  rgb[0] = rgb[1] = rgb[2] = 0.0f;
  if (!m_DisplaySelectionHelper || !m_Measurements[0] || m_Reference < 0 ||
      m_Measurements[0]->GetNumTuple() < 4 * (m_Reference + 1))
  {
    return;
  }
  int const *neighbors = m_DisplaySelectionHelper->UpdateReferenceNeighbors(m_Reference);
  double sum[3] = {0.0, 0.0, 0.0};
  int n = 0;
  for (int s = 0; s < 4; ++s)
  {
    if (neighbors[s] >= 0)
    {
      float const *m = Measured(m_Reference, s);
      for (int c = 0; c < 3; ++c)
      {
        sum[c] += m[c];
      }
      ++n;
    }
  }
  for (int c = 0; c < 3 && n > 0; ++c)
  {
    rgb[c] = float(sum[c] / n);
  }
}

int ProjectorColorBalanceReferenceHelper::GetCompareFlag(int const &p, int const &side) const
{
  return m_CompareFlags && p >= 0 && unsigned(4 * p + side) < m_CompareFlags->GetNumElements()
             ? (*m_CompareFlags)[unsigned(4 * p + side)]
             : 0;
}

int ProjectorColorBalanceReferenceHelper::GetOldCompareFlag(int const &p, int const &side) const
{
  return m_OldCompareFlags && p >= 0 && unsigned(4 * p + side) < m_OldCompareFlags->GetNumElements()
             ? (*m_OldCompareFlags)[unsigned(4 * p + side)]
             : 0;
}

void ProjectorColorBalanceReferenceHelper::GetComparedMeasurements(int const &p, float *rgb) const
{
  rgb[0] = rgb[1] = rgb[2] = 0.0f;
  if (!m_Measurements[0] || p < 0 || m_Measurements[0]->GetNumTuple() < 4 * (p + 1))
  {
    return;
  }
  double sum[3] = {0.0, 0.0, 0.0};
  int n = 0;
  for (int s = 0; s < 4; ++s)
  {
    if (GetCompareFlag(p, s))
    {
      for (int c = 0; c < 3; ++c)
      {
        sum[c] += Measured(p, s)[c];
      }
      ++n;
    }
  }
  for (int c = 0; c < 3 && n > 0; ++c)
  {
    rgb[c] = float(sum[c] / n);
  }
}

void ProjectorColorBalanceReferenceHelper::ReferenceMultiplierFromGold()
{
  float mean[3];
  GetReferenceMeasurements(mean);
  double *m = m_Multipliers->GetTuple(m_Reference);
  for (int c = 0; c < 3; ++c)
  {
    // A side or gold value of 0 would make the multiplier (and every target
    // divided by it) 0, inf or NaN.
    if (!(mean[c] > 0.0f) || !(m_GoldMeasurements[c] > 0.0f))
    {
      kvxWarningMacro(<< "Reference projector " << m_Reference << " color " << c << ": measurement "
                      << mean[c] << " or gold value " << m_GoldMeasurements[c]
                      << " is 0, the multiplier stays " << m[c]);
      continue;
    }
    m[c] = double(mean[c]) / double(m_GoldMeasurements[c]);
    kvxMessageMacro(<< "multiplier reference projector " << m_Reference << " color " << c << ":"
                    << m[c]);
  }
}

void ProjectorColorBalanceReferenceHelper::MultiplierFromSeams(int const &d, int const *neighbors,
                                                               int const *sides, int const &n)
{
  double *m = m_Multipliers->GetTuple(d);
  for (int c = 0; c < 3; ++c)
  {
    double sum = 0.0;
    int used = 0;
    for (int t = 0; t < n; ++t)
    {
      double const own = Measured(d, sides[t])[c];
      double const other = Measured(neighbors[t], Opposite(sides[t]))[c];
      // A side without pixels measures 0: the seam says nothing.
      if (!(own > 0.0) || !(other > 0.0))
      {
        kvxWarningMacro(<< "Projector " << d << " side " << sides[t] << " and projector "
                        << neighbors[t] << " color " << c << ": a measurement is 0, "
                        << "the seam is left out");
        continue;
      }
      sum += own / other * m_Multipliers->GetTuple(neighbors[t])[c];
      ++used;
    }
    if (used == 0)
    {
      kvxWarningMacro(<< "Projector " << d << " color " << c << ": no seam measured, "
                      << "the multiplier stays " << m[c]);
      continue;
    }
    m[c] = sum / used;
    kvxMessageMacro(<< "multiplier projector " << d << " color " << c << ":" << m[c]);
  }
}

void ProjectorColorBalanceReferenceHelper::ComputeMultipliers()
{
  int const n = m_ProjectorCount;
  if (n <= 0 || !m_DisplaySelectionHelper)
  {
    return;
  }
  if (!m_Multipliers)
  {
    auto m = NewTuples<TupleArray<double, 3>>(n);
    if (!m)
    {
      return;
    }
    m->Fill(1.0);
    SetCountedObject(m_Multipliers, m.Get());
  }
  if (!m_CompareFlags)
  {
    auto f = MakeNew<DataArray<int>>();
    f->SetNumElements(unsigned(4 * n));
    if (f->Allocate() != 0)
    {
      return;
    }
    f->Fill(0);
    SetCountedObject(m_CompareFlags, f.Get());
  }
  if (!m_Measurements[0] || m_Measurements[0]->GetNumTuple() < 4 * n || m_Reference < 0 ||
      m_Reference >= n)
  {
    kvxErrorMacro(<< "No measurements of " << n << " projectors or no reference (" << m_Reference
                  << ") to compute multipliers from");
    return;
  }
  if (AreGoldMeasurementsSet())
  {
    ReferenceMultiplierFromGold();
  }

  // Breadth first from the reference: 0 unseen, 1 queued, 2 processed.
  std::vector<int> state(size_t(n), 0);
  std::deque<int> queue;
  queue.push_back(m_Reference);
  state[size_t(m_Reference)] = 1;
  while (!queue.empty())
  {
    int const d = queue.front();
    queue.pop_front();
    state[size_t(d)] = 2;
    int neighbors[4];
    int sides[4];
    int found = 0;
    for (int s = 0; s < 4; ++s)
    {
      int const k = m_DisplaySelectionHelper->GetNeighbor(d, s);
      if (k >= 0 && k < n && state[size_t(k)] == 2)
      {
        neighbors[found] = k;
        sides[found] = s;
        ++found;
        (*m_CompareFlags)[unsigned(4 * d + s)] = 1;
      }
    }
    if (d != m_Reference)
    {
      MultiplierFromSeams(d, neighbors, sides, found);
    }
    for (int s = 0; s < 4; ++s)
    {
      int const k = m_DisplaySelectionHelper->GetNeighbor(d, s);
      if (k >= 0 && k < n && state[size_t(k)] == 0)
      {
        queue.push_back(k);
        state[size_t(k)] = 1;
      }
    }
  }
}

void ProjectorColorBalanceReferenceHelper::ComputeTargets()
{
  ComputeMultipliers();
  if (!m_Measurements[0] || !m_Multipliers)
  {
    return;
  }
  int const tuples = m_Measurements[0]->GetNumTuple();
  if (!m_Targets || m_Targets->GetNumTuple() != tuples)
  {
    auto t = NewTuples<TupleArray<float, 3>>(tuples);
    if (!t)
    {
      return;
    }
    SetCountedObject(m_Targets, t.Get());
  }
  for (int b = 0; b < m_ProjectorCount && 4 * b + 3 < tuples; ++b)
  {
    double const *m = m_Multipliers->GetTuple(b);
    for (int s = 0; s < 4; ++s)
    {
      for (int c = 0; c < 3; ++c)
      {
        m_Targets->GetTuple(4 * b + s)[c] = float(Measured(b, s)[c] / m[c]);
      }
    }
  }
}

void ProjectorColorBalanceReferenceHelper::ScaleColorToLimit(float const *limit,
                                                             float const *colour, int const &sign,
                                                             float *result)
{
  double const L[3] = {limit[0], limit[1], limit[2]};
  double const v[3] = {colour[0], colour[1], colour[2]};
  int k = 0;
  if (sign >= 0)
  {
    k = L[1] * v[0] > L[0] * v[1] ? 0 : 1;
    k = L[k] * v[2] < L[2] * v[k] ? k : 2;
  }
  else
  {
    k = L[1] * v[0] < L[0] * v[1] ? 0 : 1;
    k = L[k] * v[2] > L[2] * v[k] ? k : 2;
  }
  if (!(v[k] != 0.0))
  {
    kvxWarningMacro(<< "Colour " << colour[0] << " " << colour[1] << " " << colour[2]
                    << " has no hue to scale to its limit; it is kept");
    for (int c = 0; c < 3; ++c)
    {
      result[c] = colour[c];
    }
    return;
  }
  double const scale = L[k] / v[k];
  for (int c = 0; c < 3; ++c)
  {
    result[c] = float(v[c] * scale);
  }
  result[k] = limit[k];
}

void ProjectorColorBalanceReferenceHelper::ApplyLimits(float const *upper, float const *lower,
                                                       float *gold)
{
  float v[3];
  if (AreGoldMeasurementsSet())
  {
    for (int c = 0; c < 3; ++c)
    {
      v[c] = m_GoldMeasurements[c];
    }
  }
  else
  {
    GetReferenceMeasurements(v);
  }
  float low[3];
  float high[3];
  ScaleColorToLimit(lower, v, -1, low);
  ScaleColorToLimit(upper, v, +1, high);
  bool narrow = false;
  for (int c = 0; c < 3; ++c)
  {
    if (low[c] > high[c])
    {
      kvxErrorMacro(<< "Upper limited targets are smaller than the lower "
                    << "limited targets - reference projector has too "
                    << "narrow a range of acceptable measurements.");
      narrow = true;
    }
  }
  for (int c = 0; c < 3; ++c)
  {
    m_GoldMeasurements[c] = narrow ? (low[c] + high[c]) / 2.0f : high[c];
    if (gold)
    {
      gold[c] = m_GoldMeasurements[c];
    }
  }
}

void ProjectorColorBalanceReferenceHelper::SwitchReference(int const &p)
{
  float P[3];
  float R[3];
  GetComparedMeasurements(p, P);
  GetReferenceMeasurements(R);
  float const *V = AreGoldMeasurementsSet() ? m_GoldMeasurements : R;
  float T[3];
  ScaleColorToLimit(P, V, +1, T);
  kvxMessageMacro(<< "Reference Projector Measurements: " << R[0] << " " << R[1] << " " << R[2]);
  kvxMessageMacro(<< "Saturation Projector Measurements: " << P[0] << " " << P[1] << " " << P[2]);
  kvxMessageMacro(<< "NewTargets: " << T[0] << " " << T[1] << " " << T[2]);
  m_PreviousReference = m_Reference;
  m_Reference = p;
  ReleaseCountedObject(m_OldCompareFlags);
  m_OldCompareFlags = m_CompareFlags;
  m_CompareFlags = nullptr;
  if (m_Multipliers)
  {
    for (int b = 0; b < m_Multipliers->GetNumTuple(); ++b)
    {
      double *m = m_Multipliers->GetTuple(b);
      for (int c = 0; c < 3; ++c)
      {
        if (P[c] > 0.0f && T[c] > 0.0f)
        {
          m[c] = double(P[c]) / double(T[c]);
        }
        else
        {
          kvxWarningMacro(<< "Projector " << b << " color " << c << ": the new reference "
                          << "measures 0, the multiplier stays " << m[c]);
        }
      }
    }
  }
  ComputeTargets();
}
} // namespace kvx

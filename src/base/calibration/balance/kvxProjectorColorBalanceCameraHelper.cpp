#include "kvxProjectorColorBalanceCameraHelper.h"

#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorColorBalanceDisplaySelectionHelper.h"
#include "kvxSetGet.h"

#include <deque>

namespace kvx
{
ProjectorColorBalanceCameraHelper::~ProjectorColorBalanceCameraHelper()
{
  ReleaseCountedObject(m_DisplaySelectionHelper);
}

void ProjectorColorBalanceCameraHelper::SetDisplaySelectionHelper(
    ProjectorColorBalanceDisplaySelectionHelper *helper)
{
  SetCountedObject(m_DisplaySelectionHelper, helper);
}

bool ProjectorColorBalanceCameraHelper::Saw(int const &camera, int const &p) const
{
  ProjectorCalibrationBase *calibration =
      m_DisplaySelectionHelper ? m_DisplaySelectionHelper->GetCalibration(p) : nullptr;
  return calibration && calibration->GetBrightImage(camera) != nullptr;
}

TupleArray<float, 3> *ProjectorColorBalanceCameraHelper::MergeCameraMeasurements(
    std::vector<TupleArray<float, 3> *> const &sets)
{
  int const n = m_ProjectorCount;
  int const cameras = std::min(m_NumCameras, int(sets.size()));
  for (int i = 0; i < cameras; ++i)
  {
    if (!sets[size_t(i)] || sets[size_t(i)]->GetNumTuple() < 4 * n)
    {
      kvxErrorMacro(<< "Camera " << i << " has no measurements of " << n << " projectors");
      return nullptr;
    }
  }
  // The start: the first camera that saw the start projector; without one
  // (or without a start) the first camera that saw any projector of the
  // layer, from the lowest position it saw.
  int start = m_StartProjector >= 0 && m_StartProjector < n ? m_StartProjector : -1;
  int first = -1;
  for (int i = 0; i < cameras && start >= 0 && first < 0; ++i)
  {
    first = Saw(i, start) ? i : -1;
  }
  for (int i = 0; i < cameras && first < 0; ++i)
  {
    for (int p = 0; p < n && first < 0; ++p)
    {
      if (Saw(i, p))
      {
        first = i;
        start = p;
      }
    }
  }
  if (first < 0)
  {
    kvxErrorMacro(<< "No camera saw a projector of the layer");
    return nullptr;
  }
  auto *result = TupleArray<float, 3>::New();
  result->DeepCopy(*sets[size_t(first)]);
  result->SetNumTuple(sets[size_t(first)]->GetNumTuple());
  std::vector<bool> merged(size_t(cameras), false);
  merged[size_t(first)] = true;

  auto sideSum = [&](int camera, int p, int c)
  {
    double s = 0.0;
    for (int side = 0; side < 4; ++side)
    {
      s += sets[size_t(camera)]->GetTuple(4 * p + side)[c];
    }
    return s;
  };
  std::vector<int> state(size_t(n), 0);
  std::deque<int> queue{start};
  state[size_t(start)] = 1;
  while (!queue.empty())
  {
    int const f = queue.front();
    queue.pop_front();
    state[size_t(f)] = 2;
    for (int i = 0; i < cameras; ++i)
    {
      if (merged[size_t(i)] || !Saw(i, f))
      {
        continue;
      }
      double ratio[3];
      bool defined = true;
      for (int c = 0; c < 3; ++c)
      {
        double sum = 0.0;
        int count = 0;
        for (int j = 0; j < cameras; ++j)
        {
          if (merged[size_t(j)] && Saw(j, f))
          {
            sum += sideSum(j, f, c);
            ++count;
          }
        }
        double const own = sideSum(i, f, c);
        defined = defined && count > 0 && own > 0.0;
        ratio[c] = defined ? sum / (count * own) : 0.0;
      }
      if (!defined)
      {
        // Nothing to scale this camera by here; another projector may join it.
        kvxWarningMacro(<< "Camera " << i << " has no defined ratio to the merged cameras "
                        << "through projector " << f << "; it is not merged there");
        continue;
      }
      for (int q = 0; q < n; ++q)
      {
        if (q == f || !Saw(i, q))
        {
          continue;
        }
        for (int side = 0; side < 4; ++side)
        {
          float const *from = sets[size_t(i)]->GetTuple(4 * q + side);
          float *to = result->GetTuple(4 * q + side);
          for (int c = 0; c < 3; ++c)
          {
            to[c] = float(from[c] * ratio[c]);
          }
        }
      }
      merged[size_t(i)] = true;
    }
    for (int s = 0; s < 4; ++s)
    {
      int const k = m_DisplaySelectionHelper->GetNeighbor(f, s);
      if (k >= 0 && k < n && state[size_t(k)] == 0)
      {
        queue.push_back(k);
        state[size_t(k)] = 1;
      }
    }
  }
  return result;
}
} // namespace kvx

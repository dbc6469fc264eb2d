#include "kvxCameraWeightCalculator.h"

#include "kvxConnectivityUtility.h"
#include "kvxLog.h"
#include "kvxSmartPointer.h"

#include <algorithm>

namespace kvx
{
CameraWeightCalculator::~CameraWeightCalculator()
{
  ReleaseCountedObject(m_SpatialConnectivity);
}

void CameraWeightCalculator::SetNumCamera(int const &n)
{
  m_NumCamera = n;
  size_t const count = n > 0 ? static_cast<size_t>(n) : 0;
  m_XSpanInverse.assign(count, 1.0);
  m_YSpanInverse.assign(count, 1.0);
  m_XOffset.assign(count, 0);
  m_YOffset.assign(count, 0);
  m_XRising.assign(count, 0);
  m_YRising.assign(count, 0);
  m_XFalling.assign(count, 0);
  m_YFalling.assign(count, 0);
}

bool CameraWeightCalculator::DoesCameraSeeProjector(int const &camera, int const &projector) const
{
  // The fast test has no range checks of its own.
  if (!m_SpatialConnectivity || !m_SpatialConnectivity->IsInitialized() || camera < 0 ||
      camera >= m_SpatialConnectivity->GetNumCamera() || projector < 0 ||
      projector >= m_SpatialConnectivity->GetNumProjector())
  {
    return false;
  }
  return m_SpatialConnectivity->DoesCameraSeeProjectorFast(camera, projector);
}

int CameraWeightCalculator::GetNumCameraThatSeeProjector(int const &projector) const
{
  int n = 0;
  for (int c = 0; c < m_NumCamera; ++c)
  {
    if (DoesCameraSeeProjector(c, projector))
    {
      ++n;
    }
  }
  return n;
}

void CameraWeightCalculator::ResetToNoBlend()
{
  std::fill(m_XRising.begin(), m_XRising.end(), 0);
  std::fill(m_YRising.begin(), m_YRising.end(), 0);
  std::fill(m_XFalling.begin(), m_XFalling.end(), 0);
  std::fill(m_YFalling.begin(), m_YFalling.end(), 0);
}

int CameraWeightCalculator::CountSeenWithoutGap(int const &camera,
                                                DataArray<int> const &chain) const
{
  int n = 0;
  for (unsigned int k = 1; k < chain.GetNumElements(); ++k)
  {
    if (!DoesCameraSeeProjector(camera, chain[k]))
    {
      break;
    }
    ++n;
  }
  return n;
}

void CameraWeightCalculator::GetChains(int const &projector, SpatialDirection const &first,
                                       SpatialDirection const &second,
                                       VarArray<ChainInfo> &records) const
{
  auto firstChain = MakeNew<DataArray<int>>();
  auto secondChain = MakeNew<DataArray<int>>();
  if (!firstChain || !secondChain)
  {
    kvxErrorMacro(<< "Unable to allocate the projector chains");
    return;
  }
  bool looped = false;
  // A failed walk leaves what it found; the counts then stop short.
  ConnectivityUtility::LocalRectilinear::FindProjectorChainInProjectorInputSpace(
      m_SpatialConnectivity, projector, first, false, firstChain, looped);
  ConnectivityUtility::LocalRectilinear::FindProjectorChainInProjectorInputSpace(
      m_SpatialConnectivity, projector, second, false, secondChain, looped);
  for (int c = 0; c < m_NumCamera; ++c)
  {
    if (!DoesCameraSeeProjector(c, projector))
    {
      continue;
    }
    ChainInfo info;
    info.Camera = c;
    info.NumSecond = CountSeenWithoutGap(c, *secondChain);
    info.NumFirst = CountSeenWithoutGap(c, *firstChain);
    records.Append(info);
  }
}

void CameraWeightCalculator::GetProjectorOverlapPosition(int const &camera,
                                                         VarArray<ChainInfo> const &records,
                                                         bool &rising, bool &falling, int &span,
                                                         int &offset) const
{
  rising = false;
  falling = false;
  span = -1;
  offset = 0;
  int ownSecond = -1;
  int ownFirst = -1;
  for (int k = 0; k < records.GetNumElements(); ++k)
  {
    if (records[k].Camera == camera)
    {
      ownSecond = records[k].NumSecond;
      ownFirst = records[k].NumFirst;
    }
  }
  for (int k = 0; k < records.GetNumElements(); ++k)
  {
    ChainInfo const &o = records[k];
    if (o.Camera == camera)
    {
      continue;
    }
    // The system has always reported this for every other camera: the rule
    // below is only right for two cameras.
    OutputWindowError("ERROR:.\\kvxCameraWeightCalculator, 294: wrong for 3 cameras\n");
    bool const r = ownSecond < o.NumSecond;
    bool const s = ownFirst < o.NumFirst;
    int const m = std::min(ownSecond, o.NumSecond);
    int const g = ownFirst <= o.NumFirst ? m + ownFirst + 1 : o.NumFirst;
    if ((r || s) && g > span)
    {
      rising = rising || r;
      falling = falling || s;
      span = g;
      offset = m;
    }
  }
  if (span <= 0)
  {
    span = 1;
  }
}

void CameraWeightCalculator::SetProjector(int const &projector, Rectangle const &rect)
{
  m_ProjectorNum = projector;
  ResetToNoBlend();
  if (GetNumCameraThatSeeProjector(projector) <= 1)
  {
    return;
  }
  VarArray<ChainInfo> horizontal(1);
  VarArray<ChainInfo> vertical(1);
  GetChains(projector, DIRECTION_PLUS_X, DIRECTION_MINUS_X, horizontal);
  GetChains(projector, DIRECTION_PLUS_Y, DIRECTION_MINUS_Y, vertical);
  for (int k = 0; k < horizontal.GetNumElements(); ++k)
  {
    int const c = horizontal[k].Camera;
    bool rising = false;
    bool falling = false;
    int span = 1;
    int offset = 0;
    GetProjectorOverlapPosition(c, horizontal, rising, falling, span, offset);
    m_XOffset[c] = offset;
    m_XRising[c] = rising ? 1 : 0;
    m_XFalling[c] = falling ? 1 : 0;
    m_XSpanInverse[c] = 1.0 / span;
  }
  for (int k = 0; k < vertical.GetNumElements(); ++k)
  {
    int const c = vertical[k].Camera;
    bool rising = false;
    bool falling = false;
    int span = 1;
    int offset = 0;
    GetProjectorOverlapPosition(c, vertical, rising, falling, span, offset);
    m_YOffset[c] = offset;
    m_YRising[c] = rising ? 1 : 0;
    m_YFalling[c] = falling ? 1 : 0;
    m_YSpanInverse[c] = 1.0 / span;
  }
  m_XScale = 1.0 / (static_cast<double>(rect.GetMaxX()) - rect.GetMinX());
  m_XOrigin = rect.GetMinX();
  m_YScale = 1.0 / (static_cast<double>(rect.GetMaxY()) - rect.GetMinY());
  m_YOrigin = rect.GetMinY();
}

double CameraWeightCalculator::GetCameraWeight(int const &camera, float const &x,
                                               float const &y) const
{
  if (camera < 0 || camera >= m_NumCamera)
  {
    kvxErrorMacro(<< "Camera " << camera << " is not one of the " << m_NumCamera << " cameras");
    return 0.0;
  }
  size_t const c = static_cast<size_t>(camera);
  double const u = ((x - m_XOrigin) * m_XScale + m_XOffset[c]) * m_XSpanInverse[c];
  double const v = ((y - m_YOrigin) * m_YScale + m_YOffset[c]) * m_YSpanInverse[c];
  double b = 1.0;
  if (m_XRising[c])
  {
    b = u;
    if (m_YRising[c] && u > 0.5)
    {
      b = 1.0 - u;
    }
  }
  else if (m_XFalling[c])
  {
    b = 1.0 - u;
  }
  if (m_YRising[c])
  {
    return v > 0.5 ? b * (1.0 - v) : b * v;
  }
  if (m_YFalling[c])
  {
    return b * (1.0 - v);
  }
  return b;
}

Vector2 CameraWeightCalculator::ConvertWeightedResultsToRealResult(int const &n, double const *xs,
                                                                   double const *ys,
                                                                   double *weights,
                                                                   double &weightSum,
                                                                   int const &divisor)
{
  if (n == 1)
  {
    return Vector2(static_cast<float>(xs[0]), static_cast<float>(ys[0]));
  }
  if (weightSum != 0.0)
  {
    double newSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
      double const t = weights[i] / weightSum;
      weights[i] = (3.0 - 2.0 * t) * t * t;
      newSum += weights[i];
    }
    weightSum = newSum;
    double x = 0.0;
    double y = 0.0;
    for (int i = 0; i < n; ++i)
    {
      x += xs[i] * weights[i];
      y += ys[i] * weights[i];
    }
    return Vector2(static_cast<float>(x / weightSum), static_cast<float>(y / weightSum));
  }
  if (n != 0)
  {
    OutputWindowWarning("WARNING:.\\kvxCameraWeightCalculator, 373: This should be rare -- many "
                        "cameras, all weights are zero\n");
    double x = 0.0;
    double y = 0.0;
    for (int i = 0; i < n; ++i)
    {
      x += xs[i];
      y += ys[i];
    }
    return Vector2(static_cast<float>(x / divisor), static_cast<float>(y / divisor));
  }
  return Vector2(-5.0f, -5.0f);
}
} // namespace kvx

// kvx::RegionSelector picks, out of the connected bright regions of a camera
// picture of a projected spot grid, the regions that are grid spots: those
// whose brightness and area fit the expected values. While too few spots are
// found it loosens its thresholds step by step.
//
//   s->SetExpectedNumber(40 * 25); s->SetExpectedSize(120); s->SetExpectedBrightness(600);
//   kvx::Stack<kvx::ConnectedRegion> *spots = s->Select(regions);   // the caller deletes it
#ifndef kvxRegionSelector_h
#define kvxRegionSelector_h

#include "kvxConnectedRegion.h"
#include "kvxData2D.h"
#include "kvxObject.h"
#include "kvxRegionOrder.h"
#include "kvxStack.h"

namespace kvx
{
class RegionSelector : public Object
{
public:
  kvxTypeMacro(RegionSelector, Object);
  kvxNewMacro(RegionSelector);

  void SetExpectedNumber(int const &v) { m_ExpectedNumber = v; }
  int GetExpectedNumber() const { return m_ExpectedNumber; }
  void SetExpectedSize(int const &v) { m_ExpectedSize = v; }
  int GetExpectedSize() const { return m_ExpectedSize; }
  void SetExpectedBrightness(int const &v) { m_ExpectedBrightness = v; }
  int GetExpectedBrightness() const { return m_ExpectedBrightness; }
  void SetBrightnessLowThresh(float const &v) { m_BrightnessLowThresh = v; }
  float GetBrightnessLowThresh() const { return m_BrightnessLowThresh; }
  void SetSizeLowThresh(float const &v) { m_SizeLowThresh = v; }
  float GetSizeLowThresh() const { return m_SizeLowThresh; }
  void SetSizeHighThresh(float const &v) { m_SizeHighThresh = v; }
  float GetSizeHighThresh() const { return m_SizeHighThresh; }
  void SetTryReallyHardToGetAllSpots(bool const &v) { m_TryReallyHardToGetAllSpots = v; }
  bool GetTryReallyHardToGetAllSpots() const { return m_TryReallyHardToGetAllSpots; }

  // Sorts `regions` in place by size, ascending, and returns a new stack of
  // the selected regions, which the caller owns and deletes (in selection
  // order: ascending size after the first walk, descending after a retry).
  // A null input gives an empty stack.
  Stack<ConnectedRegion> *Select(Stack<ConnectedRegion> *regions);

  // Marks the centre pixel of every region of more than 20 pixels: channel 0
  // 255, channel 2 0, channel 1 the size relative to maxSize (255 at or
  // above it). Centres outside the image are skipped.
  static void DepictRegions(Data2D<unsigned char, 3> *image, Stack<ConnectedRegion> const *regions,
                            int const &maxSize);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  RegionSelector() = default;
  ~RegionSelector() override = default;

  // One loosening pass from the largest region to the smallest; the result
  // is refilled, brightLow may move down.
  void Retry(Stack<ConnectedRegion> const &sorted, Stack<ConnectedRegion> &result, unsigned sizeLow,
             unsigned const &sizeHigh, unsigned &brightLow);
  // May replace sizeLow by the size of the region at the cut below which
  // exactly ExpectedNumber regions would be taken.
  void TryReallyHardToGetAllSpots(Stack<ConnectedRegion> const &sorted,
                                  ConnectedRegion const &smallest, int const &numSelected,
                                  unsigned &sizeLow);
  // Reports the last n regions of the result as selected.
  static void ReportLastFewSpots(Stack<ConnectedRegion> const &result, int const &n);

private:
  int m_ExpectedNumber = 0;
  int m_ExpectedSize = 0;
  int m_ExpectedBrightness = 0;
  float m_BrightnessLowThresh = 0.6f;
  float m_SizeLowThresh = 0.6f;
  float m_SizeHighThresh = 2.25f;
  bool m_TryReallyHardToGetAllSpots = false;

  kvxNoCopyMacro(RegionSelector);
};
} // namespace kvx

#endif

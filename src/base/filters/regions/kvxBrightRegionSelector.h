// kvx::BrightRegionSelector finds the region a projector lights in a camera
// picture taken while it shows a solid colour: it runs its
// kvx::DetermineBrightRegion filter with its thresholds, measures the mask
// roughly, rejects regions that are too small, too skewed or cut off by the
// picture's border (error codes whose texts name the projector, counted
// from 1), optionally trims light that leaks past the projector's edges, and
// fills small gaps of the mask.
//
//   auto *s = kvx::BrightRegionSelector::New();
//   s->GetBrightFilter()->SetInput(picture);
//   s->GetBrightFilter()->SetOutputImageSizeToInputImageSize();
//   s->GetBrightFilter()->SetColorChannelShown(-1);
//   s->SetInitialHighThreshold(0.5f); s->SetMaxSkew(3.0f); ...
//   if (s->Update() == 0) use(s->GetBrightFilter()->GetOutput(), s->GetBrightX());
#ifndef kvxBrightRegionSelector_h
#define kvxBrightRegionSelector_h

#include "kvxDetermineBrightRegion.h"
#include "kvxObject.h"

namespace kvx
{
class BrightRegionSelector : public Object
{
public:
  kvxTypeMacro(BrightRegionSelector, Object);
  static BrightRegionSelector *New();

  using Filter = DetermineBrightRegion<Data2D<unsigned char, 3>>;

  void SetInitialHighThreshold(float const &v) { m_InitialHighThreshold = v; }
  float GetInitialHighThreshold() const { return m_InitialHighThreshold; }
  void SetHighThresholdStepMultiplier(float const &v) { m_HighThresholdStepMultiplier = v; }
  float GetHighThresholdStepMultiplier() const { return m_HighThresholdStepMultiplier; }
  void SetMinRegionSizeX(int const &v) { m_MinRegionSizeX = v; }
  int GetMinRegionSizeX() const { return m_MinRegionSizeX; }
  void SetMinRegionSizeY(int const &v) { m_MinRegionSizeY = v; }
  int GetMinRegionSizeY() const { return m_MinRegionSizeY; }
  void SetMaxSkew(float const &v) { m_MaxSkew = v; }
  float GetMaxSkew() const { return m_MaxSkew; }
  void SetSeperateWidthHeightCalculation(bool const &v) { m_SeperateWidthHeightCalculation = v; }
  bool GetSeperateWidthHeightCalculation() const { return m_SeperateWidthHeightCalculation; }
  void SetCheckForRegionTouchesEdgeOfImage(int const &v) { m_CheckForRegionTouchesEdgeOfImage = v; }
  int GetCheckForRegionTouchesEdgeOfImage() const { return m_CheckForRegionTouchesEdgeOfImage; }
  int GetBrightX() const { return m_BrightX; }
  int GetBrightY() const { return m_BrightY; }
  void SetStopLightLeakage(int const &v) { m_StopLightLeakage = v; }
  int GetStopLightLeakage() const { return m_StopLightLeakage; }
  // Zero-based; messages show it plus 1.
  void SetProjectorNumForErrorMessages(int const &v) { m_ProjectorNumForErrorMessages = v; }
  int GetProjectorNumForErrorMessages() const { return m_ProjectorNumForErrorMessages; }
  void SetMinimumBrightRegionSize(int const &v) { m_MinimumBrightRegionSize = v; }
  int GetMinimumBrightRegionSize() const { return m_MinimumBrightRegionSize; }
  void SetBrightFilter(Filter *const f) { SetCountedObject(m_BrightFilter, f); }
  Filter *GetBrightFilter() const { return m_BrightFilter; }

  // 0 or the first failure: the filter's code (logged as "Failed to find
  // bright region, err: "), 12 too small, 14 too skewed, 13 cut off by the
  // border (all three with custom texts). After 0 the mask is the filter's
  // output, the rough size BrightX x BrightY.
  int Update();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  BrightRegionSelector();
  ~BrightRegionSelector() override;

  // The size and skew tests of a rough size: 0, or the code and text of
  // the first that fails.
  int CheckSize(int width, int height) const;
  // The border test: the error line and code 13 when the mask touches the
  // picture's first or last row or column, else 0.
  int CheckBrightRegionTouchesEdgeOfRegion();
  // Its error line and code when `touches`, else 0.
  int BorderError(bool touches) const;
  // Trims the mask to the part enclosed by strong colour edges around its
  // centre; 0, or the code of the step that ended it (the mask then stays).
  int StopLeakage();

private:
  float m_InitialHighThreshold = -1.0f;
  float m_HighThresholdStepMultiplier = 0.7f;
  int m_MinRegionSizeX = -1;
  int m_MinRegionSizeY = -1;
  float m_MaxSkew = -1.0f;
  bool m_SeperateWidthHeightCalculation = false;
  int m_CheckForRegionTouchesEdgeOfImage = -1;
  int m_BrightX = -1;
  int m_BrightY = -1;
  int m_StopLightLeakage = -1;
  int m_ProjectorNumForErrorMessages = -1;
  int m_MinimumBrightRegionSize = 0;
  Filter *m_BrightFilter = nullptr;

  kvxNoCopyMacro(BrightRegionSelector);
};
} // namespace kvx

#endif

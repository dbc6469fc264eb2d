// kvx::DetermineBrightRegion<Data2D<unsigned char,3>> finds, in a camera
// picture of a projector showing a solid colour on a dark scene, the region
// the projector lights: a one-channel mask (200 inside, 0 outside) of the
// picture's size. It separates lit from dark pixels by the brightness
// histogram, labels the lit pixels into colour-connected regions and picks
// the largest region that is bright enough, lowering its brightness
// threshold step by step. kvx::BrightRegionSelector owns one and feeds it its
// thresholds; on its own:
//
//   f->SetInput(picture); f->SetOutputImageSizeToInputImageSize();
//   f->SetInitialHighThreshold(0.5f); f->SetColorChannelShown(-1);
//   if (f->Update() == 0) mask = f->GetOutput();
#ifndef kvxDetermineBrightRegion_h
#define kvxDetermineBrightRegion_h

#include "kvxBinnedColorCounts.h"
#include "kvxData2D.h"
#include "kvxImageConnectivity.h"
#include "kvxImageToImageFilter.h"
#include "kvxRunLengthEncodedImage.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kvx
{
template <class TInput>
class DetermineBrightRegion : public ImageToImageFilter<TInput, Data2D<unsigned char, 1>>
{
public:
  using Superclass = ImageToImageFilter<TInput, Data2D<unsigned char, 1>>;
  using Labelling = ImageConnectivity<TInput, PixelCompare<unsigned char, 3>>;

  char const *GetClassName() const override { return "DetermineBrightRegion"; }
  static DetermineBrightRegion *New() { return new (std::nothrow) DetermineBrightRegion; }

  // Mask value of the lit region.
  static constexpr unsigned char RegionValue = 200;

  unsigned int GetAverageIntensity() const { return m_AverageIntensity; }
  void SetAverageIntensity(unsigned int const &v) { m_AverageIntensity = v; }
  int GetNotFound() const { return m_NotFound; }
  void SetNotFound(int const &v) { m_NotFound = v; }
  int GetDoLowThresholdByColor() const { return m_DoLowThresholdByColor; }
  void SetDoLowThresholdByColor(int const &v) { m_DoLowThresholdByColor = v; }
  int GetVeryConservativeLowThresh() const { return m_VeryConservativeLowThresh; }
  void SetVeryConservativeLowThresh(int const &v) { m_VeryConservativeLowThresh = v; }
  float GetConnectivityFactor() const { return m_ConnectivityFactor; }
  void SetConnectivityFactor(float const &v) { m_ConnectivityFactor = v; }
  int GetMaxSizeImperfectionTofix() const { return m_MaxSizeImperfectionTofix; }
  void SetMaxSizeImperfectionTofix(int const &v) { m_MaxSizeImperfectionTofix = v; }
  // -1: the projector shows white; 0, 1, 2 (or anything else): one channel.
  int GetColorChannelShown() const { return m_ColorChannelShown; }
  void SetColorChannelShown(int const &v) { m_ColorChannelShown = v; }
  float GetInitialHighThreshold() const { return m_InitialHighThreshold; }
  void SetInitialHighThreshold(float const &v) { m_InitialHighThreshold = v; }
  float GetHighThresholdStepMultiplier() const { return m_HighThresholdStepMultiplier; }
  void SetHighThresholdStepMultiplier(float const &v) { m_HighThresholdStepMultiplier = v; }
  int GetMinimumBrightRegionSize() const { return m_MinimumBrightRegionSize; }
  void SetMinimumBrightRegionSize(int const &v) { m_MinimumBrightRegionSize = v; }
  // 0: the one lit region; -1: every lit region of at least the minimum
  // size (a bezel lit in pieces), all of them in the mask.
  int GetRegionSetting() const { return m_RegionSetting; }
  void SetRegionSetting(int const &v) { m_RegionSetting = v; }
  // With every region kept: a region must also hold this fraction of the
  // largest region's pixels (0: no such bound).
  float GetRelativeSize() const { return m_RelativeSize; }
  void SetRelativeSize(float const &v) { m_RelativeSize = v; }
  // Optional run-length copy of the mask, kept and released here; the
  // calibration library attaches and fills it after a successful run.
  void SetCompressedOutput(RunLengthEncodedImage<unsigned char> *const c)
  {
    SetCountedObject(m_CompressedOutput, c);
  }
  RunLengthEncodedImage<unsigned char> *GetCompressedOutput() const { return m_CompressedOutput; }

  // False: an Update that chooses one region leaves the output as it was
  // and keeps the choice; PaintOutput paints it then, ChosenRowRuns gives
  // its rows (kvx::BrightRegionSelector paints it with its gaps closed).
  // True, the default: Update paints it. With every region kept the output
  // is always painted.
  void SetPaintOutput(bool const &v) { m_PaintOutput = v; }
  bool GetPaintOutput() const { return m_PaintOutput; }
  // Whether the last Update chose one region.
  bool HasChosenRegion() const { return m_ChosenLabel >= 0; }
  // The chosen region into the output: RegionValue inside, 0 outside.
  void PaintOutput();
  // The chosen region's pixels of row y appended to `runs` as ascending
  // [start, end) pairs that do not touch; nothing without a choice. Safe
  // on several threads at once.
  void ChosenRowRuns(int y, std::vector<int> &runs) const;

  // 0; 18 (custom) too dark; 16 no background peak; 12 (custom) the lit
  // region does not differ from the background; 12 no region chosen (with
  // every region kept: none big enough);
  // KVX_INVALID_PARAMETERS when the output is not sized to the input.
  int Update();

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // What the histogram-threshold step finds in a picture.
  struct HistogramThresholds
  {
    int MaxColors[3] = {0, 0, 0};
    int MaxIntensity = 0;
    int LowIntensityThreshold = 0;
    int IntensityHalfWidth = 0;
    // Each at most its channel's maximum; the channel histograms only have
    // to show a background peak, so no pixel is excluded by its colour.
    int ColorThresholds[3] = {0, 0, 0};
  };

  // The histogram-threshold step alone, over the pixels inside `mask` (the
  // whole picture when null; its runs are walked, never expanded). With
  // useValley the low threshold is the valley itself; with onlyLowThreshold
  // the channel histograms are not examined. colorChannel -1: white, all
  // three channel maxima must be bright enough, else one. 0; 18 (custom)
  // too dark; the double-peak search's codes (16);
  // KVX_INVALID_PARAMETERS when the mask does not match the picture.
  static int FindHistogramThresholds(TInput const *picture,
                                     RunLengthEncodedImage<unsigned char> const *mask,
                                     int const &useValley, int const &onlyLowThreshold,
                                     int const &colorChannel, HistogramThresholds &out);

protected:
  DetermineBrightRegion() = default;
  ~DetermineBrightRegion() override;

private:
  unsigned int m_AverageIntensity = 0;
  int m_NotFound = 0;
  int m_DoLowThresholdByColor = 1;
  int m_VeryConservativeLowThresh = 0;
  float m_ConnectivityFactor = 1.0f;
  int m_MaxSizeImperfectionTofix = -1;
  int m_ColorChannelShown = -2;
  RunLengthEncodedImage<unsigned char> *m_CompressedOutput = nullptr;
  float m_InitialHighThreshold = -1.0f;
  float m_HighThresholdStepMultiplier = 0.7f;
  int m_MinimumBrightRegionSize = 100;
  int m_RegionSetting = 0;
  float m_RelativeSize = 0.0f;
  bool m_PaintOutput = true;
  int m_ChosenLabel = -1; // of the last Update, -1 without a choice

  // Kept between runs so that pictures of one size are labelled without
  // allocating a new label image each time.
  Labelling *m_Labelling = nullptr;
  // One pass gives the maxima and the four 20-bin histograms.
  detail::BinnedColorCounts m_Counts;

  // The mask of every region big enough; 12 when there is none.
  int KeepEveryRegion(Stack<ConnectedRegion> *regions, int const &count,
                      unsigned short const *labels, int64_t const &n, unsigned char *out);

  kvxNoCopyMacro(DetermineBrightRegion);
};

extern template class DetermineBrightRegion<Data2D<unsigned char, 3>>;
} // namespace kvx

#endif

// kvx::DetermineCandidateSpots<Data2D<unsigned char,3>> turns a camera
// picture of a spot pattern into candidate spots: it thresholds the picture
// inside the projector's bright region (by the brightness histogram, or by a
// fraction of the brightest pixel with an override multiplier), labels the
// remaining pixels into connected regions (its output, a 16-bit label
// image) and lists them in Regions, without the spots on a border when
// IgnoreEdgeSpots is set.
//
//   auto *f = new kvx::DetermineCandidateSpots<kvx::Data2D<unsigned char,3>>;
//   f->SetInput(picture); f->SetBrightImage(bright); f->SetColorChannelUsed(-1);
//   if (f->Update() == 0) use(f->GetRegions());
//   f->UnRegister();
#ifndef kvxDetermineCandidateSpots_h
#define kvxDetermineCandidateSpots_h

#include "kvxConnectedRegion.h"
#include "kvxData2D.h"
#include "kvxImageToImageFilter.h"
#include "kvxMonochromeImage.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxStack.h"

namespace kvx
{
template <class TInput>
class DetermineCandidateSpots : public ImageToImageFilter<TInput, MonochromeImage<unsigned short>>
{
public:
  using Superclass = ImageToImageFilter<TInput, MonochromeImage<unsigned short>>;
  static constexpr unsigned short ExcludedLabel = 65535;

  DetermineCandidateSpots() = default;
  char const *GetClassName() const override { return "DetermineCandidateSpots"; }
  static DetermineCandidateSpots *New() { return new (std::nothrow) DetermineCandidateSpots; }

  // The projector's bright region in this camera (counted); needed by the
  // main and the override update.
  void SetBrightImage(RunLengthEncodedImage<unsigned char> *b)
  {
    SetCountedObject(m_BrightImage, b);
  }
  RunLengthEncodedImage<unsigned char> *GetBrightImage() const { return m_BrightImage; }
  // The candidates of the last update; owned by the filter.
  Stack<ConnectedRegion> *GetRegions() const { return m_Regions; }
  void SetThresholdMultiplier(float const &v) { m_ThresholdMultiplier = v; }
  float GetThresholdMultiplier() const { return m_ThresholdMultiplier; }
  void SetIgnoreEdgeSpots(int const &v) { m_IgnoreEdgeSpots = v; }
  int GetIgnoreEdgeSpots() const { return m_IgnoreEdgeSpots; }
  // False leaves the output label image unwritten where the labelling can
  // do without it (what it holds is then undefined): for callers that read
  // only the regions. True, the default, writes every label.
  void SetWriteLabelImage(bool const &v) { m_WriteLabelImage = v; }
  bool GetWriteLabelImage() const { return m_WriteLabelImage; }
  // -1 white spots, 0/1/2 spots in that channel only.
  void SetColorChannelUsed(int const &v) { m_ColorChannelUsed = v; }
  int GetColorChannelUsed() const { return m_ColorChannelUsed; }
  // Strictly between 0 and 1: threshold at that fraction of the brightest
  // pixel instead of the histogram analysis.
  void SetOverrideThresholdMultiplier(float const &v) { m_OverrideThresholdMultiplier = v; }
  float GetOverrideThresholdMultiplier() const { return m_OverrideThresholdMultiplier; }

  // 0; the histogram analysis' codes (16, 18, ...); 200 when the regions
  // run out of labels (Regions then holds those found before);
  // KVX_INVALID_PARAMETERS without a matching bright image or picture.
  int Update();
  // Spots of a back camera: every pixel dimmer than lowIntensityThreshold is
  // left out; the bright region is not used for that.
  int UpdateForBackCamera(int const &lowIntensityThreshold);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ~DetermineCandidateSpots() override;

private:
  int OverrideUpdate();
  // Sizes the label image; checks the picture and (when needed) the bright
  // image against each other.
  int Prepare(bool needBright);
  // Labels the pixels that fill(labels, from, to) leaves at 0 with the
  // comparison TCompare and fills Regions, dropping border spots when
  // asked. fill(out, from, to) writes the starting label (0 or 65535) of
  // each pixel of [from, to) to out[0, to - from), for any part of the
  // picture. Free pixels whose intensity is below `floor` are excluded
  // too, tested by the labelling as it scans.
  template <class TCompare, class TFill> int Connect(int threshold, TFill fill, int floor = 0);

  RunLengthEncodedImage<unsigned char> *m_BrightImage = nullptr;
  Stack<ConnectedRegion> *m_Regions = nullptr;
  float m_ThresholdMultiplier = 1.0f;
  int m_IgnoreEdgeSpots = 0;
  bool m_WriteLabelImage = true;
  int m_ColorChannelUsed = -2;
  float m_OverrideThresholdMultiplier = -1.0f;

  kvxNoCopyMacro(DetermineCandidateSpots);
};

extern template class DetermineCandidateSpots<Data2D<unsigned char, 3>>;
} // namespace kvx

#endif

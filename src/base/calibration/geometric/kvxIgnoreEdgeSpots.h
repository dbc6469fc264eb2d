// kvx::IgnoreEdgeSpots drops the candidate spots that touch the border of the
// picture or of the projector's bright region: a spot cut by either border is
// only part of a spot, and its centre would be off.
//
//   auto *f = kvx::IgnoreEdgeSpots::New();
//   f->SetBrightImage(mask); f->SetLabelImage(labels); f->SetInputRegions(regions);
//   f->Update(); keep = f->GetOutputRegions();   // owned by the filter
#ifndef kvxIgnoreEdgeSpots_h
#define kvxIgnoreEdgeSpots_h

#include "kvxConnectedRegion.h"
#include "kvxData2D.h"
#include "kvxMonochromeImage.h"
#include "kvxObject.h"
#include "kvxSetGet.h"
#include "kvxStack.h"

namespace kvx
{
class IgnoreEdgeSpots : public Object
{
public:
  kvxTypeMacro(IgnoreEdgeSpots, Object);
  kvxNewMacro(IgnoreEdgeSpots);

  // The expanded bright-region mask, non-zero inside (counted); without
  // one only the picture border counts.
  void SetBrightImage(Data2D<unsigned char, 1> *m) { SetCountedObject(m_BrightImage, m); }
  Data2D<unsigned char, 1> *GetBrightImage() const { return m_BrightImage; }
  void SetLabelImage(MonochromeImage<unsigned short> *l) { SetCountedObject(m_LabelImage, l); }
  MonochromeImage<unsigned short> *GetLabelImage() const { return m_LabelImage; }
  // Not owned.
  void SetInputRegions(Stack<ConnectedRegion> *regions) { m_InputRegions = regions; }
  Stack<ConnectedRegion> *GetInputRegions() const { return m_InputRegions; }
  // Owned; replaced by every Update.
  Stack<ConnectedRegion> *GetOutputRegions() const { return m_OutputRegions; }

  // 0; KVX_INVALID_PARAMETERS without labels or regions, or when the mask does not
  // match the label image.
  int Update();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  IgnoreEdgeSpots() = default;
  ~IgnoreEdgeSpots() override;

private:
  Data2D<unsigned char, 1> *m_BrightImage = nullptr;
  MonochromeImage<unsigned short> *m_LabelImage = nullptr;
  Stack<ConnectedRegion> *m_InputRegions = nullptr;
  Stack<ConnectedRegion> *m_OutputRegions = nullptr;

  kvxNoCopyMacro(IgnoreEdgeSpots);
};
} // namespace kvx

#endif

// kvx::FindEdgeBlendMask<TInput,TOutput> writes, row by row, a linear ramp
// across the first overlap run of a one-channel mask into a float weight
// image. A run starts at the first set pixel of the row; a stretch of at most
// MaxGap unset pixels followed by a set one still belongs to it. Direction 0
// falls from 1 at the run's left end to 0 at its right end, direction 1
// rises; other directions write 0. A run still open at the row's last pixel
// writes nothing, nor does a run of one pixel. The filter works in place: the
// weight image handed to SetOutput keeps its values outside the runs.
//
//   auto f = kvx::MakeNew<kvx::FindEdgeBlendMask<Mask, kvx::MonochromeImage<float>>>();
//   f->SetInput(overlap); f->SetOutput(weights);
//   f->SetMaxGap(10); f->SetDirection(1); f->Update();
#ifndef kvxFindEdgeBlendMask_h
#define kvxFindEdgeBlendMask_h

#include "kvxErrorCode.h"
#include "kvxImageToImageFilter.h"
#include "kvxSetGet.h"

#include <algorithm>

namespace kvx
{
template <class TInput, class TOutput>
class FindEdgeBlendMask : public ImageToImageFilter<TInput, TOutput>
{
public:
  typedef ImageToImageFilter<TInput, TOutput> Superclass;
  char const *GetClassName() const override { return "FindEdgeBlendMask"; }
  static FindEdgeBlendMask *New() { return new (std::nothrow) FindEdgeBlendMask; }

  // The weight image to write into (counted), in place of the own output.
  void SetOutput(TOutput *weights)
  {
    if (weights)
    {
      SetCountedObject(this->m_Output, weights);
    }
  }
  void SetDirection(int const &d) { m_Direction = d; }
  int GetDirection() const { return m_Direction; }
  void SetMaxGap(int const &g) { m_MaxGap = g; }
  int GetMaxGap() const { return m_MaxGap; }

  // 0; 149 when the mask holds fewer pixels than the weight image.
  int Update()
  {
    TInput const *mask = this->m_Input;
    TOutput *out = this->m_Output;
    int const W = out->GetWidth();
    int const H = out->GetHeight();
    if (W <= 0 || H <= 0 || !out->GetDataPointer())
    {
      return KVX_SUCCESS;
    }
    if (!mask->GetDataPointer() || mask->GetWidth() != W || mask->GetHeight() < H)
    {
      kvxErrorMacro(<< "The overlap mask of " << mask->GetWidth() << " x " << mask->GetHeight()
                    << " does not cover the weight image of " << W << " x " << H);
      return KVX_INVALID_PARAMETERS;
    }
    for (int y = 0; y < H; ++y)
    {
      auto const *row = mask->GetDataPointer() + size_t(y) * W;
      int start = 0;
      while (start < W && !row[start])
      {
        ++start;
      }
      if (start == W)
      {
        continue;
      }
      int end = -1;
      for (int x = start; x < W && end < 0; ++x)
      {
        if (row[x])
        {
          continue;
        }
        int next = -1;
        for (int k = x + 1; m_MaxGap >= 1 && k < std::min(x + 1 + m_MaxGap, W); ++k)
        {
          if (row[k])
          {
            next = k;
            break;
          }
        }
        if (next < 0)
        {
          end = x;
        }
        else
        {
          x = next;
        }
      }
      // A run that reaches the right border is left as it is.
      if (end < 0)
      {
        continue;
      }
      int const n = end - start - 1;
      if (n <= 0)
      {
        continue;
      }
      // Pixel end - 1 - k gets k / n (falling ramp) or 1 - k / n (rising),
      // clamped to 0..1: the steps of 1 / n added up, without the rounding
      // that adding them would leave at the run's left end.
      auto *weights = out->GetDataPointer() + size_t(y) * W;
      for (int x = end - 1, k = 0; x >= start; --x, ++k)
      {
        float h = 0.0f;
        if (m_Direction == 0)
        {
          h = float(k) / float(n);
        }
        else if (m_Direction == 1)
        {
          h = float(n - k) / float(n);
        }
        weights[x] = std::clamp(h, 0.0f, 1.0f);
      }
    }
    return KVX_SUCCESS;
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "Direction: " << m_Direction << "\n";
    os << indent << "MaxGap: " << m_MaxGap << "\n";
  }

protected:
  FindEdgeBlendMask() = default;
  ~FindEdgeBlendMask() override = default;

  int m_Direction = 0;
  int m_MaxGap = 0;

  kvxNoCopyMacro(FindEdgeBlendMask);
};
} // namespace kvx

#endif

// kvx::NormalizeImage<TInput,TOutput> turns a picture of a projector's solid
// colour into per-pixel brightness factors: inside a mask (the projector's
// bright region) the picture is smoothed, outside it is set to black, and
// every pixel of intensity I = R + G + B other than 0 gets the factor
// Target / I in the output. The input picture is changed in place.
//
//   auto filter = kvx::MakeNew<kvx::NormalizeImage<kvx::Data2D<unsigned char, 3>,
//                                                  kvx::Data2D<float, 1>>>();
//   filter->SetInput(picture);
//   filter->SetOutputImageSizeToInputImageSize();
//   filter->SetClearOutput(1);
//   filter->SetTargetMode(0);                        // 0 max, 1 mean, 2 127
//   filter->SetMaskFromRunLengthEncodedImage(bright); // runs it
//   double target = filter->GetTarget();
//
// The smoothing is the kernel (1, 2, 1) / 4 along each row, then along each
// column, inside the mask's bounding box only; the first and last pixel of a
// row or column use (2, 1) / 3 and (1, 2) / 3, and a box one pixel wide is
// left as it is in that direction. Each pass reads the values from before
// that pass.
#ifndef kvxNormalizeImage_h
#define kvxNormalizeImage_h

#include "kvxData2D.h"
#include "kvxErrorCode.h"
#include "kvxImageToImageFilter.h"
#include "kvxImageTraits.h"
#include "kvxRunLengthEncodedImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace kvx
{
template <class TInput, class TOutput>
class NormalizeImage : public ImageToImageFilter<TInput, TOutput>
{
public:
  typedef ImageToImageFilter<TInput, TOutput> Superclass;
  typedef typename ImageTraits<TInput>::SampleType SampleType;
  char const *GetClassName() const override { return "NormalizeImage"; }
  static NormalizeImage *New() { return new (std::nothrow) NormalizeImage; }

  void SetClearOutput(int const &v) { m_ClearOutput = v; }
  int GetClearOutput() const { return m_ClearOutput; }
  // 0 the largest intensity, 1 the mean intensity inside the mask, 2 127
  // (32767 for 16-bit samples), any other value 0.
  void SetTargetMode(int const &v) { m_TargetMode = v; }
  int GetTargetMode() const { return m_TargetMode; }
  // The target of the last run.
  double GetTarget() const { return m_Target; }

  // The caller's picture becomes the output (counted), in place of the
  // filter's own; the caller sizes it like the input.
  void SetOutput(TOutput *output)
  {
    if (output)
    {
      SetCountedObject(this->m_Output, output);
    }
  }

  // Expands the run-length mask and runs the normalisation with it; 0, 89,
  // or 149 when mask, input and output differ in size.
  int SetMaskFromRunLengthEncodedImage(RunLengthEncodedImage<unsigned char> *mask)
  {
    if (!mask)
    {
      kvxErrorMacro(<< "No mask to normalise with");
      return KVX_INVALID_PARAMETERS;
    }
    UncompressedImage expanded(mask);
    if (int const err = expanded.GetError())
    {
      return err;
    }
    return UpdateWithMask(*expanded.GetImage());
  }

  // The normalisation with a mask that is non-zero inside; codes as above.
  int UpdateWithMask(Data2D<unsigned char, 1> const &mask)
  {
    TInput *input = this->m_Input;
    TOutput *output = this->m_Output;
    int const width = input->GetWidth();
    int const height = input->GetHeight();
    size_t const pixels = static_cast<size_t>(std::max(width, 0)) * std::max(height, 0);
    if (mask.GetWidth() != width || mask.GetHeight() != height || output->GetWidth() != width ||
        output->GetHeight() != height ||
        (pixels > 0 && (!input->GetDataPointer() || !mask.GetDataPointer() ||
                        !output->GetDataPointer() || input->GetNumElements() < pixels * Channels ||
                        mask.GetNumElements() < pixels || output->GetNumElements() < pixels)))
    {
      kvxErrorMacro(<< "Picture " << width << " x " << height << ", mask " << mask.GetWidth()
                    << " x " << mask.GetHeight() << " and output " << output->GetWidth() << " x "
                    << output->GetHeight() << " must have one size");
      return KVX_INVALID_PARAMETERS;
    }
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    if (mask.GetNonZeroBoundingBox(x0, y0, x1, y1))
    {
      SmoothRows(*input, x0, y0, x1, y1);
      SmoothColumns(*input, x0, y0, x1, y1);
    }
    SampleType *p = input->GetDataPointer();
    unsigned char const *m = mask.GetDataPointer();
    for (size_t i = 0; i < pixels; ++i)
    {
      if (m[i] == 0)
      {
        std::fill_n(p + Channels * i, Channels, SampleType(0));
      }
    }
    auto *out = output->GetDataPointer();
    if (m_ClearOutput)
    {
      std::fill_n(out, pixels, 0);
    }
    m_Target = FindTarget(p, m, pixels);
    for (size_t i = 0; i < pixels; ++i)
    {
      int64_t const intensity = Intensity(p + Channels * i);
      if (intensity != 0)
      {
        out[i] = static_cast<std::remove_reference_t<decltype(out[i])>>(
            m_Target / static_cast<double>(intensity));
      }
    }
    return KVX_SUCCESS;
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "ClearOutput: " << m_ClearOutput << "\n";
    os << indent << "TargetMode: " << m_TargetMode << "\n";
    os << indent << "Target: " << m_Target << "\n";
  }

protected:
  static constexpr int Channels = 3;

  NormalizeImage() = default;
  ~NormalizeImage() override = default;

  static int64_t Intensity(SampleType const *pixel)
  {
    return int64_t(pixel[0]) + int64_t(pixel[1]) + int64_t(pixel[2]);
  }

  // (1, 2, 1) / 4 inside, (2, 1) / 3 and (1, 2) / 3 at the ends, rounded.
  static SampleType Smooth(int64_t previous, int64_t current, int64_t next, bool first, bool last)
  {
    float v;
    if (first)
    {
      v = static_cast<float>(2 * current + next) * 0.33333334f;
    }
    else if (last)
    {
      v = static_cast<float>(previous + 2 * current) * 0.33333334f;
    }
    else
    {
      v = static_cast<float>(previous + 2 * current + next) * 0.25f;
    }
    return static_cast<SampleType>(std::floor(v + 0.5f));
  }

  static void SmoothRows(TInput &image, int x0, int y0, int x1, int y1)
  {
    if (x1 - x0 < 2)
    {
      return;
    }
    for (int y = y0; y < y1; ++y)
    {
      SampleType *row = image.GetPixel(0, y);
      for (int c = 0; c < Channels; ++c)
      {
        int64_t previous = 0;
        for (int x = x0; x < x1; ++x)
        {
          SampleType *s = row + Channels * x + c;
          int64_t const current = *s;
          int64_t const next = x + 1 < x1 ? int64_t(s[Channels]) : 0;
          *s = Smooth(previous, current, next, x == x0, x == x1 - 1);
          previous = current;
        }
      }
    }
  }

  // Row by row with the previous row's values from before the pass kept
  // aside, which walks memory in order.
  static void SmoothColumns(TInput &image, int x0, int y0, int x1, int y1)
  {
    if (y1 - y0 < 2)
    {
      return;
    }
    size_t const span = static_cast<size_t>(x1 - x0) * Channels;
    std::vector<SampleType> previous(span);
    std::vector<SampleType> current(span);
    for (int y = y0; y < y1; ++y)
    {
      SampleType *row = image.GetPixel(x0, y);
      SampleType const *below = y + 1 < y1 ? image.GetPixel(x0, y + 1) : nullptr;
      std::copy_n(row, span, current.begin());
      for (size_t i = 0; i < span; ++i)
      {
        row[i] =
            Smooth(previous[i], current[i], below ? int64_t(below[i]) : 0, y == y0, y == y1 - 1);
      }
      std::swap(previous, current);
    }
  }

  double FindTarget(SampleType const *p, unsigned char const *mask, size_t pixels) const
  {
    switch (m_TargetMode)
    {
    case 0:
    {
      int64_t largest = 0;
      for (size_t i = 0; i < pixels; ++i)
      {
        largest = std::max(largest, Intensity(p + Channels * i));
      }
      return static_cast<double>(largest);
    }
    case 1:
    {
      double sum = 0.0;
      size_t count = 0;
      for (size_t i = 0; i < pixels; ++i)
      {
        if (mask[i] != 0)
        {
          sum += static_cast<double>(Intensity(p + Channels * i));
          ++count;
        }
      }
      return count ? sum / static_cast<double>(count) : 0.0;
    }
    case 2:
      // Half the sample range: 127 for bytes, 32767 for 16-bit samples.
      return sizeof(SampleType) == 2 ? 32767.0 : 127.0;
    default:
      return 0.0;
    }
  }

  int m_ClearOutput = -1;
  int m_TargetMode = -1;
  double m_Target = -1.0;
  // Kept with the filter's fields; no operation reads them.
  double m_Reserved1 = -1.0;
  double m_Reserved2 = -1.0;

  kvxNoCopyMacro(NormalizeImage);
};
} // namespace kvx

#endif

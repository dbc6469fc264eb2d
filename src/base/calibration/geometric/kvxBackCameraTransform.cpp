#include "kvxBackCameraTransform.h"

#include "kvxErrorCode.h"
#include "kvxRadialLensWarp.h"

#include <cmath>

namespace kvx
{
BackCameraTransform::~BackCameraTransform()
{
  ReleaseCountedObject(m_RadialWarp);
}

void BackCameraTransform::SetRadialWarp(RadialLensWarp *warp)
{
  SetCountedObject(m_RadialWarp, warp);
}

void BackCameraTransform::SetFillColor(unsigned char r, unsigned char g, unsigned char b)
{
  m_FillColor[0] = r;
  m_FillColor[1] = g;
  m_FillColor[2] = b;
}

int BackCameraTransform::Update()
{
  Data2D<unsigned char, 3> const *in = m_Input;
  Data2D<unsigned char, 3> *out = m_Output;
  if (!m_RadialWarp || !in || !out || !in->GetDataPointer() || !out->GetDataPointer())
  {
    kvxErrorMacro(<< "Back camera transform needs a warp, an input and a sized output");
    return KVX_INVALID_PARAMETERS;
  }
  int const width = in->GetWidth();
  int const height = in->GetHeight();
  double const cx = m_RadialWarp->GetCenterX();
  double const cy = m_RadialWarp->GetCenterY();
  double const k1 = m_RadialWarp->Getk1();
  double const k2 = m_RadialWarp->Getk2();
  for (int y = 0; y < out->GetHeight(); ++y)
  {
    for (int x = 0; x < out->GetWidth(); ++x)
    {
      double const dx = x - cx;
      double const dy = y - cy;
      double const r2 = dx * dx + dy * dy;
      double const f = m_ScaleFactor * (1.0 + k1 * r2 + k2 * r2 * r2);
      double const u = cx + dx * f;
      double const v = cy + dy * f;
      unsigned char *pixel = out->GetPixel(x, y);
      // Written so that not-a-number positions are outside too.
      if (!(u >= 0.0 && v >= 0.0 && u <= width - 1 && v <= height - 1))
      {
        for (int c = 0; c < 3; ++c)
        {
          pixel[c] = m_FillColor[c];
        }
        continue;
      }
      int const x0 = int(u);
      int const y0 = int(v);
      int const x1 = x0 + 1 < width ? x0 + 1 : x0;
      int const y1 = y0 + 1 < height ? y0 + 1 : y0;
      double const fx = u - x0;
      double const fy = v - y0;
      for (int c = 0; c < 3; ++c)
      {
        double const top = in->GetPixel(x0, y0)[c] * (1 - fx) + in->GetPixel(x1, y0)[c] * fx;
        double const bottom = in->GetPixel(x0, y1)[c] * (1 - fx) + in->GetPixel(x1, y1)[c] * fx;
        pixel[c] = static_cast<unsigned char>(std::floor(top * (1 - fy) + bottom * fy + 0.5));
      }
    }
  }
  return KVX_SUCCESS;
}
} // namespace kvx

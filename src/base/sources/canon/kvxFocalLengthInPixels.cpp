#include "kvxFocalLengthInPixels.h"

#include "kvxClassInitializer.h"
#include "kvxSetGet.h"

#include <cwchar>
#include <string>

namespace kvx
{
float FocalLengthInPixels(wchar_t const *model, int const &focalLengthMM)
{
  float configured = -1.0f;
  ClassInitializer::Get("FocalLengthInPixels", configured, -1.0f, 0.0f, 100000.0f);
  if (configured > 0.0f)
  {
    return configured;
  }
  // Pixels per millimetre of focal length, by sensor; "XTi" before "XT".
  struct Row
  {
    wchar_t const *A;
    wchar_t const *B;
    double Pixels;
    double Millimetres;
  };
  static Row const rows[] = {{L"XTi", L"400", 1944.0, 10.0},
                             {L"XT", L"350", 2023.0, 10.0},
                             {L"XSi", L"450", 2073.0, 10.0},
                             {L"1Ds", L"Mark III", 2245.48, 14.0}};
  if (model)
  {
    for (Row const &row : rows)
    {
      if (std::wcsstr(model, row.A) || std::wcsstr(model, row.B))
      {
        // A picture without a focal length gives -1 mm: scaling it would
        // make a negative focal length that looks known.
        if (focalLengthMM < 0)
        {
          kvxWarningMacro(<< "The focal length of the picture is unknown (" << focalLengthMM
                          << " mm): the focal length in pixels stays unknown.");
          return -1.0f;
        }
        return float(double(focalLengthMM) * row.Pixels / row.Millimetres);
      }
    }
    std::string narrow;
    for (wchar_t const *c = model; *c; ++c)
    {
      narrow += (*c >= 0 && *c < 128) ? char(*c) : '?';
    }
    kvxMessageMacro(<< "Unknown camera model for the focal length in pixels: " << narrow);
  }
  return -1.0f;
}
} // namespace kvx

// kvx::ConnectedRegion is the record that labelling (kvx::ImageConnectivity)
// gives for each region: its label, pixel count, average intensity and
// intensity-weighted centre. A default record is all zero.
#ifndef kvxConnectedRegion_h
#define kvxConnectedRegion_h

#include <cstdint>

namespace kvx
{
struct ConnectedRegion
{
  uint16_t Label = 0;
  uint32_t NumPixels = 0;
  // Sum of the pixel intensities / NumPixels, integer division.
  uint32_t AverageIntensity = 0;
  // Sum of x·I / sum of I and sum of y·I / sum of I; (0, 0) when the sum is 0.
  float Center[2] = {0.0f, 0.0f};
};
} // namespace kvx

#endif

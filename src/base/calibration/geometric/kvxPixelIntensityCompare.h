// kvx::PixelIntensityCompare<unsigned char,3> is a comparison policy of
// kvx::ImageConnectivity for spot pictures: a neighbour joins a region when
// the intensities (R + G + B) of the two pixels differ by less than the
// threshold. Spots are lit evenly but their colour may drift across the
// picture, so the sum is the steadier measure.
//
//   kvx::ImageConnectivity<kvx::Data2D<unsigned char,3>,
//                          kvx::PixelIntensityCompare<unsigned char,3>> labelling;
#ifndef kvxPixelIntensityCompare_h
#define kvxPixelIntensityCompare_h

namespace kvx
{
template <class T, int N> class PixelIntensityCompare;

template <> class PixelIntensityCompare<unsigned char, 3>
{
public:
  static constexpr bool Symmetric = true;
  static int Compare(unsigned char const *q, unsigned char const *p)
  {
    int const d = (int(q[0]) + int(q[1]) + int(q[2])) - (int(p[0]) + int(p[1]) + int(p[2]));
    return d < 0 ? -d : d;
  }
};
} // namespace kvx

#endif

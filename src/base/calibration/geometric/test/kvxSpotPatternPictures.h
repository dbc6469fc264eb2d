// Camera pictures of a projector showing a spot grid, for the tests of the
// candidate-spot and grid searches: a dark scene, the projector's lit
// rectangle (its black level) and square spots, with fixed noise.
#ifndef kvxSpotPatternPictures_h
#define kvxSpotPatternPictures_h

#include "kvxRunLengthEncodedImage.h"
#include "kvxSmartPointer.h"
#include "kvxSyntheticPictures.h"

#include <vector>

namespace kvx
{
namespace testing
{
struct SpotScene
{
  int Width = 220;
  int Height = 180;
  // The lit rectangle of the projector.
  int X0 = 20, Y0 = 20, X1 = 200, Y1 = 160;
  int Numx = 4, Numy = 4;
  // Spots cover SpotSize + 1 pixels a side (the square's edges included).
  int SpotSize = 8;
  int Pitch = 30;
  int FirstX = 45, FirstY = 40;
  int Spot[3] = {210, 210, 210};
  int Black = 40;
  // Spots to leave out, as (column, row).
  std::vector<std::pair<int, int>> Missing;

  double CentreX(int i) const { return FirstX + i * Pitch + SpotSize * 0.5; }
  double CentreY(int j) const { return FirstY + j * Pitch + SpotSize * 0.5; }

  SmartPointer<Picture> Draw(uint32_t seed = 3) const
  {
    auto p = MakePicture(Width, Height, 8, 3, seed);
    int const black[3] = {Black, Black, Black};
    FillConvex(p.Get(),
               {{double(X0), double(Y0)},
                {double(X1), double(Y0)},
                {double(X1), double(Y1)},
                {double(X0), double(Y1)}},
               black, 3, seed + 1);
    for (int j = 0; j < Numy; ++j)
    {
      for (int i = 0; i < Numx; ++i)
      {
        bool skip = false;
        for (auto const &m : Missing)
        {
          skip = skip || (m.first == i && m.second == j);
        }
        if (skip)
        {
          continue;
        }
        double const x = FirstX + i * Pitch;
        double const y = FirstY + j * Pitch;
        double const s = SpotSize;
        FillConvex(p.Get(), {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}, Spot, 4,
                   seed + 2 + uint32_t(j * Numx + i));
      }
    }
    return p;
  }

  // The lit rectangle as the run-length mask the solid-colour step keeps.
  SmartPointer<RunLengthEncodedImage<unsigned char>> Bright() const
  {
    auto m = MakeNew<Data2D<unsigned char, 1>>();
    m->SetWidth(Width);
    m->SetHeight(Height);
    m->Allocate();
    m->Zero();
    for (int y = Y0; y < Y1; ++y)
    {
      for (int x = X0; x < X1; ++x)
      {
        m->GetDataPointer()[int64_t(y) * Width + x] = 200;
      }
    }
    auto r = MakeNew<RunLengthEncodedImage<unsigned char>>();
    r->Compress(*m, 1000);
    return r;
  }
};
} // namespace testing
} // namespace kvx

#endif

#include "kvxDisplayOrientation.h"

#include "kvxDetectGridRPTV.h"
#include "kvxGridContainer.h"

namespace kvx
{
bool DisplayOrientation::GetActualIncrements(int const &o, int const &numx, int const &numy,
                                             int &increment, int &rowIncrement, int &start)
{
  if (o < 0 || o > 7)
  {
    return false;
  }
  int const b = o < 4 ? o : o - 4;
  bool const m = o > 3;
  switch (b)
  {
  case 0:
    increment = m ? -1 : 1;
    rowIncrement = numx;
    start = m ? numx - 1 : 0;
    break;
  case 1:
    increment = numx;
    rowIncrement = m ? 1 : -1;
    start = m ? 0 : numx - 1;
    break;
  case 2:
    increment = m ? 1 : -1;
    rowIncrement = -numx;
    start = m ? (numy - 1) * numx : numx * numy - 1;
    break;
  default:
    increment = -numx;
    rowIncrement = m ? -1 : 1;
    start = m ? numx * numy - 1 : (numy - 1) * numx;
    break;
  }
  return true;
}

void DisplayOrientation::SetRectGridData(int const &o, DetectGridRPTV const *detector,
                                         Stack<ConnectedRegion> const &regions, Vector2 *out)
{
  if (!detector || !out)
  {
    return;
  }
  int first = 0;
  int width = 0;
  DataArray<int> const *cells = detector->GetOutputSpot(first, width);
  if (!cells)
  {
    return;
  }
  int const numx = detector->GetNumx();
  int const numy = detector->GetNumy();
  int inc = 0;
  int rowInc = 0;
  int start = 0;
  if (!GetActualIncrements(o, numx, numy, inc, rowInc, start))
  {
    return;
  }
  int const *ids = cells->GetDataPointer();
  int64_t const size = int64_t(cells->GetNumElements());
  int const count = regions.GetNumElements();
  for (int j = 0; j < numy; ++j)
  {
    for (int i = 0; i < numx; ++i)
    {
      int64_t const at = int64_t(first) + int64_t(j) * width + i;
      if (at < 0 || at >= size)
      {
        continue;
      }
      int const id = ids[at];
      // Negative cells (-11 included) hold no usable spot.
      if (id < 0 || id >= count)
      {
        continue;
      }
      ConnectedRegion const &r = regions[id];
      out[start + i * inc + j * rowInc] = Vector2(r.Center[0], r.Center[1]);
    }
  }
}
} // namespace kvx

#include "kvxFillCorrespondenceHoles.h"

#include <algorithm>
#include <vector>

namespace kvx
{
namespace
{
enum State : unsigned char
{
  Unset = 0,
  Measured = 1,
  Filled = 2
};
} // namespace

int FillCorrespondenceHoles::Fill(int const &nx, int const &ny, Vector2 *points)
{
  if (!points || nx < 1 || ny < 1)
  {
    return 0;
  }
  int const n = nx * ny;
  std::vector<unsigned char> state(static_cast<size_t>(n), Unset);
  int unset = 0;
  for (int k = 0; k < n; ++k)
  {
    if (points[k].IsInitialized())
    {
      state[k] = Measured;
    }
    else
    {
      ++unset;
    }
  }
  if (unset == n)
  {
    return unset;
  }
  std::vector<Vector2> next(points, points + n);
  std::vector<unsigned char> nextState(state);
  bool firstRing = true;
  while (unset > 0)
  {
    int filled = 0;
    for (int j = 0; j < ny; ++j)
    {
      for (int i = 0; i < nx; ++i)
      {
        int const k = j * nx + i;
        if (state[k] != Unset)
        {
          continue;
        }
        double sx = 0.0;
        double sy = 0.0;
        int count = 0;
        int const steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (auto const &d : steps)
        {
          auto at = [&](int m, unsigned char &s) -> Vector2 const *
          {
            int const x = i + m * d[0];
            int const y = j + m * d[1];
            if (x < 0 || y < 0 || x >= nx || y >= ny)
            {
              s = Unset;
              return nullptr;
            }
            s = state[y * nx + x];
            return &points[y * nx + x];
          };
          unsigned char s1, s2, s3;
          Vector2 const *a = at(1, s1);
          Vector2 const *b = at(2, s2);
          Vector2 const *c = at(3, s3);
          if (s1 == Unset || s2 == Unset)
          {
            continue;
          }
          if (firstRing && s1 == Measured && s2 == Measured && s3 == Measured)
          {
            sx += 3.0 * a->Getx() - 3.0 * b->Getx() + c->Getx();
            sy += 3.0 * a->Gety() - 3.0 * b->Gety() + c->Gety();
          }
          else
          {
            sx += 2.0 * a->Getx() - b->Getx();
            sy += 2.0 * a->Gety() - b->Gety();
          }
          ++count;
        }
        if (count > 0)
        {
          next[k] = Vector2(static_cast<float>(sx / count), static_cast<float>(sy / count));
          nextState[k] = Filled;
          ++filled;
        }
      }
    }
    if (filled == 0)
    {
      // Holes reached by no row or column of two set nodes: take the mean
      // of the set nodes around them, as a last resort for odd shapes.
      for (int k = 0; k < n && filled == 0; ++k)
      {
        if (state[k] != Unset)
        {
          continue;
        }
        int const i = k % nx;
        int const j = k / nx;
        double sx = 0.0, sy = 0.0;
        int count = 0;
        for (int y = j - 1; y <= j + 1; ++y)
        {
          for (int x = i - 1; x <= i + 1; ++x)
          {
            if (x >= 0 && y >= 0 && x < nx && y < ny && state[y * nx + x] != Unset)
            {
              sx += points[y * nx + x].Getx();
              sy += points[y * nx + x].Gety();
              ++count;
            }
          }
        }
        if (count > 0)
        {
          next[k] = Vector2(static_cast<float>(sx / count), static_cast<float>(sy / count));
          nextState[k] = Filled;
          ++filled;
        }
      }
      if (filled == 0)
      {
        break;
      }
    }
    std::copy(next.begin(), next.end(), points);
    state = nextState;
    unset -= filled;
    firstRing = false;
  }
  return unset;
}
} // namespace kvx

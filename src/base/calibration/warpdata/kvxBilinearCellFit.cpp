#include "kvxBilinearCellFit.h"

#include "kvxParallelFor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace kvx
{
namespace
{
bool Defined(Vector2 const &v)
{
  return v.IsInitialized() != 0;
}

// The normal equations of the fit over the free nodes: a 3 x 3 stencil of
// couplings per node (neighbour (di, dj) at (dj + 1) * 3 + di + 1), solved
// by conjugate gradients preconditioned with the diagonal. The system is
// a mass matrix of the cells, well conditioned, so a few dozen steps reach
// the rounding of the values.
struct NormalEquations
{
  int Numx;
  int Numy;
  std::vector<double> A;
  std::vector<char> Free;

  NormalEquations(int const &numx, int const &numy)
      : Numx(numx), Numy(numy), A(static_cast<size_t>(numx) * static_cast<size_t>(numy) * 9, 0.0),
        Free(static_cast<size_t>(numx) * static_cast<size_t>(numy), 0)
  {
  }

  void Multiply(std::vector<double> const &v, std::vector<double> &out) const
  {
    for (int j = 0; j < Numy; ++j)
    {
      for (int i = 0; i < Numx; ++i)
      {
        size_t const k =
            static_cast<size_t>(j) * static_cast<size_t>(Numx) + static_cast<size_t>(i);
        double sum = 0.0;
        if (Free[k])
        {
          for (int dj = -1; dj <= 1; ++dj)
          {
            for (int di = -1; di <= 1; ++di)
            {
              int const ni = i + di;
              int const nj = j + dj;
              if (ni < 0 || nj < 0 || ni >= Numx || nj >= Numy)
              {
                continue;
              }
              size_t const l =
                  static_cast<size_t>(nj) * static_cast<size_t>(Numx) + static_cast<size_t>(ni);
              if (Free[l])
              {
                sum += A[k * 9 + static_cast<size_t>((dj + 1) * 3 + di + 1)] * v[l];
              }
            }
          }
        }
        out[k] = sum;
      }
    }
  }

  // x solving A x = b on the free nodes (0 elsewhere).
  std::vector<double> Solve(std::vector<double> const &b) const
  {
    size_t const n = b.size();
    std::vector<double> x(n, 0.0), r(b), z(n), p(n), q(n);
    auto const dot = [n](std::vector<double> const &u, std::vector<double> const &v)
    {
      double s = 0.0;
      for (size_t k = 0; k < n; ++k)
      {
        s += u[k] * v[k];
      }
      return s;
    };
    auto const precondition = [this, n, &r, &z]()
    {
      for (size_t k = 0; k < n; ++k)
      {
        z[k] = Free[k] ? r[k] / A[k * 9 + 4] : 0.0;
      }
    };
    double const goal = dot(b, b) * 1e-24;
    if (!(goal > 0.0))
    {
      return x;
    }
    precondition();
    p = z;
    double rz = dot(r, z);
    int const steps = static_cast<int>(n) + 100;
    for (int step = 0; step < steps && dot(r, r) > goal; ++step)
    {
      Multiply(p, q);
      double const pq = dot(p, q);
      if (!(pq > 0.0))
      {
        break;
      }
      double const alpha = rz / pq;
      for (size_t k = 0; k < n; ++k)
      {
        x[k] += alpha * p[k];
        r[k] -= alpha * q[k];
      }
      precondition();
      double const next = dot(r, z);
      double const beta = next / rz;
      rz = next;
      for (size_t k = 0; k < n; ++k)
      {
        p[k] = z[k] + beta * p[k];
      }
    }
    return x;
  }
};

// A change below the values' own rounding is none: a map the cells follow
// exactly keeps its nodes to the last digit.
float Changed(float const &value, double const &change)
{
  double const noise = 16.0 * FLT_EPSILON * std::max(1.0, std::fabs(double(value)));
  return std::fabs(change) > noise ? static_cast<float>(value + change) : value;
}
// The cell along one axis of `num` nodes that holds grid coordinate g, and
// g's place inside it; false beyond the grid.
bool CellOf(double const &g, int const &num, int &cell, double &f)
{
  if (!(g >= 0.0) || g > num - 1)
  {
    return false;
  }
  cell = std::min(static_cast<int>(std::floor(g)), num - 2);
  f = g - cell;
  return true;
}

// The bilinear value of cell (i, j) at (fx, fy) in single precision, as the
// projector reads it; false when a corner is undefined.
bool ReadCell(std::vector<Vector2> const &nodes, int const &numx, int const &i, int const &j,
              double const &fx, double const &fy, Vector2 &value)
{
  size_t const a = static_cast<size_t>(j * numx + i);
  Vector2 const &c0 = nodes[a];
  Vector2 const &c1 = nodes[a + 1];
  Vector2 const &c2 = nodes[a + static_cast<size_t>(numx)];
  Vector2 const &c3 = nodes[a + static_cast<size_t>(numx) + 1];
  if (!Defined(c0) || !Defined(c1) || !Defined(c2) || !Defined(c3))
  {
    return false;
  }
  auto const mix = [fx, fy](double const &u0, double const &u1, double const &u2, double const &u3)
  { return (u0 * (1 - fx) + u1 * fx) * (1 - fy) + (u2 * (1 - fx) + u3 * fx) * fy; };
  value = Vector2(static_cast<float>(mix(c0.Getx(), c1.Getx(), c2.Getx(), c3.Getx())),
                  static_cast<float>(mix(c0.Gety(), c1.Gety(), c2.Gety(), c3.Gety())));
  return true;
}
} // namespace

BilinearCellFit::BilinearCellFit(int const &numx, int const &numy, double const &spacex,
                                 double const &spacey)
    : m_Numx(numx), m_Numy(numy), m_Spacex(spacex), m_Spacey(spacey)
{
}

bool BilinearCellFit::Locate(double const &x, double const &y, int &i, int &j, double &fx,
                             double &fy) const
{
  return m_Numx >= 2 && m_Numy >= 2 && CellOf((x + 0.5) / m_Spacex, m_Numx, i, fx) &&
         CellOf((y + 0.5) / m_Spacey, m_Numy, j, fy);
}

Vector2 BilinearCellFit::Read(std::vector<Vector2> const &nodes, double const &x,
                              double const &y) const
{
  int i = 0, j = 0;
  double fx = 0.0, fy = 0.0;
  if (static_cast<int>(nodes.size()) != m_Numx * m_Numy || !Locate(x, y, i, j, fx, fy))
  {
    return Vector2();
  }
  Vector2 value;
  return ReadCell(nodes, m_Numx, i, j, fx, fy, value) ? value : Vector2();
}

bool BilinearCellFit::Fit(int const &width, int const &height, std::vector<Vector2> const &pixels,
                          std::vector<Vector2> &nodes, int const &step) const
{
  size_t const count = static_cast<size_t>(m_Numx) * static_cast<size_t>(m_Numy);
  if (m_Numx < 2 || m_Numy < 2 || width <= 0 || height <= 0 || step < 1 || nodes.size() != count ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
  {
    return false;
  }
  // The sums of bands of rows, each on a thread of its own, added up in
  // band order: the same figures for any number of threads.
  struct Sums
  {
    std::vector<double> A;
    std::vector<double> Bx;
    std::vector<double> By;
    std::vector<char> Free;
  };
  int const corner[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  int const bands = std::min(height, 16);
  std::vector<Sums> banded(static_cast<size_t>(bands));
  auto const accumulate = [&](Sums &sums, int first, int end)
  {
    sums.A.assign(count * 9, 0.0);
    sums.Bx.assign(count, 0.0);
    sums.By.assign(count, 0.0);
    sums.Free.assign(count, 0);
    for (int y = first; y < end; ++y)
    {
      int j = 0;
      double fy = 0.0;
      if (!CellOf((double(y) * step + 0.5) / m_Spacey, m_Numy, j, fy))
      {
        continue;
      }
      Vector2 const *row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
      for (int x = 0; x < width; ++x)
      {
        Vector2 const &f = row[x];
        if (!Defined(f))
        {
          continue;
        }
        int i = 0;
        double fx = 0.0;
        Vector2 read;
        if (!CellOf((double(x) * step + 0.5) / m_Spacex, m_Numx, i, fx) ||
            !ReadCell(nodes, m_Numx, i, j, fx, fy, read) || !Defined(read))
        {
          continue;
        }
        double const w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
        double const rx = double(f.Getx()) - double(read.Getx());
        double const ry = double(f.Gety()) - double(read.Gety());
        for (int a = 0; a < 4; ++a)
        {
          size_t const k = static_cast<size_t>((j + corner[a][1]) * m_Numx + i + corner[a][0]);
          sums.Free[k] = 1;
          sums.Bx[k] += w[a] * rx;
          sums.By[k] += w[a] * ry;
          double *coefficients = sums.A.data() + k * 9;
          for (int c = 0; c < 4; ++c)
          {
            int const di = corner[c][0] - corner[a][0];
            int const dj = corner[c][1] - corner[a][1];
            coefficients[(dj + 1) * 3 + di + 1] += w[a] * w[c];
          }
        }
      }
    }
  };
  ParallelFor(static_cast<size_t>(bands),
              [&](size_t band)
              {
                accumulate(banded[band], static_cast<int>(int64_t(height) * int64_t(band) / bands),
                           static_cast<int>(int64_t(height) * int64_t(band + 1) / bands));
              });
  NormalEquations equations(m_Numx, m_Numy);
  // The right-hand sides hold what the nodes' own chords miss, so the
  // solution is the change of each node.
  std::vector<double> bx(count, 0.0), by(count, 0.0);
  for (Sums const &sums : banded)
  {
    for (size_t k = 0; k < count; ++k)
    {
      equations.Free[k] |= sums.Free[k];
      bx[k] += sums.Bx[k];
      by[k] += sums.By[k];
    }
    for (size_t k = 0; k < count * 9; ++k)
    {
      equations.A[k] += sums.A[k];
    }
  }
  // A slight pull towards the node's own value keeps a node that only a few
  // pixels near its cells' far corners reach where it is.
  double const pull = 1e-3 * m_Spacex * m_Spacey * 4.0 / 9.0;
  for (size_t k = 0; k < count; ++k)
  {
    equations.A[k * 9 + 4] += equations.Free[k] ? pull : 0.0;
  }
  std::vector<double> const dx = equations.Solve(bx);
  std::vector<double> const dy = equations.Solve(by);
  for (size_t k = 0; k < count; ++k)
  {
    if (equations.Free[k])
    {
      Vector2 const &v = nodes[k];
      nodes[k] = Vector2(Changed(v.Getx(), dx[k]), Changed(v.Gety(), dy[k]));
    }
  }
  return true;
}
} // namespace kvx

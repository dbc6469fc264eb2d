#include "kvxCalibrateWarpReading.h"

#include "kvxOpenMesh.h"
#include "kvxParallelFor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace kvx
{
namespace calibrate
{
namespace
{
double const Pi = 3.14159265358979323846;
// A bilinear inverse is taken as inside its cell within this share of it.
double const CellTolerance = 1e-6;

std::string Trimmed(std::string line)
{
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
  {
    line.pop_back();
  }
  size_t const start = line.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : line.substr(start);
}

// The rotation of glRotated(angle, axis).
void Rotation(double const &degrees, int const &axis, double m[3][3])
{
  double const a = degrees * Pi / 180.0;
  double const c = std::cos(a);
  double const s = std::sin(a);
  int const i = (axis + 1) % 3;
  int const j = (axis + 2) % 3;
  for (int r = 0; r < 3; ++r)
  {
    for (int k = 0; k < 3; ++k)
    {
      m[r][k] = r == k ? 1.0 : 0.0;
    }
  }
  m[i][i] = c;
  m[i][j] = -s;
  m[j][i] = s;
  m[j][j] = c;
}

// The determinant of the bilinear cell's derivative at (fx, fy).
double Jacobian(Point2 const c[4], double const &fx, double const &fy)
{
  double const xu = (c[1].X - c[0].X) * (1 - fy) + (c[3].X - c[2].X) * fy;
  double const xv = (c[1].Y - c[0].Y) * (1 - fy) + (c[3].Y - c[2].Y) * fy;
  double const yu = (c[2].X - c[0].X) * (1 - fx) + (c[3].X - c[1].X) * fx;
  double const yv = (c[2].Y - c[0].Y) * (1 - fx) + (c[3].Y - c[1].Y) * fx;
  return xu * yv - xv * yu;
}

void Multiply(double const a[3][3], double const b[3][3], double out[3][3])
{
  for (int r = 0; r < 3; ++r)
  {
    for (int k = 0; k < 3; ++k)
    {
      out[r][k] = a[r][0] * b[0][k] + a[r][1] * b[1][k] + a[r][2] * b[2][k];
    }
  }
}
} // namespace

bool WarpReading::ReadSection(std::vector<std::string> const &lines, size_t const &k,
                              std::string const &path, WarpReading &grid, std::string &problem)
{
  // direction, columns, rows, input size, output size, four flags.
  if (k + 11 >= lines.size())
  {
    problem = path + ": a section ends in its header";
    return false;
  }
  int header[11];
  for (int h = 0; h < 11; ++h)
  {
    long const v = std::strtol(lines[k + 1 + static_cast<size_t>(h)].c_str(), nullptr, 10);
    header[h] = static_cast<int>(std::clamp(v, -1000000L, 1000000L));
  }
  grid.m_Kind = ResultFile;
  grid.m_Numx = header[1];
  grid.m_Numy = header[2];
  int const inputWidth = header[3];
  int const inputHeight = header[4];
  double const outputWidth = header[5];
  double const outputHeight = header[6];
  if (header[0] != 1 || grid.m_Numx < 2 || grid.m_Numy < 2 || inputWidth <= 0 || inputHeight <= 0 ||
      outputWidth <= 0 || outputHeight <= 0)
  {
    problem = path + ": " + lines[k] + " is no input-to-output grid";
    return false;
  }
  // As the front end sends the grid and the projector lays it: from the
  // corner of the first pixel to the far corner of the last, over the
  // input size the section declares.
  grid.m_InputWidth = inputWidth;
  grid.m_InputHeight = inputHeight;
  grid.m_Spacex = static_cast<double>(inputWidth) / (grid.m_Numx - 1);
  grid.m_Spacey = static_cast<double>(inputHeight) / (grid.m_Numy - 1);
  if (grid.m_Spacex < 1.0)
  {
    problem = path + ": " + lines[k] + " has more columns than input pixels";
    return false;
  }
  size_t const count = static_cast<size_t>(grid.m_Numx) * static_cast<size_t>(grid.m_Numy);
  if (k + 11 + count >= lines.size() + 1)
  {
    problem = path + ": " + lines[k] + " has too few points";
    return false;
  }
  for (size_t i = 0; i < count; ++i)
  {
    std::istringstream point(lines[k + 12 + i]);
    double x = 0.0, y = 0.0;
    Point2 p;
    if (point >> x >> y)
    {
      // The front end carries the points in single precision.
      x = static_cast<float>(x);
      y = static_cast<float>(y);
      // Uncovered points are written as the unset point scaled.
      p.Defined =
          !(std::fabs(x + 5.0 * outputWidth) < 0.5 && std::fabs(y + 5.0 * outputHeight) < 0.5);
      p.X = x / outputWidth;
      p.Y = y / outputHeight;
    }
    grid.m_Samples.push_back(p);
  }
  return true;
}

void WarpReading::IndexContentCells()
{
  // The cells halved, in content space, to find a content point's cell.
  std::vector<int> triangles;
  int faces = 0;
  double orientation = 0.0;
  std::vector<double> signs;
  for (int j = 0; j + 1 < m_Numy; ++j)
  {
    for (int i = 0; i + 1 < m_Numx; ++i)
    {
      Point2 c[4];
      if (!Cell(i, j, c))
      {
        continue;
      }
      int const a = j * m_Numx + i;
      int const cell = a;
      for (int t : {a, a + 1, a + m_Numx + 1, a, a + m_Numx + 1, a + m_Numx})
      {
        triangles.push_back(t);
      }
      m_ContentTriangleCell.push_back(cell);
      m_ContentTriangleCell.push_back(cell);
      // The bilinear map's Jacobian at the four corners (pixels run
      // along +x, +y); a cell folds where it changes sign.
      double det[4];
      double sum = 0.0;
      for (int corner = 0; corner < 4; ++corner)
      {
        det[corner] = Jacobian(c, corner & 1, corner >> 1);
        sum += det[corner];
      }
      bool mixed = false;
      for (double d : det)
      {
        mixed = mixed || d * sum < 0.0;
      }
      signs.push_back(mixed ? 0.0 : sum);
      orientation += sum;
      ++faces;
    }
  }
  for (double s : signs)
  {
    if (s == 0.0 || s * orientation < 0.0)
    {
      ++m_Folded;
    }
  }
  m_Faces = faces;
  m_ContentLocator = TriangleLocator(m_Samples, triangles);
}

bool WarpReading::ReadResultFile(std::string const &path, std::vector<WarpReading> &sections,
                                 std::string &problem)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
  {
    problem = "cannot read " + path;
    return false;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
  {
    lines.push_back(Trimmed(line));
  }
  sections.clear();
  for (size_t k = 0; k < lines.size(); ++k)
  {
    if (lines[k].rfind("[Projector", 0) != 0)
    {
      continue;
    }
    WarpReading grid;
    if (!ReadSection(lines, k, path, grid, problem))
    {
      return false;
    }
    grid.IndexContentCells();
    size_t const count = grid.m_Samples.size();
    sections.push_back(std::move(grid));
    k += 11 + count;
  }
  if (sections.empty())
  {
    problem = path + " has no projector section";
    return false;
  }
  return true;
}

bool WarpReading::ReadOpenMeshes(std::vector<std::string> const &paths,
                                 std::vector<WarpReading> &meshes, std::string &problem)
{
  for (std::string const &path : paths)
  {
    WarpReading mesh;
    if (!ReadOpenMesh(path, mesh, problem))
    {
      return false;
    }
    meshes.push_back(std::move(mesh));
  }
  return true;
}

bool WarpReading::ReadOpenMesh(std::string const &path, WarpReading &mesh, std::string &problem)
{
  OpenMesh file;
  if (int const err = file.ReadFromFile(path.c_str()))
  {
    problem = "cannot read " + path + " (" + std::to_string(err) + ")";
    return false;
  }
  mesh = WarpReading();
  mesh.m_Kind = file.m_Projection == OpenMesh_Perspective ? PerspectiveMesh : TextureMesh;
  std::vector<Point2> pixels(file.m_NumberOfVertices);
  std::vector<Point2> contents(file.m_NumberOfVertices);
  std::vector<double> alphas(file.m_NumberOfVertices, 0.0);
  for (unsigned k = 0; k < file.m_NumberOfVertices; ++k)
  {
    OpenVertex const &v = file.m_Vertices[k];
    // Where the renderer draws the vertex: glOrtho(-W/2, W/2, -H/2, H/2)
    // and the vertex at (x - W/2, -(y - H/2)) put it on the file's corner
    // origin, half a pixel before the centre of pixel (x, y).
    pixels[k] = Point2{v.m_X - 0.5, v.m_Y - 0.5, true};
    // Texture-space meshes hold the content point with v turned up.
    contents[k] =
        mesh.m_Kind == TextureMesh ? Point2{v.m_U, 1.0 - v.m_V, true} : Point2{v.m_U, v.m_V, true};
    alphas[k] = v.m_Intensity / 255.0;
  }
  std::vector<int> triangles;
  triangles.reserve(3 * static_cast<size_t>(file.m_NumberOfFaces));
  for (unsigned f = 0; f < file.m_NumberOfFaces; ++f)
  {
    for (unsigned i : file.m_Faces[f].m_Index)
    {
      triangles.push_back(static_cast<int>(i));
    }
  }
  if (mesh.m_Kind == PerspectiveMesh)
  {
    // OpenGLRenderWindow::SetFrustum: glFrustum of the four angles, then
    // yaw about z, pitch about y, roll + 90 about x.
    mesh.m_Eye[0] = file.m_PerspectiveXOffset;
    mesh.m_Eye[1] = file.m_PerspectiveYOffset;
    mesh.m_Eye[2] = file.m_PerspectiveZOffset;
    double z[3][3], y[3][3], x[3][3], zy[3][3];
    Rotation(file.m_PerspectiveYaw, 2, z);
    Rotation(file.m_PerspectivePitch, 1, y);
    Rotation(file.m_PerspectiveRoll + 90.0, 0, x);
    Multiply(z, y, zy);
    Multiply(zy, x, mesh.m_Rotation);
    mesh.m_TanLeft = std::tan(file.m_PerspectiveLeft * Pi / 180.0);
    mesh.m_TanRight = std::tan(file.m_PerspectiveRight * Pi / 180.0);
    mesh.m_TanBottom = std::tan(file.m_PerspectiveBottom * Pi / 180.0);
    mesh.m_TanTop = std::tan(file.m_PerspectiveTop * Pi / 180.0);
  }
  mesh.BuildMesh(pixels, contents, alphas, triangles);
  return true;
}

void WarpReading::BuildMesh(std::vector<Point2> const &pixels, std::vector<Point2> const &contents,
                            std::vector<double> const &alphas, std::vector<int> const &triangles)
{
  m_Pixels = pixels;
  m_Contents = contents;
  m_Alphas = alphas;
  // The two locators side by side.
  ParallelFor(2,
              [&](size_t const k)
              {
                if (k == 0)
                {
                  m_PixelLocator = TriangleLocator(pixels, triangles);
                }
                else
                {
                  m_ContentLocator = TriangleLocator(contents, triangles);
                }
              });
  int const n = static_cast<int>(pixels.size());
  std::vector<double> orientations;
  double total = 0.0;
  for (size_t t = 0; t + 2 < triangles.size(); t += 3)
  {
    if (triangles[t] < 0 || triangles[t] >= n || triangles[t + 1] < 0 || triangles[t + 1] >= n ||
        triangles[t + 2] < 0 || triangles[t + 2] >= n)
    {
      continue;
    }
    int const f = static_cast<int>(t / 3);
    double const o = TriangleLocator::SignedArea(pixels, triangles, f) *
                     TriangleLocator::SignedArea(contents, triangles, f);
    orientations.push_back(o);
    // The output's own orientation is that of most of its area.
    total += o;
  }
  m_Faces = static_cast<int>(orientations.size());
  for (double o : orientations)
  {
    if (o * total < 0.0)
    {
      ++m_Folded;
    }
  }
}

bool WarpReading::Cell(int const &i, int const &j, Point2 corners[4]) const
{
  if (i < 0 || j < 0 || i + 1 >= m_Numx || j + 1 >= m_Numy)
  {
    return false;
  }
  int const a = j * m_Numx + i;
  corners[0] = m_Samples[static_cast<size_t>(a)];
  corners[1] = m_Samples[static_cast<size_t>(a + 1)];
  corners[2] = m_Samples[static_cast<size_t>(a + m_Numx)];
  corners[3] = m_Samples[static_cast<size_t>(a + m_Numx + 1)];
  return corners[0].Defined && corners[1].Defined && corners[2].Defined && corners[3].Defined;
}

Point2 WarpReading::Bilinear(Point2 const corners[4], double const &fx, double const &fy)
{
  Point2 out;
  out.Defined = true;
  out.X = (corners[0].X * (1 - fx) + corners[1].X * fx) * (1 - fy) +
          (corners[2].X * (1 - fx) + corners[3].X * fx) * fy;
  out.Y = (corners[0].Y * (1 - fx) + corners[1].Y * fx) * (1 - fy) +
          (corners[2].Y * (1 - fx) + corners[3].Y * fx) * fy;
  return out;
}

bool WarpReading::Forward(double const &x, double const &y, Point2 &content, double &alpha) const
{
  if (m_Kind == ResultFile)
  {
    double const gx = (x + 0.5) / m_Spacex;
    double const gy = (y + 0.5) / m_Spacey;
    if (!(gx >= 0.0) || !(gy >= 0.0) || gx > m_Numx || gy > m_Numy)
    {
      return false;
    }
    int const i = std::min(static_cast<int>(std::floor(gx)), m_Numx - 2);
    int const j = std::min(static_cast<int>(std::floor(gy)), m_Numy - 2);
    Point2 c[4];
    if (!Cell(i, j, c))
    {
      return false;
    }
    content = Bilinear(c, gx - i, gy - j);
    alpha = 1.0;
    return true;
  }
  TriangleLocator::Hit hit;
  if (!m_PixelLocator.Find(x, y, hit))
  {
    return false;
  }
  content = TriangleLocator::Blend(hit, m_Contents);
  alpha = TriangleLocator::Blend(hit, m_Alphas);
  return content.Defined;
}

bool WarpReading::Inverse(Point2 const &content, Point2 &pixel) const
{
  TriangleLocator::Hit hit;
  if (!m_ContentLocator.Find(content.X, content.Y, hit))
  {
    return false;
  }
  if (m_Kind != ResultFile)
  {
    pixel = TriangleLocator::Blend(hit, m_Pixels);
    return pixel.Defined;
  }
  // Newton's steps on the bilinear cell, moving to the neighbour the step
  // leaves the cell for.
  int const cell = m_ContentTriangleCell[static_cast<size_t>(hit.Triangle)];
  int i = cell % m_Numx;
  int j = cell / m_Numx;
  for (int hop = 0; hop < 4; ++hop)
  {
    Point2 c[4];
    if (!Cell(i, j, c))
    {
      return false;
    }
    double fx = 0.5, fy = 0.5;
    for (int step = 0; step < 20; ++step)
    {
      Point2 const p = Bilinear(c, fx, fy);
      double const ex = p.X - content.X;
      double const ey = p.Y - content.Y;
      double const xu = (c[1].X - c[0].X) * (1 - fy) + (c[3].X - c[2].X) * fy;
      double const xv = (c[1].Y - c[0].Y) * (1 - fy) + (c[3].Y - c[2].Y) * fy;
      double const yu = (c[2].X - c[0].X) * (1 - fx) + (c[3].X - c[1].X) * fx;
      double const yv = (c[2].Y - c[0].Y) * (1 - fx) + (c[3].Y - c[1].Y) * fx;
      double const det = xu * yv - xv * yu;
      if (det == 0.0)
      {
        return false;
      }
      double const dx = (ex * yv - ey * yu) / det;
      double const dy = (xu * ey - xv * ex) / det;
      fx -= dx;
      fy -= dy;
      if (std::fabs(dx) + std::fabs(dy) < 1e-12)
      {
        break;
      }
    }
    if (!std::isfinite(fx) || !std::isfinite(fy))
    {
      return false;
    }
    int const di = fx < -CellTolerance ? -1 : (fx > 1 + CellTolerance ? 1 : 0);
    int const dj = fy < -CellTolerance ? -1 : (fy > 1 + CellTolerance ? 1 : 0);
    if (di == 0 && dj == 0)
    {
      pixel = Point2{(i + fx) * m_Spacex - 0.5, (j + fy) * m_Spacey - 0.5, true};
      return true;
    }
    i += di;
    j += dj;
  }
  return false;
}

bool WarpReading::FrustumPoint(double const &x, double const &y, double const &z,
                               Point2 &frame) const
{
  double const d[3] = {x - m_Eye[0], y - m_Eye[1], z - m_Eye[2]};
  double e[3];
  for (int r = 0; r < 3; ++r)
  {
    e[r] = m_Rotation[r][0] * d[0] + m_Rotation[r][1] * d[1] + m_Rotation[r][2] * d[2];
  }
  // The camera of the projection looks down -z.
  if (!(e[2] < 0.0))
  {
    return false;
  }
  double const sx = e[0] / -e[2];
  double const sy = e[1] / -e[2];
  frame = Point2{(sx - m_TanLeft) / (m_TanRight - m_TanLeft),
                 (sy - m_TanBottom) / (m_TanTop - m_TanBottom), true};
  return true;
}
} // namespace calibrate
} // namespace kvx

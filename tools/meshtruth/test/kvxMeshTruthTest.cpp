// The OPENMESH files kvx-calibrate ships, measured against what the
// simulator truly lights: the texture-space files ("Orthographic") and the
// perspective files, the latter read as an application reads them, through
// the render window's frustum. Content point c of the content image (u
// across, v down) belongs where the screen point of the Quayward texture
// mesh at c lies; a projector pixel's screen point is where the simulator's
// screen mesh carries it.
#include "kvxEGLTestContext.h"
#include "kvxModeledQuaywardAWTScene.h"
#include "kvxModeledQuaywardAWTScreen.h"
#include "kvxOpenGLRenderWindow.h"
#include "kvxOpenMesh.h"
#include "kvxPinHoleProjection.h"
#include "kvxSmartPointer.h"
#include "kvxSoftmergeSDK.h"
#include "kvxTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

int const Width = 1024;
int const Height = 768;

// Runs kvx-calibrate on the folder `name` of the scratch folder with the
// shipped settings and `extra` lines; true on success.
bool Calibrate(kvx::testing::ScratchDir const &scratch, std::string const &name,
               std::string const &extra)
{
  std::string const settings = scratch.File(name + ".settings");
  std::ofstream(settings) << extra;
  std::string const log = scratch.File(name + ".log");
  pid_t const pid = fork();
  if (pid == 0)
  {
    if (!std::freopen(log.c_str(), "w", stdout) || !std::freopen(log.c_str(), "a", stderr))
    {
      _exit(127);
    }
    std::string program = KVX_CALIBRATE_PROGRAM;
    std::string flag = "--settings";
    std::string copy = settings;
    std::string folder = scratch.File(name);
    char *argv[] = {program.data(), flag.data(), copy.data(), folder.data(), nullptr};
    execv(program.c_str(), argv);
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// Triangles over 2-D corner positions carrying values at their corners;
// Find interpolates the values at a point inside one of them.
class Locator
{
public:
  void Add(std::array<double, 2> const (&p)[3], std::vector<double> const (&values)[3])
  {
    double const det =
        (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
    if (std::abs(det) < 1e-14)
    {
      return;
    }
    Triangle t;
    for (int k = 0; k < 3; ++k)
    {
      t.P[k] = p[k];
      t.Values[k] = values[k];
    }
    m_Triangles.push_back(t);
  }

  void Build(int const &cells = 128)
  {
    m_Cells = cells;
    m_Min = {1e30, 1e30};
    m_Max = {-1e30, -1e30};
    for (Triangle const &t : m_Triangles)
    {
      for (auto const &p : t.P)
      {
        for (int a = 0; a < 2; ++a)
        {
          m_Min[a] = std::min(m_Min[a], p[a]);
          m_Max[a] = std::max(m_Max[a], p[a]);
        }
      }
    }
    m_Buckets.assign(static_cast<size_t>(cells * cells), {});
    for (size_t i = 0; i < m_Triangles.size(); ++i)
    {
      Triangle const &t = m_Triangles[i];
      int lo[2], hi[2];
      for (int a = 0; a < 2; ++a)
      {
        double const mn = std::min({t.P[0][a], t.P[1][a], t.P[2][a]});
        double const mx = std::max({t.P[0][a], t.P[1][a], t.P[2][a]});
        lo[a] = Cell(mn, a);
        hi[a] = Cell(mx, a);
      }
      for (int y = lo[1]; y <= hi[1]; ++y)
      {
        for (int x = lo[0]; x <= hi[0]; ++x)
        {
          m_Buckets[static_cast<size_t>(y * cells + x)].push_back(i);
        }
      }
    }
  }

  bool Find(double const &x, double const &y, std::vector<double> &out) const
  {
    if (m_Buckets.empty() || x < m_Min[0] || y < m_Min[1] || x > m_Max[0] || y > m_Max[1])
    {
      return false;
    }
    for (size_t i : m_Buckets[static_cast<size_t>(Cell(y, 1) * m_Cells + Cell(x, 0))])
    {
      Triangle const &t = m_Triangles[i];
      double const ax = t.P[1][0] - t.P[0][0], ay = t.P[1][1] - t.P[0][1];
      double const bx = t.P[2][0] - t.P[0][0], by = t.P[2][1] - t.P[0][1];
      double const det = ax * by - ay * bx;
      double const px = x - t.P[0][0], py = y - t.P[0][1];
      double const s = (px * by - py * bx) / det;
      double const r = (ax * py - ay * px) / det;
      double const eps = -1e-9;
      if (s < eps || r < eps || s + r > 1 - eps)
      {
        continue;
      }
      out.assign(t.Values[0].size(), 0.0);
      for (size_t k = 0; k < out.size(); ++k)
      {
        out[k] = t.Values[0][k] * (1 - s - r) + t.Values[1][k] * s + t.Values[2][k] * r;
      }
      return true;
    }
    return false;
  }

private:
  struct Triangle
  {
    std::array<double, 2> P[3];
    std::vector<double> Values[3];
  };
  int Cell(double const &v, int const &a) const
  {
    double const span = m_Max[a] - m_Min[a];
    int const c = span > 0 ? static_cast<int>((v - m_Min[a]) / span * m_Cells) : 0;
    return std::clamp(c, 0, m_Cells - 1);
  }
  std::vector<Triangle> m_Triangles;
  std::vector<std::vector<size_t>> m_Buckets;
  std::array<double, 2> m_Min{}, m_Max{};
  int m_Cells = 1;
};

// What the simulator truly does: the Quayward screen, its texture
// normalisation and each projector's pixel of every screen-mesh point.
class SceneTruth
{
public:
  explicit SceneTruth(int const &projectors)
  {
    m_Screen = kvx::MakeNew<kvx::ModeledQuaywardAWTScreen>();
    m_Screen->CreateScreenMesh();
    kvx::TriangleMesh const *mesh = m_Screen->m_Mesh;
    m_Lo = {1e30, 1e30};
    m_Hi = {-1e30, -1e30};
    for (int i = 0; i < mesh->GetNumPoints(); ++i)
    {
      kvx::Vector2 const p = mesh->GetPoint(i);
      m_Lo = {std::min(m_Lo[0], double(p.Getx())), std::min(m_Lo[1], double(p.Gety()))};
      m_Hi = {std::max(m_Hi[0], double(p.Getx())), std::max(m_Hi[1], double(p.Gety()))};
    }
    for (int p = 0; p < projectors; ++p)
    {
      auto pose = kvx::SmartPointer<kvx::PinHoleProjection>::Take(
          kvx::ModeledQuaywardAWTScene::CreateProjectorProjection(p, Width, Height));
      std::vector<std::optional<std::array<double, 2>>> pixels;
      for (int i = 0; i < mesh->GetNumPoints(); ++i)
      {
        kvx::Vector3 const x = m_Screen->ScreenCoordinatesTo3D(mesh->GetPoint(i));
        double u = 0, v = 0;
        if (x.Getx() != kvx::Vector3::Undefined && pose->GetPixel(x, u, v))
        {
          pixels.push_back(std::array<double, 2>{u, v});
        }
        else
        {
          pixels.push_back(std::nullopt);
        }
      }
      Locator toPixel;
      Locator toScreen;
      for (int t = 0; t < mesh->GetNumTriangles(); ++t)
      {
        int v[3];
        mesh->GetTriangleVerticiesInArray(t, v);
        if (!pixels[v[0]] || !pixels[v[1]] || !pixels[v[2]])
        {
          continue;
        }
        std::array<double, 2> s[3], q[3];
        std::vector<double> sv[3], qv[3];
        for (int k = 0; k < 3; ++k)
        {
          kvx::Vector2 const p2 = mesh->GetPoint(v[k]);
          s[k] = {p2.Getx(), p2.Gety()};
          q[k] = *pixels[v[k]];
          sv[k] = {q[k][0], q[k][1]};
          qv[k] = {s[k][0], s[k][1]};
        }
        toPixel.Add(s, sv);
        toScreen.Add(q, qv);
      }
      toPixel.Build();
      toScreen.Build();
      m_ToPixel.push_back(std::move(toPixel));
      m_ToScreen.push_back(std::move(toScreen));
    }
  }

  // The screen point of content point (u, v), as the texture mesh has it.
  std::array<double, 2> ContentToScreen(double const &u, double const &v) const
  {
    return {m_Lo[0] + u * (m_Hi[0] - m_Lo[0]), m_Hi[1] - v * (m_Hi[1] - m_Lo[1])};
  }
  kvx::Vector3 ScreenTo3D(std::array<double, 2> const &s) const
  {
    return m_Screen->ScreenCoordinatesTo3D(
        kvx::Vector2(static_cast<float>(s[0]), static_cast<float>(s[1])));
  }
  bool ScreenToPixel(int const &p, std::array<double, 2> const &s,
                     std::array<double, 2> &pixel) const
  {
    std::vector<double> out;
    if (!m_ToPixel[p].Find(s[0], s[1], out))
    {
      return false;
    }
    pixel = {out[0], out[1]};
    return true;
  }
  bool PixelToScreen(int const &p, std::array<double, 2> const &pixel,
                     std::array<double, 2> &s) const
  {
    std::vector<double> out;
    if (!m_ToScreen[p].Find(pixel[0], pixel[1], out))
    {
      return false;
    }
    s = {out[0], out[1]};
    return true;
  }
  kvx::TriangleMesh const *Mesh() const { return m_Screen->m_Mesh; }

private:
  kvx::SmartPointer<kvx::ModeledQuaywardAWTScreen> m_Screen;
  std::array<double, 2> m_Lo{}, m_Hi{};
  std::vector<Locator> m_ToPixel;
  std::vector<Locator> m_ToScreen;
};

// Where the runtime renderer puts a mesh position: file x, y run from the
// top left corner of the output, so pixel (i, j)'s centre is (i + 0.5,
// j + 0.5); the rest of the system has pixel centres on whole numbers.
std::array<double, 2> FileToPixel(OpenVertex const &v)
{
  return {v.m_X - 0.5, v.m_Y - 0.5};
}

// The frame position (s across, t up, as the renderer's texture of the
// application's frame has it) at which an application that loads the
// mesh's frustum with the render window's SetFrustum sees 3-D point x.
bool FramePosition(OpenMesh const &mesh, kvx::Vector3 const &x, double &s, double &t)
{
  double const rad = 3.14159265358979323846 / 180.0;
  double p[3] = {x.Getx() - mesh.m_PerspectiveXOffset, x.Gety() - mesh.m_PerspectiveYOffset,
                 x.Getz() - mesh.m_PerspectiveZOffset};
  // glRotated(roll + 90, x), then pitch about y, then yaw about z: the last
  // given applies first.
  auto turn = [&](double const &degrees, int const &a, int const &b)
  {
    double const c = std::cos(degrees * rad), sn = std::sin(degrees * rad);
    double const pa = p[a], pb = p[b];
    p[a] = c * pa - sn * pb;
    p[b] = sn * pa + c * pb;
  };
  turn(mesh.m_PerspectiveRoll + 90.0, 1, 2);
  turn(mesh.m_PerspectivePitch, 2, 0);
  turn(mesh.m_PerspectiveYaw, 0, 1);
  if (p[2] >= 0)
  {
    return false;
  }
  double const l = std::tan(mesh.m_PerspectiveLeft * rad);
  double const r = std::tan(mesh.m_PerspectiveRight * rad);
  double const b = std::tan(mesh.m_PerspectiveBottom * rad);
  double const tp = std::tan(mesh.m_PerspectiveTop * rad);
  double const xn = (2 * (p[0] / -p[2]) - (r + l)) / (r - l);
  double const yn = (2 * (p[1] / -p[2]) - (tp + b)) / (tp - b);
  s = (xn + 1) / 2;
  t = (yn + 1) / 2;
  return true;
}

// One projector's file: content point to the projector pixel that shows it.
class MeshReading
{
public:
  bool Read(std::string const &path)
  {
    if (m_Mesh.ReadFromFile(path.c_str()) != 0)
    {
      return false;
    }
    for (unsigned f = 0; f < m_Mesh.m_NumberOfFaces; ++f)
    {
      std::array<double, 2> uv[3];
      std::vector<double> values[3];
      bool ok = true;
      for (int k = 0; k < 3; ++k)
      {
        unsigned const i = m_Mesh.m_Faces[f].m_Index[k];
        if (i >= m_Mesh.m_NumberOfVertices)
        {
          ok = false;
          break;
        }
        OpenVertex const &v = m_Mesh.m_Vertices[i];
        uv[k] = {v.m_U, v.m_V};
        std::array<double, 2> const px = FileToPixel(v);
        values[k] = {px[0], px[1], v.m_Intensity};
      }
      if (ok)
      {
        m_Faces.Add(uv, values);
      }
    }
    m_Faces.Build(256);
    return true;
  }
  bool Perspective() const { return m_Mesh.m_Projection == OpenMesh_Perspective; }
  OpenMesh const &Mesh() const { return m_Mesh; }

  // The pixel showing content (u, v) with some light, or false.
  bool Pixel(SceneTruth const &truth, double const &u, double const &v,
             std::array<double, 2> &pixel) const
  {
    double s = u;
    double t = 1.0 - v;
    if (Perspective())
    {
      kvx::Vector3 const x = truth.ScreenTo3D(truth.ContentToScreen(u, v));
      if (x.Getx() == kvx::Vector3::Undefined || !FramePosition(m_Mesh, x, s, t))
      {
        return false;
      }
    }
    std::vector<double> out;
    if (!m_Faces.Find(s, t, out) || out[2] <= 0.5)
    {
      return false;
    }
    pixel = {out[0], out[1]};
    return true;
  }

private:
  OpenMesh m_Mesh;
  Locator m_Faces;
};

struct Figures
{
  double Median = 0, P95 = 0, Max = 0;
  size_t Count = 0;
};

Figures Summarise(std::vector<double> e)
{
  Figures f;
  f.Count = e.size();
  if (e.empty())
  {
    return f;
  }
  std::sort(e.begin(), e.end());
  f.Median = e[e.size() / 2];
  f.P95 = e[std::min(e.size() - 1, static_cast<size_t>(0.95 * e.size()))];
  f.Max = e.back();
  return f;
}

std::string Text(Figures const &f)
{
  char line[160];
  std::snprintf(line, sizeof line, "median %.3f px, p95 %.3f px, max %.3f px (%zu points)",
                f.Median, f.P95, f.Max, f.Count);
  return line;
}

// Fidelity inside the inner 90 % of each frame, and misregistration in the
// overlaps, sampled on a grid of content points.
void Measure(SceneTruth const &truth, std::vector<MeshReading> const &meshes, Figures &fidelity,
             Figures &misregistration)
{
  std::vector<double> fid, mis;
  int const nu = 360, nv = 210;
  for (int j = 0; j < nv; ++j)
  {
    for (int i = 0; i < nu; ++i)
    {
      double const u = (i + 0.5) / nu;
      double const v = (j + 0.5) / nv;
      std::array<double, 2> const s = truth.ContentToScreen(u, v);
      std::vector<std::optional<std::array<double, 2>>> shown(meshes.size());
      for (size_t p = 0; p < meshes.size(); ++p)
      {
        std::array<double, 2> px;
        if (!meshes[p].Pixel(truth, u, v, px))
        {
          continue;
        }
        shown[p] = px;
        std::array<double, 2> want;
        if (truth.ScreenToPixel(static_cast<int>(p), s, want) && want[0] >= 0.05 * Width &&
            want[0] <= 0.95 * Width && want[1] >= 0.05 * Height && want[1] <= 0.95 * Height)
        {
          fid.push_back(std::hypot(px[0] - want[0], px[1] - want[1]));
        }
      }
      for (size_t a = 0; a < meshes.size(); ++a)
      {
        for (size_t b = 0; b < meshes.size(); ++b)
        {
          std::array<double, 2> lit, there;
          if (a == b || !shown[a] || !shown[b] ||
              !truth.PixelToScreen(static_cast<int>(a), *shown[a], lit) ||
              !truth.ScreenToPixel(static_cast<int>(b), lit, there))
          {
            continue;
          }
          mis.push_back(std::hypot((*shown[b])[0] - there[0], (*shown[b])[1] - there[1]));
        }
      }
    }
  }
  fidelity = Summarise(fid);
  misregistration = Summarise(mis);
}

// An OpenGL render window over a headless pbuffer, as the system's frustum
// pictures use the render window.
class PbufferWindow : public kvx::OpenGLRenderWindow
{
public:
  kvxTypeMacro(PbufferWindow, kvx::OpenGLRenderWindow);
  static PbufferWindow *New() { return new PbufferWindow; }

  bool Open(int width, int height)
  {
    m_GL = std::make_unique<kvx::testing::EGLTestContext>(width, height);
    this->SetSize(width, height);
    m_Mapped = 1;
    return m_GL->IsValid();
  }
  std::vector<unsigned char> Back() const { return m_GL->ReadPixels(GL_BACK); }

  void MakeCurrent() override
  {
    if (m_GL)
    {
      m_GL->MakeCurrent();
    }
  }
  void SetDisplayId(void *) override {}
  void SetWindowId(void *) override {}
  void SetParentId(void *) override {}
  void *GetGenericDisplayId() override { return nullptr; }
  void *GetGenericWindowId() override { return nullptr; }
  void *GetGenericParentId() override { return nullptr; }
  void *GetGenericContext() override { return nullptr; }
  void *GetGenericDrawable() override { return nullptr; }
  void SetWindowInfo(char *) override {}
  void SetParentInfo(char *) override {}
  int *GetScreenSize() override { return m_Size; }
  void Start() override { this->MakeCurrent(); }
  void Finalize() override { m_GL.reset(); }
  void Frame() override { glFinish(); }
  void HideCursor() override {}
  void ShowCursor() override {}
  void SetFullScreen(int) override {}
  void WindowRemap() override {}
  int GetEventPending() override { return 0; }
  void SetNextWindowId(void *) override {}
  void SetNextWindowInfo(char *) override {}

private:
  std::unique_ptr<kvx::testing::EGLTestContext> m_GL;
};

int const Squares = 24;

// The content: a checkerboard of Squares x Squares/2 squares, black and
// white, with square (mi, mj) red. Rows from the top.
std::vector<unsigned char> Checkerboard(int const &w, int const &h, int const &mi, int const &mj)
{
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
    {
      int const i = x * Squares / w;
      int const j = y * (Squares / 2) / h;
      unsigned char *p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      bool const marked = i == mi && j == mj;
      unsigned char const level = ((i + j) % 2) ? 255 : 0;
      p[0] = marked ? 255 : level;
      p[1] = marked ? 0 : level;
      p[2] = marked ? 0 : level;
      p[3] = 255;
    }
  }
  return rgba;
}

// Draws the application's frame for `mesh` into the back buffer: with a
// perspective mesh the content on the 3-D screen seen through the mesh's
// frustum (SetFrustum), else the content filling the frame. Then warps it
// through the runtime renderer and returns the centre of the red pixels of
// the output, in pixels from the top left with centres on whole numbers;
// false when none is red.
bool RedSquareLands(PbufferWindow &window, SceneTruth const &truth, MeshReading const &reading,
                    int const &mi, int const &mj, std::array<double, 2> &centre, int &count)
{
  int const tw = 2048, th = 1024;
  std::vector<unsigned char> const content = Checkerboard(tw, th, mi, mj);
  window.MakeCurrent();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  // Row 0 of the upload is the content's top: texture t runs down here.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, content.data());
  glViewport(0, 0, Width, Height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  OpenMesh const &mesh = reading.Mesh();
  if (reading.Perspective())
  {
    SoftmergeSDK_Frustum frustum;
    std::memcpy(&frustum, &mesh.m_PerspectiveXOffset, sizeof(frustum));
    window.SetFrustum(frustum, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glTranslated(-mesh.m_PerspectiveXOffset, -mesh.m_PerspectiveYOffset,
                 -mesh.m_PerspectiveZOffset);
    kvx::TriangleMesh const *screen = truth.Mesh();
    std::array<double, 2> const lo = truth.ContentToScreen(0, 1);
    std::array<double, 2> const hi = truth.ContentToScreen(1, 0);
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < screen->GetNumTriangles(); ++t)
    {
      int v[3];
      screen->GetTriangleVerticiesInArray(t, v);
      for (int k : v)
      {
        kvx::Vector2 const s = screen->GetPoint(k);
        kvx::Vector3 const x = truth.ScreenTo3D({s.Getx(), s.Gety()});
        glTexCoord2d((s.Getx() - lo[0]) / (hi[0] - lo[0]), (hi[1] - s.Gety()) / (hi[1] - lo[1]));
        glVertex3d(x.Getx(), x.Gety(), x.Getz());
      }
    }
    glEnd();
  }
  else
  {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 1);
    glVertex2d(0, 0);
    glTexCoord2d(1, 1);
    glVertex2d(1, 0);
    glTexCoord2d(1, 0);
    glVertex2d(1, 1);
    glTexCoord2d(0, 0);
    glVertex2d(0, 1);
    glEnd();
  }
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  window.WarpBackBuffer(&mesh);
  glFinish();
  std::vector<unsigned char> const out = window.Back();
  // Each pixel weighs by how much redder than white it is, so that the
  // blurred edges count by their share of the square.
  double sx = 0, sy = 0, sw = 0;
  count = 0;
  for (int y = 0; y < Height; ++y)
  {
    for (int x = 0; x < Width; ++x)
    {
      unsigned char const *p = &out[(static_cast<size_t>(y) * Width + x) * 4];
      double const w = std::max(0, p[0] - std::max(p[1], p[2])) / 255.0;
      sx += w * x;
      sy += w * (Height - 1 - y);
      sw += w;
      count += w > 0.5 ? 1 : 0;
    }
  }
  if (count == 0)
  {
    return false;
  }
  centre = {sx / sw, sy / sw};
  return true;
}

std::vector<MeshReading> ReadMeshes(fs::path const &folder, std::string const &base,
                                    int const &projectors)
{
  std::vector<MeshReading> meshes(static_cast<size_t>(projectors));
  for (int p = 0; p < projectors; ++p)
  {
    fs::path const file = folder / (base + std::to_string(p));
    EXPECT_TRUE(meshes[static_cast<size_t>(p)].Read(file.string())) << file;
  }
  return meshes;
}

TEST(MeshTruth, PerspectiveMeshesDrawWhereTheTextureSpaceMeshesDo)
{
  kvx::testing::ScratchDir scratch;
  // The shipped run writes both kinds from one calibration.
  ASSERT_TRUE(Calibrate(scratch, "run", "")) << kvx::testing::ReadFile(scratch.File("run.log"));
  int const projectors = 3;
  SceneTruth const truth(projectors);
  std::vector<MeshReading> const perspective =
      ReadMeshes(scratch.File("run"), "QuorvaneData.ol", projectors);
  std::vector<MeshReading> const texture =
      ReadMeshes(scratch.File("run"), "QuorvaneDataOrthographic.ol", projectors);
  for (int p = 0; p < projectors; ++p)
  {
    ASSERT_TRUE(perspective[static_cast<size_t>(p)].Perspective()) << p;
    ASSERT_FALSE(texture[static_cast<size_t>(p)].Perspective()) << p;
  }

  Figures pf, pm, tf, tm;
  Measure(truth, perspective, pf, pm);
  Measure(truth, texture, tf, tm);
  std::printf("perspective fidelity:        %s\n", Text(pf).c_str());
  std::printf("texture-space fidelity:      %s\n", Text(tf).c_str());
  std::printf("perspective misregistration:   %s\n", Text(pm).c_str());
  std::printf("texture-space misregistration: %s\n", Text(tm).c_str());
  ASSERT_GT(tf.Count, 1000u);
  ASSERT_GT(tm.Count, 100u);
  // The perspective files cover what the texture-space ones cover, and put
  // it in the same place.
  EXPECT_GT(pf.Count, tf.Count * 9 / 10);
  EXPECT_GT(pm.Count, tm.Count * 9 / 10);
  EXPECT_NEAR(pf.Median, tf.Median, 0.1);
  EXPECT_NEAR(pf.P95, tf.P95, 0.1);
  EXPECT_NEAR(pm.Median, tm.Median, 0.1);
  EXPECT_NEAR(pm.P95, tm.P95, 0.1);

  // An application's frame through each projector's perspective mesh: a
  // red square of the checkerboard on the screen lands where the
  // texture-space mesh puts it, and where the simulator says it belongs.
  auto window = kvx::SmartPointer<PbufferWindow>::Take(PbufferWindow::New());
  ASSERT_TRUE(window->Open(Width, Height));
  for (int p = 0; p < projectors; ++p)
  {
    // The square nearest the middle of the projector's frame.
    int mi = -1, mj = -1;
    double best = 1e30;
    std::array<double, 2> want{};
    for (int j = 0; j < Squares / 2; ++j)
    {
      for (int i = 0; i < Squares; ++i)
      {
        std::array<double, 2> px;
        double const u = (i + 0.5) / Squares, v = (j + 0.5) / (Squares / 2);
        if (truth.ScreenToPixel(p, truth.ContentToScreen(u, v), px))
        {
          double const d = std::hypot(px[0] - Width / 2.0, px[1] - Height / 2.0);
          if (d < best)
          {
            best = d;
            mi = i;
            mj = j;
            want = px;
          }
        }
      }
    }
    ASSERT_GE(mi, 0) << p;
    std::array<double, 2> seen{}, flat{};
    int seenCount = 0, flatCount = 0;
    ASSERT_TRUE(RedSquareLands(*window, truth, perspective[static_cast<size_t>(p)], mi, mj, seen,
                               seenCount))
        << "projector " << p << ": no pixel of the square on the screen";
    ASSERT_TRUE(
        RedSquareLands(*window, truth, texture[static_cast<size_t>(p)], mi, mj, flat, flatCount))
        << "projector " << p;
    std::printf("projector %d square (%d, %d): perspective (%.2f, %.2f) %d px, texture space "
                "(%.2f, %.2f) %d px, truth (%.2f, %.2f)\n",
                p, mi, mj, seen[0], seen[1], seenCount, flat[0], flat[1], flatCount, want[0],
                want[1]);
    EXPECT_NEAR(seen[0], flat[0], 0.3) << p;
    EXPECT_NEAR(seen[1], flat[1], 0.3) << p;
    EXPECT_NEAR(seenCount, flatCount, flatCount * 0.03) << p;
    // The square's centre against the truth: within the calibration's own
    // error inside a frame.
    EXPECT_LT(std::hypot(seen[0] - want[0], seen[1] - want[1]), 5.0) << p;
  }
}
} // namespace

#include "kvxOpenGLRenderWindow.h"

#include "kvxClassInitializer.h"

#include <GL/gl.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

namespace kvx
{
namespace
{
std::atomic<int> g_MaximumMultiSamples{8};

struct Rectangle
{
  int x, y, width, height;
};

Rectangle Normalise(int x1, int y1, int x2, int y2)
{
  Rectangle r;
  r.x = x1 < x2 ? x1 : x2;
  r.y = y1 < y2 ? y1 : y2;
  r.width = std::abs(x2 - x1) + 1;
  r.height = std::abs(y2 - y1) + 1;
  return r;
}

void ClearErrors()
{
  while (glGetError() != GL_NO_ERROR)
  {
  }
}

int ErrorResult()
{
  return glGetError() != GL_NO_ERROR ? 1 : 0;
}

// The raster position at the low corner in normalised device coordinates,
// the matrices reset around it.
void RasterAt(int x, int y, int const *size, bool threeD)
{
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  double const nx = 2.0 * x / size[0] - 1.0;
  double const ny = 2.0 * y / size[1] - 1.0;
  if (threeD)
  {
    glRasterPos3d(nx, ny, -1.0);
  }
  else
  {
    glRasterPos2d(nx, ny);
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

GLenum Buffer(int front)
{
  return front ? GL_FRONT : GL_BACK;
}
} // namespace

OpenGLRenderWindow::OpenGLRenderWindow()
{
  m_MultiSamples = g_MaximumMultiSamples.load();
  this->SetWindowName("Softmerge - OpenGL");
}

int OpenGLRenderWindow::GetGlobalMaximumNumberOfMultiSamples()
{
  return g_MaximumMultiSamples;
}

void OpenGLRenderWindow::SetGlobalMaximumNumberOfMultiSamples(int n)
{
  g_MaximumMultiSamples = n;
}

void OpenGLRenderWindow::StereoUpdate()
{
  int const t = m_StereoType;
  if (m_StereoRender && !m_StereoStatus)
  {
    if (t == StereoRedBlue || t == StereoInterlaced || t == StereoDresden || t == StereoAnaglyph)
    {
      m_StereoStatus = 1;
    }
  }
  else if (!m_StereoRender && m_StereoStatus)
  {
    if (t == StereoCrystalEyes || t == StereoRedBlue || t == StereoInterlaced ||
        t == StereoDresden || t == StereoAnaglyph)
    {
      m_StereoStatus = 0;
    }
  }
}

void OpenGLRenderWindow::OpenGLInit()
{
  glMatrixMode(GL_MODELVIEW);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  m_PointSmoothing ? glEnable(GL_POINT_SMOOTH) : glDisable(GL_POINT_SMOOTH);
  m_LineSmoothing ? glEnable(GL_LINE_SMOOTH) : glDisable(GL_LINE_SMOOTH);
  m_PolygonSmoothing ? glEnable(GL_POLYGON_SMOOTH) : glDisable(GL_POLYGON_SMOOTH);
  glEnable(GL_NORMALIZE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
}

int OpenGLRenderWindow::GetPixelData(int x1, int y1, int x2, int y2, int front, unsigned char *rgb)
{
  this->MakeCurrent();
  Rectangle const r = Normalise(x1, y1, x2, y2);
  ClearErrors();
  glReadBuffer(Buffer(front));
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_TEXTURE_2D);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(r.x, r.y, r.width, r.height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return ErrorResult();
}

unsigned char *OpenGLRenderWindow::GetPixelData(int x1, int y1, int x2, int y2, int front)
{
  Rectangle const r = Normalise(x1, y1, x2, y2);
  auto *data = new (std::nothrow) unsigned char[size_t(r.width) * size_t(r.height) * 3];
  if (data)
  {
    this->GetPixelData(x1, y1, x2, y2, front, data);
  }
  return data;
}

int OpenGLRenderWindow::GetRGBAPixelData(int x1, int y1, int x2, int y2, int front, float *rgba)
{
  this->MakeCurrent();
  Rectangle const r = Normalise(x1, y1, x2, y2);
  ClearErrors();
  glReadBuffer(Buffer(front));
  glDisable(GL_TEXTURE_2D);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(r.x, r.y, r.width, r.height, GL_RGBA, GL_FLOAT, rgba);
  return ErrorResult();
}

float *OpenGLRenderWindow::GetRGBAPixelData(int x1, int y1, int x2, int y2, int front)
{
  Rectangle const r = Normalise(x1, y1, x2, y2);
  auto *data = new (std::nothrow) float[size_t(r.width) * size_t(r.height) * 4];
  if (data)
  {
    this->GetRGBAPixelData(x1, y1, x2, y2, front, data);
  }
  return data;
}

void OpenGLRenderWindow::ReleaseRGBAPixelData(float *data)
{
  delete[] data;
}

int OpenGLRenderWindow::GetRGBACharPixelData(int x1, int y1, int x2, int y2, int front,
                                             unsigned char *rgba)
{
  this->MakeCurrent();
  Rectangle const r = Normalise(x1, y1, x2, y2);
  ClearErrors();
  glReadBuffer(Buffer(front));
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_TEXTURE_2D);
  glReadPixels(r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return ErrorResult();
}

unsigned char *OpenGLRenderWindow::GetRGBACharPixelData(int x1, int y1, int x2, int y2, int front)
{
  Rectangle const r = Normalise(x1, y1, x2, y2);
  auto *data = new (std::nothrow) unsigned char[size_t(r.width) * size_t(r.height) * 4];
  if (data)
  {
    this->GetRGBACharPixelData(x1, y1, x2, y2, front, data);
  }
  return data;
}

int OpenGLRenderWindow::GetZbufferData(int x1, int y1, int x2, int y2, float *z)
{
  this->MakeCurrent();
  Rectangle const r = Normalise(x1, y1, x2, y2);
  ClearErrors();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_SCISSOR_TEST);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(r.x, r.y, r.width, r.height, GL_DEPTH_COMPONENT, GL_FLOAT, z);
  return ErrorResult();
}

float *OpenGLRenderWindow::GetZbufferData(int x1, int y1, int x2, int y2)
{
  Rectangle const r = Normalise(x1, y1, x2, y2);
  auto *data = new (std::nothrow) float[size_t(r.width) * size_t(r.height)];
  if (data)
  {
    this->GetZbufferData(x1, y1, x2, y2, data);
  }
  return data;
}

int OpenGLRenderWindow::SetPixelData(int x1, int y1, int x2, int y2, unsigned char *rgb, int front)
{
  this->MakeCurrent();
  ClearErrors();
  Rectangle const r = Normalise(x1, y1, x2, y2);
  glDrawBuffer(Buffer(front));
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_TEXTURE_2D);
  RasterAt(r.x, r.y, m_Size, true);
  glViewport(0, 0, m_Size[0], m_Size[1]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glDisable(GL_BLEND);
  glDrawPixels(r.width, r.height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  glEnable(GL_BLEND);
  glFlush();
  return ErrorResult();
}

int OpenGLRenderWindow::SetRGBAPixelData(int x1, int y1, int x2, int y2, float *rgba, int front,
                                         int blend)
{
  this->MakeCurrent();
  ClearErrors();
  Rectangle const r = Normalise(x1, y1, x2, y2);
  glDrawBuffer(Buffer(front));
  glDisable(GL_SCISSOR_TEST);
  RasterAt(r.x, r.y, m_Size, true);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!blend)
  {
    glDisable(GL_BLEND);
  }
  glDrawPixels(r.width, r.height, GL_RGBA, GL_FLOAT, rgba);
  if (!blend)
  {
    glEnable(GL_BLEND);
  }
  glFlush();
  return ErrorResult();
}

int OpenGLRenderWindow::SetRGBACharPixelData(int x1, int y1, int x2, int y2, unsigned char *rgba,
                                             int front, int blend)
{
  this->MakeCurrent();
  ClearErrors();
  Rectangle const r = Normalise(x1, y1, x2, y2);
  glDrawBuffer(Buffer(front));
  RasterAt(r.x, r.y, m_Size, true);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_TEXTURE_2D);
  if (!blend)
  {
    glDisable(GL_BLEND);
  }
  glDrawPixels(r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (!blend)
  {
    glEnable(GL_BLEND);
  }
  glFlush();
  return ErrorResult();
}

int OpenGLRenderWindow::SetZbufferData(int x1, int y1, int x2, int y2, float *z)
{
  this->MakeCurrent();
  ClearErrors();
  Rectangle const r = Normalise(x1, y1, x2, y2);
  RasterAt(r.x, r.y, m_Size, false);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_TEXTURE_2D);
  glDrawPixels(r.width, r.height, GL_DEPTH_COMPONENT, GL_FLOAT, z);
  glFlush();
  return ErrorResult();
}

int OpenGLRenderWindow::GetDepthBufferSize()
{
  if (!m_Mapped)
  {
    return 24;
  }
  this->MakeCurrent();
  GLint bits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &bits);
  return bits;
}

void OpenGLRenderWindow::DrawSphere(double const &radius, int const &rings, int const &segments,
                                    int const &gray)
{
  if (gray >= 0 && gray < 256)
  {
    float const g = float(gray) / 255.0f;
    glClearColor(g, g, g, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  int wireFrame = 1;
  ClassInitializer::Get("GLWireFrameMode", wireFrame, 1, 0, 1);
  if (wireFrame)
  {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  }
  double const pi = 3.14159265358979323846;
  for (int i = 0; i <= rings; ++i)
  {
    double const lat0 = pi * (double(i - 1) / rings - 0.5);
    double const lat1 = pi * (double(i) / rings - 0.5);
    double const z0 = radius * std::sin(lat0);
    double const z1 = radius * std::sin(lat1);
    double const c0 = std::cos(lat0);
    double const c1 = std::cos(lat1);
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j <= segments; ++j)
    {
      double const lng = 2.0 * pi * double(j - 1) / segments;
      double const x = radius * std::cos(lng);
      double const y = radius * std::sin(lng);
      glNormal3d(x * c0, y * c0, z0);
      glVertex3d(x * c0, y * c0, z0);
      glNormal3d(x * c1, y * c1, z1);
      glVertex3d(x * c1, y * c1, z1);
      bool const px = x > 0, py = y > 0, pz = z0 > 0;
      if (px && py)
      {
        pz ? glColor3d(1, 1, 1) : glColor3d(0, 1, 1);
      }
      else if (py)
      {
        pz ? glColor3d(1, 0, 1) : glColor3d(0, 0, 1);
      }
      else if (px)
      {
        pz ? glColor3d(1, 0.6, 0) : glColor3d(0, 1, 0);
      }
      else
      {
        pz ? glColor3d(1, 0, 0) : glColor3d(0.5, 0.5, 0.5);
      }
    }
    glEnd();
  }
}

void OpenGLRenderWindow::SetFrustum(SoftmergeSDK_Frustum const &frustum, double const &nearPlane,
                                    double const &farPlane)
{
  double const toRadians = 3.14159265358979323846 / 180.0;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(nearPlane * std::tan(frustum.m_Left * toRadians),
            nearPlane * std::tan(frustum.m_Right * toRadians),
            nearPlane * std::tan(frustum.m_Bottom * toRadians),
            nearPlane * std::tan(frustum.m_Top * toRadians), nearPlane, farPlane);
  glRotated(frustum.m_Yaw, 0, 0, 1);
  glRotated(frustum.m_Pitch, 0, 1, 0);
  glRotated(frustum.m_Roll + 90.0, 1, 0, 0);
}

void OpenGLRenderWindow::WarpBackBuffer(OpenMesh const *mesh)
{
  SoftmergeSDK_RuntimeHandle handle{};
  kvxMessageMacro(<< "Using Mesh version: " << (mesh ? mesh->m_Version : 0.0));
  int err = InitializeUsingMesh(mesh, &handle);
  if (err)
  {
    kvxErrorMacro(<< "Unable to initialize the Softmerge SDK. error#" << err);
  }
  else
  {
    glFlush();
    OpenGLSwap(&handle);
  }
  err = Uninitialize(&handle);
  if (err)
  {
    kvxErrorMacro(<< "Error in unitialize Softmerge SDK. error#" << err);
  }
}

void OpenGLRenderWindow::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  os << indent << "MultiSamples: " << m_MultiSamples << "\n";
}
} // namespace kvx

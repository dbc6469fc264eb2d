#include "kvxGlfwWindow.h"

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace kvx
{
namespace platform
{
std::unique_ptr<GlfwWindow> GlfwWindow::Create(Rect const &client)
{
  if (client.Width() <= 0 || client.Height() <= 0 || !glfwInit())
  {
    return nullptr;
  }
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
  GLFWwindow *window =
      glfwCreateWindow(client.Width(), client.Height(), "kvx display", nullptr, nullptr);
  if (!window)
  {
    return nullptr;
  }
  glfwSetWindowPos(window, client.left, client.top);
  return std::unique_ptr<GlfwWindow>(new GlfwWindow(window, client));
}

GlfwWindow::GlfwWindow(GLFWwindow *window, Rect const &client)
    : m_Window(window), m_Client(client), m_Surface(client.Width(), client.Height())
{
  glfwMakeContextCurrent(m_Window);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  m_Texture = texture;
  glBindTexture(GL_TEXTURE_2D, m_Texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glfwShowWindow(m_Window);
  Draw();
}

GlfwWindow::~GlfwWindow()
{
  glfwMakeContextCurrent(m_Window);
  GLuint texture = m_Texture;
  glDeleteTextures(1, &texture);
  glfwDestroyWindow(m_Window);
}

void GlfwWindow::TerminateWindowSystem()
{
  glfwTerminate();
}

Rect GlfwWindow::GetClientRect() const
{
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  glfwGetWindowPos(m_Window, &x, &y);
  glfwGetWindowSize(m_Window, &w, &h);
  return Rect{x, y, x + w, y + h};
}

Rect GlfwWindow::GetWindowRect() const
{
  return AdjustWindowRect(GetClientRect());
}

Rect GlfwWindow::GetFrame() const
{
  // Borderless: the window is its client area.
  return Rect{};
}

bool GlfwWindow::ReleaseSurface()
{
  Draw();
  return true;
}

int GlfwWindow::Present(Framebuffer const &picture)
{
  m_Surface.Blit(picture, 0, 0);
  Draw();
  return 0;
}

void GlfwWindow::Draw()
{
  glfwMakeContextCurrent(m_Window);
  int w = 0;
  int h = 0;
  glfwGetFramebufferSize(m_Window, &w, &h);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, m_Texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_Surface.GetWidth(), m_Surface.GetHeight(), 0, GL_BGRA,
               GL_UNSIGNED_BYTE, m_Surface.GetData());
  glEnable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Row 0 of the surface is the top of the window.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, 1);
  glTexCoord2f(0, 0);
  glVertex2f(-1, 1);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glFinish();
}

int GlfwWindow::ReadBack(Framebuffer &picture)
{
  Draw();
  int w = 0;
  int h = 0;
  glfwGetFramebufferSize(m_Window, &w, &h);
  if (w <= 0 || h <= 0)
  {
    return 1;
  }
  Framebuffer flipped(w, h);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, flipped.GetData());
  if (glGetError() != GL_NO_ERROR)
  {
    return 1;
  }
  picture.Resize(w, h);
  for (int y = 0; y < h; ++y)
  {
    std::copy(flipped.Pixel(0, h - 1 - y), flipped.Pixel(0, h - 1 - y) + 4 * w,
              picture.Pixel(0, y));
  }
  glfwSwapBuffers(m_Window);
  glfwPollEvents();
  return 0;
}
} // namespace platform
} // namespace kvx

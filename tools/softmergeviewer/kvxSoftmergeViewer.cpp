// Shows a checkerboard through one projector's OPENMESH file, as the runtime
// renderer would warp and blend an application's frames for it.
//
//   kvxSoftmergeViewer projector1.ol        (Escape closes the window)
#include "kvxSoftmergeSDK.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// A checkerboard of 16 x 9 squares with a red border, drawn over the window.
void DrawTestPicture(int width, int height)
{
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 16, 0, 9, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0.8f, 0.1f, 0.1f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBegin(GL_QUADS);
  for (int y = 0; y < 9; ++y)
  {
    for (int x = 0; x < 16; ++x)
    {
      float const grey = ((x + y) % 2) ? 0.9f : 0.15f;
      glColor3f(grey, grey, grey);
      float const inset = (x == 0 || y == 0 || x == 15 || y == 8) ? 0.1f : 0.0f;
      glVertex2f(x + inset, y + inset);
      glVertex2f(x + 1 - inset, y + inset);
      glVertex2f(x + 1 - inset, y + 1 - inset);
      glVertex2f(x + inset, y + 1 - inset);
    }
  }
  glEnd();
}
} // namespace

int main(int argc, char **argv)
{
  char const *const usage = "usage: kvxSoftmergeViewer <mesh.ol>\n";
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))
  {
    std::printf("%s"
                "\n"
                "Opens a 1280 x 720 window on the desktop that shows a checkerboard through\n"
                "one projector's OPENMESH file (kvx-calibrate writes them as\n"
                "QuorvaneData.ol<n> and QuorvaneDataOrthographic.ol<n>), warped and blended\n"
                "as the runtime renderer draws an application's frames. Escape closes it.\n"
                "\n"
                "Exit codes: 0 closed; 1 no window or a mesh the renderer refuses; 2 bad\n"
                "arguments.\n",
                usage);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-')
  {
    std::fprintf(stderr, "kvxSoftmergeViewer: %s\n%s",
                 argc < 2   ? "no mesh file given"
                 : argc > 2 ? "one mesh file only"
                            : (std::string("unknown option '") + argv[1] + "'").c_str(),
                 usage);
    return 2;
  }
  if (!glfwInit())
  {
    std::fprintf(stderr, "no window system\n");
    return 1;
  }
  // Display lists and the ARB shader objects need a compatibility context.
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
  GLFWwindow *window = glfwCreateWindow(1280, 720, "kvxSoftmergeViewer", nullptr, nullptr);
  if (window == nullptr)
  {
    std::fprintf(stderr, "no OpenGL window\n");
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  SoftmergeSDK_RuntimeHandle handle{};
  int const result = SoftmergeSDK_Initialize(argv[1], &handle);
  if (result != 0)
  {
    std::fprintf(stderr, "%s: the renderer refused the mesh (%d)\n", argv[1], result);
    glfwDestroyWindow(window);
    glfwTerminate();
    return 1;
  }
  glfwSetWindowSize(window, std::min(handle.m_NativeXResolution, 1920),
                    std::min(handle.m_NativeYResolution, 1080));
  int shownWidth = 0;
  int shownHeight = 0;
  while (!glfwWindowShouldClose(window))
  {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    DrawTestPicture(handle.m_NativeXResolution, handle.m_NativeYResolution);
    // The output fills the window whatever its size; a new size builds a new
    // display list, so only then.
    if (width != shownWidth || height != shownHeight)
    {
      SoftmergeSDK_SetOutputDrawSubBuffer(&handle, GL_BACK, width, height);
      shownWidth = width;
      shownHeight = height;
    }
    glViewport(0, 0, width, height);
    int const drawn = SoftmergeSDK_TransformInputToOutput(&handle);
    if (drawn != 0)
    {
      std::fprintf(stderr, "drawing failed (%d)\n", drawn);
      break;
    }
    glfwSwapBuffers(window);
    glfwPollEvents();
    if (glfwGetKey(window, GLFW_KEY_ESCAPE) == GLFW_PRESS)
    {
      glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
  }
  SoftmergeSDK_Uninitialize(&handle);
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}

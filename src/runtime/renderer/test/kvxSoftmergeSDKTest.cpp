#include "kvxCubicFilter.h"
#include "kvxPluginManager.h"
#include "kvxRendererTestSupport.h"
#include "kvxSoftmergeRuntimeState.h"
#include "kvxTestSupport.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>

extern "C" std::size_t kvxSoftmergeHandleLayoutFromC(int i);

namespace
{
using kvx::testing::QuadMesh;

// The recording plug-in manager that the renderer loads from the program's
// folder; the same dlopen gives this test the same copy.
class PluginCalls
{
public:
  PluginCalls()
  {
    std::string const path = kvx::GetPluginManagerFolder() + "libkvxPluginManager.so";
    m_Module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_Module != nullptr)
    {
      m_Calls = reinterpret_cast<KVX_PluginManagerCallsFunction>(
          dlsym(m_Module, "KVX_PluginManager_Calls"));
      m_Clear = reinterpret_cast<KVX_PluginManagerClearCallsFunction>(
          dlsym(m_Module, "KVX_PluginManager_ClearCalls"));
    }
  }

  bool IsLoaded() const { return m_Calls != nullptr && m_Clear != nullptr; }
  void Clear() { m_Clear(); }

  // "I", "U", or the event number, with what each call carried.
  std::vector<KVX_PluginManagerCall> Take()
  {
    int count = 0;
    KVX_PluginManagerCall const *calls = m_Calls(&count);
    std::vector<KVX_PluginManagerCall> taken(calls, calls + count);
    m_Clear();
    return taken;
  }

private:
  void *m_Module = nullptr;
  KVX_PluginManagerCallsFunction m_Calls = nullptr;
  KVX_PluginManagerClearCallsFunction m_Clear = nullptr;
};

class SoftmergeSDK : public kvx::testing::RendererTest
{
protected:
  std::string WriteMesh(std::string const &name, OpenMesh const &mesh)
  {
    std::string const path = m_Dir.File(name);
    EXPECT_EQ(mesh.WriteToFile(path.c_str()), 0);
    return path;
  }

  std::string WriteText(std::string const &name, std::string const &text)
  {
    std::string const path = m_Dir.File(name);
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
  }

  std::string MeshText(OpenMesh const &mesh)
  {
    std::ostringstream text;
    mesh.Write(text);
    return text.str();
  }

  kvx::testing::ScratchDir m_Dir;
};

kvx::OpenGLProcedure WithoutUseProgram(char const *name)
{
  if (std::strcmp(name, "glUseProgramObjectARB") == 0)
  {
    return nullptr;
  }
  return kvx::PlatformOpenGLProcedure(name);
}

TEST_F(SoftmergeSDK, AHandleWithoutStateIsRefused)
{
  GLuint const texture = 1;
  for (SoftmergeSDK_RuntimeHandle *handle :
       {static_cast<SoftmergeSDK_RuntimeHandle *>(nullptr), &m_Handle})
  {
    EXPECT_EQ(OpenGLSwap(handle), SoftmergeSDK_NotInitialized);
    EXPECT_EQ(SoftmergeSDK_TransformInputToOutput(handle), SoftmergeSDK_NotInitialized);
    EXPECT_EQ(SoftmergeSDK_SetInputReadBuffer(handle, GL_BACK), SoftmergeSDK_NotInitialized);
    EXPECT_EQ(SoftmergeSDK_SetInputTexture2D(handle, texture), SoftmergeSDK_NotInitialized);
    EXPECT_EQ(SoftmergeSDK_SetInputSubTexture2D(handle, texture, 0, 0, 1, 1),
              SoftmergeSDK_NotInitialized);
    EXPECT_EQ(SoftmergeSDK_SetInputSubImageTexture2D(handle, texture, 8, 8, 0, 0, 8, 8),
              SoftmergeSDK_NotInitialized);
    EXPECT_EQ(SoftmergeSDK_SetOutputDrawBuffer(handle, GL_BACK), SoftmergeSDK_NotInitialized);
    EXPECT_EQ(SoftmergeSDK_SetOutputDrawSubBuffer(handle, GL_BACK, 10, 10),
              SoftmergeSDK_NotInitialized);
    EXPECT_EQ(SoftmergeSDK_SetProfilingFlags(handle, 1), SoftmergeSDK_NotInitialized);
    EXPECT_EQ(Uninitialize(handle), 0);
    EXPECT_EQ(SoftmergeSDK_Uninitialize(handle), 0);
  }
  EXPECT_EQ(Initialize(m_Dir.File("x.ol").c_str(), nullptr), SoftmergeSDK_NotInitialized);
  EXPECT_EQ(InitializeUsingMesh(QuadMesh(64, 48, 255).get(), nullptr), SoftmergeSDK_NotInitialized);
  EXPECT_EQ(OpenGLInit(), 0);
  EXPECT_EQ(DirectXSwap(), 0);
}

TEST_F(SoftmergeSDK, InitializeReportsWhatIsWrongWithTheFile)
{
  std::unique_ptr<OpenMesh> mesh = QuadMesh(64, 48, 255);
  std::string const good = MeshText(*mesh);
  auto replaced = [&good](std::string const &from, std::string const &to)
  {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case
  {
    char const *what;
    std::string text;
    int result;
  } const cases[] = {
      {"grammar error", replaced("FACES", "FACETS"), SoftmergeSDK_MeshFileInvalid},
      {"version 1.2", replaced("Version 1.1", "Version 1.2"), SoftmergeSDK_UnsupportedVersion},
      {"version 2.1", replaced("Version 1.1", "Version 2.1\nMULTITEXTURES 1\nMULTITEXTURE a.png"),
       SoftmergeSDK_UnsupportedVersion},
      {"CUBIC_FAST", replaced("SAMPLING LINEAR", "SAMPLING CUBIC_FAST"),
       SoftmergeSDK_MeshFileInvalid},
      {"version 2.0", replaced("Version 1.1", "Version 2.0"), SoftmergeSDK_Success},
  };
  for (Case const &c : cases)
  {
    m_Handle.m_RuntimeState = reinterpret_cast<SoftmergeSDK_RuntimeState *>(&m_Handle);
    EXPECT_EQ(SoftmergeSDK_Initialize(WriteText("mesh.ol", c.text).c_str(), &m_Handle), c.result)
        << c.what;
    EXPECT_EQ(m_Handle.m_RuntimeState != nullptr, c.result == 0) << c.what;
    EXPECT_EQ(SoftmergeSDK_Uninitialize(&m_Handle), 0);
  }
  m_Handle.m_RuntimeState = reinterpret_cast<SoftmergeSDK_RuntimeState *>(&m_Handle);
  EXPECT_EQ(Initialize(m_Dir.File("absent.ol").c_str(), &m_Handle), SoftmergeSDK_MeshFileNotOpened);
  EXPECT_EQ(m_Handle.m_RuntimeState, nullptr);
}

TEST_F(SoftmergeSDK, InitializeFillsTheHandleFromTheMesh)
{
  std::unique_ptr<OpenMesh> mesh = QuadMesh(1280, 800, 255);
  mesh->m_Mapping = OpenMesh_Pixels;
  mesh->m_Sampling = OpenMesh_Anisotropic;
  mesh->m_Anisotropy = 4;
  mesh->m_Projection = OpenMesh_Orthographic;
  mesh->m_OrthoLeft = -2;
  mesh->m_OrthoRight = 2;
  mesh->m_OrthoTop = 1.5;
  mesh->m_OrthoBottom = -1.5;
  double const frustum[10] = {0.5, -1, 3, 10, 20, 30, -40, 41, 25, -26};
  std::copy_n(frustum, 10, &mesh->m_PerspectiveXOffset);
  ASSERT_EQ(Initialize(WriteMesh("mesh.ol", *mesh).c_str(), &m_Handle), 0);
  EXPECT_EQ(m_Handle.m_Mapping, OpenMesh_Pixels);
  EXPECT_EQ(m_Handle.m_Sampling, OpenMesh_Anisotropic);
  EXPECT_EQ(m_Handle.m_Anisotropy, 4);
  EXPECT_EQ(m_Handle.m_Projection, OpenMesh_Orthographic);
  EXPECT_EQ(m_Handle.m_OrthoBottom, -1.5f);
  EXPECT_EQ(m_Handle.m_OrthoTop, 1.5f);
  EXPECT_EQ(m_Handle.m_OrthoLeft, -2);
  EXPECT_EQ(m_Handle.m_OrthoRight, 2);
  // Yaw, pitch, roll in the record's order, though the file has roll first.
  EXPECT_EQ(m_Handle.m_Frustum.m_XOffset, 0.5);
  EXPECT_EQ(m_Handle.m_Frustum.m_Yaw, 10);
  EXPECT_EQ(m_Handle.m_Frustum.m_Roll, 30);
  EXPECT_EQ(m_Handle.m_Frustum.m_Bottom, -26);
  EXPECT_EQ(m_Handle.m_Version, 1.1f);
  EXPECT_EQ(m_Handle.m_NativeXResolution, 1280);
  EXPECT_EQ(m_Handle.m_NativeYResolution2, 800);
  SoftmergeSDK_RuntimeState const &state = *m_Handle.m_RuntimeState;
  EXPECT_TRUE(state.m_Capabilities.m_ShadingLanguage);
  EXPECT_GT(state.m_Capabilities.m_NumberOfTextureUnits, 1);
  EXPECT_EQ(state.m_InputKind, SoftmergeSDK_InputReadBuffer);
  EXPECT_EQ(state.m_InputWidth, 1280);
  EXPECT_EQ(state.m_OutputDrawBuffer, GLenum(GL_BACK));
  EXPECT_EQ(state.m_OutputWidth, 1280);
}

TEST_F(SoftmergeSDK, InitializeUsingMeshCopiesAndChecksTheMesh)
{
  std::unique_ptr<OpenMesh> mesh = QuadMesh(64, 48, 255);
  ASSERT_EQ(InitializeUsingMesh(mesh.get(), &m_Handle), 0);
  SoftmergeSDK_RuntimeState const &state = *m_Handle.m_RuntimeState;
  EXPECT_NE(state.m_Mesh, mesh.get());
  EXPECT_NE(state.m_Mesh->m_Vertices, mesh->m_Vertices);
  // No extensions are loaded: one texture unit and no entry points.
  EXPECT_FALSE(state.m_Capabilities.m_Multitexture);
  EXPECT_EQ(state.m_Capabilities.m_NumberOfTextureUnits, 1);
  EXPECT_EQ(state.m_Capabilities.m_glActiveTexture, nullptr);
  EXPECT_EQ(state.m_Capabilities.m_glUseProgramObjectARB, nullptr);
  EXPECT_EQ(state.m_InputWidth, 1);
  ASSERT_EQ(Uninitialize(&m_Handle), 0);

  struct Case
  {
    char const *what;
    void (*spoil)(OpenMesh &);
    int result;
  } const cases[] = {
      {"version 2.1", [](OpenMesh &m) { m.m_Version = 2.1; }, SoftmergeSDK_UnsupportedVersion},
      {"version unset", [](OpenMesh &m) { m.m_Version = -1; }, SoftmergeSDK_UnsupportedVersion},
      {"CUBIC_FAST", [](OpenMesh &m) { m.m_Sampling = OpenMesh_CubicFast; },
       SoftmergeSDK_MeshFileInvalid},
      {"no mapping", [](OpenMesh &m) { m.m_Mapping = 0; }, SoftmergeSDK_MeshFileInvalid},
      {"projection 3", [](OpenMesh &m) { m.m_Projection = 3; }, SoftmergeSDK_MeshFileInvalid},
      {"face beyond the vertices", [](OpenMesh &m) { m.m_Faces[1].m_Index[2] = 4; },
       SoftmergeSDK_MeshFileInvalid},
      {"faces without an array",
       [](OpenMesh &m)
       {
         delete[] m.m_Faces;
         m.m_Faces = nullptr;
       },
       SoftmergeSDK_MeshFileInvalid},
  };
  for (Case const &c : cases)
  {
    std::unique_ptr<OpenMesh> spoilt = QuadMesh(64, 48, 255);
    c.spoil(*spoilt);
    EXPECT_EQ(InitializeUsingMesh(spoilt.get(), &m_Handle), c.result) << c.what;
    EXPECT_EQ(m_Handle.m_RuntimeState, nullptr) << c.what;
  }
  EXPECT_EQ(InitializeUsingMesh(nullptr, &m_Handle), SoftmergeSDK_MeshFileInvalid);
}

TEST_F(SoftmergeSDK, AMissingShaderEntryGivesThirteen)
{
  kvx::SetOpenGLProcedureLookup(&WithoutUseProgram);
  std::string const path = WriteMesh("mesh.ol", *QuadMesh(64, 48, 255));
  EXPECT_EQ(Initialize(path.c_str(), &m_Handle), SoftmergeSDK_MissingOpenGLFunction);
  EXPECT_EQ(m_Handle.m_RuntimeState, nullptr);
  // The same file draws once the entry is there again.
  kvx::SetOpenGLProcedureLookup(nullptr);
  EXPECT_EQ(Initialize(path.c_str(), &m_Handle), 0);
  EXPECT_EQ(OpenGLSwap(&m_Handle), 0);
}

TEST_F(SoftmergeSDK, CubicSamplingNeedsTheShadingLanguage)
{
  SoftmergeSDK_RuntimeState state;
  EXPECT_EQ(kvx::BuildCubicFilter(state), SoftmergeSDK_FilterFailed);
  // Advertised, but the program entries are missing.
  state.m_Capabilities.m_ShadingLanguage = true;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(kvx::BuildCubicFilter(state), SoftmergeSDK_FilterFailed);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(state.m_FilterProgram, 0u);
}

TEST_F(SoftmergeSDK, ThePluginManagerHearsEveryStep)
{
  PluginCalls plugin;
  ASSERT_TRUE(plugin.IsLoaded()) << "libkvxPluginManager.so beside the test program";
  plugin.Clear();
  std::string const path = WriteMesh("mesh.ol", *QuadMesh(64, 48, 255));
  ASSERT_EQ(Initialize(path.c_str(), &m_Handle), 0);
  void *const record = &m_Handle.m_RuntimeState->m_Plugin;
  EXPECT_EQ(m_Handle.m_RuntimeState->m_Plugin.m_RegisterEvent != nullptr, true);

  std::vector<KVX_PluginManagerCall> calls = plugin.Take();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].m_Kind, KVX_PluginManager_InitializeCall);
  EXPECT_EQ(calls[0].m_Record, record);
  EXPECT_EQ(calls[1].m_Kind, KVX_PluginManager_ProcessEventCall);
  EXPECT_EQ(calls[1].m_Record, record);
  EXPECT_EQ(calls[1].m_Event, 257);
  EXPECT_EQ(calls[1].m_Argument, nullptr);

  for (int draw = 0; draw < 2; ++draw)
  {
    ASSERT_EQ(OpenGLSwap(&m_Handle), 0);
    calls = plugin.Take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].m_Event, 258);
    EXPECT_EQ(calls[0].m_Argument, &m_Handle);
    EXPECT_EQ(calls[1].m_Event, 259);
    EXPECT_EQ(calls[1].m_Argument, &m_Handle);
  }

  // A build error: the draw began but did not end.
  glViewport(0, 0, 8, 600);
  ASSERT_EQ(SoftmergeSDK_TransformInputToOutput(&m_Handle), SoftmergeSDK_ViewportTooSmall);
  calls = plugin.Take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].m_Event, 258);
  glViewport(0, 0, Width, Height);

  ASSERT_EQ(Uninitialize(&m_Handle), 0);
  calls = plugin.Take();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].m_Kind, KVX_PluginManager_ProcessEventCall);
  EXPECT_EQ(calls[0].m_Event, 260);
  EXPECT_EQ(calls[0].m_Argument, &m_Handle);
  EXPECT_EQ(calls[1].m_Kind, KVX_PluginManager_UninitializeCall);
  EXPECT_EQ(calls[1].m_Record, record);

  // A failure after the manager heard of the handle closes it again.
  kvx::SetOpenGLProcedureLookup(&WithoutUseProgram);
  ASSERT_EQ(Initialize(path.c_str(), &m_Handle), SoftmergeSDK_MissingOpenGLFunction);
  calls = plugin.Take();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1].m_Event, 257);
  EXPECT_EQ(calls[2].m_Event, 260);
  EXPECT_EQ(calls[3].m_Kind, KVX_PluginManager_UninitializeCall);
}

TEST_F(SoftmergeSDK, WithoutThePluginManagerEveryResultIsTheSame)
{
  PluginCalls plugin;
  ASSERT_TRUE(plugin.IsLoaded());
  kvx::testing::ScratchDir empty;
  std::string const path = WriteMesh("mesh.ol", *QuadMesh(64, 48, 255));

  auto const run = [&]()
  {
    std::vector<int> results;
    results.push_back(Initialize(path.c_str(), &m_Handle));
    results.push_back(OpenGLSwap(&m_Handle));
    glViewport(0, 0, 8, 600);
    results.push_back(OpenGLSwap(&m_Handle));
    glViewport(0, 0, Width, Height);
    results.push_back(OpenGLSwap(&m_Handle));
    results.push_back(Uninitialize(&m_Handle));
    results.push_back(InitializeUsingMesh(QuadMesh(64, 48, 255).get(), &m_Handle));
    results.push_back(OpenGLSwap(&m_Handle));
    results.push_back(Uninitialize(&m_Handle));
    return results;
  };
  plugin.Clear();
  std::vector<int> const with = run();
  EXPECT_FALSE(plugin.Take().empty());

  kvx::SetPluginManagerFolder(empty.Path());
  std::vector<int> const without = run();
  EXPECT_TRUE(plugin.Take().empty());
  EXPECT_EQ(without, with);
  EXPECT_EQ(with, (std::vector<int>{0, 0, SoftmergeSDK_ViewportTooSmall, 0, 0, 0, 0, 0}));
}

TEST_F(SoftmergeSDK, TheSharedLibraryExportsTheCInterface)
{
  std::string const path = kvx::GetPluginManagerFolder() + "libkvxSoftmergeSDK.so";
  void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (char const *name :
       {"SoftmergeSDK_Initialize", "Initialize", "InitializeUsingMesh",
        "SoftmergeSDK_TransformInputToOutput", "OpenGLSwap", "SoftmergeSDK_Uninitialize",
        "Uninitialize", "SoftmergeSDK_SetInputReadBuffer", "SoftmergeSDK_SetInputTexture2D",
        "SoftmergeSDK_SetInputSubTexture2D", "SoftmergeSDK_SetInputSubImageTexture2D",
        "SoftmergeSDK_SetOutputDrawBuffer", "SoftmergeSDK_SetOutputDrawSubBuffer",
        "SoftmergeSDK_SetProfilingFlags", "OpenGLInit", "DirectXSwap"})
  {
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  // Its internals stay inside.
  EXPECT_EQ(dlsym(library, "_ZN3kvx9DrawFrameER25SoftmergeSDK_RuntimeStatePv"), nullptr);

  using InitializeUsingMeshFunction = int (*)(OpenMesh const *, SoftmergeSDK_RuntimeHandle *);
  using HandleFunction = int (*)(SoftmergeSDK_RuntimeHandle *);
  auto const initialize =
      reinterpret_cast<InitializeUsingMeshFunction>(dlsym(library, "InitializeUsingMesh"));
  auto const swap = reinterpret_cast<HandleFunction>(dlsym(library, "OpenGLSwap"));
  auto const uninitialize = reinterpret_cast<HandleFunction>(dlsym(library, "Uninitialize"));
  kvx::testing::Picture const picture = kvx::testing::TestPicture(Width, Height);
  kvx::testing::DrawIntoBackBuffer(picture);
  SoftmergeSDK_RuntimeHandle handle{};
  ASSERT_EQ(initialize(QuadMesh(Width, Height, 255).get(), &handle), 0);
  ASSERT_EQ(swap(&handle), 0);
  std::vector<unsigned char> const drawn = Back();
  // Inside a checker square the picture comes back unchanged.
  EXPECT_EQ(drawn[(std::size_t(4) * Width + 12) * 4], 255);
  EXPECT_EQ(drawn[(std::size_t(4) * Width + 4) * 4], 0);
  EXPECT_EQ(uninitialize(&handle), 0);
  EXPECT_EQ(handle.m_RuntimeState, nullptr);
}

TEST(SoftmergeSDKHeader, CSeesTheSameHandle)
{
  std::size_t const layout[] = {sizeof(SoftmergeSDK_RuntimeHandle),
                                offsetof(SoftmergeSDK_RuntimeHandle, m_Frustum),
                                offsetof(SoftmergeSDK_RuntimeHandle, m_Anisotropy),
                                offsetof(SoftmergeSDK_RuntimeHandle, m_Version),
                                offsetof(SoftmergeSDK_RuntimeHandle, m_NativeYResolution2),
                                offsetof(SoftmergeSDK_RuntimeHandle, m_RuntimeState),
                                sizeof(SoftmergeSDK_Frustum)};
  for (int i = 0; i < static_cast<int>(std::size(layout)); ++i)
  {
    EXPECT_EQ(kvxSoftmergeHandleLayoutFromC(i), layout[i]) << "entry " << i;
  }
  EXPECT_EQ(sizeof(SoftmergeSDK_Frustum), 10 * sizeof(double));
}

TEST(SoftmergeSDKPlugin, TheManagerIsLookedForInTheProgramFolder)
{
  char program[4096];
  ssize_t const length = readlink("/proc/self/exe", program, sizeof(program) - 1);
  ASSERT_GT(length, 0);
  std::string const exe(program, std::size_t(length));
  EXPECT_EQ(kvx::GetPluginManagerFolder(), exe.substr(0, exe.rfind('/') + 1));
  kvx::SetPluginManagerFolder("/opt/plugins");
  EXPECT_EQ(kvx::GetPluginManagerFolder(), "/opt/plugins/");
  kvx::SetPluginManagerFolder("");
  EXPECT_EQ(kvx::GetPluginManagerFolder(), exe.substr(0, exe.rfind('/') + 1));
}

} // namespace

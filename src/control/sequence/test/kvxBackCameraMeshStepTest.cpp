// The back-camera adjustment's last step: the reverse meshes of the
// measured projectors written as the default mesh file, which the Direct3D
// display then draws.
#include "kvxCalibrationSequence.h"

#include "kvxD3DX.h"
#include "kvxDirectXDisplay.h"
#include "kvxDirectXMesh.h"
#include "kvxDirectXTestSupport.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplayManager.h"
#include "kvxDisplayTestSupport.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxMemoryDisplay.h"
#include "kvxMemoryWindow.h"
#include "kvxProjectorCalibrationBackCamera.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxSequenceTestSupport.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kvx
{
namespace
{
class MeshSequence : public CalibrationSequence
{
public:
  static MeshSequence *New() { return new MeshSequence; }
  using CalibrationSequence::AreWeReadyToBegin;
  using CalibrationSequence::SetupTasks;
};

// Projector i's 2 x 2 input mesh covers its 32 x 32 monitor; the camera
// sees it twice as large, shifted by (100, 50).
void Measure(ProjectorCalibrationBase *calibration, int i)
{
  auto mesh = MakeNew<RectilinearConnectivityTriangleMesh>();
  mesh->SetNumx(2);
  mesh->SetNumy(2);
  mesh->SetNumPoints(4);
  mesh->SetNumTriangles(2);
  ASSERT_EQ(mesh->Allocate(), 0);
  auto camera = MakeNew<DataArray<Vector2>>();
  camera->SetNumElements(4);
  ASSERT_EQ(camera->Allocate(), 0);
  for (int j = 0; j < 2; ++j)
  {
    for (int k = 0; k < 2; ++k)
    {
      float const x = 32.0f * float(k);
      float const y = 32.0f * float(j);
      mesh->AddPoint(j * 2 + k, 32.0f * float(i) + x, y);
      (*camera)[unsigned(j * 2 + k)] = Vector2(2.0f * x + 100.0f, 2.0f * y + 50.0f);
    }
  }
  mesh->FillInTriangles();
  calibration->SetInputSpaceMesh(mesh.Get());
  calibration->AllocateCameraSpaceCorrespondences(1);
  calibration->SetCameraSpaceCorrespondences(0, camera.Get());
}

struct BackCameraMesh : ::testing::Test
{
  BackCameraMesh()
  {
    display->SetShowInitialLineImage(0);
    EXPECT_EQ(display->Initialize(device.Get(), &window, d3d::D3DTEXF_POINT), 0);
  }

  // The back-camera list built on the Direct3D display.
  void Build()
  {
    sequence->GetDisplayManager()->SetDisplay(display.Get());
    sequence->GetGeometryCalibrationManager()->SetUseBackCamera(true);
    EXPECT_EQ(sequence->AreWeReadyToBegin(), 0);
    sequence->SetupTasks();
  }

  testing::SequenceInstall install{"CameraName = ScreenCapture\nNumCamera = 1\n"
                                   "XMeshSample = 3\nYMeshSample = 3\n"};
  testing::LogCapture log;
  testing::ScopedMonitors monitors{{testing::Monitor(0, 0, 32, 32, "PCI\\A\\0"),
                                    testing::Monitor(32, 0, 64, 32, "PCI\\B\\0")}};
  platform::MemoryWindow window{platform::Rect{0, 0, 64, 32}};
  testing::HeadlessDevice device{64, 32, &window};
  SmartPointer<DirectXDisplay> display = MakeNew<DirectXDisplay>();
  SmartPointer<MeshSequence> sequence = SmartPointer<MeshSequence>::Take(MeshSequence::New());
};

TEST_F(BackCameraMesh, TheLastProjectorsReverseMeshBecomesTheDefaultMeshFile)
{
  Build();
  GeometryCalibrationManager *geometry = sequence->GetGeometryCalibrationManager();
  ASSERT_EQ(geometry->GetNumDisplay(), 2);
  auto *first = dynamic_cast<ProjectorCalibrationBackCamera *>(geometry->GetGeometryCalibration(0));
  ASSERT_NE(first, nullptr);

  // Unmeasured projectors: the writer fails, and so does the step, though
  // the display draws the mesh file again.
  std::string const file = DirectoryInitializer::GetMeshFileName();
  EXPECT_EQ(MeshSequence::BackCameraWriteNewMeshAndTurnOn(sequence.Get()), KVX_FAILURE);
  EXPECT_TRUE(log.Contains("The back-camera mesh could not be written"));
  EXPECT_FALSE(std::filesystem::exists(file));

  for (int i = 0; i < 2; ++i)
  {
    Measure(geometry->GetGeometryCalibration(i), i);
  }
  first->SetCorrectedCameraSpaceRec(Rectangle(100, 50, 164, 114));
  ASSERT_EQ(MeshSequence::BackCameraWriteNewMeshAndTurnOn(sequence.Get()), KVX_SUCCESS);
  ASSERT_TRUE(std::filesystem::exists(file));
  // Only the reverse mesh, 3 x 3 grid points over monitor 1 whose texture
  // coordinates are the camera positions in the corrected rectangle.
  d3d::Mesh *drawn = display->GetMesh()->GetMesh();
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->GetNumVertices(), 9u);
  EXPECT_EQ(drawn->GetNumFaces(), 8u);
  void *v = nullptr;
  ASSERT_EQ(drawn->LockVertexBuffer(d3d::D3DLOCK_READONLY, &v), 0);
  CUSTOMVERTEX const corner = static_cast<CUSTOMVERTEX *>(v)[0];
  drawn->UnlockVertexBuffer();
  EXPECT_FLOAT_EQ(corner.x, 31.0f);
  EXPECT_NEAR(corner.u, 0.0f, 0.02f);
  EXPECT_NEAR(corner.v, 0.0f, 0.02f);
}

TEST_F(BackCameraMesh, OtherDisplaysAndCalibrationsAreRefusedWithATextOfTheirOwn)
{
  struct Case
  {
    bool Direct3D;
    bool BackCamera;
    char const *Text;
  };
  auto memory = MakeNew<testing::MemoryDisplay>();
  testing::LayOutMonitors(memory.Get(), 2, 32, 32);
  for (Case const c :
       {Case{false, true, "BackCameraWriteNewMeshAndTurnOn needs a Direct3D display"},
        Case{true, false, "BackCameraWriteNewMeshAndTurnOn needs a back-camera calibration"}})
  {
    SCOPED_TRACE(c.Text);
    sequence->Reset();
    sequence->GetDisplayManager()->SetDisplay(c.Direct3D ? static_cast<Display *>(display.Get())
                                                         : memory.Get());
    sequence->GetGeometryCalibrationManager()->SetUseBackCamera(c.BackCamera);
    ASSERT_EQ(sequence->AreWeReadyToBegin(), 0);
    sequence->SetupTasks();
    int const code = MeshSequence::BackCameraWriteNewMeshAndTurnOn(sequence.Get());
    EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(code, KVX_INVALID_PARAMETERS));
    EXPECT_STREQ(ErrorHelper::GetErrorMessage(code), c.Text);
  }
  EXPECT_FALSE(std::filesystem::exists(DirectoryInitializer::GetMeshFileName()));
}
} // namespace
} // namespace kvx

#include "kvxDefaultRemoteDisplayInterface.h"

#include "kvxErrorCode.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

namespace
{
// A connector that only delivers pictures.
class PictureOnlyConnector : public kvx::DefaultRemoteDisplayInterface
{
public:
  kvxTypeMacro(PictureOnlyConnector, kvx::DefaultRemoteDisplayInterface);
  kvxNewMacro(PictureOnlyConnector);
  int SendBitmapToDisplayOnRemoteComputer(kvx::Data2D<unsigned char, 3> *, char const *, int, int,
                                          int, int) override
  {
    return 0;
  }
};
} // namespace

TEST(DefaultRemoteDisplayInterface, OperationsAConnectorDoesNotDoAnswerAsNothingWasDone)
{
  auto c = kvx::MakeNew<PictureOnlyConnector>();
  char const *a = "10.0.0.5";
  char file[] = "local";
  char remote[] = "remote";
  char text[] = "text";
  unsigned char const colour[3] = {1, 2, 3};
  EXPECT_FALSE(c->IsDNSAddressTheLocalComputer("127.0.0.1"));
  // The display's own steps and the copies succeed without doing anything.
  EXPECT_EQ(c->StartDisplayOnRemoteComputer(a), 0);
  EXPECT_EQ(c->StopDisplayOnRemoteComputer(a), 0);
  EXPECT_EQ(c->SendClearDisplayToRemoteComputer(a), 0);
  EXPECT_EQ(c->DisplayBitmapsOnRemoteComputer(a), 0);
  EXPECT_EQ(c->SendStringToComponentDisplay(a, 1, 2, colour, text, 12), 0);
  EXPECT_EQ(c->UploadFileToComponentDisplay(a, file, remote), 0);
  EXPECT_EQ(c->DownloadFileFromComponentDisplay(a, file, remote), 0);
  EXPECT_EQ(c->DrawLineOnComponentDisplay(a, colour, 0, 0, 5, 5), 0);
  EXPECT_EQ(c->UploadMeshToRemoteComputer(a, file, remote), 0);
  EXPECT_EQ(c->CopyMeshOnLocalComputer(a, file, remote), 0);
  // What it cannot do fails rather than pretending success.
  EXPECT_EQ(c->EnableWarp(a), kvx::KVX_NOT_IMPLEMENTED);
  EXPECT_EQ(c->DisableWarp(a), kvx::KVX_NOT_IMPLEMENTED);
  EXPECT_EQ(c->GetFullComponentScreenBitmapFromItsDisplay(nullptr, a), kvx::KVX_FAILURE);
  int width = 7, height = 8;
  EXPECT_EQ(c->GetWidthHeightOfDisplayOnRemoteComputer(a, width, height), kvx::KVX_FAILURE);
  EXPECT_EQ(width, 7);
  EXPECT_EQ(height, 8);
  EXPECT_EQ(c->PlayMovieOnRemoteComputer(a, L"m.avi", L""), kvx::KVX_FAILURE);
  EXPECT_EQ(c->UploadFileToRemoteComputer(a, file, remote), kvx::KVX_FAILURE);
  EXPECT_EQ(c->RunExecutableOnRemoteComputer(a, L"p", L"", 10, L""), kvx::KVX_FAILURE);
  int process = -1;
  EXPECT_EQ(c->StartExecutableOnRemoteMachine(a, L"p", L"", L"", process), kvx::KVX_FAILURE);
  bool flag = false;
  EXPECT_EQ(c->IsExecutableFinished(a, process, flag), kvx::KVX_FAILURE);
  EXPECT_EQ(c->KillExecution(a, process, flag), kvx::KVX_FAILURE);
  int x = 0, y = 0;
  EXPECT_EQ(c->GetRemoteDisplayWindowBounds(a, x, y, width, height), kvx::KVX_FAILURE);
  EXPECT_STREQ(c->GetClassName(), "PictureOnlyConnector");
}

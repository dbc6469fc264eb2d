#include "kvxCameraSdkGphoto2.h"

#include "kvxCameraSdkGphoto2PictureMaker.h"
#include "kvxDirectoryInitializer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

using namespace kvx::camerasdk;

namespace
{
struct Received
{
  std::vector<Ref> Items;
  std::vector<uint32_t> StateEvents;
  std::vector<std::pair<uint32_t, uint32_t>> PropertyEvents;
};

Error OnObject(uint32_t event, Ref item, void *context)
{
  if (event == ObjectEventDirItemRequestTransfer)
  {
    static_cast<Received *>(context)->Items.push_back(item);
  }
  return ErrOk;
}

Error OnState(uint32_t event, uint32_t, void *context)
{
  static_cast<Received *>(context)->StateEvents.push_back(event);
  return ErrOk;
}

Error OnProperty(uint32_t event, uint32_t property, uint32_t, void *context)
{
  static_cast<Received *>(context)->PropertyEvents.push_back({event, property});
  return ErrOk;
}

// A folder that gphoto2's "Directory Browse" driver serves as a camera.
class Gphoto2DirectoryCamera : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Picture = kvx::camerasdk::testing::MakeJpeg({});
    // A name of this process's own: other tests download into the same
    // temporary root at the same time.
    m_Name = "IMG_" + std::to_string(::getpid()) + ".JPG";
    kvx::testing::WriteFile(m_Folder.File(m_Name), m_Picture);
    std::string folder = m_Folder.Path();
    folder.pop_back(); // no trailing '/'
    m_Sdk.SetCameras({{"Directory Browse", "disk:" + folder}});
    ASSERT_EQ(m_Sdk.InitializeSdk(), ErrOk);
    Ref list = nullptr;
    ASSERT_EQ(m_Sdk.GetCameraList(&list), ErrOk);
    uint32_t count = 0;
    ASSERT_EQ(m_Sdk.GetChildCount(list, &count), ErrOk);
    ASSERT_EQ(count, 1u);
    ASSERT_EQ(m_Sdk.GetChildAtIndex(list, 0, &m_Camera), ErrOk);
    m_Sdk.Release(list);
    DeviceInfo info;
    ASSERT_EQ(m_Sdk.GetDeviceInfo(m_Camera, &info), ErrOk);
    EXPECT_STREQ(info.Description, "Directory Browse");
    EXPECT_EQ(info.DeviceSubType, 1u);
    m_Sdk.SetObjectEventHandler(m_Camera, ObjectEventAll, &OnObject, &m_Received);
    m_Sdk.SetCameraStateEventHandler(m_Camera, StateEventAll, &OnState, &m_Received);
    m_Sdk.SetPropertyEventHandler(m_Camera, PropertyEventAll, &OnProperty, &m_Received);
    ASSERT_EQ(m_Sdk.OpenSession(m_Camera), ErrOk);
  }

  void TearDown() override
  {
    for (Ref item : m_Received.Items)
    {
      m_Sdk.Release(item);
    }
    m_Sdk.Release(m_Camera);
    m_Sdk.TerminateSdk();
  }

  // What the Canon download command does with an announced picture.
  Error DownloadInto(Ref item, std::string &path)
  {
    DirectoryItemInfo info;
    Error e = m_Sdk.GetDirectoryItemInfo(item, &info);
    if (e != ErrOk)
    {
      return e;
    }
    path = std::string(kvx::DirectoryInitializer::GetTempDirectoryName()) + info.FileName;
    Ref stream = nullptr;
    e = m_Sdk.CreateFileStream(path.c_str(), FileCreateAlways, AccessReadWrite, &stream);
    if (e != ErrOk)
    {
      return e;
    }
    e = m_Sdk.Download(item, info.Size, stream);
    if (e == ErrOk)
    {
      e = m_Sdk.DownloadComplete(item);
    }
    m_Sdk.Release(stream);
    return e;
  }

  kvx::testing::ScratchDir m_Folder;
  std::string m_Picture;
  std::string m_Name;
  Gphoto2Sdk m_Sdk;
  Ref m_Camera = nullptr;
  Received m_Received;
};
} // namespace

TEST(Gphoto2Sdk, WithoutCamerasListsNone)
{
  Gphoto2Sdk sdk;
  Ref list = nullptr;
  EXPECT_EQ(sdk.GetCameraList(&list), ErrNotInitialized);
  ASSERT_EQ(sdk.InitializeSdk(), ErrOk);
  ASSERT_EQ(sdk.GetCameraList(&list), ErrOk);
  uint32_t count = 99;
  ASSERT_EQ(sdk.GetChildCount(list, &count), ErrOk);
  // Whatever this machine has on USB; a machine without cameras lists none.
  EXPECT_EQ(count, Gphoto2Sdk::DetectCameras(10000).size());
  Ref child = nullptr;
  EXPECT_NE(sdk.GetChildAtIndex(list, static_cast<int32_t>(count), &child), ErrOk);
  EXPECT_EQ(child, nullptr);
  EXPECT_EQ(sdk.Release(list), ErrOk);
  EXPECT_EQ(sdk.Release(list), ErrInvalidHandle);
  EXPECT_EQ(sdk.TerminateSdk(), ErrOk);
}

TEST(Gphoto2Sdk, UnknownModelIsReportedAndNotOpened)
{
  kvx::testing::LogCapture log;
  Gphoto2Sdk sdk;
  sdk.SetCameras({{"No Such Camera 3000", "usb:001,001"}});
  ASSERT_EQ(sdk.InitializeSdk(), ErrOk);
  Ref list = nullptr, camera = nullptr;
  ASSERT_EQ(sdk.GetCameraList(&list), ErrOk);
  ASSERT_EQ(sdk.GetChildAtIndex(list, 0, &camera), ErrOk);
  DeviceInfo info;
  EXPECT_EQ(sdk.GetDeviceInfo(camera, &info), ErrDeviceNotFound);
  EXPECT_TRUE(log.Contains("does not know the camera model \"No Such Camera 3000\""));
  EXPECT_FALSE(sdk.IsCameraOpen(camera));
  EXPECT_EQ(sdk.SendCommand(camera, CommandTakePicture, 0), ErrSessionClosed);
  sdk.Release(camera);
  sdk.Release(list);
}

TEST_F(Gphoto2DirectoryCamera, DownloadRetrievesThePictureIntoTheTemporaryRoot)
{
  EXPECT_TRUE(m_Sdk.IsCameraOpen(m_Camera));
  ASSERT_EQ(m_Sdk.AnnounceCameraFile(m_Camera, "/", m_Name.c_str()), ErrOk);
  ASSERT_EQ(m_Sdk.GetEvent(), ErrOk);
  ASSERT_EQ(m_Received.Items.size(), 1u);
  Ref item = m_Received.Items[0];

  DirectoryItemInfo info;
  ASSERT_EQ(m_Sdk.GetDirectoryItemInfo(item, &info), ErrOk);
  EXPECT_EQ(info.FileName, m_Name);
  EXPECT_EQ(info.Size, m_Picture.size());

  std::string path;
  ASSERT_EQ(DownloadInto(item, path), ErrOk);
  EXPECT_EQ(kvx::testing::ReadFile(path), m_Picture);

  // The picture's properties come from the downloaded file.
  Ref stream = nullptr, image = nullptr;
  ASSERT_EQ(m_Sdk.CreateFileStream(path.c_str(), FileOpenExisting, AccessRead, &stream), ErrOk);
  ASSERT_EQ(m_Sdk.CreateImageRef(stream, &image), ErrOk);
  uint32_t type = 0, size = 0;
  ASSERT_EQ(m_Sdk.GetPropertySize(image, PropFocalLength, 0, &type, &size), ErrOk);
  EXPECT_EQ(type, DataTypeRationalArray);
  ASSERT_EQ(size, 24u);
  Rational focal[3];
  ASSERT_EQ(m_Sdk.GetPropertyData(image, PropFocalLength, 0, sizeof focal, focal), ErrOk);
  EXPECT_EQ(focal[0].Numerator, 18);
  EXPECT_EQ(focal[1].Numerator, 18);
  EXPECT_EQ(focal[2].Numerator, 55);
  uint32_t focus = 0;
  ASSERT_EQ(m_Sdk.GetPropertyData(image, PropAFMode, 0, sizeof focus, &focus), ErrOk);
  EXPECT_EQ(focus, AFModeManual);
  m_Sdk.Release(image);
  m_Sdk.Release(stream);
  std::remove(path.c_str());
}

TEST_F(Gphoto2DirectoryCamera, CameraFileNamesStayPlainNames)
{
  // A name with folders in it (a camera's, or a hostile device's) is told as
  // its last part only, so the download stays inside the temporary root.
  std::filesystem::create_directories(m_Folder.File("sub"));
  kvx::testing::WriteFile(m_Folder.File("sub/x.jpg"), "data");
  ASSERT_EQ(m_Sdk.AnnounceCameraFile(m_Camera, "/", "sub/../../x.jpg"), ErrOk);
  m_Sdk.GetEvent();
  ASSERT_EQ(m_Received.Items.size(), 1u);
  DirectoryItemInfo info;
  ASSERT_EQ(m_Sdk.GetDirectoryItemInfo(m_Received.Items[0], &info), ErrOk);
  EXPECT_STREQ(info.FileName, "x.jpg");
  EXPECT_EQ(m_Sdk.AnnounceCameraFile(m_Camera, "/", ""), ErrInvalidParameter);
}

TEST_F(Gphoto2DirectoryCamera, SettingsTheCameraLacksAreUnsupported)
{
  kvx::testing::LogCapture log;
  uint32_t type = 0, size = 0;
  EXPECT_EQ(m_Sdk.GetPropertySize(m_Camera, PropTv, 0, &type, &size), ErrNotSupported);
  EXPECT_TRUE(log.Contains("has no shutter speed setting"));
  uint32_t host = SaveToHost;
  EXPECT_EQ(m_Sdk.SetPropertyData(m_Camera, PropSaveTo, 0, sizeof host, &host), ErrNotSupported);
  PropertyDesc desc;
  EXPECT_EQ(m_Sdk.GetPropertyDesc(m_Camera, PropAv, &desc), ErrNotSupported);
  // A folder takes no pictures: said once, with what to do.
  EXPECT_EQ(m_Sdk.SendCommand(m_Camera, CommandTakePicture, 0), ErrNotSupported);
  EXPECT_TRUE(log.Contains("cannot take pictures under the computer's control"));
  // The product name is a text property.
  ASSERT_EQ(m_Sdk.GetPropertySize(m_Camera, PropProductName, 0, &type, &size), ErrOk);
  EXPECT_EQ(type, DataTypeString);
  char name[256] = {};
  ASSERT_EQ(m_Sdk.GetPropertyData(m_Camera, PropProductName, 0, size, name), ErrOk);
  EXPECT_STREQ(name, "Directory Browse");
  // The session opened without a setting to announce.
  m_Sdk.GetEvent();
  EXPECT_TRUE(m_Received.PropertyEvents.empty());
}

TEST_F(Gphoto2DirectoryCamera, UnpluggedCameraSendsTheShutDownEvent)
{
  ASSERT_EQ(m_Sdk.AnnounceCameraFile(m_Camera, "/", m_Name.c_str()), ErrOk);
  m_Sdk.GetEvent();
  ASSERT_EQ(m_Received.Items.size(), 1u);
  // The camera goes away before its picture is fetched.
  std::filesystem::remove_all(m_Folder.Path());
  kvx::testing::LogCapture log;
  std::string path;
  EXPECT_EQ(DownloadInto(m_Received.Items[0], path), ErrDeviceNotFound);
  EXPECT_TRUE(log.Contains("is no longer connected"));
  m_Sdk.GetEvent();
  ASSERT_EQ(m_Received.StateEvents.size(), 1u);
  EXPECT_EQ(m_Received.StateEvents[0], StateEventShutDown);
  EXPECT_EQ(m_Sdk.SendCommand(m_Camera, CommandTakePicture, 0), ErrDeviceNotFound);
  EXPECT_EQ(m_Sdk.OpenSession(m_Camera), ErrDeviceNotFound);
  std::remove(path.c_str());
}

TEST_F(Gphoto2DirectoryCamera, OneSessionStaysOpenUntilClosed)
{
  // A second look at the cameras finds the same, still open camera.
  Ref list = nullptr, again = nullptr;
  ASSERT_EQ(m_Sdk.GetCameraList(&list), ErrOk);
  ASSERT_EQ(m_Sdk.GetChildAtIndex(list, 0, &again), ErrOk);
  EXPECT_TRUE(m_Sdk.IsCameraOpen(again));
  EXPECT_EQ(m_Sdk.CloseSession(m_Camera), ErrOk);
  EXPECT_FALSE(m_Sdk.IsCameraOpen(again));
  EXPECT_EQ(m_Sdk.CloseSession(m_Camera), ErrSessionClosed);
  EXPECT_EQ(m_Sdk.SendCommand(again, CommandTakePicture, 0), ErrSessionClosed);
  m_Sdk.Release(again);
  m_Sdk.Release(list);
}

TEST_F(Gphoto2DirectoryCamera, StreamsAndReferencesAreChecked)
{
  Ref stream = nullptr;
  EXPECT_EQ(m_Sdk.CreateFileStream(m_Folder.File("missing/x").c_str(), FileOpenExisting, AccessRead,
                                   &stream),
            ErrFileNotFound);
  EXPECT_EQ(m_Sdk.CreateFileStream("x", 7, AccessRead, &stream), ErrInvalidParameter);
  EXPECT_EQ(m_Sdk.Download(m_Camera, 0, m_Camera), ErrInvalidHandle);
  EXPECT_EQ(m_Sdk.GetDirectoryItemInfo(m_Camera, nullptr), ErrInvalidHandle);
  int dummy = 0;
  Reference *bogus = reinterpret_cast<Reference *>(&dummy);
  EXPECT_EQ(m_Sdk.Release(bogus), ErrInvalidHandle);
  EXPECT_EQ(m_Sdk.OpenSession(bogus), ErrInvalidHandle);

  // A memory stream of a picture gives its facts too.
  ASSERT_EQ(m_Sdk.CreateMemoryStream(2097152, &stream), ErrOk);
  ASSERT_EQ(m_Sdk.AnnounceCameraFile(m_Camera, "/", m_Name.c_str()), ErrOk);
  m_Sdk.GetEvent();
  ASSERT_EQ(m_Received.Items.size(), 1u);
  ASSERT_EQ(m_Sdk.Download(m_Received.Items[0], 0, stream), ErrOk);
  Ref image = nullptr;
  ASSERT_EQ(m_Sdk.CreateImageRef(stream, &image), ErrOk);
  uint32_t mode = 0;
  ASSERT_EQ(m_Sdk.GetPropertyData(image, PropAEMode, 0, sizeof mode, &mode), ErrOk);
  EXPECT_EQ(mode, AEModeManual);
  m_Sdk.Release(image);
  m_Sdk.Release(stream);
}

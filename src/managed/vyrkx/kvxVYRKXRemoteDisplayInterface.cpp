#include "kvxVYRKXRemoteDisplayInterface.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxErrorHelper.h"
#include "kvxImageWriter.h"
#include "kvxRegistry.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace kvx
{
namespace
{
using SetImageFileFunction = int (*)(int projector, char const *file, int type);

// The bound entry of the projector control library, shared by every
// connector; the library stays loaded once bound.
std::mutex LibraryMutex;
SetImageFileFunction SetImageFile = nullptr;
void *LibraryHandle = nullptr;

std::string PictureFile()
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + "temp.bmp";
}

// Binds PJSetImageFile when not bound yet; null when it cannot be.
SetImageFileFunction BindLibrary()
{
  std::lock_guard<std::mutex> lock(LibraryMutex);
  if (SetImageFile)
  {
    return SetImageFile;
  }
  std::printf("Loading Dll...\n");
  std::string folder;
  if (!platform::Registry::ReadString(platform::Hive::CurrentUser,
                                      VYRKXRemoteDisplayInterface::RegistryKey, "DLLDirectory",
                                      folder))
  {
    kvxErrorMacro(<< "Could not read DLLDirectory of " << VYRKXRemoteDisplayInterface::RegistryKey);
    return nullptr;
  }
  // Only an absolute folder: a relative one would depend on the working folder.
  if (folder.empty() || folder[0] != '/')
  {
    kvxErrorMacro(<< "Refused the projector control library folder '" << folder
                  << "': not an absolute path");
    return nullptr;
  }
  while (folder.size() > 1 && folder.back() == '/')
  {
    folder.pop_back();
  }
  std::string const path = folder + "/" + VYRKXRemoteDisplayInterface::LibraryName;
  void *handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  void *entry = handle ? ::dlsym(handle, "PJSetImageFile") : nullptr;
  if (!entry)
  {
    if (handle)
    {
      ::dlclose(handle);
    }
    std::printf("Failed to Load Library\n");
    kvxErrorMacro(<< "Could not bind PJSetImageFile of " << path);
    return nullptr;
  }
  std::printf("Succeeded Loading Library\n");
  LibraryHandle = handle;
  SetImageFile = reinterpret_cast<SetImageFileFunction>(entry);
  return SetImageFile;
}
} // namespace

void VYRKXRemoteDisplayInterface::ReleaseLibrary()
{
  std::lock_guard<std::mutex> lock(LibraryMutex);
  if (LibraryHandle)
  {
    ::dlclose(LibraryHandle);
  }
  LibraryHandle = nullptr;
  SetImageFile = nullptr;
}

void VYRKXRemoteDisplayInterface::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}

bool VYRKXRemoteDisplayInterface::IsDNSAddressTheLocalComputer(char const *address)
{
  return address && std::strstr(address, "127.0.0.1");
}

int VYRKXRemoteDisplayInterface::StartDisplayOnRemoteComputer(char const *)
{
  if (m_RemoteScreenType != VirtualScreen)
  {
    kvxWarningMacro(<< "Vista remote display interfaces only support "
                    << "VirtualScreen remote screen types, ignoring RemoteScreenType "
                    << "initialization flag: " << static_cast<int>(m_RemoteScreenType) << ".");
  }
  return KVX_SUCCESS;
}

int VYRKXRemoteDisplayInterface::SendClearDisplayToRemoteComputer(char const *address)
{
  auto black = SmartPointer<Data2D<unsigned char, 3>>::Take(Data2D<unsigned char, 3>::New());
  if (!black)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  black->SetWidth(1);
  black->SetHeight(1);
  if (int const err = black->Allocate())
  {
    return err;
  }
  black->Zero();
  return SendBitmapToDisplayOnRemoteComputer(black, address, 0, 0, 0, 0);
}

Data2D<unsigned char, 3> *
VYRKXRemoteDisplayInterface::CropToLitPixels(Data2D<unsigned char, 3> *image)
{
  int const width = image->GetWidth();
  int const height = image->GetHeight();
  auto *cropped = Data2D<unsigned char, 3>::New();
  if (!cropped)
  {
    return nullptr;
  }
  if (width <= 1 || height <= 1)
  {
    if (cropped->DeepCopy(*image))
    {
      cropped->Release();
      return nullptr;
    }
    return cropped;
  }
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  if (!image->GetRegionBoundingBox(xmin, ymin, xmax, ymax))
  {
    // Nothing lit: one black pixel, as the clear operation sends.
    cropped->SetWidth(1);
    cropped->SetHeight(1);
    if (cropped->Allocate())
    {
      cropped->Release();
      return nullptr;
    }
    cropped->Zero();
    return cropped;
  }
  cropped->Release();
  // A window centred on the picture's centre: the projector shows the
  // picture centred, so the cut keeps every pixel in its place.
  int const cx = width / 2, cy = height / 2;
  int const hx = std::max(cx - xmin, xmax - cx);
  int const hy = std::max(cy - ymin, ymax - cy);
  return image->GetSubRegion(cx - hx, cy - hy, cx + hx, cy + hy);
}

int VYRKXRemoteDisplayInterface::SendBitmapToDisplayOnRemoteComputer(
    Data2D<unsigned char, 3> *image, char const *address, int, int, int, int)
{
  if (!image || !image->GetDataPointer())
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "No picture to show on a VYR projector");
  }
  auto cropped = SmartPointer<Data2D<unsigned char, 3>>::Take(CropToLitPixels(image));
  if (!cropped)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  std::string const file = PictureFile();
  // A picture that was not written must not be shown: the library would
  // show the previous one.
  if (int const err = ImageWriter::Write(file.c_str(), cropped.Get()))
  {
    return err;
  }
  std::string host, number;
  if (SplitDNSAddress(address, host, number))
  {
    return KVX_FAILURE;
  }
  if (number[0] < '0' || number[0] > '9')
  {
    kvxErrorMacro(<< "Expected a projector number after the : in DNS address " << address);
    return KVX_FAILURE;
  }
  SetImageFileFunction const show = BindLibrary();
  if (!show)
  {
    return KVX_FAILURE;
  }
  int const result = show(number[0] - '0', file.c_str(), 0);
  if (result == 0)
  {
    int wait = 0;
    ClassInitializer::Get("VYRKX_PictureWaitTime", wait, 0, 0, 100000);
    Clock::SleepFor(wait);
    return KVX_SUCCESS;
  }
  int code = result;
  std::string converted;
  ConvertVYRErrorToKVXError(result, code, converted);
  std::string const text = "Error Writing Image VYR Projector:" + std::string(address) +
                           " VYR ErrorCode: " + std::to_string(result) + "." + converted + "\n";
  return kvxCustomErrorMacro(code, text);
}

void VYRKXRemoteDisplayInterface::ConvertVYRErrorToKVXError(int result, int &code,
                                                            std::string &text)
{
  code = KVX_VYR_GENERIC_ERROR;
  switch (result)
  {
  case -22:
    text = "A required file is not found. (Picmill.dll)";
    break;
  case -21:
    text = "A required file is not found. (Helmview.dll)";
    break;
  case -20:
    text = "Connected projector does not have a PC Virewer function.";
    break;
  case -17:
    text = "Cannot display a dialog.";
    break;
  case -16:
    text = "Failure in the converting of the specified file.";
    break;
  case -15:
    text = "Failure in the reading of the specified file.";
    break;
  case -14:
    text = "The specified file name is too long. (Maximum 256 bytes)";
    break;
  case -11:
    text = "Failure in opening the specified file.";
    break;
  case -10:
    text = "The specified file does not exist.";
    break;
  case -9:
    text = "Invalid argument.";
    break;
  case -8:
    code = KVX_UNABLE_TO_CONNECT_TO_PROJECTOR;
    text = "Failed to connect to the projector";
    break;
  case -5:
    text = "A receive error has occurred.";
    break;
  case -4:
    text = "A send error has occurred.";
    break;
  case -3:
    text = "There is no projector response. (Timeout)";
    break;
  case -2:
    text = "Communications device ID is invalid.";
    break;
  case -1:
    text = "There has been specification of a communications device for which initialization "
           "processing has not been executed.";
    break;
  default:
    text = "The VYR projector has failed in command execution.";
    break;
  }
}

int VYRKXRemoteDisplayInterface::SplitDNSAddress(char const *address, std::string &host,
                                                 std::string &number)
{
  size_t const length = address ? std::strlen(address) : 0;
  if (length < 2 || address[length - 2] != ':')
  {
    kvxErrorMacro(<< "Expected a : in DNS address string");
    return KVX_FAILURE;
  }
  host.assign(address, length - 2);
  number.assign(address + length - 1, 1);
  return KVX_SUCCESS;
}

int VYRKXRemoteDisplayInterface::SendAndReceiveResponse(char const *, char const *, std::string &)
{
  return KVX_SUCCESS;
}

int VYRKXRemoteDisplayInterface::GetWidthHeightOfDisplayOnRemoteComputer(char const *, int &width,
                                                                         int &height)
{
  int status = KVX_SUCCESS;
  if (!m_ResolutionRead)
  {
    // A width read before a missing height stays.
    uint32_t value = 0;
    status = KVX_FAILURE;
    if (platform::Registry::ReadDword(platform::Hive::CurrentUser, RegistryKey, "ResolutionX",
                                      value))
    {
      m_DisplayWidth = static_cast<int>(value);
      if (platform::Registry::ReadDword(platform::Hive::CurrentUser, RegistryKey, "ResolutionY",
                                        value))
      {
        m_DisplayHeight = static_cast<int>(value);
        m_ResolutionRead = true;
        status = KVX_SUCCESS;
      }
    }
  }
  width = m_DisplayWidth;
  height = m_DisplayHeight;
  return status;
}

} // namespace kvx

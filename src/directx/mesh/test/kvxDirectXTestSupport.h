// Test support of the Direct3D displays and meshes: a headless device of a
// given size and a scratch installation whose calibration folder holds the
// default mesh file.
//
//   kvx::testing::DirectXScratch install;   // GetMeshFileName() inside it
//   kvx::testing::HeadlessDevice device(64, 32);
//   mesh->SetDevice(device.Get());
#ifndef kvxDirectXTestSupport_h
#define kvxDirectXTestSupport_h

#include "kvxClassInitializer.h"
#include "kvxD3DDevice.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kvx
{
namespace testing
{
class HeadlessDevice
{
public:
  HeadlessDevice(unsigned width, unsigned height, platform::Window *window = nullptr)
  {
    platform::d3d::Device::CreateHeadless(width, height, window, &m_Device);
  }
  ~HeadlessDevice()
  {
    if (m_Device)
    {
      m_Device->Release();
    }
  }
  HeadlessDevice(HeadlessDevice const &) = delete;
  HeadlessDevice &operator=(HeadlessDevice const &) = delete;
  platform::d3d::Device *Get() const { return m_Device; }

private:
  platform::d3d::Device *m_Device = nullptr;
};

class DirectXScratch
{
public:
  DirectXScratch()
  {
    std::filesystem::create_directories(m_Dir.File("bin"));
    std::filesystem::create_directories(m_Dir.File("HKT"));
    LogCapture quiet;
    ClassInitializer::InitializeFromDirectory(m_Dir.File("bin/").c_str());
  }
  ~DirectXScratch()
  {
    LogCapture quiet;
    ClassInitializer::ReInitialize("");
    ClassInitializer::Initialize(nullptr);
  }
  DirectXScratch(DirectXScratch const &) = delete;
  DirectXScratch &operator=(DirectXScratch const &) = delete;
  std::string File(std::string const &name) const { return m_Dir.File(name); }

private:
  ScratchDir m_Dir;
};
} // namespace testing
} // namespace kvx

#endif

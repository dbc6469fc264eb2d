// Small helpers of the image tests: pictures from value lists and their bytes.
#ifndef kvxImageTestSupport_h
#define kvxImageTestSupport_h

#include "kvxClassInitializer.h"
#include "kvxData2D.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

namespace kvx
{
namespace testing
{
template <class TImage>
SmartPointer<TImage> MakePicture(int w, int h, std::vector<double> const &values = {})
{
  auto image = MakeNew<TImage>();
  image->SetWidth(w);
  image->SetHeight(h);
  EXPECT_EQ(image->Allocate(), 0);
  image->Zero();
  using T = std::remove_reference_t<decltype(*image->GetDataPointer())>;
  for (size_t i = 0; i < values.size() && i < image->GetNumElements(); ++i)
  {
    image->GetDataPointer()[i] = T(values[i]);
  }
  return image;
}

template <class TImage> std::vector<int> SamplesOf(TImage const *image)
{
  return std::vector<int>(image->GetDataPointer(),
                          image->GetDataPointer() + image->GetNumElements());
}

// A scratch installation for the lifetime of the object: <scratch>/bin/ is
// the binary directory, <scratch>/HKT/ the information directory and
// <scratch>/temp/ the temporary root; the store returns to the executable's
// layout afterwards.
class ScratchInstallation
{
public:
  explicit ScratchInstallation(std::string const &settings = "")
  {
    char const *old = std::getenv("KVX_TEMP_DIR");
    m_HadTemp = old != nullptr;
    m_OldTemp = old ? old : "";
    setenv("KVX_TEMP_DIR", Temp().c_str(), 1);
    std::filesystem::create_directories(m_Dir.File("bin"));
    std::filesystem::create_directories(m_Dir.File("HKT/Config"));
    if (!settings.empty())
    {
      WriteFile(m_Dir.File("HKT/Config/AdvancedOptions"), settings);
    }
    ClassInitializer::InitializeFromDirectory(m_Dir.File("bin/").c_str());
  }
  ~ScratchInstallation()
  {
    if (m_HadTemp)
    {
      setenv("KVX_TEMP_DIR", m_OldTemp.c_str(), 1);
    }
    else
    {
      unsetenv("KVX_TEMP_DIR");
    }
    LogCapture quiet;
    ClassInitializer::ReInitialize("");
    ClassInitializer::Initialize(nullptr);
  }
  ScratchInstallation(ScratchInstallation const &) = delete;
  ScratchInstallation &operator=(ScratchInstallation const &) = delete;

  std::string Temp() const { return m_Dir.File("temp/"); }
  std::string Binary() const { return m_Dir.File("bin/"); }
  std::string Information() const { return m_Dir.File("bin/../HKT/"); }

private:
  ScratchDir m_Dir;
  bool m_HadTemp = false;
  std::string m_OldTemp;
};

inline std::string DataFile(char const *name)
{
  return std::string(KVX_SHARED_TEST_DATA_DIR) + "/" + name;
}
} // namespace testing
} // namespace kvx

#endif

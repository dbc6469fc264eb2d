// kvx::SerialReader is a camera that replays recorded pictures: every Update
// reads the next file of its list into the output container ("CR2"/"cr2"
// files as 16-bit colour, anything else as 8-bit colour). The list comes from
// the settings (ClassInitialize, after the hardware id is set) or AddFile;
// by default it is tmp00.jpg ... tmp39.jpg (camera 0) or tmp<id>-00.jpg ...
//
//   reader->SetHardwareId(0); reader->ClassInitialize();
//   while (reader->Update() != KVX_SERIAL_READER_NO_MORE_FILES) use(...);
#ifndef kvxSerialReader_h
#define kvxSerialReader_h

#include "kvxCamera.h"

#include <string>
#include <vector>

namespace kvx
{
class SerialReader : public Camera
{
public:
  kvxTypeMacro(SerialReader, Camera);
  kvxNewMacro(SerialReader);

  void SetBasePath(char const *path) { m_BasePath = path ? path : ""; }
  void AddFile(char const *const name);
  int GetNumImages() const { return int(m_Files.size()); }
  int GetNextNameToRead() const { return m_NextNameToRead; }
  // Back to the first name; the list and the base path are emptied.
  void Reset();
  void ClassInitialize();

  // The next picture: the reader's result; 28 when all are read; 95 for a
  // name without an extension (the same name is tried again next time).
  int Update() override;

  int IncreaseGain() override { return KVX_NOT_IMPLEMENTED; }
  int DecreaseGain() override { return KVX_NOT_IMPLEMENTED; }
  int GetISOSpeed() override { return -1; }
  int SetISOSpeed(int) override { return KVX_NOT_IMPLEMENTED; }
  int IncreaseISOSpeed() override { return KVX_NOT_IMPLEMENTED; }
  int DecreaseISOSpeed() override { return KVX_NOT_IMPLEMENTED; }
  void SetDesiredCameraName(char const *const) override {}
  std::wstring GetActualCameraName() override { return L"Serial File Reader"; }
  int GetColorOrder() override { return 2; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  SerialReader();
  ~SerialReader() override = default;

private:
  std::vector<std::string> m_Files;
  int m_NextNameToRead = 0;
  std::string m_BasePath;

  kvxNoCopyMacro(SerialReader);
};
} // namespace kvx

#endif

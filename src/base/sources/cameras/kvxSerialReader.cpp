#include "kvxSerialReader.h"

#include "kvxClassInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxLog.h"
#include "kvxRawImageReader16bit.h"
#include "kvxSmartPointer.h"
#include "kvxUtil.h"
#include "kvxWindowsReadImageFile.h"

#include <cstdio>
#include <cstring>

namespace kvx
{
SerialReader::SerialReader()
{
  m_Files.reserve(8);
  Reset();
}

void SerialReader::AddFile(char const *const name)
{
  if (name)
  {
    m_Files.emplace_back(name);
  }
}

void SerialReader::Reset()
{
  m_NextNameToRead = 0;
  m_Files.clear();
  m_BasePath.clear();
}

void SerialReader::ClassInitialize()
{
  ClassInitializer::Get("SerialFileReaderBasePath", m_BasePath, std::string());
  std::string const suffix = m_HardwareId != 0 ? std::to_string(m_HardwareId) : std::string();
  std::vector<std::string> names;
  ClassInitializer::Get(("SerialFileReaderFileNames" + suffix).c_str(), names);
  if (names.empty())
  {
    ClassInitializer::Get(("SerialReaderNames" + suffix).c_str(), names);
  }
  if (names.empty())
  {
    char id[32] = "";
    if (m_HardwareId != 0)
    {
      std::snprintf(id, sizeof id, "%d-", m_HardwareId);
    }
    for (int i = 0; i < 40; ++i)
    {
      char name[64];
      std::snprintf(name, sizeof name, "tmp%s%02d.jpg", id, i);
      names.emplace_back(name);
    }
  }
  for (std::string const &name : names)
  {
    AddFile(name.c_str());
  }
}

int SerialReader::Update()
{
  if (m_NextNameToRead >= int(m_Files.size()))
  {
    if (m_Files.empty())
    {
      return ErrorHelper::ErrorWithCustomMessage(KVX_SERIAL_READER_NO_MORE_FILES,
                                                 "Serial Reader has no files to read");
    }
    return KVX_SERIAL_READER_NO_MORE_FILES;
  }
  std::string const path = m_BasePath + m_Files[size_t(m_NextNameToRead)];
  char extension[20] = {0};
  if (getextensionfilename(path.c_str(), extension, 20) != 1)
  {
    std::string const text = "Unknown extension for file " + path;
    kvxErrorMacro(<< text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_UNKNOWN_FILE_EXTENSION, text.c_str());
  }
  int result;
  if (std::strcmp(extension, "CR2") == 0 || std::strcmp(extension, "cr2") == 0)
  {
    auto reader = MakeNew<RawImageReader16bit>();
    reader->SetFileName(path.c_str());
    result = reader->Update();
    if (m_OutputImageContainer)
    {
      m_OutputImageContainer->SetImageData(
          static_cast<Data2D<unsigned short, 3> *>(reader->GetOutput()));
    }
  }
  else
  {
    auto reader = MakeNew<WindowsReadImageFile>();
    reader->SetFileName(path);
    result = reader->Update();
    // Also on failure: the container holds what the reader has.
    if (m_OutputImageContainer)
    {
      m_OutputImageContainer->SetImageData(
          static_cast<Data2D<unsigned char, 3> *>(reader->GetOutput()));
    }
    m_FocalLengthInPixels = reader->GetFocalLengthInPixels();
  }
  kvxMessageMacro(<< "Reading " << path);
  ++m_NextNameToRead;
  return result;
}

void SerialReader::PrintSelf(std::ostream &os, Indent indent) const
{
  Camera::PrintSelf(os, indent);
  os << "NextNameToRead" << m_NextNameToRead << "\n";
}
} // namespace kvx

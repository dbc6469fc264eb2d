#include "kvxIOBase.h"

#include "kvxErrorHelper.h"
#include "kvxRectilinearGrid.h"
#include "kvxSetGet.h"
#include "kvxTemporaryFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kvx
{
namespace
{
// An output file stream on a temporary file that takes the place of its
// target when the stream is destroyed in good state.
class ReplacingStream : public std::ofstream
{
public:
  ReplacingStream(std::string target, std::string temporary)
      : std::ofstream(temporary, std::ios::out | std::ios::trunc), m_Target(std::move(target)),
        m_Temporary(std::move(temporary))
  {
  }

  ~ReplacingStream() override { Commit(); }

  // Closes the stream and puts the temporary file in place of the target when
  // nothing failed; true when the target now holds what was written.
  bool Commit()
  {
    if (m_Done)
    {
      return m_Replaced;
    }
    m_Done = true;
    this->flush();
    bool const good = this->is_open() && !this->fail();
    this->close();
    m_Replaced = good && !this->fail() && std::rename(m_Temporary.c_str(), m_Target.c_str()) == 0;
    if (!m_Replaced)
    {
      std::remove(m_Temporary.c_str());
    }
    return m_Replaced;
  }

private:
  std::string m_Target;
  std::string m_Temporary;
  bool m_Done = false;
  bool m_Replaced = false;
};

void StripCarriageReturn(std::string &line)
{
  if (!line.empty() && line.back() == '\r')
  {
    line.pop_back();
  }
}

bool IsSignificant(char const *line)
{
  return line[0] != '\0' && line[0] != '#';
}

uint32_t LoadLittleEndian(unsigned char const *b)
{
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void StoreLittleEndian(uint32_t v, unsigned char *b)
{
  b[0] = static_cast<unsigned char>(v);
  b[1] = static_cast<unsigned char>(v >> 8);
  b[2] = static_cast<unsigned char>(v >> 16);
  b[3] = static_cast<unsigned char>(v >> 24);
}

float FloatFromBits(uint32_t bits)
{
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

uint32_t BitsFromFloat(float f)
{
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

int OpenError(int code, char const *pattern, std::string const &name)
{
  std::string const text = std::string("Unable to Open ") + name + pattern;
  return ErrorHelper::ErrorWithCustomMessage(code, text.c_str());
}
} // namespace

std::ofstream *IOBase::NewReplacingStream(std::string const &name)
{
  std::string temporary;
  if (!MakeTemporaryFileBeside(name, temporary))
  {
    return nullptr;
  }
  auto *stream = new (std::nothrow) ReplacingStream(name, temporary);
  if (!stream || !stream->is_open())
  {
    delete stream;
    std::remove(temporary.c_str());
    return nullptr;
  }
  return stream;
}

bool IOBase::FinishReplacingStream(std::ofstream *stream)
{
  bool done = false;
  if (auto *replacing = dynamic_cast<ReplacingStream *>(stream))
  {
    done = replacing->Commit();
  }
  else if (stream)
  {
    stream->close();
    done = !stream->fail();
  }
  delete stream;
  return done;
}

int IOBase::OpenFileForWriting(std::ofstream *&stream, std::string const &name)
{
  stream = NewReplacingStream(name);
  if (!stream)
  {
    return OpenError(KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING, " for writing", name);
  }
  return KVX_SUCCESS;
}

int IOBase::OpenFileForReading(std::ifstream *&stream, std::string const &name)
{
  stream = new (std::nothrow) std::ifstream(name, std::ios::in);
  if (!stream || !stream->is_open())
  {
    delete stream;
    stream = nullptr;
    return OpenError(KVX_UNABLE_TO_OPEN_FILE_FOR_READING, " for reading", name);
  }
  return KVX_SUCCESS;
}

int IOBase::ReadLine(std::istream *stream, char *const line)
{
  line[0] = '\0';
  if (!stream || !stream->getline(line, LineBufferSize))
  {
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  size_t const n = std::strlen(line);
  if (n > 0 && line[n - 1] == '\r')
  {
    line[n - 1] = '\0';
  }
  return KVX_SUCCESS;
}

int IOBase::ReadLineIgnoreIrrelevantLines(std::istream *stream, char *const line)
{
  while (true)
  {
    if (int const err = ReadLine(stream, line))
    {
      return err;
    }
    if (IsSignificant(line))
    {
      return KVX_SUCCESS;
    }
  }
}

int IOBase::ReadLineIgnoreIrrelevantLines(std::istream *stream, std::string &line)
{
  while (stream && std::getline(*stream, line))
  {
    StripCarriageReturn(line);
    if (IsSignificant(line.c_str()))
    {
      return KVX_SUCCESS;
    }
  }
  line.clear();
  return KVX_FILE_NOT_FORMATTED_PROPERLY;
}

int IOBase::ReadRectilinearGrid(std::istream *stream, char const *const keyword, int const &binary,
                                RectilinearGrid &grid)
{
  char line[LineBufferSize];
  if (int const err = ReadLineIgnoreIrrelevantLines(stream, line))
  {
    return err;
  }
  if (!keyword || !std::strstr(line, keyword))
  {
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  float values[4];
  int counts[2];
  if (binary)
  {
    unsigned char bytes[24];
    if (!stream->read(reinterpret_cast<char *>(bytes), 16) ||
        !stream->read(reinterpret_cast<char *>(bytes + 16), 8))
    {
      return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
    }
    for (int i = 0; i < 4; ++i)
    {
      values[i] = FloatFromBits(LoadLittleEndian(bytes + 4 * i));
    }
    for (int i = 0; i < 2; ++i)
    {
      counts[i] = static_cast<int32_t>(LoadLittleEndian(bytes + 16 + 4 * i));
    }
  }
  else
  {
    for (float &v : values)
    {
      if (!(*stream >> v))
      {
        return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
      }
    }
    for (int &n : counts)
    {
      if (!(*stream >> n))
      {
        return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
      }
    }
  }
  for (float const v : values)
  {
    if (!std::isfinite(v))
    {
      kvxErrorMacro(<< "Grid block " << keyword << ": offset or spacing " << v << " is not finite");
      return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
    }
  }
  if (counts[0] < 0 || counts[1] < 0 || (counts[1] > 0 && counts[0] > MaxGridPoints / counts[1]))
  {
    kvxErrorMacro(<< "Grid block " << keyword << ": counts " << counts[0] << " x " << counts[1]
                  << " are negative or more than " << MaxGridPoints << " points");
    return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
  }
  grid.SetOffsetx(values[0]);
  grid.SetOffsety(values[1]);
  grid.SetSpacex(values[2]);
  grid.SetSpacey(values[3]);
  grid.SetNumx(counts[0]);
  grid.SetNumy(counts[1]);
  return KVX_SUCCESS;
}

int IOBase::WriteRectilinearGrid(std::ostream *stream, char const *const keyword,
                                 RectilinearGrid const &grid, int const &binary)
{
  *stream << (keyword ? keyword : "") << "\n";
  if (binary)
  {
    unsigned char bytes[24];
    float const values[4] = {grid.GetOffsetx(), grid.GetOffsety(), grid.GetSpacex(),
                             grid.GetSpacey()};
    int32_t const counts[2] = {grid.GetNumx(), grid.GetNumy()};
    for (int i = 0; i < 4; ++i)
    {
      StoreLittleEndian(BitsFromFloat(values[i]), bytes + 4 * i);
    }
    for (int i = 0; i < 2; ++i)
    {
      StoreLittleEndian(static_cast<uint32_t>(counts[i]), bytes + 16 + 4 * i);
    }
    stream->write(reinterpret_cast<char const *>(bytes), sizeof bytes);
  }
  else
  {
    *stream << grid.GetOffsetx() << " " << grid.GetOffsety() << " " << grid.GetSpacex() << " "
            << grid.GetSpacey() << " " << grid.GetNumx() << " " << grid.GetNumy() << "\n";
  }
  return KVX_SUCCESS;
}

void IOBase::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "FileName: " << m_FileName << "\n";
}
} // namespace kvx

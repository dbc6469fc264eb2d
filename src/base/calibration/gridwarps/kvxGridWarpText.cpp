#include "kvxGridWarpText.h"

#include "kvxErrorHelper.h"
#include "kvxIOBase.h"
#include "kvxSetGet.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kvx
{
namespace gridwarps
{
namespace
{
// printf's spelling of the values to_chars spells otherwise.
bool NotFinite(double const &value, std::string &out)
{
  if (std::isnan(value))
  {
    out = std::signbit(value) ? "-nan" : "nan";
    return true;
  }
  if (std::isinf(value))
  {
    out = value < 0 ? "-inf" : "inf";
    return true;
  }
  return false;
}
} // namespace

std::string Fixed(double const &value, int const &digits)
{
  std::string out;
  if (NotFinite(value, out))
  {
    return out;
  }
  char buffer[400];
  auto const result =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, digits);
  return std::string(buffer, result.ptr);
}

std::string General(double const &value, int const &digits)
{
  std::string out;
  if (NotFinite(value, out))
  {
    return out;
  }
  char buffer[64];
  auto const result =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, digits);
  return std::string(buffer, result.ptr);
}

bool ReplaceFile(std::string const &path, std::string const &bytes)
{
  std::ofstream *stream = IOBase::NewReplacingStream(path);
  if (!stream)
  {
    return false;
  }
  stream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return IOBase::FinishReplacingStream(stream);
}

int Fail(int const &code, std::string const &text)
{
  kvxErrorMacro(<< text);
  return ErrorHelper::ErrorWithCustomMessage(code, text.c_str());
}

std::string WithoutLastCalibration(std::string path)
{
  static std::string const folder = "LastCalibration/";
  for (auto at = path.find(folder); at != std::string::npos; at = path.find(folder, at))
  {
    path.erase(at, folder.size());
  }
  return path;
}
} // namespace gridwarps
} // namespace kvx

#include "kvxOutputNumbers.h"

#include "kvxErrorCode.h"
#include "kvxIOBase.h"
#include "kvxSetGet.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>

namespace kvx
{
namespace
{
// Writes "count\n" and one formatted value a line through a stream that
// replaces the file only when everything was written.
template <class T, class Format>
int WriteList(char const *const name, T const *const values, int const &count, Format format)
{
  if (!name || count < 0 || (count > 0 && !values))
  {
    return KVX_FAILURE;
  }
  std::ofstream *out = IOBase::NewReplacingStream(name);
  if (!out)
  {
    return KVX_FILE_NOT_FOUND;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%i\n", count);
  *out << text;
  for (int i = 0; i < count; ++i)
  {
    format(text, sizeof text, values[i]);
    *out << text;
  }
  return IOBase::FinishReplacingStream(out) ? KVX_SUCCESS : KVX_FILE_NOT_FOUND;
}

struct FileCloser
{
  void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The most values the rest of the file can hold: each takes at least a
// separator and a digit. Streams that are not plain files get a fixed bound.
long MostValuesLeft(std::FILE *f)
{
  struct stat info;
  long const here = std::ftell(f);
  if (fstat(fileno(f), &info) != 0)
  {
    return 0;
  }
  if (!S_ISREG(info.st_mode) || here < 0)
  {
    return 1L << 24;
  }
  return info.st_size > here ? static_cast<long>((info.st_size - here + 1) / 2) : 0;
}

// One value of a list. Ints are read wide ("%lli", which takes octal and
// hexadecimal as "%i" does) so that a value outside int is seen and refused
// rather than wrapped; floats and doubles must be finite. Returns 1 for a
// value, 0 when none can be read, -1 for a value the type cannot hold.
int ReadValue(std::FILE *f, int &value)
{
  long long wide = 0;
  if (std::fscanf(f, "%lli", &wide) != 1)
  {
    return 0;
  }
  if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
  {
    return -1;
  }
  value = static_cast<int>(wide);
  return 1;
}

int ReadValue(std::FILE *f, float &value)
{
  if (std::fscanf(f, "%f", &value) != 1)
  {
    return 0;
  }
  return std::isfinite(value) ? 1 : -1;
}

int ReadValue(std::FILE *f, double &value)
{
  if (std::fscanf(f, "%lg", &value) != 1)
  {
    return 0;
  }
  return std::isfinite(value) ? 1 : -1;
}

int ListFailure(char const *name, std::string const &why)
{
  kvxErrorMacro(<< "Number list " << name << ": " << why);
  return KVX_FAILURE;
}

// Reads a number list: the count, exactly that many values and nothing more
// that reads as a value. The count is checked against the bytes left in the
// file (a value takes at least a digit and a separator) before anything is
// allocated.
template <class T> int ReadList(char const *const name, T **values, int &count)
{
  if (!name || !values)
  {
    kvxErrorMacro(<< "Number list: no file name or no array to fill");
    return KVX_FAILURE;
  }
  File f(std::fopen(name, "r"));
  if (!f)
  {
    kvxErrorMacro(<< "Unable to open number list " << name);
    return KVX_FILE_NOT_FOUND;
  }
  int n = 0;
  int const gotCount = ReadValue(f.get(), n);
  if (gotCount <= 0 || n <= 0)
  {
    return ListFailure(name, gotCount < 0 ? "the count lies outside int" : "no positive count");
  }
  if (n > MostValuesLeft(f.get()))
  {
    return ListFailure(name, "the count " + std::to_string(n) + " is more than the file holds");
  }
  std::unique_ptr<T[]> read(new (std::nothrow) T[n]);
  if (!read)
  {
    return ListFailure(name, "no memory for " + std::to_string(n) + " values");
  }
  for (int i = 0; i < n; ++i)
  {
    int const got = ReadValue(f.get(), read[i]);
    if (got < 0)
    {
      return ListFailure(name, "value " + std::to_string(i + 1) +
                                   " is not finite or lies outside its type");
    }
    if (got == 0)
    {
      return ListFailure(name,
                         "holds " + std::to_string(i) + " of " + std::to_string(n) + " values");
    }
  }
  T extra;
  if (ReadValue(f.get(), extra) != 0)
  {
    return ListFailure(name, "holds more than " + std::to_string(n) + " values");
  }
  *values = read.release();
  count = n;
  return KVX_SUCCESS;
}
} // namespace

int OutputNumbers::OutputIntFile(char const *const name, int const *const values, int const &count)
{
  return WriteList(name, values, count,
                   [](char *text, size_t size, int v) { std::snprintf(text, size, "%i\n", v); });
}

int OutputNumbers::OutputFloatFile(char const *const name, float const *const values,
                                   int const &count)
{
  return WriteList(name, values, count,
                   [](char *text, size_t size, float v)
                   { std::snprintf(text, size, "%.8g\n", static_cast<double>(v)); });
}

int OutputNumbers::OutputDoubleFile(char const *const name, double const *const values,
                                    int const &count)
{
  return WriteList(name, values, count,
                   [](char *text, size_t size, double v)
                   { std::snprintf(text, size, "%.15g\n", v); });
}

int OutputNumbers::OutputBoolFile(char const *const name, bool const *const values,
                                  int const &count)
{
  return WriteList(name, values, count,
                   [](char *text, size_t size, bool v)
                   { std::snprintf(text, size, "%i\n", v ? 1 : 0); });
}

int OutputNumbers::OutputVector2File(char const *const name, Vector2 const *const points,
                                     int const &count)
{
  if (count < 0 || count > 0x3FFFFFFF || (count > 0 && !points))
  {
    return KVX_FAILURE;
  }
  std::unique_ptr<float[]> xy(new (std::nothrow) float[2 * static_cast<size_t>(count) + 1]);
  if (!xy)
  {
    return KVX_FAILURE;
  }
  for (int i = 0; i < count; ++i)
  {
    xy[2 * i] = points[i].Getx();
    xy[2 * i + 1] = points[i].Gety();
  }
  return OutputFloatFile(name, xy.get(), 2 * count);
}

int OutputNumbers::InputIntFile(char const *const name, int **values, int &count)
{
  return ReadList(name, values, count);
}

int OutputNumbers::InputFloatFile(char const *const name, float **values, int &count)
{
  return ReadList(name, values, count);
}

int OutputNumbers::InputDoubleFile(char const *const name, double **values, int &count)
{
  return ReadList(name, values, count);
}

int OutputNumbers::InputBoolFile(char const *const name, bool **values, int &count)
{
  int *ints = nullptr;
  int n = 0;
  if (int const err = InputIntFile(name, &ints, n))
  {
    return err;
  }
  std::unique_ptr<int[]> owned(ints);
  bool *flags = new (std::nothrow) bool[n];
  if (!flags)
  {
    return KVX_FAILURE;
  }
  for (int i = 0; i < n; ++i)
  {
    flags[i] = ints[i] > 0;
  }
  *values = flags;
  count = n;
  return KVX_SUCCESS;
}

int OutputNumbers::InputVector2File(char const *const name, Vector2 **points, int &count)
{
  float *xy = nullptr;
  int n = 0;
  if (int const err = InputFloatFile(name, &xy, n))
  {
    return err;
  }
  std::unique_ptr<float[]> owned(xy);
  if (n % 2 != 0)
  {
    return ListFailure(name, "holds an odd count " + std::to_string(n) + " of point coordinates");
  }
  Vector2 *read = new (std::nothrow) Vector2[n / 2];
  if (!read)
  {
    return KVX_FAILURE;
  }
  for (int i = 0; i < n / 2; ++i)
  {
    read[i].Set2Vec(xy[2 * i], xy[2 * i + 1]);
  }
  *points = read;
  count = n / 2;
  return KVX_SUCCESS;
}

int OutputNumbers::ReadVectorArrayOfKnownLength(char const *name, Vector2 *points, int const &count)
{
  Vector2 *read = nullptr;
  int n = 0;
  if (int const err = InputVector2File(name, &read, n))
  {
    return err;
  }
  std::unique_ptr<Vector2[]> owned(read);
  if (n != count || !points)
  {
    return ListFailure(name,
                       "holds " + std::to_string(n) + " points, expected " + std::to_string(count));
  }
  for (int i = 0; i < n; ++i)
  {
    points[i] = read[i];
  }
  return KVX_SUCCESS;
}
} // namespace kvx

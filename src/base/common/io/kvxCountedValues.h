// Counted value blocks of the calibration and scene text files: a count on a
// line of its own, then that many values, either as text (one stream
// extraction each) or as one raw little-endian block (binary). Scalars,
// flags (one byte, or a text integer that is non-zero when set) and points
// (two floats) are supported.
//
//   auto values = kvx::MakeNew<kvx::DataArray<double>>();
//   if (int err = kvx::ReadCountedValues(stream, binary, values.Get())) return err;
//   kvx::WriteValues(out, values->GetDataPointer(), values->GetNumElements(), binary);
//
// A count is never trusted for memory: values are collected as they are
// read, so a count larger than the file can fill fails as a short file does.
#ifndef kvxCountedValues_h
#define kvxCountedValues_h

#include "kvxDataArray.h"
#include "kvxErrorCode.h"
#include "kvxSetGet.h"
#include "kvxVector2.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <type_traits>
#include <vector>

namespace kvx
{
namespace detail
{
// The raw form of one value: little-endian, floats and doubles as their IEEE
// bits, a flag as one byte.
template <class T> struct RawValue
{
  static_assert(std::is_arithmetic_v<T>, "no raw form for this type");
  static constexpr size_t Size = std::is_same_v<T, bool> ? 1 : sizeof(T);
  using Bits = std::conditional_t<
      Size == 8, uint64_t,
      std::conditional_t<Size == 4, uint32_t, std::conditional_t<Size == 2, uint16_t, uint8_t>>>;
  static void Encode(T const &v, unsigned char *out)
  {
    Bits bits;
    if constexpr (std::is_same_v<T, bool>)
    {
      bits = v ? 1 : 0;
    }
    else
    {
      bits = std::bit_cast<Bits>(v);
    }
    for (size_t k = 0; k < Size; ++k)
    {
      out[k] = static_cast<unsigned char>((bits >> (8 * k)) & 0xFF);
    }
  }
  static T Decode(unsigned char const *in)
  {
    Bits bits = 0;
    for (size_t k = 0; k < Size; ++k)
    {
      bits = static_cast<Bits>(bits | (static_cast<Bits>(in[k]) << (8 * k)));
    }
    if constexpr (std::is_same_v<T, bool>)
    {
      return bits != 0;
    }
    else
    {
      return std::bit_cast<T>(bits);
    }
  }
};

template <> struct RawValue<Vector2>
{
  static constexpr size_t Size = 8;
  static void Encode(Vector2 const &v, unsigned char *out)
  {
    RawValue<float>::Encode(v.Getx(), out);
    RawValue<float>::Encode(v.Gety(), out + 4);
  }
  static Vector2 Decode(unsigned char const *in)
  {
    return Vector2(RawValue<float>::Decode(in), RawValue<float>::Decode(in + 4));
  }
};

// One value as text; a flag is any integer, set when non-zero.
template <class T> bool ExtractValue(std::istream &stream, T &value)
{
  if constexpr (std::is_same_v<T, bool>)
  {
    long long v = 0;
    if (!(stream >> v))
    {
      return false;
    }
    value = v != 0;
    return true;
  }
  else
  {
    return static_cast<bool>(stream >> value);
  }
}

template <class T> void InsertValue(std::ostream &stream, T const &value)
{
  if constexpr (std::is_same_v<T, bool>)
  {
    stream << (value ? 1 : 0);
  }
  else
  {
    stream << value;
  }
}

// Blanks and one line end after a count, before a raw block.
inline void SkipToNextLine(std::istream &stream)
{
  while (stream.peek() == ' ' || stream.peek() == '\t')
  {
    stream.get();
  }
  if (stream.peek() == '\r')
  {
    stream.get();
  }
  if (stream.peek() == '\n')
  {
    stream.get();
  }
}
} // namespace detail

// count values into values: binary, one block of count raw values; text,
// count extractions. 0, or 100 (KVX_UNABLE_TO_READ_NUM_FROM_FILE) when the
// stream fails first (the values read so far are kept).
template <class T>
int ReadValues(std::istream *stream, T *values, unsigned const &count, int const &binary)
{
  if (!stream || (count > 0 && !values))
  {
    kvxErrorMacro(<< "No stream or no room to read " << count << " values");
    return KVX_INVALID_PARAMETERS;
  }
  if (!binary)
  {
    for (unsigned i = 0; i < count; ++i)
    {
      if (!detail::ExtractValue(*stream, values[i]))
      {
        kvxErrorMacro(<< "Unable to read value " << i << " of " << count);
        return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
      }
    }
    return KVX_SUCCESS;
  }
  constexpr size_t size = detail::RawValue<T>::Size;
  constexpr unsigned chunk = 512;
  unsigned char bytes[size * chunk];
  for (unsigned done = 0; done < count;)
  {
    unsigned const n = std::min(count - done, chunk);
    if (!stream->read(reinterpret_cast<char *>(bytes), static_cast<std::streamsize>(size * n)))
    {
      kvxErrorMacro(<< "The block of " << count << " values is cut short after " << done);
      return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
    }
    for (unsigned i = 0; i < n; ++i)
    {
      values[done + i] = detail::RawValue<T>::Decode(bytes + size * i);
    }
    done += n;
  }
  return KVX_SUCCESS;
}

// A count as text, then that many values (ReadValues) into a freshly sized
// and allocated array. 0; 1 when no count can be read (or it is negative);
// 24 for a count of 0; 100 when the values run out before the count, or
// for a count beyond what an array holds; 89 without memory. The array is
// left unchanged on failure.
template <class T>
int ReadCountedValues(std::istream *stream, int const &binary, DataArray<T> *values)
{
  if (!stream || !values)
  {
    kvxErrorMacro(<< "No stream or no array to read counted values into");
    return KVX_INVALID_PARAMETERS;
  }
  long long count = 0;
  if (!(*stream >> count) || count < 0)
  {
    kvxErrorMacro(<< "Unable to read the count of a value block");
    return KVX_FAILURE;
  }
  if (count == 0)
  {
    kvxErrorMacro(<< "A value block holds 0 values");
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  if (!detail::FitsThirtyTwoBits(static_cast<uint64_t>(count), sizeof(T)))
  {
    kvxErrorMacro(<< "A value block claims " << count << " values");
    return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
  }
  if (binary)
  {
    detail::SkipToNextLine(*stream);
  }
  // Collected in pieces, so that memory follows what the file really holds.
  unsigned const total = static_cast<unsigned>(count);
  constexpr unsigned piece = 1u << 16;
  std::vector<T> collected;
  collected.reserve(std::min(total, piece));
  std::unique_ptr<T[]> buffer(new (std::nothrow) T[std::min(total, piece)]);
  if (!buffer)
  {
    kvxErrorMacro(<< "Unable to allocate a buffer for " << count << " values");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  for (unsigned done = 0; done < total;)
  {
    unsigned const n = std::min(total - done, piece);
    if (int const err = ReadValues(stream, buffer.get(), n, binary))
    {
      return err;
    }
    collected.insert(collected.end(), buffer.get(), buffer.get() + n);
    done += n;
  }
  values->SetNumElements(total);
  if (int const err = values->Allocate())
  {
    return err;
  }
  std::copy(collected.begin(), collected.end(), values->GetDataPointer());
  return KVX_SUCCESS;
}

// count values: binary, one raw block; text, one value a line.
template <class T>
void WriteValues(std::ostream *stream, T const *values, unsigned const &count, int const &binary)
{
  if (!stream || !values)
  {
    return;
  }
  if (!binary)
  {
    for (unsigned i = 0; i < count; ++i)
    {
      detail::InsertValue(*stream, values[i]);
      *stream << "\n";
    }
    return;
  }
  constexpr size_t size = detail::RawValue<T>::Size;
  unsigned char bytes[size];
  for (unsigned i = 0; i < count; ++i)
  {
    detail::RawValue<T>::Encode(values[i], bytes);
    stream->write(reinterpret_cast<char const *>(bytes), static_cast<std::streamsize>(size));
  }
}
} // namespace kvx

#endif

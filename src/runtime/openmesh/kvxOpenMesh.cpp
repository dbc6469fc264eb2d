#include "kvxOpenMesh.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <locale>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <unistd.h>

namespace
{
// The reader's results.
constexpr int ReadOk = 0;
constexpr int CannotOpen = 1;
constexpr int FormatError = 2;
constexpr int BadVersion = 3;

// Keyword tokens fit a buffer of 128 characters, texture names one of 256.
constexpr std::size_t MaxKeywordLength = 127;
constexpr std::size_t MaxTextureNameLength = 255;
constexpr std::size_t TextureNameBufferSize = 260;

// The fewest bytes a vertex ("0 0 0 0 0") or a face ("[ 0 0 0 ]") can take
// in a file, its leading separator included: five one-character tokens, each
// after a white-space character. A count beyond what the rest of the file can
// hold is refused before anything is allocated.
constexpr unsigned long long MinBytesPerEntry = 10;

bool IsSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads white-space separated tokens from the whole text of a file, as
// formatted stream input would, but without any locale.
class Tokens
{
public:
  explicit Tokens(std::string const &text) : m_Text(text) {}

  std::string_view Next()
  {
    while (m_Pos < m_Text.size() && IsSpace(m_Text[m_Pos]))
    {
      ++m_Pos;
    }
    std::size_t const start = m_Pos;
    while (m_Pos < m_Text.size() && !IsSpace(m_Text[m_Pos]))
    {
      ++m_Pos;
    }
    return std::string_view(m_Text).substr(start, m_Pos - start);
  }

  // The rest of the current line, without its line end.
  std::string_view RestOfLine()
  {
    std::size_t const start = m_Pos;
    while (m_Pos < m_Text.size() && m_Text[m_Pos] != '\n')
    {
      ++m_Pos;
    }
    std::size_t end = m_Pos;
    if (end > start && m_Text[end - 1] == '\r')
    {
      --end;
    }
    return std::string_view(m_Text).substr(start, end - start);
  }

  unsigned long long Remaining() const { return m_Text.size() - m_Pos; }

private:
  std::string const &m_Text;
  std::size_t m_Pos = 0;
};

template <typename T> bool ParseNumber(std::string_view token, T &value)
{
  if (token.size() > 1 && token[0] == '+' && token[1] != '-')
  {
    token.remove_prefix(1);
  }
  T parsed{};
  char const *const end = token.data() + token.size();
  auto const result = std::from_chars(token.data(), end, parsed);
  if (token.empty() || result.ec != std::errc() || result.ptr != end)
  {
    return false;
  }
  if constexpr (std::is_floating_point_v<T>)
  {
    if (!std::isfinite(parsed))
    {
      return false;
    }
  }
  value = parsed;
  return true;
}

class Reader
{
public:
  Reader(OpenMesh &mesh, std::string const &text, char const *path)
      : m_Mesh(mesh), m_Tokens(text), m_Path(path)
  {
  }

  int Read();

private:
  int Fail(int code, std::string const &what)
  {
    std::fprintf(stderr, "OpenMesh: %s: %s\n", m_Path, what.c_str());
    return code;
  }

  // The next keyword token must be `keyword`.
  bool Expect(char const *keyword)
  {
    std::string_view const token = m_Tokens.Next();
    if (token.size() > MaxKeywordLength)
    {
      m_Error = "a keyword longer than 127 characters";
      return false;
    }
    if (token != keyword)
    {
      m_Error = std::string("expected \"") + keyword + "\", found \"" + std::string(token) + "\"";
      return false;
    }
    return true;
  }

  // The next keyword token, which must be one of `choices`; its index or -1.
  int Choose(std::initializer_list<char const *> choices)
  {
    std::string_view const token = m_Tokens.Next();
    int index = 0;
    for (char const *choice : choices)
    {
      if (token.size() <= MaxKeywordLength && token == choice)
      {
        return index;
      }
      ++index;
    }
    m_Error = "unexpected \"" + std::string(token.substr(0, MaxKeywordLength)) + "\"";
    return -1;
  }

  template <typename T> bool Number(T &value)
  {
    std::string_view const token = m_Tokens.Next();
    if (!ParseNumber(token, value))
    {
      m_Error = token.empty() ? "the file ends early"
                              : "\"" + std::string(token.substr(0, 64)) + "\" is not a number";
      return false;
    }
    return true;
  }

  template <typename T> bool KeywordAndNumber(char const *keyword, T &value)
  {
    return Expect(keyword) && Number(value);
  }

  // A floating-point value read as a float, kept as a double.
  bool KeywordAndFloat(char const *keyword, double &value)
  {
    float f = 0;
    if (!KeywordAndNumber(keyword, f))
    {
      return false;
    }
    value = f;
    return true;
  }

  int ReadMultiTexture();
  int ReadBody();

  OpenMesh &m_Mesh;
  Tokens m_Tokens;
  char const *m_Path;
  std::string m_Error;
};

int Reader::Read()
{
  if (!Expect("OPENMESH") || !Expect("Version"))
  {
    return Fail(FormatError, "not an OPENMESH file: " + m_Error);
  }
  double version = 0;
  if (!Number(version))
  {
    return Fail(BadVersion, "unreadable version: " + m_Error);
  }
  m_Mesh.m_Version = version;
  if (m_Mesh.IsVersion(1.1))
  {
    m_Mesh.m_Version = 1.1;
    return ReadBody();
  }
  if (m_Mesh.IsVersion(2.0))
  {
    int const result = ReadBody();
    if (result == ReadOk)
    {
      m_Mesh.m_Version = 2.0;
    }
    return result;
  }
  if (m_Mesh.IsVersion(2.1))
  {
    int result = ReadMultiTexture();
    if (result == ReadOk)
    {
      result = ReadBody();
    }
    if (result == ReadOk)
    {
      m_Mesh.m_Version = 2.1;
    }
    return result;
  }
  return Fail(BadVersion, "version " + std::to_string(version) + " is not 1.1, 2.0 or 2.1");
}

int Reader::ReadMultiTexture()
{
  int count = 0;
  if (!KeywordAndNumber("MULTITEXTURES", count))
  {
    return Fail(FormatError, m_Error);
  }
  // The one name that follows always needs an entry; a table larger than the
  // rest of the file could name is refused before it is allocated.
  if (count < 1 || static_cast<unsigned long long>(count) > m_Tokens.Remaining())
  {
    return Fail(FormatError, "a multitexture count of " + std::to_string(count));
  }
  char **names = new (std::nothrow) char *[count]();
  if (names == nullptr)
  {
    return Fail(FormatError, "no memory for " + std::to_string(count) + " multitexture names");
  }
  m_Mesh.m_MultiTextureNames = names;
  m_Mesh.m_NumberOfMultiTextures = count;
  if (!Expect("MULTITEXTURE"))
  {
    return Fail(FormatError, m_Error);
  }
  std::string_view const name = m_Tokens.RestOfLine();
  if (name.size() > MaxTextureNameLength)
  {
    return Fail(FormatError,
                "a texture name of " + std::to_string(name.size()) + " characters (at most 255)");
  }
  names[0] = new char[TextureNameBufferSize]();
  std::memcpy(names[0], name.data(), name.size());
  return ReadOk;
}

int Reader::ReadBody()
{
  unsigned int vertexCount = 0;
  if (!KeywordAndNumber("VERTICES", vertexCount))
  {
    return Fail(FormatError, m_Error);
  }
  if (vertexCount * MinBytesPerEntry > m_Tokens.Remaining())
  {
    return Fail(FormatError, "the file cannot hold " + std::to_string(vertexCount) + " vertices");
  }
  if (m_Mesh.AllocateVertices(vertexCount) != 0)
  {
    return Fail(FormatError, "no memory for " + std::to_string(vertexCount) + " vertices");
  }
  unsigned int faceCount = 0;
  if (!KeywordAndNumber("FACES", faceCount))
  {
    return Fail(FormatError, m_Error);
  }
  if ((static_cast<unsigned long long>(vertexCount) + faceCount) * MinBytesPerEntry >
      m_Tokens.Remaining())
  {
    return Fail(FormatError, "the file cannot hold " + std::to_string(vertexCount) +
                                 " vertices and " + std::to_string(faceCount) + " faces");
  }
  if (m_Mesh.AllocateFaces(faceCount) != 0)
  {
    return Fail(FormatError, "no memory for " + std::to_string(faceCount) + " faces");
  }

  int choice = 0;
  if (!Expect("MAPPING") || (choice = Choose({"NORMALIZED", "PIXELS"})) < 0)
  {
    return Fail(FormatError, "mapping: " + m_Error);
  }
  m_Mesh.m_Mapping = choice + 1;

  if (!Expect("SAMPLING") ||
      (choice = Choose({"LINEAR", "ANISOTROPIC", "CUBIC", "CUBIC_FAST"})) < 0)
  {
    return Fail(FormatError, "sampling: " + m_Error);
  }
  m_Mesh.m_Sampling = choice + 1;
  if (m_Mesh.m_Sampling == OpenMesh_Anisotropic && !Number(m_Mesh.m_Anisotropy))
  {
    return Fail(FormatError, "anisotropy: " + m_Error);
  }

  if (!Expect("PROJECTION") || (choice = Choose({"PERSPECTIVE", "ORTHOGRAPHIC"})) < 0)
  {
    return Fail(FormatError, "projection: " + m_Error);
  }
  m_Mesh.m_Projection = choice + 1;

  if (!KeywordAndNumber("ORTHO_LEFT", m_Mesh.m_OrthoLeft) ||
      !KeywordAndNumber("ORTHO_RIGHT", m_Mesh.m_OrthoRight) ||
      !KeywordAndNumber("ORTHO_TOP", m_Mesh.m_OrthoTop) ||
      !KeywordAndNumber("ORTHO_BOTTOM", m_Mesh.m_OrthoBottom))
  {
    return Fail(FormatError, m_Error);
  }
  // The file has roll, pitch, yaw; the record yaw, pitch, roll.
  if (!KeywordAndFloat("PERSPECTIVE_XOFFSET", m_Mesh.m_PerspectiveXOffset) ||
      !KeywordAndFloat("PERSPECTIVE_YOFFSET", m_Mesh.m_PerspectiveYOffset) ||
      !KeywordAndFloat("PERSPECTIVE_ZOFFSET", m_Mesh.m_PerspectiveZOffset) ||
      !KeywordAndFloat("PERSPECTIVE_ROLL", m_Mesh.m_PerspectiveRoll) ||
      !KeywordAndFloat("PERSPECTIVE_PITCH", m_Mesh.m_PerspectivePitch) ||
      !KeywordAndFloat("PERSPECTIVE_YAW", m_Mesh.m_PerspectiveYaw) ||
      !KeywordAndFloat("PERSPECTIVE_LEFT", m_Mesh.m_PerspectiveLeft) ||
      !KeywordAndFloat("PERSPECTIVE_RIGHT", m_Mesh.m_PerspectiveRight) ||
      !KeywordAndFloat("PERSPECTIVE_TOP", m_Mesh.m_PerspectiveTop) ||
      !KeywordAndFloat("PERSPECTIVE_BOTTOM", m_Mesh.m_PerspectiveBottom))
  {
    return Fail(FormatError, m_Error);
  }
  if (!KeywordAndNumber("NATIVEXRES", m_Mesh.m_NativeXResolution) ||
      !KeywordAndNumber("NATIVEYRES", m_Mesh.m_NativeYResolution))
  {
    return Fail(FormatError, m_Error);
  }

  for (unsigned int i = 0; i < vertexCount; ++i)
  {
    OpenVertex &v = m_Mesh.m_Vertices[i];
    if (!Number(v.m_X) || !Number(v.m_Y) || !Number(v.m_Intensity) || !Number(v.m_U) ||
        !Number(v.m_V))
    {
      return Fail(FormatError, "vertex " + std::to_string(i) + ": " + m_Error);
    }
  }
  for (unsigned int i = 0; i < faceCount; ++i)
  {
    OpenFace &f = m_Mesh.m_Faces[i];
    if (!Expect("[") || !Number(f.m_Index[0]) || !Number(f.m_Index[1]) || !Number(f.m_Index[2]) ||
        !Expect("]"))
    {
      return Fail(FormatError, "face " + std::to_string(i) + ": " + m_Error);
    }
    for (unsigned int index : f.m_Index)
    {
      if (index >= vertexCount)
      {
        return Fail(FormatError, "face " + std::to_string(i) + " names vertex " +
                                     std::to_string(index) + " of " + std::to_string(vertexCount));
      }
    }
  }
  return ReadOk;
}

} // namespace

OpenMesh::OpenMesh()
    : m_Mapping(0), m_Sampling(0), m_Projection(0), m_Anisotropy(0), m_NumberOfVertices(0),
      m_NumberOfFaces(0), m_Version(-1), m_PerspectiveXOffset(0), m_PerspectiveYOffset(0),
      m_PerspectiveZOffset(0), m_PerspectiveYaw(0), m_PerspectivePitch(0), m_PerspectiveRoll(0),
      m_PerspectiveLeft(0), m_PerspectiveRight(0), m_PerspectiveTop(0), m_PerspectiveBottom(0),
      m_OrthoLeft(-1), m_OrthoRight(-1), m_OrthoTop(-1), m_OrthoBottom(-1), m_Faces(nullptr),
      m_Vertices(nullptr), m_NativeXResolution(0), m_NativeYResolution(0),
      m_NumberOfMultiTextures(0), m_MultiTextureNames(nullptr)
{
}

OpenMesh::~OpenMesh()
{
  delete[] m_Faces;
  delete[] m_Vertices;
  FreeMultiTextureNames();
}

void OpenMesh::FreeMultiTextureNames()
{
  if (m_MultiTextureNames != nullptr)
  {
    for (int i = 0; i < m_NumberOfMultiTextures; ++i)
    {
      delete[] m_MultiTextureNames[i];
    }
    delete[] m_MultiTextureNames;
  }
  m_MultiTextureNames = nullptr;
  m_NumberOfMultiTextures = 0;
}

int OpenMesh::AllocateVertices(unsigned int count)
{
  delete[] m_Vertices;
  m_Vertices = nullptr;
  m_NumberOfVertices = 0;
  if (count == 0)
  {
    return 0;
  }
  m_Vertices = new (std::nothrow) OpenVertex[count];
  if (m_Vertices == nullptr)
  {
    return -1;
  }
  m_NumberOfVertices = count;
  return 0;
}

int OpenMesh::AllocateFaces(unsigned int count)
{
  delete[] m_Faces;
  m_Faces = nullptr;
  m_NumberOfFaces = 0;
  if (count == 0)
  {
    return 0;
  }
  m_Faces = new (std::nothrow) OpenFace[count];
  if (m_Faces == nullptr)
  {
    return -1;
  }
  m_NumberOfFaces = count;
  return 0;
}

int OpenMesh::ReadFromFile(char const *path)
{
  if (path == nullptr)
  {
    return CannotOpen;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in)
  {
    std::fprintf(stderr, "OpenMesh: cannot open %s\n", path);
    return CannotOpen;
  }
  std::ostringstream contents;
  contents << in.rdbuf();
  if (in.bad())
  {
    std::fprintf(stderr, "OpenMesh: cannot read %s\n", path);
    return CannotOpen;
  }
  std::string const text = contents.str();
  FreeMultiTextureNames();
  return Reader(*this, text, path).Read();
}

namespace
{
// True when the stream writes numbers as printf's %g with its precision
// (default flags, no width; the locale is the classic one here): to_chars
// then gives the same characters much faster.
bool WritesPlainNumbers(std::ostream const &os)
{
  return os.flags() == (std::ios_base::skipws | std::ios_base::dec) && os.width() == 0 &&
         os.precision() >= 0;
}

// Appends v as such a stream writes it; false (nothing appended) for a value
// that is not finite, which the stream then writes itself.
bool AppendNumber(std::string &text, double v, int precision)
{
  if (!std::isfinite(v))
  {
    return false;
  }
  char digits[64];
  std::to_chars_result const r =
      std::to_chars(digits, digits + sizeof(digits), v, std::chars_format::general, precision);
  text.append(digits, r.ptr);
  return true;
}

void AppendNumber(std::string &text, unsigned int v)
{
  char digits[16];
  std::to_chars_result const r = std::to_chars(digits, digits + sizeof(digits), v);
  text.append(digits, r.ptr);
}

void Flush(std::ostream &os, std::string &text)
{
  os.write(text.data(), static_cast<std::streamsize>(text.size()));
  text.clear();
}
} // namespace

void OpenMesh::Write(std::ostream &os) const
{
  os.imbue(std::locale::classic());
  os << "OPENMESH Version 1.1\n";
  os << "VERTICES " << m_NumberOfVertices << "\n";
  os << "FACES " << m_NumberOfFaces << "\n";
  os << "MAPPING " << (m_Mapping == OpenMesh_Normalized ? "NORMALIZED" : "PIXELS") << "\n";
  os << "SAMPLING ";
  switch (m_Sampling)
  {
  case OpenMesh_Linear:
    os << "LINEAR";
    break;
  case OpenMesh_Anisotropic:
    os << "ANISOTROPIC " << m_Anisotropy;
    break;
  case OpenMesh_Cubic:
    os << "CUBIC";
    break;
  default:
    os << "CUBIC_FAST";
    break;
  }
  os << "\n";
  os << "PROJECTION " << (m_Projection == OpenMesh_Orthographic ? "ORTHOGRAPHIC" : "PERSPECTIVE")
     << "\n";
  os << "ORTHO_LEFT " << m_OrthoLeft << "\n";
  os << "ORTHO_RIGHT " << m_OrthoRight << "\n";
  os << "ORTHO_TOP " << m_OrthoTop << "\n";
  os << "ORTHO_BOTTOM " << m_OrthoBottom << "\n";
  os << "PERSPECTIVE_XOFFSET " << m_PerspectiveXOffset << "\n";
  os << "PERSPECTIVE_YOFFSET " << m_PerspectiveYOffset << "\n";
  os << "PERSPECTIVE_ZOFFSET " << m_PerspectiveZOffset << "\n";
  os << "PERSPECTIVE_ROLL " << m_PerspectiveRoll << "\n";
  os << "PERSPECTIVE_PITCH " << m_PerspectivePitch << "\n";
  os << "PERSPECTIVE_YAW " << m_PerspectiveYaw << "\n";
  os << "PERSPECTIVE_LEFT " << m_PerspectiveLeft << "\n";
  os << "PERSPECTIVE_RIGHT " << m_PerspectiveRight << "\n";
  os << "PERSPECTIVE_TOP " << m_PerspectiveTop << "\n";
  os << "PERSPECTIVE_BOTTOM " << m_PerspectiveBottom << "\n";
  os << "NATIVEXRES " << m_NativeXResolution << "\n";
  os << "NATIVEYRES " << m_NativeYResolution << "\n";
  unsigned int first = 0;
  if (WritesPlainNumbers(os))
  {
    // The lines are formatted in blocks, one write each; a line with a value
    // that is not finite and the rest go through the stream below.
    int const precision = static_cast<int>(os.precision());
    std::string text;
    text.reserve(1 << 16);
    for (; m_Vertices != nullptr && first < m_NumberOfVertices; ++first)
    {
      OpenVertex const &v = m_Vertices[first];
      size_t const start = text.size();
      auto put = [&text, precision](float value, char after)
      {
        bool const ok = AppendNumber(text, value, precision);
        text += after;
        return ok;
      };
      if (!(put(v.m_X, ' ') && put(v.m_Y, ' ') && put(v.m_Intensity, ' ') && put(v.m_U, ' ') &&
            put(v.m_V, '\n')))
      {
        text.resize(start);
        break;
      }
      if (text.size() >= (1 << 16) - 256)
      {
        Flush(os, text);
      }
    }
    Flush(os, text);
  }
  for (unsigned int i = first; m_Vertices != nullptr && i < m_NumberOfVertices; ++i)
  {
    OpenVertex const &v = m_Vertices[i];
    os << v.m_X << " " << v.m_Y << " " << v.m_Intensity << " " << v.m_U << " " << v.m_V << "\n";
  }
  first = 0;
  if (WritesPlainNumbers(os))
  {
    std::string text;
    text.reserve(1 << 16);
    for (; m_Faces != nullptr && first < m_NumberOfFaces; ++first)
    {
      OpenFace const &f = m_Faces[first];
      text += "[ ";
      AppendNumber(text, f.m_Index[0]);
      text += ' ';
      AppendNumber(text, f.m_Index[1]);
      text += ' ';
      AppendNumber(text, f.m_Index[2]);
      text += " ]\n";
      if (text.size() >= (1 << 16) - 64)
      {
        Flush(os, text);
      }
    }
    Flush(os, text);
  }
  for (unsigned int i = first; m_Faces != nullptr && i < m_NumberOfFaces; ++i)
  {
    OpenFace const &f = m_Faces[i];
    os << "[ " << f.m_Index[0] << " " << f.m_Index[1] << " " << f.m_Index[2] << " ]\n";
  }
}

int OpenMesh::WriteToFile(char const *path) const
{
  if (path == nullptr)
  {
    return CannotOpen;
  }
  // A reader never sees a half-written mesh: write beside it, then rename.
  std::string const temporary = std::string(path) + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out)
    {
      Write(out);
      out.flush();
    }
    if (!out)
    {
      out.close();
      std::remove(temporary.c_str());
      std::fprintf(stderr, "OpenMesh: cannot write %s\n", path);
      return CannotOpen;
    }
  }
  if (std::rename(temporary.c_str(), path) != 0)
  {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "OpenMesh: cannot write %s\n", path);
    return CannotOpen;
  }
  return 0;
}

bool OpenMesh::IsVersion(double const &v) const
{
  return std::fabs(m_Version - v) < 0.0001;
}

void OpenMesh::CopyTo(OpenMesh *target) const
{
  if (target == nullptr || target == this)
  {
    return;
  }
  target->m_Mapping = m_Mapping;
  target->m_Sampling = m_Sampling;
  target->m_Projection = m_Projection;
  target->m_Anisotropy = m_Anisotropy;
  target->m_Version = m_Version;
  target->m_PerspectiveXOffset = m_PerspectiveXOffset;
  target->m_PerspectiveYOffset = m_PerspectiveYOffset;
  target->m_PerspectiveZOffset = m_PerspectiveZOffset;
  target->m_PerspectiveYaw = m_PerspectiveYaw;
  target->m_PerspectivePitch = m_PerspectivePitch;
  target->m_PerspectiveRoll = m_PerspectiveRoll;
  target->m_PerspectiveLeft = m_PerspectiveLeft;
  target->m_PerspectiveRight = m_PerspectiveRight;
  target->m_PerspectiveTop = m_PerspectiveTop;
  target->m_PerspectiveBottom = m_PerspectiveBottom;
  target->m_OrthoLeft = m_OrthoLeft;
  target->m_OrthoRight = m_OrthoRight;
  target->m_OrthoTop = m_OrthoTop;
  target->m_OrthoBottom = m_OrthoBottom;
  target->m_NativeXResolution = m_NativeXResolution;
  target->m_NativeYResolution = m_NativeYResolution;

  // An array that is missing here, or that cannot be allocated, leaves the
  // target with none and a count of 0, never a count without an array.
  target->AllocateVertices(m_Vertices != nullptr ? m_NumberOfVertices : 0);
  if (target->m_Vertices != nullptr)
  {
    std::memcpy(static_cast<void *>(target->m_Vertices), m_Vertices,
                sizeof(OpenVertex) * m_NumberOfVertices);
  }
  target->AllocateFaces(m_Faces != nullptr ? m_NumberOfFaces : 0);
  if (target->m_Faces != nullptr)
  {
    std::memcpy(static_cast<void *>(target->m_Faces), m_Faces, sizeof(OpenFace) * m_NumberOfFaces);
  }
}

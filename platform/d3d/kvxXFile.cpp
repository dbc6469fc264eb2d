#include "kvxXFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>

#include <unistd.h>

namespace kvx
{
namespace platform
{
namespace d3d
{
namespace
{
// Binary tokens of the format.
enum BinaryToken : std::uint16_t
{
  TokenName = 1,
  TokenString = 2,
  TokenInteger = 3,
  TokenGuid = 5,
  TokenIntegerList = 6,
  TokenFloatList = 7,
  TokenOpenBrace = 10,
  TokenCloseBrace = 11,
  TokenTemplate = 31
};

// Limits that keep a hostile file from exhausting memory or the stack.
std::size_t const MaximumNumbers = std::size_t(1) << 28;
int const MaximumDepth = 64;

struct Token
{
  enum Kind
  {
    Name,
    Number,
    Open,
    Close,
    Other,
    End
  } kind = End;
  std::string text;
  double number = 0;
};

// The tokens of either form, as one stream.
class Tokenizer
{
public:
  Tokenizer(std::string const &bytes, bool binary, bool doubles)
      : m_Bytes(bytes), m_Binary(binary), m_Doubles(doubles), m_Position(16)
  {
  }

  bool Next(Token &token)
  {
    if (!m_Pending.empty())
    {
      token.kind = Token::Number;
      token.number = m_Pending[m_PendingIndex++];
      if (m_PendingIndex == m_Pending.size())
      {
        m_Pending.clear();
        m_PendingIndex = 0;
      }
      return true;
    }
    return m_Binary ? this->NextBinary(token) : this->NextText(token);
  }
  std::string const &GetError() const { return m_Error; }

private:
  bool Fail(std::string const &why)
  {
    m_Error = why;
    return false;
  }
  bool Read(void *to, std::size_t n)
  {
    if (m_Bytes.size() - m_Position < n)
    {
      return this->Fail("the file ends inside a token");
    }
    std::memcpy(to, m_Bytes.data() + m_Position, n);
    m_Position += n;
    return true;
  }
  bool ReadU32(std::uint32_t &v)
  {
    unsigned char b[4];
    if (!this->Read(b, 4))
    {
      return false;
    }
    v = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
        std::uint32_t(b[3]) << 24;
    return true;
  }

  bool NextBinary(Token &token)
  {
    if (m_Position >= m_Bytes.size())
    {
      token.kind = Token::End;
      return true;
    }
    unsigned char b[2];
    if (!this->Read(b, 2))
    {
      return false;
    }
    std::uint16_t const code = std::uint16_t(b[0] | b[1] << 8);
    std::uint32_t count = 0;
    switch (code)
    {
    case TokenName:
    case TokenString:
    {
      if (!this->ReadU32(count) || m_Bytes.size() - m_Position < count)
      {
        return this->Fail("a name runs past the end of the file");
      }
      token.kind = code == TokenName ? Token::Name : Token::Other;
      token.text.assign(m_Bytes, m_Position, count);
      m_Position += count;
      if (code == TokenString)
      {
        m_Position = std::min(m_Bytes.size(), m_Position + 2);
      }
      return true;
    }
    case TokenInteger:
      if (!this->ReadU32(count))
      {
        return false;
      }
      token.kind = Token::Number;
      token.number = count;
      return true;
    case TokenGuid:
      token.kind = Token::Other;
      m_Position += 16;
      return m_Position <= m_Bytes.size() || this->Fail("a GUID runs past the end of the file");
    case TokenIntegerList:
    case TokenFloatList:
    {
      std::size_t const size = code == TokenIntegerList ? 4 : (m_Doubles ? 8 : 4);
      if (!this->ReadU32(count) || (m_Bytes.size() - m_Position) / size < count)
      {
        return this->Fail("a list runs past the end of the file");
      }
      m_Pending.resize(count);
      for (std::uint32_t i = 0; i < count; ++i)
      {
        unsigned char const *p =
            reinterpret_cast<unsigned char const *>(m_Bytes.data()) + m_Position;
        if (code == TokenIntegerList)
        {
          m_Pending[i] = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                         std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
        }
        else if (size == 4)
        {
          float f;
          std::memcpy(&f, p, 4);
          m_Pending[i] = f;
        }
        else
        {
          double d;
          std::memcpy(&d, p, 8);
          m_Pending[i] = d;
        }
        m_Position += size;
      }
      if (m_Pending.empty())
      {
        token.kind = Token::Other;
        return true;
      }
      return this->Next(token);
    }
    case TokenOpenBrace:
      token.kind = Token::Open;
      return true;
    case TokenCloseBrace:
      token.kind = Token::Close;
      return true;
    case TokenTemplate:
      token.kind = Token::Name;
      token.text = "template";
      return true;
    default:
      token.kind = Token::Other;
      return true;
    }
  }

  bool NextText(Token &token)
  {
    std::size_t const n = m_Bytes.size();
    while (m_Position < n)
    {
      char const c = m_Bytes[m_Position];
      if (c == '/' && m_Position + 1 < n && m_Bytes[m_Position + 1] == '/')
      {
        this->SkipLine();
      }
      else if (c == '#')
      {
        this->SkipLine();
      }
      else if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ';')
      {
        ++m_Position;
      }
      else
      {
        break;
      }
    }
    if (m_Position >= n)
    {
      token.kind = Token::End;
      return true;
    }
    char const c = m_Bytes[m_Position];
    if (c == '{' || c == '}')
    {
      token.kind = c == '{' ? Token::Open : Token::Close;
      ++m_Position;
      return true;
    }
    if (c == '<')
    {
      std::size_t const close = m_Bytes.find('>', m_Position);
      if (close == std::string::npos)
      {
        return this->Fail("a GUID is not closed");
      }
      m_Position = close + 1;
      token.kind = Token::Other;
      return true;
    }
    if (c == '"')
    {
      std::size_t const close = m_Bytes.find('"', m_Position + 1);
      if (close == std::string::npos)
      {
        return this->Fail("a string is not closed");
      }
      token.kind = Token::Other;
      token.text.assign(m_Bytes, m_Position + 1, close - m_Position - 1);
      m_Position = close + 1;
      return true;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
    {
      std::size_t end = m_Position;
      while (end < n && (std::isalnum(static_cast<unsigned char>(m_Bytes[end])) ||
                         m_Bytes[end] == '_' || m_Bytes[end] == '-'))
      {
        ++end;
      }
      token.kind = Token::Name;
      token.text.assign(m_Bytes, m_Position, end - m_Position);
      m_Position = end;
      return true;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')
    {
      std::size_t end = m_Position;
      while (end < n && (std::isdigit(static_cast<unsigned char>(m_Bytes[end])) ||
                         std::strchr("+-.eE", m_Bytes[end]) != nullptr))
      {
        ++end;
      }
      std::string const text(m_Bytes, m_Position, end - m_Position);
      char *stop = nullptr;
      token.number = std::strtod(text.c_str(), &stop);
      // Dots of a template's "[...]" are no number and carry nothing.
      token.kind = stop == text.c_str() ? Token::Other : Token::Number;
      m_Position = end;
      return true;
    }
    // Brackets and other punctuation of templates carry nothing here.
    ++m_Position;
    token.kind = Token::Other;
    return true;
  }

  void SkipLine()
  {
    std::size_t const end = m_Bytes.find('\n', m_Position);
    m_Position = end == std::string::npos ? m_Bytes.size() : end + 1;
  }

  std::string const &m_Bytes;
  bool m_Binary;
  bool m_Doubles;
  std::size_t m_Position;
  std::vector<double> m_Pending;
  std::size_t m_PendingIndex = 0;
  std::string m_Error;
};

struct XObject
{
  std::string type;
  std::vector<double> numbers;
  std::vector<XObject> children;
};

class Parser
{
public:
  explicit Parser(Tokenizer &tokens) : m_Tokens(tokens) {}

  // The objects up to the end of the file (depth 0) or of the enclosing
  // object; templates and references are skipped.
  bool Body(XObject &into, int depth)
  {
    if (depth > MaximumDepth)
    {
      return this->Fail("objects are nested too deeply");
    }
    Token token;
    while (true)
    {
      if (!this->Take(token))
      {
        return false;
      }
      switch (token.kind)
      {
      case Token::End:
        return depth == 0 || this->Fail("the file ends inside an object");
      case Token::Close:
        return depth > 0 || this->Fail("a brace closes nothing");
      case Token::Number:
        if (into.numbers.size() >= MaximumNumbers)
        {
          return this->Fail("an object holds too many numbers");
        }
        into.numbers.push_back(token.number);
        break;
      case Token::Open:
      {
        // A reference to another object ("{ Name }") or an unnamed one.
        XObject child;
        if (!this->Body(child, depth + 1))
        {
          return false;
        }
        break;
      }
      case Token::Name:
      {
        XObject child;
        child.type = token.text;
        Token next;
        if (!this->Take(next))
        {
          return false;
        }
        if (next.kind == Token::Name)
        {
          // The object's own name.
          if (!this->Take(next))
          {
            return false;
          }
        }
        if (next.kind != Token::Open)
        {
          return this->Fail("an object " + child.type + " has no body");
        }
        if (child.type == "template")
        {
          // Its member declarations are not data.
          if (!this->Skip())
          {
            return false;
          }
          break;
        }
        if (!this->Body(child, depth + 1))
        {
          return false;
        }
        into.children.push_back(std::move(child));
        break;
      }
      default:
        break;
      }
    }
  }
  std::string const &GetError() const { return m_Error.empty() ? m_Tokens.GetError() : m_Error; }

private:
  // Up to the brace that closes the one just read.
  bool Skip()
  {
    int open = 1;
    Token token;
    while (open > 0)
    {
      if (!this->Take(token))
      {
        return false;
      }
      if (token.kind == Token::End)
      {
        return this->Fail("the file ends inside a template");
      }
      open += token.kind == Token::Open ? 1 : token.kind == Token::Close ? -1 : 0;
    }
    return true;
  }
  bool Take(Token &token)
  {
    token = Token();
    return m_Tokens.Next(token);
  }
  bool Fail(std::string const &why)
  {
    m_Error = why;
    return false;
  }
  Tokenizer &m_Tokens;
  std::string m_Error;
};

XObject const *FindMesh(XObject const &object)
{
  for (XObject const &child : object.children)
  {
    if (child.type == "Mesh")
    {
      return &child;
    }
  }
  for (XObject const &child : object.children)
  {
    if (XObject const *found = FindMesh(child))
    {
      return found;
    }
  }
  return nullptr;
}

bool WholeCount(double v, std::size_t limit, std::size_t &count)
{
  if (!(v >= 0) || v > double(limit) || std::floor(v) != v)
  {
    return false;
  }
  count = static_cast<std::size_t>(v);
  return true;
}

// Values that no float holds (or that no text form could write back).
bool AllFinite(std::vector<float> const &values)
{
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// The numbers as floats; false when one lies beyond a float's range.
bool ToFloats(std::vector<double>::const_iterator first, std::size_t count, std::vector<float> &out)
{
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i, ++first)
  {
    double const v = *first;
    if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
    {
      return false;
    }
    out[i] = static_cast<float>(v);
  }
  return true;
}

bool Interpret(XObject const &mesh, XMeshData &out, std::string &error)
{
  std::vector<double> const &n = mesh.numbers;
  std::size_t vertices = 0;
  if (n.empty() || !WholeCount(n[0], (n.size() - 1) / 3, vertices) || vertices == 0)
  {
    error = "the mesh's vertex count does not fit its data";
    return false;
  }
  if (!ToFloats(n.begin() + 1, 3 * vertices, out.Positions))
  {
    error = "a vertex position is not a finite number";
    return false;
  }
  std::size_t at = 1 + 3 * vertices;
  std::size_t faces = 0;
  if (at >= n.size() || !WholeCount(n[at], n.size() - at - 1, faces))
  {
    error = "the mesh's face count does not fit its data";
    return false;
  }
  ++at;
  out.Triangles.clear();
  for (std::size_t f = 0; f < faces; ++f)
  {
    std::size_t corners = 0;
    if (at >= n.size() || !WholeCount(n[at], n.size() - at - 1, corners) || corners < 3)
    {
      error = "face " + std::to_string(f) + " does not fit the data";
      return false;
    }
    std::vector<std::uint32_t> face(corners);
    for (std::size_t k = 0; k < corners; ++k)
    {
      std::size_t index = 0;
      if (!WholeCount(n[at + 1 + k], vertices - 1, index))
      {
        error = "face " + std::to_string(f) + " names a vertex the mesh lacks";
        return false;
      }
      face[k] = std::uint32_t(index);
    }
    at += 1 + corners;
    for (std::size_t k = 1; k + 1 < corners; ++k)
    {
      out.Triangles.insert(out.Triangles.end(), {face[0], face[k], face[k + 1]});
    }
  }
  out.Colours.clear();
  out.TextureCoordinates.clear();
  for (XObject const &child : mesh.children)
  {
    std::vector<double> const &c = child.numbers;
    std::size_t count = 0;
    if (child.type == "MeshVertexColors")
    {
      if (c.empty() || !WholeCount(c[0], (c.size() - 1) / 5, count))
      {
        error = "the vertex colours do not fit their data";
        return false;
      }
      out.Colours.assign(vertices, 0xFFFFFFFFu);
      for (std::size_t i = 0; i < count; ++i)
      {
        std::size_t index = 0;
        if (!WholeCount(c[1 + 5 * i], vertices - 1, index))
        {
          error = "a vertex colour names a vertex the mesh lacks";
          return false;
        }
        auto const byte = [](double v) -> std::uint32_t
        {
          if (!(v >= 0))
          {
            return 0;
          }
          double const b = std::floor(std::min(std::max(v, 0.0), 1.0) * 255.0 + 0.5);
          return static_cast<std::uint32_t>(b);
        };
        out.Colours[index] = byte(c[5 + 5 * i]) << 24 | byte(c[2 + 5 * i]) << 16 |
                             byte(c[3 + 5 * i]) << 8 | byte(c[4 + 5 * i]);
      }
    }
    else if (child.type == "MeshTextureCoords")
    {
      if (c.empty() || !WholeCount(c[0], (c.size() - 1) / 2, count) || count != vertices)
      {
        error = "the texture coordinates do not fit the mesh";
        return false;
      }
      if (!ToFloats(c.begin() + 1, 2 * count, out.TextureCoordinates))
      {
        error = "a texture coordinate is not a finite number";
        return false;
      }
    }
  }
  return true;
}

void Put16(std::string &s, std::uint16_t v)
{
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8));
}

void Put32(std::string &s, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
  {
    s.push_back(char((v >> (8 * i)) & 0xFF));
  }
}

void PutName(std::string &s, char const *name)
{
  Put16(s, TokenName);
  Put32(s, std::uint32_t(std::strlen(name)));
  s += name;
}

void PutIntegers(std::string &s, std::vector<std::uint32_t> const &values)
{
  Put16(s, TokenIntegerList);
  Put32(s, std::uint32_t(values.size()));
  for (std::uint32_t v : values)
  {
    Put32(s, v);
  }
}

void PutFloats(std::string &s, std::vector<float> const &values)
{
  Put16(s, TokenFloatList);
  Put32(s, std::uint32_t(values.size()));
  for (float f : values)
  {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(s, bits);
  }
}

std::vector<float> ColourValues(std::uint32_t argb)
{
  return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
          float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f};
}

std::string Binary(XMeshData const &mesh)
{
  std::size_t const vertices = mesh.Positions.size() / 3;
  std::string s = "xof 0303bin 0032";
  PutName(s, "Mesh");
  Put16(s, TokenOpenBrace);
  PutIntegers(s, {std::uint32_t(vertices)});
  PutFloats(s, mesh.Positions);
  std::vector<std::uint32_t> faces{std::uint32_t(mesh.Triangles.size() / 3)};
  for (std::size_t t = 0; t + 2 < mesh.Triangles.size(); t += 3)
  {
    faces.insert(faces.end(),
                 {3u, mesh.Triangles[t], mesh.Triangles[t + 1], mesh.Triangles[t + 2]});
  }
  PutIntegers(s, faces);
  if (!mesh.Colours.empty())
  {
    PutName(s, "MeshVertexColors");
    Put16(s, TokenOpenBrace);
    PutIntegers(s, {std::uint32_t(vertices)});
    for (std::size_t i = 0; i < vertices; ++i)
    {
      PutIntegers(s, {std::uint32_t(i)});
      PutFloats(s, ColourValues(mesh.Colours[i]));
    }
    Put16(s, TokenCloseBrace);
  }
  if (!mesh.TextureCoordinates.empty())
  {
    PutName(s, "MeshTextureCoords");
    Put16(s, TokenOpenBrace);
    PutIntegers(s, {std::uint32_t(vertices)});
    PutFloats(s, mesh.TextureCoordinates);
    Put16(s, TokenCloseBrace);
  }
  Put16(s, TokenCloseBrace);
  return s;
}

// Nine significant digits give every float back exactly.
std::string Number(float f)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(f));
  return text;
}

std::string Text(XMeshData const &mesh)
{
  std::size_t const vertices = mesh.Positions.size() / 3;
  std::size_t const triangles = mesh.Triangles.size() / 3;
  std::ostringstream s;
  s << "xof 0303txt 0032\n\nMesh {\n " << vertices << ";\n";
  for (std::size_t i = 0; i < vertices; ++i)
  {
    s << " " << Number(mesh.Positions[3 * i]) << ";" << Number(mesh.Positions[3 * i + 1]) << ";"
      << Number(mesh.Positions[3 * i + 2]) << ";" << (i + 1 < vertices ? "," : ";") << "\n";
  }
  s << " " << triangles << ";\n";
  for (std::size_t t = 0; t < triangles; ++t)
  {
    s << " 3;" << mesh.Triangles[3 * t] << "," << mesh.Triangles[3 * t + 1] << ","
      << mesh.Triangles[3 * t + 2] << ";" << (t + 1 < triangles ? "," : ";") << "\n";
  }
  if (!mesh.Colours.empty())
  {
    s << "\n MeshVertexColors {\n  " << vertices << ";\n";
    for (std::size_t i = 0; i < vertices; ++i)
    {
      std::vector<float> const c = ColourValues(mesh.Colours[i]);
      s << "  " << i << ";" << Number(c[0]) << ";" << Number(c[1]) << ";" << Number(c[2]) << ";"
        << Number(c[3]) << ";;" << (i + 1 < vertices ? "," : ";") << "\n";
    }
    s << " }\n";
  }
  if (!mesh.TextureCoordinates.empty())
  {
    s << "\n MeshTextureCoords {\n  " << vertices << ";\n";
    for (std::size_t i = 0; i < vertices; ++i)
    {
      s << "  " << Number(mesh.TextureCoordinates[2 * i]) << ";"
        << Number(mesh.TextureCoordinates[2 * i + 1]) << ";" << (i + 1 < vertices ? "," : ";")
        << "\n";
    }
    s << " }\n";
  }
  s << "}\n";
  return s.str();
}
} // namespace

bool ReadXFile(char const *file, XMeshData &mesh, std::string &error)
{
  if (!file)
  {
    error = "no file name";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in)
  {
    error = std::string("cannot open ") + file;
    return false;
  }
  std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 16 || bytes.compare(0, 4, "xof ") != 0)
  {
    error = std::string(file) + " is not a DirectX file";
    return false;
  }
  std::string const format = bytes.substr(8, 4);
  std::string const precision = bytes.substr(12, 4);
  if ((format != "txt " && format != "bin ") || (precision != "0032" && precision != "0064"))
  {
    error = std::string(file) + " has a form that is not read here: " + format + precision;
    return false;
  }
  Tokenizer tokens(bytes, format == "bin ", precision == "0064");
  Parser parser(tokens);
  XObject top;
  if (!parser.Body(top, 0))
  {
    error = std::string(file) + ": " + parser.GetError();
    return false;
  }
  XObject const *found = FindMesh(top);
  if (!found)
  {
    error = std::string(file) + " holds no mesh";
    return false;
  }
  XMeshData read;
  if (!Interpret(*found, read, error))
  {
    error = std::string(file) + ": " + error;
    return false;
  }
  mesh = std::move(read);
  return true;
}

bool WriteXFile(char const *file, XMeshData const &mesh, bool binary, std::string &error)
{
  std::size_t const vertices = mesh.Positions.size() / 3;
  if (!file || vertices == 0 || mesh.Positions.size() % 3 != 0 || mesh.Triangles.size() % 3 != 0 ||
      (!mesh.Colours.empty() && mesh.Colours.size() != vertices) ||
      (!mesh.TextureCoordinates.empty() && mesh.TextureCoordinates.size() != 2 * vertices) ||
      !AllFinite(mesh.Positions) || !AllFinite(mesh.TextureCoordinates))
  {
    error = "the mesh's arrays do not match or hold numbers that are not finite";
    return false;
  }
  std::string const bytes = binary ? Binary(mesh) : Text(mesh);
  // Written beside the target and renamed, so a reader never sees half a file.
  std::string const temporary =
      std::string(file) + ".tmp" + std::to_string(static_cast<long>(::getpid()));
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    if (!out)
    {
      out.close();
      std::remove(temporary.c_str());
      error = std::string("cannot write ") + file;
      return false;
    }
  }
  if (std::rename(temporary.c_str(), file) != 0)
  {
    std::remove(temporary.c_str());
    error = std::string("cannot put ") + file + " in place";
    return false;
  }
  return true;
}
} // namespace d3d
} // namespace platform
} // namespace kvx

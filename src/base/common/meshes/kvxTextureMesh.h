// kvx::TextureMesh is a triangle mesh for textured drawing: each point has a
// position (xy), a texture coordinate (uv) and an opacity (alpha); each
// triangle has three point indices. It writes itself as the line-oriented
// texture-mesh text ("VERTICES", "FACES", "MAPPING", "SAMPLING", points,
// faces), whole or cut to a vertical strip. Nothing reads the text back.
//
//   mesh->SetNumPoints(n); mesh->SetNumTriangles(m); mesh->Allocate();
//   mesh->AddPoint(i, x, y, u, v, alpha); mesh->AddTriangle(t, a, b, c);
//   mesh->Serialize(file);
//
// Indices are not checked: callers keep them within the counts.
#ifndef kvxTextureMesh_h
#define kvxTextureMesh_h

#include "kvxObject.h"
#include "kvxVector2.h"

namespace kvx
{
class TextureMesh : public Object
{
public:
  kvxTypeMacro(TextureMesh, Object);
  static TextureMesh *New();
  void PrintSelf(std::ostream &os, Indent indent) const override;

  // Three point indices.
  struct Triple
  {
    int a = 0;
    int b = 0;
    int c = 0;
  };
  // 1 is linear sampling; every other value is anisotropic.
  enum TextureType : int
  {
    LINEAR = 1,
    ANISOTROPIC = 2
  };
  // 0: texture coordinates normalised; every other value: in pixels.
  enum Mapping : int
  {
    NORMALIZED = 0,
    PIXELS = 1
  };

  void SetNumPoints(int const &n) { m_NumPoints = n; }
  void SetNumTriangles(int const &n) { m_NumTriangles = n; }
  int GetNumPoints() const { return m_NumPoints; }
  int GetNumTriangles() const { return m_NumTriangles; }

  // Fresh arrays for the counts (alphas not initialised). 0, 149 for a
  // negative count, 89 without memory (then all arrays are absent).
  int Allocate();

  void AddPoint(int const &i, float const &x, float const &y, float const &u, float const &v,
                float const &alpha);
  void AddTriangle(int const &t, int const &a, int const &b, int const &c);
  void GetTriangle(int t, int &a, int &b, int &c) const;

  Vector2 const &GetPointXY(int const &i) const { return m_XYPoints[i]; }
  Vector2 &SetPointXY(int const &i) { return m_XYPoints[i]; }
  Vector2 const &GetPointUV(int const &i) const { return m_UVPoints[i]; }
  Vector2 &SetPointUV(int const &i) { return m_UVPoints[i]; }
  float const &GetAlpha(int const &i) const { return m_Alphas[i]; }
  float &SetAlpha(int const &i) { return m_Alphas[i]; }
  Vector2 *GetXYPoints() const { return m_XYPoints; }
  Vector2 *GetUVPoints() const { return m_UVPoints; }
  float *GetAlphas() const { return m_Alphas; }

  void SetAnisotropy(float const &a) { m_Anisotropy = a; }
  float GetAnisotropy() const { return m_Anisotropy; }
  void SetTextureType(TextureType const &t) { m_TextureType = t; }
  TextureType GetTextureType() const { return m_TextureType; }
  void SetMapping(Mapping const &m) { m_Mapping = m; }
  Mapping GetMapping() const { return m_Mapping; }

  // The whole mesh as texture-mesh text. Each point line is
  // "x y' alpha u v " with y' = y - 46.996 (in double), the rest as stored.
  void Serialize(std::ostream &os) const;
  // The strip offset <= x < offset + width, moved left by offset and
  // renumbered, written with the default mapping and sampling.
  void Serialize(std::ostream &os, float offset, float width) const;

protected:
  TextureMesh() = default;
  ~TextureMesh() override;
  void FreeArrays();

  // A point is kept when it lies in the strip or is not a marked unused
  // point (x -5.5 or y -55.5).
  bool TestPointValid(Vector2 &p, float offset, float width) const;
  bool TestTriangleValid(Triple &t, bool *valid) const;

  int m_NumPoints = 0;
  int m_NumTriangles = 0;
  Vector2 *m_XYPoints = nullptr;
  Vector2 *m_UVPoints = nullptr;
  float *m_Alphas = nullptr;
  Triple *m_Triangles = nullptr;
  float m_Anisotropy = 0.0f;
  TextureType m_TextureType = LINEAR;
  Mapping m_Mapping = NORMALIZED;

  kvxNoCopyMacro(TextureMesh);
};
} // namespace kvx

#endif

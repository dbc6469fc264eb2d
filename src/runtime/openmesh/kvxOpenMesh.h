// OpenMesh is one projector's warp and blend as a triangle mesh, the in-memory
// form of an OPENMESH (.ol) file: per vertex its output pixel, blend intensity
// and content-image point, the projector's frustum and native resolution. The
// record crosses library boundaries by pointer (the mesh writer fills it, the
// runtime renderer draws it), so its field order and widths are an interface;
// a C program sees the same fields without the member functions.
//
//   OpenMesh *mesh = new OpenMesh;
//   if (mesh->ReadFromFile("projector1.ol") == 0) ...;  // 1 open, 2 grammar, 3 version
//   mesh->WriteToFile("copy.ol");
//   delete mesh;
#ifndef kvxOpenMesh_h
#define kvxOpenMesh_h

#ifdef __cplusplus
#include <ostream>
#endif

// Mapping, sampling and projection values of the record and the file.
enum
{
  OpenMesh_Normalized = 1,
  OpenMesh_Pixels = 2,

  OpenMesh_Linear = 1,
  OpenMesh_Anisotropic = 2,
  OpenMesh_Cubic = 3,
  OpenMesh_CubicFast = 4,

  OpenMesh_Perspective = 1,
  OpenMesh_Orthographic = 2
};

// One vertex: position in the output image in pixels (origin top left, y
// down), blend intensity 0..255, content-image texture coordinate 0..1.
struct OpenVertex
{
  float m_X;
  float m_Y;
  float m_Intensity;
  float m_U;
  float m_V;
#ifdef __cplusplus
  OpenVertex() : m_X(-1), m_Y(-1), m_Intensity(-1), m_U(-1), m_V(-1) {}
  OpenVertex(float x, float y, float intensity, float u, float v)
      : m_X(x), m_Y(y), m_Intensity(intensity), m_U(u), m_V(v)
  {
  }
#endif
};

// One triangle: three indices into the vertex array.
struct OpenFace
{
  unsigned int m_Index[3];
#ifdef __cplusplus
  OpenFace() : m_Index{0, 0, 0} {}
#endif
};

struct OpenMesh
{
  int m_Mapping;
  int m_Sampling;
  int m_Projection;
  float m_Anisotropy;
  unsigned int m_NumberOfVertices;
  unsigned int m_NumberOfFaces;
  double m_Version;
  // These ten doubles, in this order, are one SoftmergeSDK_Frustum.
  double m_PerspectiveXOffset;
  double m_PerspectiveYOffset;
  double m_PerspectiveZOffset;
  double m_PerspectiveYaw;
  double m_PerspectivePitch;
  double m_PerspectiveRoll;
  double m_PerspectiveLeft;
  double m_PerspectiveRight;
  double m_PerspectiveTop;
  double m_PerspectiveBottom;
  double m_OrthoLeft;
  double m_OrthoRight;
  double m_OrthoTop;
  double m_OrthoBottom;
  struct OpenFace *m_Faces;
  struct OpenVertex *m_Vertices;
  int m_NativeXResolution;
  int m_NativeYResolution;
  // Filled only by the reader, for version 2.1 files; owned by the record.
  int m_NumberOfMultiTextures;
  char **m_MultiTextureNames;

#ifdef __cplusplus
  OpenMesh();
  ~OpenMesh();
  OpenMesh(OpenMesh const &) = delete;
  OpenMesh &operator=(OpenMesh const &) = delete;

  // Each frees the old array, stores the count and allocates default
  // vertices or faces; 0, or -1 (count 0, no array) when allocation failed.
  int AllocateVertices(unsigned int count);
  int AllocateFaces(unsigned int count);

  // 0; 1 the file cannot be opened; 2 a keyword, number, bracket, index or
  // texture name is not as the format requires; 3 the version is none of 1.1,
  // 2.0, 2.1. After a failure the record holds what was read so far.
  int ReadFromFile(char const *path);
  // Always version 1.1. 0, or 1 when the file cannot be written. The file is
  // written under a temporary name and renamed into place.
  int WriteToFile(char const *path) const;
  // The file's text, as WriteToFile writes it.
  void Write(std::ostream &os) const;

  // True when the stored version is within 0.0001 of v.
  bool IsVersion(double const &v) const;

  // Copies every field up to the native resolution into target, with deep
  // copies of both arrays (the target's own arrays are freed first). The
  // multitexture fields are not copied. A null target does nothing.
  void CopyTo(OpenMesh *target) const;

private:
  void FreeMultiTextureNames();
#endif
};

#ifndef __cplusplus
typedef struct OpenVertex OpenVertex;
typedef struct OpenFace OpenFace;
typedef struct OpenMesh OpenMesh;
#endif

#endif

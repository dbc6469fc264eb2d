// One projector's warp as a written output gives it, read back the way its
// reader reads it: a section of the result file (a grid over the
// projector's input, read bilinearly over the cells whose four corners are
// defined), or an OPENMESH file (a triangle mesh placed as the runtime
// renderer draws it; texture-space meshes carry content points, perspective
// meshes points of the frame seen through their frustum). Pixels have their
// centres at whole numbers; content points are the texture space's
// (0..1, y down) for the result file and the texture-space meshes, the
// frame's (0..1, y up) for the perspective meshes.
//
//   std::vector<kvx::calibrate::WarpReading> sections;
//   if (!kvx::calibrate::WarpReading::ReadResultFile(path, sections, problem)) fail(problem);
//   kvx::calibrate::Point2 content;
//   double alpha = 1.0;
//   if (sections[0].Forward(512, 384, content, alpha)) ...
#ifndef kvxCalibrateWarpReading_h
#define kvxCalibrateWarpReading_h

#include "kvxCalibrateTriangleLocator.h"

#include <string>
#include <vector>

namespace kvx
{
namespace calibrate
{
class WarpReading
{
public:
  enum Kind
  {
    ResultFile,
    TextureMesh,
    PerspectiveMesh
  };

  // Every projector's section of a result file, in file order; false with
  // the reason.
  static bool ReadResultFile(std::string const &path, std::vector<WarpReading> &sections,
                             std::string &problem);
  // One OPENMESH file; false with the reason.
  static bool ReadOpenMesh(std::string const &path, WarpReading &mesh, std::string &problem);
  // Every OPENMESH file of a set, appended in order; false with the reason.
  static bool ReadOpenMeshes(std::vector<std::string> const &paths,
                             std::vector<WarpReading> &meshes, std::string &problem);

  Kind GetKind() const { return m_Kind; }
  bool HasBlend() const { return m_Kind != ResultFile; }

  // The content point shown at projector pixel (x, y) and its blend weight
  // (1 for the result file); false where the output draws nothing.
  bool Forward(double const &x, double const &y, Point2 &content, double &alpha) const;
  // The projector pixel that shows the content point; false where none does.
  bool Inverse(Point2 const &content, Point2 &pixel) const;
  // Faces (mesh triangles, grid cells) whose orientation is the reverse of
  // the output's own.
  int FoldedFaces() const { return m_Folded; }
  // Faces read.
  int Faces() const { return m_Faces; }
  // A result-file section: the input size it declares, which its grid spans.
  int InputWidth() const { return m_InputWidth; }
  int InputHeight() const { return m_InputHeight; }

  // A perspective mesh: the frame point at which the frustum, read as the
  // render window sets it up, shows the 3-D point; false behind the eye.
  bool FrustumPoint(double const &x, double const &y, double const &z, Point2 &frame) const;

private:
  void BuildMesh(std::vector<Point2> const &pixels, std::vector<Point2> const &contents,
                 std::vector<double> const &alphas, std::vector<int> const &triangles);
  bool Cell(int const &i, int const &j, Point2 corners[4]) const;
  // One result-file section from its "[Projector" line `k`: the grid's
  // header and points; false with `problem` set when it is no usable grid.
  static bool ReadSection(std::vector<std::string> const &lines, size_t const &k,
                          std::string const &path, WarpReading &grid, std::string &problem);
  // The grid's cells halved, in content space, with the folded ones counted.
  void IndexContentCells();
  static Point2 Bilinear(Point2 const corners[4], double const &fx, double const &fy);

  Kind m_Kind = ResultFile;
  // Mesh.
  std::vector<Point2> m_Pixels;
  std::vector<Point2> m_Contents;
  std::vector<double> m_Alphas;
  TriangleLocator m_PixelLocator;
  // Mesh, and for the grid its cells halved.
  TriangleLocator m_ContentLocator;
  std::vector<int> m_ContentTriangleCell;
  // Grid.
  int m_Numx = 0;
  int m_Numy = 0;
  int m_InputWidth = 0;
  int m_InputHeight = 0;
  double m_Spacex = 1.0;
  double m_Spacey = 1.0;
  std::vector<Point2> m_Samples;
  // Frustum of a perspective mesh: the eye, the rows of the rotation, the
  // tangents of the sides.
  double m_Eye[3] = {0, 0, 0};
  double m_Rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double m_TanLeft = -1, m_TanRight = 1, m_TanBottom = -1, m_TanTop = 1;
  int m_Folded = 0;
  int m_Faces = 0;
};
} // namespace calibrate
} // namespace kvx

#endif

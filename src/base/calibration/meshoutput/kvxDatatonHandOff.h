// kvx::DatatonHandOff holds what the two Watchout writers share: their
// error texts, the production file's names, the texture-space corners of a
// display's picture, the overlap check, the mesh file of one display and
// the hand-off itself, which starts the interface script
// "<bin>/QuorvaneDatatonInterface" with the production file, its temporary
// copy and every mesh file with its display's network name as separate
// arguments, waits for the script's marker file and on success replaces the
// production file by the copy after keeping a numbered backup ("~1" ...
// "~99"; an existing backup is never overwritten).
//
//   std::string source, temporary;
//   if (int err = kvx::DatatonHandOff::FindSourceFile(info, true, "Writer", source, temporary))
//     return err;
//   return kvx::DatatonHandOff::Run(source, temporary, meshFiles, names, "Writer");
#ifndef kvxDatatonHandOff_h
#define kvxDatatonHandOff_h

#include "kvxDataArray.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxRectangle.h"
#include "kvxVector2.h"

#include <ostream>
#include <string>
#include <vector>

namespace kvx
{
class CreateWarpingRepresentation;
class DatatonInfo;
class Display;
class RectilinearGrid;
class TriangleMesh;

class DatatonHandOff
{
public:
  // "Quorvane Dataton Interface: " + text, logged as an error naming
  // `writer`, and the code carrying it.
  static int Error(int const &code, std::string const &text, char const *writer);

  // The writer's own copy of the network names (count -1 without names).
  static void CopyNames(char **names, int const &count, std::vector<std::string> &out,
                        int &outCount);
  // 0, or 130 unless there is one name for each of the displays.
  static int CheckNames(int const &count, int const &displays, char const *writer);
  // Every used monitor of monitor 0's size: 0 or 132.
  static int EqualResolutions(Display const &display, int &width, int &height, char const *writer);

  // The texture-space corners of a display's picture: the scanned corners
  // of a (101 N)-node grid, replaced by those of its input range's corners
  // where these lie in its triangles.
  static OrderedQuadrilateral DisplayBoundary(CreateWarpingRepresentation const &writer,
                                              int const &display, bool const &withY,
                                              char const *writerName);
  // The mesh file of every display over its share (left, top, right,
  // bottom of texture space); 0 or 119. `files` gets their names.
  static int WriteMeshes(CreateWarpingRepresentation const &writer,
                         std::vector<Rectangle> const &shares, char const *writerName,
                         std::vector<std::string> &files);

  // The two marker files the script writes.
  static std::string SuccessMarker();
  static std::string ErrorMarker();
  static void DeleteMarkers();

  // The production file from the record (`useRecord`) or the key
  // "DatatonSrcFile", and its temporary copy (+ ".temp"); 0 or 120.
  static int FindSourceFile(DatatonInfo const &info, bool const &useRecord, char const *writer,
                            std::string &source, std::string &temporary);

  // The texture coordinates of the corners of the input range `range`
  // (order top-left, top-right, bottom-left, bottom-right), unset where a
  // corner lies outside the triangles drawn.
  static OrderedQuadrilateral ForwardCorners(TriangleMesh const &texture,
                                             DataArray<Vector2> const &inputs,
                                             DataArray<unsigned char> const &negator,
                                             Vector2 const &low, Vector2 const &high);
  // The corners found by scanning a texture grid of `nodes` x `nodes`: x
  // from the top and bottom rows, and with `withY` y from the left and
  // right columns (else 0). Unset where nothing of the display is found.
  static OrderedQuadrilateral ScannedCorners(TriangleMesh const &texture,
                                             DataArray<Vector2> const &inputs,
                                             DataArray<unsigned char> const &negator,
                                             int const &nodes, bool const &withY);
  // Scanned corners replaced by the forward ones where those are set.
  static void CombineBoundaries(OrderedQuadrilateral &scanned, OrderedQuadrilateral const &forward);

  // The overlaps between neighbouring spans (start, end) checked against the
  // content overlap `ratio` of a content `contentSize` pixels long: 0, 133
  // for a negative one, 118 for ones too small.
  static int CheckOverlaps(std::vector<Vector2> const &spans, float const &ratio,
                           int const &contentSize, char const *writer);

  // The grid points carried from the triangles the display draws.
  static void ReSamplePointsOnGrid(TriangleMesh const &mesh, RectilinearGrid const &grid,
                                   Vector2 const *values, DataArray<Vector2> &out,
                                   DataArray<unsigned char> const &negator);
  // The 21 x 21 mesh of one display over the grid: each grid point's
  // projector position as a fraction of the monitor; 0 or 119.
  static int WriteMesh(std::string const &file, TriangleMesh const &texture,
                       DataArray<Vector2> const &inputs, DataArray<unsigned char> const &negator,
                       RectilinearGrid const &grid, int const monitor[4], char const *writer);
  static void WriteMesh(std::ostream &os, RectilinearGrid const &grid,
                        DataArray<Vector2> const &points);
  // The mesh file of display t in the temporary directory.
  static std::string MeshFileName(int const &t);

  // Starts the script and waits for its marker, then replaces the
  // production file: 0 or 121.
  static int Run(std::string const &source, std::string const &temporary,
                 std::vector<std::string> const &meshFiles, std::vector<std::string> const &names,
                 char const *writer);
  // `from` renamed to `to` unless `to` exists; false otherwise.
  static bool MoveWithoutReplacing(std::string const &from, std::string const &to);

  // The script's path.
  static std::string ScriptPath();

  // Diagnostics. The outlines of the shares (texture space times 1000) in
  // white on a black 1000 x 1000 picture written to `path`; the writer's
  // result.
  static int VisualizeBorders(char const *path, std::vector<Rectangle> const &shares);
  // The grid of mesh points (fractions of the display times 1000) drawn as
  // white lines between grid neighbours on a black 1000 x 1000 picture; the
  // writer's result, 149 when there are fewer points than grid nodes.
  static int VisualizeWarping(char const *path, RectilinearGrid const &grid,
                              DataArray<Vector2> const &points);
};
} // namespace kvx

#endif

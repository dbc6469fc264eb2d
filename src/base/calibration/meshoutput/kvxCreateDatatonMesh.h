// kvx::CreateDatatonMesh delivers the calibration of one row of displays
// driven by a Dataton Watchout show into its production file: the content
// is spread equally over the displays (left to right in projector order,
// equal resolutions), the measured overlaps are checked against the
// content overlap, a mesh file per display says where each point of the
// display's share goes, and the interface script injects them into a copy
// of the production file, which then replaces the original after a
// numbered backup.
//
//   auto writer = kvx::MakeNew<kvx::CreateDatatonMesh>();
//   writer->DuplicateInputs(main);
//   writer->SetDNSNames(names, count);   // copied
//   if (int err = writer->Update()) return err;
#ifndef kvxCreateDatatonMesh_h
#define kvxCreateDatatonMesh_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxDatatonRecord.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxRectangle.h"

#include <string>
#include <vector>

namespace kvx
{
class RectilinearGrid;

class CreateDatatonMesh : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateDatatonMesh, CreateWarpingRepresentation);
  kvxNewMacro(CreateDatatonMesh);

  // 0, or 118 to 121 and 130 to 133 with their texts.
  int Update() override;
  using CreateWarpingRepresentation::GetLocalOutputFileNameBase;
  int GetLocalOutputFileNameBase(char *const name) override;

  // The network names of the display computers, in display order; the
  // writer keeps its own copy, the caller's array stays the caller's.
  void SetDNSNames(char **names, int const &count);
  int GetNumDNSNames() const { return m_NumDNSNames; }
  std::string GetDNSName(int const &i) const;

  // The class-wide record every writer of this class reads.
  void SetDatatonInfo(DatatonInfo const &info);
  DatatonInfo GetDatatonInfo() const;

protected:
  CreateDatatonMesh() = default;
  ~CreateDatatonMesh() override = default;

  // Network names and content width and overlap: 0, 130 or 131.
  int Initialize();
  // 0, or 132 when a monitor differs from monitor 0.
  int GetProjectorDisplayResolution(int &width, int &height) const;
  // The corners of the display's picture in texture space.
  void CalculateProjectorBoundaryInTexture(int const &display, OrderedQuadrilateral &q) const;
  // Each display's usable span (left, right); the row starts at 0 and ends
  // at 1.
  void FindMinMaxBordersUsingBoundaries(std::vector<OrderedQuadrilateral> const &quads,
                                        std::vector<Vector2> &borders) const;
  // The share of display i with `overlap` display pixels between
  // neighbours.
  Rectangle FindTextureSpaceBoundingBoxGivenOverlaps(int const &display,
                                                     float const &overlap) const;
  // 0, or 118 when a span cannot hold its share; the spans become the
  // shares.
  int AlignBordersForGeometry(std::vector<Vector2> &borders,
                              std::vector<Rectangle> const &shares) const;

  // Members the hand-off does not use. The identity mesh (every node its
  // own point) in the mesh file format on 21 x 11 nodes: 0 or 119.
  static int WriteIdentityWarp(char const *path);
  // Pictures of the spans (left, right) as shares of the whole height and
  // of a mesh over its grid (see DatatonHandOff).
  static int VisualizeBorders(char const *path, std::vector<Vector2> const &borders);
  static int VisualizeWarping(char const *path, RectilinearGrid const &grid,
                              DataArray<Vector2> const &points);
  // Display i's share when the displays overlap by the writer's x overlap
  // of the display signal (the graphics card's monitor overlap).
  Rectangle FindTextureSpaceBoundingBoxUsingOverlapMonitorArray(int const &display) const;
  // A numX x numY grid over that share: origin (left, 0), spacings
  // (right - left) / (numX - 1) and 1 / (numY - 1). The caller releases it;
  // null for fewer than 2 nodes a side.
  RectilinearGrid *CreateRectilinearGrid(int const &display, int const &numX,
                                         int const &numY) const;

  static DatatonRecord m_DatatonInfo;
  int m_ContentWidth = -1;
  int m_ContentHeight = -1;
  int m_ContentOverlapX = -1;
  int m_ContentOverlapY = -1;
  std::vector<std::string> m_DNSNames;
  int m_NumDNSNames = -1;

  kvxNoCopyMacro(CreateDatatonMesh);
};
} // namespace kvx

#endif

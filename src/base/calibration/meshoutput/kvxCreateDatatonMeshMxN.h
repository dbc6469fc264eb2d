// kvx::CreateDatatonMeshMxN is the Watchout hand-off for a wall of displays
// in rows and columns (numbered row by row, "NumMonitorPerRow" a row): the
// content is spread equally across and down, each display's share is a
// rectangle of texture space, and overlaps are checked between neighbours
// in every row and every column. Mesh files, the script, the markers and
// the backups are those of kvx::CreateDatatonMesh.
//
//   auto writer = kvx::MakeNew<kvx::CreateDatatonMeshMxN>();
//   writer->DuplicateInputs(main);
//   writer->SetDNSNames(names, count);   // copied
//   if (int err = writer->Update()) return err;
#ifndef kvxCreateDatatonMeshMxN_h
#define kvxCreateDatatonMeshMxN_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxDatatonRecord.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxRectangle.h"

#include <string>
#include <vector>

namespace kvx
{
class CreateDatatonMeshMxN : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateDatatonMeshMxN, CreateWarpingRepresentation);
  kvxNewMacro(CreateDatatonMeshMxN);

  enum DatatonArrayType
  {
    AcrossARow = 0,
    DownAColumn = 1
  };

  // 0, or 118 to 121 and 130 to 133 with their texts.
  int Update() override;
  using CreateWarpingRepresentation::GetLocalOutputFileNameBase;
  int GetLocalOutputFileNameBase(char *const name) override;

  // Copied, as for kvx::CreateDatatonMesh.
  void SetDNSNames(char **names, int const &count);

  // This class's own class-wide record.
  void SetDatatonInfo(DatatonInfo const &info);
  DatatonInfo GetDatatonInfo() const;

  // The displays of each row and of each column of N displays with C
  // columns.
  static std::vector<std::vector<int>> Rows(int const &N, int const &C);
  static std::vector<std::vector<int>> Columns(int const &N, int const &C);

protected:
  CreateDatatonMeshMxN() = default;
  ~CreateDatatonMeshMxN() override = default;

  // Network names, content size and overlaps, monitors per row: 0, 130 or
  // 131.
  int Initialize();
  int GetProjectorDisplayResolution(int &width, int &height) const;
  // The spans (start, end) of the displays of one row or column; 0, 118 or
  // 133.
  int CalculateBorders(std::vector<int> const &displays, std::vector<Vector2> &borders,
                       DatatonArrayType const &direction) const;
  Rectangle FindTextureSpaceBoundingBoxGivenOverlaps(int const &display, float const &overlapX,
                                                     float const &overlapY, unsigned const &columns,
                                                     unsigned const &rows) const;
  // Columns C and full rows R.
  void GetLayout(int &columns, int &rows) const;
  // The content overlap as a fraction of the content across or down.
  float Ratio(DatatonArrayType const &direction) const;

  // The displays' shares (texture space) outlined in a picture; nothing in
  // the hand-off uses it (see DatatonHandOff).
  static int VisualizeBorders(char const *path, std::vector<Rectangle> const &shares);

  static DatatonRecord m_DatatonInfo;
  int m_NumMonitorPerRow = -1;
  int m_DisplayWidth = -1;
  int m_DisplayHeight = -1;
  int m_ContentWidth = -1;
  int m_ContentHeight = -1;
  int m_ContentOverlapX = -1;
  int m_ContentOverlapY = -1;
  std::vector<std::string> m_DNSNames;
  int m_NumDNSNames = -1;

  kvxNoCopyMacro(CreateDatatonMeshMxN);
};
} // namespace kvx

#endif

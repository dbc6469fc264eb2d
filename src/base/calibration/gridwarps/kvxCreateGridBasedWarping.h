// kvx::CreateGridBasedWarping writes the calibration for warping hardware
// that samples a warp on a regular grid: per projector a reverse warp map
// (for each node of a grid over the projector's picture, as fractions of
// its monitor, the texture coordinate it must show) as a text file with a
// diagnostic picture, one 8-bit blend mask per projector and a white mask,
// all in the calibration directory.
//
//   auto *w = kvx::CreateGridBasedWarping::New();
//   w->DuplicateInputs(mainWriter);
//   int err = w->Update();   // "GridBasedWarp-reverse<n>.txt", "-blend<i>.bmp"
//   w->Release();
//
// Heirs change the sizes and the file-name prefix and replace the map's
// text format (the virtual WriteWarpingFile).
#ifndef kvxCreateGridBasedWarping_h
#define kvxCreateGridBasedWarping_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxData2D.h"
#include "kvxSmartPointer.h"

#include <string>

namespace kvx
{
class RectilinearGrid;

class CreateGridBasedWarping : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateGridBasedWarping, CreateWarpingRepresentation);
  kvxNewMacro(CreateGridBasedWarping);

  // The merged mesh, then the maps, then the masks. 0; 3 when a map cannot
  // be written (later files are not written); 149 (custom text) for missing
  // inputs or a sample count below 2; 196 (custom text) when method 0
  // cannot fill a grid that no triangle reaches.
  int Update() override;

  // Origin (x0, y0), numX x numY nodes, spacing width / (numX - 1) by
  // height / (numY - 1). Null for fewer than 2 nodes across or down.
  static RectilinearGrid *CreateRectilinearGrid(float const &x0, float const &y0, int const &numX,
                                                int const &numY, float const &width,
                                                float const &height);

  void SetBlendSize(int const &width, int const &height)
  {
    m_BlendWidth = width;
    m_BlendHeight = height;
  }
  int GetBlendWidth() const { return m_BlendWidth; }
  int GetBlendHeight() const { return m_BlendHeight; }
  void SetOutputSize(int const &width, int const &height)
  {
    m_OutputWidth = width;
    m_OutputHeight = height;
  }
  int GetOutputWidth() const { return m_OutputWidth; }
  int GetOutputHeight() const { return m_OutputHeight; }
  void SetSamples(int const &x, int const &y)
  {
    m_SamplesX = x;
    m_SamplesY = y;
  }
  int GetSamplesX() const { return m_SamplesX; }
  int GetSamplesY() const { return m_SamplesY; }
  int GetUseGraphicsCardOverlap() const { return m_UseGraphicsCardOverlap; }
  std::string const &GetFileNamePrefix() const { return m_FileNamePrefix; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // The map of one projector as text: per node its position in the grid (as
  // fractions) and the point. 0, or 3 when the file cannot be written.
  virtual int WriteWarpingFile(char const *path, int const &direction, RectilinearGrid const &grid,
                               DataArray<Vector2> const &points, int const &numX, int const &numY);

protected:
  CreateGridBasedWarping();
  ~CreateGridBasedWarping() override;

  int GetTextureSize(int &width, int &height) const;
  // True when no point is (-5, -5).
  static bool CheckForUnitializedPoints(DataArray<Vector2> const *points);
  // Fills the unset nodes by "GridExtrapolationMethod"; 0 or 196.
  int ExtrapolateCorrespondencesIfNecessary(RectilinearGrid *const grid,
                                            DataArray<Vector2> *points) const;
  void VisualizeWarping(char const *path, RectilinearGrid const &grid,
                        DataArray<Vector2> const &points, int const &direction) const;
  // The picture "<dir><prefix>-<direction><n>.bmp", then the virtual text
  // writer on "<dir><prefix>-<direction><n>.txt"; its result.
  int WriteWarpingFile(int const &number, int const &direction, RectilinearGrid const &grid,
                       DataArray<Vector2> const &points, int const &numX, int const &numY);
  int CreateReverseWarpMaps();
  static Data2D<unsigned char, 1> *DilateBlendImage(Data2D<unsigned char, 1> const *image);
  int CreateBlendMasks();

  // 0, or 149 (custom text) naming what the writer lacks.
  int CheckInputs() const;

  void SetFileNamePrefix(std::string const &prefix) { m_FileNamePrefix = prefix; }

  SmartPointer<TriangleMesh> m_MergedMesh;
  SmartPointer<DataArray<Vector2>> m_MergedTextureCoordinates;
  SmartPointer<DataArray<float>> m_MergedAlphas;
  int m_BlendWidth = 1024;
  int m_BlendHeight = 768;
  int m_OutputWidth = 1024;
  int m_OutputHeight = 768;
  int m_SamplesX = 17;
  int m_SamplesY = 17;
  int m_UseGraphicsCardOverlap = 0;
  std::string m_FileNamePrefix = "GridBasedWarp";
  // What the sample counts are called in messages (heirs read them from keys).
  std::string m_SamplesXName = "samples x";
  std::string m_SamplesYName = "samples y";

  kvxNoCopyMacro(CreateGridBasedWarping);
};
} // namespace kvx

#endif

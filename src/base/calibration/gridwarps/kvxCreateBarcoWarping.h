// kvx::CreateBarcoWarping writes the calibration for Barco warping hardware:
// per projector a forward warp of fixed-point displacements (1/32 pixel of
// the blend resolution) on a regular grid, "Barco-forward<n>.txt", with a
// picture of it, one 8-bit blend mask per projector "BarcoBlend<i>.bmp" and
// the white mask, all in the calibration directory.
//
//   auto *w = kvx::CreateBarcoWarping::New();
//   w->DuplicateInputs(mainWriter);
//   int err = w->Update();
//   w->Release();
#ifndef kvxCreateBarcoWarping_h
#define kvxCreateBarcoWarping_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxData2D.h"
#include "kvxSmartPointer.h"

namespace kvx
{
class RectilinearGrid;

class CreateBarcoWarping : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateBarcoWarping, CreateWarpingRepresentation);
  kvxNewMacro(CreateBarcoWarping);

  // The merged mesh, the warp maps, then the masks. 0; 3 when a warp file
  // cannot be written (later files are not written); 149 (custom text) for
  // missing inputs, a sample count below 2 or "BarcoExtrapolationMethod" 3.
  int Update() override;

  // Origin (x0 - 0.5, y0 - 0.5), numX x numY nodes, spacing width / (numX -
  // 1) by height / (numY - 1). Null for fewer than 2 nodes across or down.
  static RectilinearGrid *CreateRectilinearGrid(int const &x0, int const &y0, int const &numX,
                                                int const &numY, int const &width,
                                                int const &height);

  // Where projector i's share begins in the texture (texture pixels).
  void GetTextureOffset(int const &projector, int &x, int &y) const;

  // The warp file: a title, then the x and the y deltas of every node from
  // its own position, one line per grid row. The four sizes are not used.
  // 0, or 3 when it cannot be written.
  static int WriteBarcoWarpingFile(char const *path, int const &direction,
                                   RectilinearGrid const &grid, DataArray<Vector2> const &points,
                                   int const &blendWidth, int const &blendHeight,
                                   int const &outputWidth, int const &outputHeight);
  // One delta in 1/32 pixel, rounded and limited to 16 bits.
  static int Delta(float const &position, float const &node);

  void SetBlendSize(int const &width, int const &height)
  {
    m_BlendWidth = width;
    m_BlendHeight = height;
  }
  void SetSamples(int const &x, int const &y)
  {
    m_SamplesX = x;
    m_SamplesY = y;
  }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CreateBarcoWarping();
  ~CreateBarcoWarping() override;

  int GetTextureSize(int &width, int &height) const;
  static Data2D<unsigned char, 1> *DilateBlendImage(Data2D<unsigned char, 1> const *image);
  int CreateWarpMaps();
  int CreateBlendMasks();
  // The picture "<dir>Barco-<direction><n>.bmp", then the warp file
  // "<dir>Barco-<direction><n>.txt"; the warp file's result.
  int WriteWarpingFile(int const &number, int const &direction, RectilinearGrid const &grid,
                       DataArray<Vector2> const &points, int const &blendWidth,
                       int const &blendHeight, int const &outputWidth, int const &outputHeight);
  static void VisualizeWarping(char const *path, RectilinearGrid const &grid,
                               DataArray<Vector2> const &points, int const &direction);

  SmartPointer<TriangleMesh> m_MergedMesh;
  SmartPointer<DataArray<Vector2>> m_MergedTextureCoordinates;
  SmartPointer<DataArray<float>> m_MergedAlphas;
  int m_BlendWidth = 1400;
  int m_BlendHeight = 1050;
  int m_OutputWidth = 1400;
  int m_OutputHeight = 1050;
  int m_SamplesX = 17;
  int m_SamplesY = 17;
  int m_UseGraphicsCardOverlap = 0;

  kvxNoCopyMacro(CreateBarcoWarping);
};
} // namespace kvx

#endif

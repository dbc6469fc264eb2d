// kvx::CreateFakeMesh replaces its own copy of the texture mesh and the
// triangle negators by ones read from the files named by the settings
// "FakeMeshDataFile" and "FakeMeshNegatorFile", or by built-in ones when a
// key is absent, to try writers on a known mesh. It writes nothing.
//
//   fake->DuplicateInputs(main);
//   fake->Update(); // always 0; file problems are logged
//
// Mesh file: P T, then P points "x y", then T triangles "a b c".
// Negator file: per projector a count L and L characters, "0" for a
// triangle the projector draws.
#ifndef kvxCreateFakeMesh_h
#define kvxCreateFakeMesh_h

#include "kvxCreateWarpingRepresentation.h"

namespace kvx
{
class CreateFakeMesh : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateFakeMesh, CreateWarpingRepresentation);
  kvxNewMacro(CreateFakeMesh);

  int Update() override;

  // The most points, triangles or negator entries a file may give.
  static constexpr int MaxFileCount = 10000000;

protected:
  CreateFakeMesh() = default;
  ~CreateFakeMesh() override = default;

  void LoadTriangleMesh();
  void LoadTriNegator();
  // A strip of 8 points and 6 triangles.
  void LoadCompiledMesh();
  // A 4 x 4 grid of points, 18 triangles.
  void LoadCompiledMesh2();
  void LoadCompiledMesh3();
  // Projector i draws triangles T - 1 - 2i and T - 2 - 2i.
  void LoadCompiledNegator();
  // Projector i draws triangles 6i to 6i + 5.
  void LoadCompiledNegator2();
  // Projector i draws triangles 2i and 2i + 1.
  void LoadCompiledNegator3();

private:
  // Negator i: 1 everywhere except the triangles draws(i, t) picks.
  template <class Draws> void FillNegators(Draws const &draws);
  void LoadGridMesh();

  kvxNoCopyMacro(CreateFakeMesh);
};
} // namespace kvx

#endif

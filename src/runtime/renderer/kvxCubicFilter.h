// The bicubic filter of CUBIC meshes: a program of the ARB shading language
// that samples the texture "tex" with cubic convolution (A = -0.75) over its
// 4 x 4 neighbours. Its messages go to the standard output.
//
//   if (kvx::BuildCubicFilter(*state) != 0) ...;   // 15: no shaders, or no program
//   kvx::SetCubicFilterUniforms(*state, width, height);
#ifndef kvxCubicFilter_h
#define kvxCubicFilter_h

#include "kvxSoftmergeRuntimeState.h"

namespace kvx
{
// Builds the program into state.m_FilterProgram for the state's texture size.
int BuildCubicFilter(SoftmergeSDK_RuntimeState &state);
// Sets "textureSize" and "texelSize" for a texture of width x height.
void SetCubicFilterUniforms(SoftmergeSDK_RuntimeState &state, unsigned int width,
                            unsigned int height);
void DeleteCubicFilter(SoftmergeSDK_RuntimeState &state);

} // namespace kvx

#endif

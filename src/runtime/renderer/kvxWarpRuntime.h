// The drawing engine behind the C interface: compiles one projector's mesh
// into a display list and, once per frame, copies the input into a texture
// and draws it through the list, saving and restoring the OpenGL state it
// touches. Called with the state's OpenGL context current.
//
//   kvx::SetTextureSize(*state);           // powers of two for the native size
//   int result = kvx::DrawFrame(*state, handle);   // builds the list when needed
#ifndef kvxWarpRuntime_h
#define kvxWarpRuntime_h

#include "kvxSoftmergeRuntimeState.h"

namespace kvx
{
// The smallest power of two not below n (1 for n below 1).
unsigned int PowerOfTwoAtLeast(int n);
// Texture size and scale from the mesh's native resolution.
void SetTextureSize(SoftmergeSDK_RuntimeState &state);

// Deletes list and texture; the next draw builds them again.
void DropList(SoftmergeSDK_RuntimeState &state);
// 0, 8 no texture name, 9 no list name, 10 viewport below 10 x 10.
int BuildList(SoftmergeSDK_RuntimeState &state);
// One frame, with plug-in events 258 and 259 carrying `handle`.
int DrawFrame(SoftmergeSDK_RuntimeState &state, void *handle);

} // namespace kvx

#endif

// kvx::CreateIntersectionImage<T> leaves 255 on the mask's pixels that lie
// in the mesh and, unless ResetImage is set, were 255 before: run once per
// mesh, the mask ends as the pixels covered by every mesh.
#ifndef kvxCreateIntersectionImage_h
#define kvxCreateIntersectionImage_h

#include "kvxCreateImageFromMesh.h"

namespace kvx
{
template <class T> class CreateIntersectionImage : public CreateImageFromMesh<T>
{
public:
  char const *GetClassName() const override { return "CreateIntersectionImage"; }
  static CreateIntersectionImage *New() { return new (std::nothrow) CreateIntersectionImage; }

  void Update() override
  {
    if (!this->HasMask())
    {
      kvxErrorMacro(<< "No mask to draw into");
      return;
    }
    unsigned char *p = this->m_Output->GetDataPointer();
    int64_t const n = int64_t(this->m_Output->GetWidth()) * this->m_Output->GetHeight();
    // 1 marks a candidate: a pixel covered by every earlier mesh.
    for (int64_t i = 0; i < n; ++i)
    {
      p[i] = this->m_ResetImage ? 1 : (p[i] == this->Covered ? 1 : 0);
    }
    this->PaintTriangles(1);
    for (int64_t i = 0; i < n; ++i)
    {
      if (p[i] == 1)
      {
        p[i] = 0;
      }
    }
  }

protected:
  CreateIntersectionImage() = default;
  ~CreateIntersectionImage() override = default;
};
} // namespace kvx

#endif
